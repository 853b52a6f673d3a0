#include "farming/cSoilworkSenbetsu.h"

void cSoilworkSenbetsu::evaluate() {
    recordFinish();
}
