#include "stage/cBgHasa.h"

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "stage/iBgObject.h"
#include "state/sSpec.h"

Vx::Vec3 cBgHasa::getPosition() const {
    return mpObject ? mpObject->mPosition : Vx::Vec3();
}

uint8_t cBgHasa::getBundleCount() const {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil || mIndex >= cSpecTanboSoil::kHasaCount) return kBundleCapacity;
    return soil->HasaInataba[mIndex];
}

bool cBgHasa::takeBundle() {
    if (getBundleCount() >= kBundleCapacity) return false;
    ++mTakeRequests;
    return true;
}
