#include "farming/cSoilworkIkusei.h"

void cSoilworkIkusei::evaluate() {
    recordFinish();
}
