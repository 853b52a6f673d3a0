/*
 * Tilts the fish along its swim and keeps it attached to a character it has bitten. bite() stores
 * the victim's id and a pointer to one of its hit volumes; updateB() looks the victim up again by
 * id each time and moves the fish there, until isBiting() fails or releaseBite() clears both.
 */
#include "heroine/species/cChrExAyu.h"

#include <algorithm>
#include <cmath>

#include "character/cChrDamage.h"
#include "character/iChrCollision.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"

namespace {
constexpr float kMoveEpsilon = 1e-5f;
constexpr float kMaxPitch = 30.0f;
constexpr float kPitchRate = 0.05f;
constexpr float kRadiansToDegrees = 57.295776f;
// The search for the nearest volume starts at this distance.
constexpr float kFarAway = 1000000.0f;
}  // namespace

cChrExAyu::cChrExAyu(tCharacter& owner) : iChrEx(owner) {}

cChrExAyu::~cChrExAyu() = default;

void cChrExAyu::reset() {
    releaseBite();
}

void cChrExAyu::releaseBite() {
    mBittenId = 0;
    mpBittenPart = nullptr;
}

void cChrExAyu::updateA() {
    if (!(mOwner.getFlagWord(1) & (tCharacter::ACT_FLAG_MOVE | tCharacter::ACT_FLAG_ATTACK))) return;
    const Vx::Vec3& v = mOwner.mPosDelta;
    // Only x and y count, so a move purely along z leaves the pitch alone.
    if (v.x * v.x + v.y * v.y < kMoveEpsilon) return;
    // The frame's move seen in the fish's own axes.
    const Vx::Matrix& m = mOwner.mMatrix;
    const float localY = v.x * m.r1.x + v.y * m.r1.y + v.z * m.r1.z;
    const float localZ = v.x * m.r2.x + v.y * m.r2.y + v.z * m.r2.z;
    // Equal upward and forward parts give 45 degrees, held to 30.
    const float pitch = std::clamp(std::atan2(localY, localZ) * kRadiansToDegrees, -kMaxPitch, kMaxPitch);
    // Covers a twentieth of the remaining gap per frame: from 0 toward 30 the first step is 1.5
    // degrees.
    mOwner.mAngle.x += mOwner.getFrameDelta() * kPitchRate * (pitch - mOwner.mAngle.x);
}

void cChrExAyu::bite() {
    const cAttackInfo* info = mOwner.mAttackInfos[0].get();
    if (!info || info->mState != 1 || info->mVictimId == 0) return;
    const sCharacter* characters = sCharacter::get();
    tCharacter* victim = characters ? characters->findCharacter(info->mVictimId) : nullptr;
    if (!victim) return;
    const iChrCollision* best = nullptr;
    float bestDistance = kFarAway;
    for (const auto& volume : victim->mHitList) {
        if (!volume || !volume->isEnabled()) continue;
        const float d = Vx::Vec3::distance(volume->getPosition(), info->mContact);
        // The strict comparison keeps the first of equally near volumes, and a NaN distance never
        // wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = volume.get();
        }
    }
    // The id is set even when no enabled volume was found; the part is then null, and isBiting()
    // goes by the id alone.
    mBittenId = victim->getId();
    mpBittenPart = best;
}

bool cChrExAyu::isBiting() const {
    if (mBittenId == 0) return false;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* victim = characters ? characters->findCharacter(mBittenId) : nullptr;
    return victim && victim->mRemove < 2 && !(victim->getFlagWord(0) & tCharacter::CHR_FLAG_DEAD);
}

void cChrExAyu::updateB() {
    if (!isBiting()) return;
    // isBiting() has just found this character, so neither lookup is tested for null again.
    const tCharacter* victim = sCharacter::get()->findCharacter(mBittenId);
    // The volume is followed only while the victim still holds it: its volumes may be
    // rebuilt under the fish.
    const auto held = std::find_if(victim->mHitList.begin(), victim->mHitList.end(),
                                   [this](const auto& volume) { return volume.get() == mpBittenPart; });
    Vx::Vec3 position;
    if (mpBittenPart && held != victim->mHitList.end()) {
        const Vx::Vec3 centre = mpBittenPart->getPosition();
        if (!std::isnan(centre.x) && !std::isnan(centre.y) && !std::isnan(centre.z)) position = centre;
    }
    mOwner.setPosition(position);
    mOwner.updateModel(false);
}
