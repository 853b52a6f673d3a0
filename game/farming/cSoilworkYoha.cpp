#include "farming/cSoilworkYoha.h"

void cSoilworkYoha::evaluate() {
    recordFinish();
}
