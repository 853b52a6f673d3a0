/*
 * Tracks bundles moving from the field list Inatabas to the rack counts HasaInataba. The rack
 * total drives both the finish test and the hours charged for the work. Evaluation clears what is
 * left in the field but keeps the rack counts, which the drying step empties in its own
 * evaluation.
 */
#include "farming/cSoilworkHasagake.h"

#include <algorithm>

#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"

namespace {

constexpr uint8_t kWorkHasagake = 6;
constexpr uint32_t kFullRacks = cSpecTanboSoil::kHasaCount * cSpecTanboSoil::kBundlesPerRack;

// The player's current act, or 0 when there is no player of type tPlayer.
uint8_t currentWork() {
    const sCharacter* characters = sCharacter::get();
    const auto* player = characters ? dynamic_cast<const tPlayer*>(characters->getPlayer()) : nullptr;
    return player ? player->mAct : 0;
}

}  // namespace

uint32_t cSoilworkHasagake::countHungBundles() const {
    uint32_t sum = 0;
    if (mpSoil) {
        for (uint8_t count : mpSoil->HasaInataba) sum += count;
    }
    return sum;
}

void cSoilworkHasagake::initialize() {
    if (mpSoil) {
        const float dt = hitStop_getTimeScale();
        for (cSpecTanboInataba& bundle : mpSoil->Inatabas) bundle.step(dt);
    }
    tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    if (!heroine || !heroine->mPaddy) return;
    Vx::Vec3 at = heroine->getPosition();
    // Only depth is limited: z = 350 becomes 300, while x and y stay as they are.
    at.z = std::clamp(at.z, -kHeroineHalfDepth, kHeroineHalfDepth);
    heroine->setPosition(at);
}

bool cSoilworkHasagake::isFinished() {
    if (iSoilwork::isFinished()) return true;
    const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    const bool carrying = heroine && heroine->isCarryingBundle();
    // The carried bundle has already left the field list, so without this check picking up the
    // last one would end the step before it is hung.
    if (mpSoil && mpSoil->Inatabas.empty() && !carrying) return true;
    return countHungBundles() >= kFullRacks;
}

float cSoilworkHasagake::getWorkHours() const {
    const float hung = static_cast<float>(countHungBundles());
    // Linear between 2 and 20 bundles: 11 hung give 2 + 6 * 0.5 = 5 hours.
    return 2.0f + 6.0f * std::clamp((hung - 2.0f) / 18.0f, 0.0f, 1.0f);
}

void cSoilworkHasagake::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    if (mpSoil) mpSoil->Inatabas.clear();
    tanbo.getResult()->mHasagakeEndTime = mBeginTime + getWorkHours();
    tanbo.requestSoilwork(TYPE_HASAHOSHI);
    // The completion script runs only if the player is still in the hanging act.
    if (currentWork() == kWorkHasagake) sSpec::getWorld().runEventScript(kCompleteScript);
}
