/*
 * Fixes the year's seedling count when the step starts, and at its end turns the tub's weight rate
 * into crop gains. The evaluation then sows the nursery, moves the crop to its next phase and
 * requests the following step. Without a soil it stops before any of that.
 */
#include "farming/cSoilworkSenbetsu.h"

#include <algorithm>
#include <cmath>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "farming/tTanemomiSenbetsu.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"

// Doubles per harvest until the cap is reached: 50, 100, 200, 400, then 800 cut to 500 from the
// fourth harvest on. Leaving the loop there also keeps a large harvest count from overflowing.
uint16_t cSoilworkSenbetsu::calcSeedlingCount(uint16_t harvests, bool freePlay) {
    if (freePlay) return kMostSeedlings;
    uint32_t count = kFirstSeedlings;
    for (uint16_t i = 0; i < harvests && count < kMostSeedlings; ++i) count *= 2;
    return static_cast<uint16_t>(std::min<uint32_t>(count, kMostSeedlings));
}

void cSoilworkSenbetsu::initialize() {
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    const cSpecEvent& event = *spec->getEvent();
    const bool freePlay = event.getFlagByName("FreePlay");
    tanbo.mNaeSourceCount = calcSeedlingCount(tanbo.mHarvestCount, freePlay);
    if (!freePlay && !event.getFlagByName("302_DiverivRecover")) mState = kStateFinished;
}

void cSoilworkSenbetsu::evaluate() {
    recordFinish();
    if (mpTask) mpTask->commitResult();
    sSpec* spec = sSpec::get();
    if (!spec || !mpSoil) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    const float a = tanbo.getResult()->mSenbetsu_WeightRate;
    // Bends the rate so that 0.2 lands on the middle: 0.1 gives 0.25, 0.2 gives 0.5 and 0.6 gives
    // 0.75.
    const float c = a < 0.2f ? a / 0.2f * 0.5f : (a - 0.2f) / 0.8f * 0.5f + 0.5f;
    const cSwPrmGrow& grow = tanbo.getGrow();
    float gains[cSpecTanboIne::kQualityCount] = {};
    const float light = 1.0f - a;
    grow.apply(gains, Vx::hashStringConst("Senbetsu_Light"), light * light * light);
    // Zero at a rate of 0.2, rising to 1 at both ends, while the next gain rises only above 0.2.
    grow.apply(gains, Vx::hashStringConst("Senbetsu_Heavy_Min"), 2.0f * std::abs(c - 0.5f));
    grow.apply(gains, Vx::hashStringConst("Senbetsu_Heavy_Max"), (std::max(0.5f, c) - 0.5f) * 2.0f);
    if (a >= 0.01f && mTool == kToolDoroTsubo) grow.apply(gains, Vx::hashStringConst("Senbetsu_Doro"), 1.0f);
    if (a >= 0.01f && mTool == kToolShioTsubo) grow.apply(gains, Vx::hashStringConst("Senbetsu_Shio"), 1.0f);
    if (mTool == kToolShioTsubo) {
        // Peaks at a rate of 0.15 and falls to 0 at 0 and from 0.3 up.
        grow.apply(gains, Vx::hashStringConst("Senbetsu_Shio_Light"),
                   1.0f - std::clamp(std::abs(0.15f - a) / 0.15f, 0.0f, 1.0f));
    }
    double improvement[cSpecTanboIne::kQualityCount];
    for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i) improvement[i] = gains[i];
    cSpecTanboIneGrow& crop = mpSoil->getIneGrow();
    crop.improve(improvement, cSpecTanboIneGrow::IMPROVE_STATE);

    mpSoil->sowSeedbed();
    crop.setPhase(cSpecTanboIneGrow::PHASE_IKUBYO);
    if (cSpecTanboIneState* bakanae = crop.getState(cSpecTanboIneState::TYPE_BAKANAE)) bakanae->rollBakanae();
    tanbo.requestSoilwork(TYPE_IKUBYO);
}
