/*
 * Reads and raises the paddy's bundle counts for one rack, looking the paddy up anew on each call,
 * so the rack keeps no count itself.
 */
#include "stage/cBgHasa.h"

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "stage/iBgObject.h"
#include "state/sSpec.h"

namespace {

cSpecTanbo* currentPaddy() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

}  // namespace

Vx::Vec3 cBgHasa::getPosition() const {
    return mpObject ? mpObject->mPosition : Vx::Vec3();
}

uint8_t cBgHasa::getBundleCount() const {
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil || mIndex >= cSpecTanboSoil::kHasaCount) return kBundleCapacity;
    return soil->HasaInataba[mIndex];
}

bool cBgHasa::hang() {
    cSpecTanbo* paddy = currentPaddy();
    cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil || mIndex >= cSpecTanboSoil::kHasaCount) return false;
    // A reference, so the increment below changes the paddy's own count.
    uint8_t& count = soil->HasaInataba[mIndex];
    // Counts 0 and 1 pass and become 1 and 2; a full rack leaves before anything changes.
    if (count > 1) return false;
    ++count;
    paddy->addSoilworkXp(kXpCategory, kXpPerBundle);
    return true;
}
