#include "farming/cSoilworkSyukaku.h"

void cSoilworkSyukaku::evaluate() {
    recordFinish();
}
