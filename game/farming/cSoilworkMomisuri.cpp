#include "farming/cSoilworkMomisuri.h"

void cSoilworkMomisuri::evaluate() {
    recordFinish();
}
