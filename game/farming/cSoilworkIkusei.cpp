/*
 * Covers the time the crop grows in the field. While it runs, update measures the nearest duck for
 * a heroine at this work, and pullWeed removes one plant, throws it as a physics piece and grants
 * experience. Crop phase or deadline ends the step. Evaluation clears the weeds, requests the
 * harvest and may post its notice.
 */
#include "farming/cSoilworkIkusei.h"

#include <algorithm>
#include <cmath>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tYoruneFarm.h"
#include "combat/sPhysics.h"
#include "combat/tPhysicsObject.h"
#include "farming/cSpecTanbo.h"
#include "file/cResourceCsv.h"
#include "stage/tTanbo.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

constexpr uint8_t kWorkIkusei = 4;
constexpr uint32_t kDuck = Vx::hashStringConst("Kamo");

}  // namespace

bool cSoilworkIkusei::isFinished() {
    if (iSoilwork::isFinished()) return true;
    return mpSoil && mpSoil->getIneGrow().mPhase > cSpecTanboIneGrow::PHASE_SYUSSUI;
}

void cSoilworkIkusei::update() {
    iSoilwork::update();
    // Reset on every update, so a distance never outlives the duck or the heroine's work it was
    // measured for.
    mNearestDuck = std::numeric_limits<float>::quiet_NaN();
    const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    const sCharacter* characters = sCharacter::get();
    if (!heroine || !characters || heroine->mAct != kWorkIkusei || !heroine->mPaddy) return;
    const tTanbo& paddy = *heroine->mPaddy;
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (const tCharacter* member : characters->getTeam(team).getMembers()) {
            // Ducks are recognised by name hash in whichever team they belong to, and those
            // outside this paddy's field are ignored.
            if (!member || member->mNameHash != kDuck || !paddy.hitTestField(member->getPosition())) continue;
            const float distance = Vx::Vec3::length(member->getPosition() - heroine->getPosition());
            // fmin keeps the number over the NaN it starts from.
            mNearestDuck = std::fmin(mNearestDuck, distance);
        }
    }
}

void cSoilworkIkusei::pullWeed() {
    sSpec* spec = sSpec::get();
    const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    if (!spec || !heroine || !heroine->mPaddy || !mpSoil) return;
    const int32_t kind = heroine->mTargetWeedKind;
    if (kind < 0 || kind >= cSpecTanboSoil::kLiveCount) return;
    // The cast yields null for a live population that is not a weed, which the check below turns
    // into no effect.
    auto* weed = dynamic_cast<cSpecTanboLiveWeed*>(mpSoil->getLive(static_cast<uint8_t>(kind)));
    const int32_t plant = heroine->mTargetWeed;
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (!weed || plant < 0 || static_cast<size_t>(plant) >= weed->Plants.size()) return;
    // Purely visual: when it returns early for lack of a model or physics, the plant is still
    // removed and the experience still given.
    throwPulledWeed(*heroine, static_cast<uint8_t>(kind));
    // Guards the division. With at most 50 plants, one pull lowers the population by 0.02, and
    // never below 0.
    if (weed->getMostPlants() > 0)
        weed->mPopulation = std::max(0.0, weed->mPopulation - 1.0 / weed->getMostPlants());
    // Later plants move down one place, so an index kept from before the erase then means the
    // plant that followed.
    weed->Plants.erase(weed->Plants.begin() + plant);
    spec->getTanbo()->addSoilworkXp(kXpCategory, kWeedXp);
}

void cSoilworkIkusei::throwPulledWeed(const tYoruneFarm& heroine, uint8_t kind) {
    // Keeps the index into mWeedModels within its kWeedKindCount entries, which start at
    // kFirstWeedKind.
    if (kind < tTanbo::kFirstWeedKind || kind >= tTanbo::kFirstWeedKind + tTanbo::kWeedKindCount) return;
    const std::string& model = heroine.mPaddy->mWeedModels[kind - tTanbo::kFirstWeedKind];
    ::sPhysics* physics = ::sPhysics::get();
    if (model.empty() || !physics) return;
    tPhysicsObject* object = physics->findOrCreateObject(model);
    if (!object) return;
    // One piece from where her hands are, tossed up and aside with a tumble; it fades after
    // a few seconds like any debris.
    tPhysicsObject::SPAWN_T request;
    request.mHalfExtents = {kWeedHalfSize, kWeedHalfSize, kWeedHalfSize};
    const Vx::Vec3& feet = heroine.getPosition();
    request.mMatrix.r3 = Vx::Vec4(feet.x, feet.y + kWeedHeight, feet.z, 1.0f);
    request.mImpulse.set(kWeedImpulse[0], kWeedImpulse[1]);
    request.mSpin.set(kWeedSpin[0], kWeedSpin[1]);
    request.mFadeStart = kWeedFadeStart;
    request.mFadeDuration = kWeedFadeDuration;
    tPhysicsObject::PIECE_T::createRigidbody(object, request);
}

void cSoilworkIkusei::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    // Only the clearing needs the soil; the harvest is requested even without it.
    if (mpSoil) mpSoil->clearWeeds();
    tanbo.requestSoilwork(TYPE_SYUKAKU);
    iSpecWorld& world = sSpec::getWorld();
    // No notice is posted while notices are muted, without a game process, or until the game clock
    // has passed 1.
    if (!tanbo.mbNoticeMute && world.hasGameProcess() && world.getGameClockTime() > 1.0f) {
        world.addSystemMessage(
            Vx::cResourceCsv::getResourceText("Text/Tanbo/Soilwork.csvtxt", "BeginNotice_Syukaku"));
    }
}
