#include "farming/cSpecTanboSoil.h"

cSpecTanboSoil::cSpecTanboSoil() {
    resetYear();
}

void cSpecTanboSoil::resetYear() {
    mSalt = 0.0f;
    mIneGrow.reset();
    mInakabuCount = 0;
    mInakabuStandCount = 0;
    mInakabuCutCount = 0;
}
