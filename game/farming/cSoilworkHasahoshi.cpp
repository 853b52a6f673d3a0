#include "farming/cSoilworkHasahoshi.h"

void cSoilworkHasahoshi::evaluate() {
    recordFinish();
}
