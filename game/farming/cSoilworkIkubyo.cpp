#include "farming/cSoilworkIkubyo.h"

void cSoilworkIkubyo::evaluate() {
    recordFinish();
}
