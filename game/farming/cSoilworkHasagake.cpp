#include "farming/cSoilworkHasagake.h"

void cSoilworkHasagake::evaluate() {
    recordFinish();
}
