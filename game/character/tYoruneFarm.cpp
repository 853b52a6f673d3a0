#include "character/tYoruneFarm.h"

#include <limits>

#include "character/sCharacter.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "model/cModel.h"
#include "stage/tBgHomeOut.h"
#include "stage/tTanbo.h"
#include "state/sSpec.h"
#include "system/Hash.h"

tYoruneFarm::tYoruneFarm(const cChrDatabase* database) : tYorune(database) {
    if (!database) mNameHash = Vx::hashStringConst("Yorune");
}

tYoruneFarm* tYoruneFarm::asFarmHeroine(tCharacter* character) {
    auto* heroine = dynamic_cast<tYoruneFarm*>(character);
    if (!heroine || heroine->mNameHash != Vx::hashStringConst("Yorune")) return nullptr;
    const uint8_t mode = heroine->mPlayerMode & 0x0F;
    return mode == 1 || mode == 3 ? heroine : nullptr;
}

tYoruneFarm* tYoruneFarm::findFarmHeroine() {
    const sCharacter* characters = sCharacter::get();
    return characters ? asFarmHeroine(characters->getPlayer()) : nullptr;
}

float tYoruneFarm::getAnimationFrame() const {
    const Vx::cAnimation* main = mModel ? mModel->getAnimation() : nullptr;
    return main ? main->mFrame : 0.0f;
}

Vx::Vec3 tYoruneFarm::getWorkPosition(const Vx::Vec3& offset) const {
    if (!mPaddy) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan};
    }
    return Vx::Vec3::transform(getPosition() + offset, Vx::inverseMatrix(mPaddy->mWorld));
}

Vx::Matrix tYoruneFarm::getWorkTargetMatrix() const {
    if (!mPaddy || mTargetHill < 0) return Vx::Matrix::identity;
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil || static_cast<size_t>(mTargetHill) >= soil->Inakabus.size()) return Vx::Matrix::identity;
    return soil->Inakabus[static_cast<size_t>(mTargetHill)].mMatrix * mPaddy->mWorld;
}

const cSpecTanboLiveWeed::PLANT_T* tYoruneFarm::getWorkCell() const {
    if (mTargetWeedKind < 0 || mTargetWeedKind >= iSpecTanboLive::KIND_COUNT || mTargetWeed < 0)
        return nullptr;
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    const auto* weed =
        soil ? dynamic_cast<const cSpecTanboLiveWeed*>(soil->getLive(static_cast<uint8_t>(mTargetWeedKind)))
             : nullptr;
    if (!weed || static_cast<size_t>(mTargetWeed) >= weed->Plants.size()) return nullptr;
    return &weed->Plants[static_cast<size_t>(mTargetWeed)];
}

void tYoruneFarm::releaseRack() {
    if (mTargetRack < 0) return;
    const tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage();
    const tTanbo* paddy = stage ? stage->getTanbo() : nullptr;
    if (paddy && paddy->isRackFree(mTargetRack)) clearFlag(7, USER_FLAG_HASAGAKE_CARRY);
}
