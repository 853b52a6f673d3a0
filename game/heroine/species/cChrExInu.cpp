/*
 * Gives the dog distances and points measured on the ground plane. updateA clears what is known of
 * the heroine and lets the excitement fade, so pointNearHeroine answers false until those fields
 * are filled again. measurePlayer reads the player's position anew on each call and stores
 * nothing.
 */
#include "heroine/species/cChrExInu.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "heroine/species/ChrExHelpers.h"

namespace {
constexpr float kEpsilon = 1e-5f;
constexpr float kRadiansToDegrees = 57.295776f;
// How far ahead, and from how high, the ground step is probed.
constexpr float kStepReach = 100.0f;
constexpr float kStepProbeHeight = 250.0f;
// pointNearHeroine: she must be farther than this; the point stops this short of her.
constexpr float kNearDistance = 100.0f;
constexpr float kStopShort = 50.0f;
}  // namespace

cChrExInu::cChrExInu(tCharacter& owner) : cChrExPet(owner) {}

cChrExInu::~cChrExInu() = default;

void cChrExInu::reset() {
    cChrExPet::reset();
    mPlaced = 0;
    mExcite = 0.0f;
}

void cChrExInu::updateA() {
    clearHeroine();
    // Frame deltas adding up to 60 take off a full 1; the clamp also pulls a value set too high
    // back to 1.
    mExcite = std::clamp(mExcite - mOwner.getFrameDelta() / 60.0f, 0.0f, 1.0f);
}

Vx::Vec3 cChrExInu::measurePlayer() const {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player) return Vx::Vec3(0.0f, 0.0f, kNoStep);
    const float dx = player->getPosition().x - mOwner.getPosition().x;
    const float dz = player->getPosition().z - mOwner.getPosition().z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    if (distance < kEpsilon) return Vx::Vec3(distance, 0.0f, kNoStep);
    const float ux = dx / distance;
    const float uz = dz / distance;
    const Vx::Matrix& m = mOwner.mMatrix;
    // -r2 is the dog's forward direction. Rounding can push the dot product a hair past 1, where
    // acos gives NaN, hence the clamp.
    const float angle = std::acos(std::clamp(ux * -m.r2.x + uz * -m.r2.z, -1.0f, 1.0f)) * kRadiansToDegrees;
    const Vx::Vec3& ground = mOwner.mGroundPos;
    const Vx::Vec3 origin(ground.x + kStepReach * ux, ground.y + kStepProbeHeight,
                          ground.z + kStepReach * uz);
    tBg::RAY_RESULT_T hit;
    // Ground 30 higher than the dog's own gives 30, and a drop gives a negative step.
    const float step =
        chrEx_castRay(origin, Vx::Vec3(0.0f, -1.0f, 0.0f), hit) ? hit.mPosition.y - ground.y : kNoStep;
    return Vx::Vec3(distance, angle, step);
}

bool cChrExInu::pointNearHeroine(Vx::Vec3& out) const {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    out = Vx::Vec3(nan, nan, nan);
    const bool known = !std::isnan(mHeroinePos.x) && !std::isnan(mHeroinePos.y) && !std::isnan(mHeroinePos.z);
    // Written as a negated test so that a NaN distance is refused too.
    if (!known || !(mHeroineDistance > kNearDistance)) return false;
    const Vx::Vec3& centre = mOwner.mCenter;
    const float dx = mHeroinePos.x - centre.x;
    const float dz = mHeroinePos.z - centre.z;
    const float c = std::sqrt(dx * dx + dz * dz);
    if (!(c > kNearDistance)) return false;
    // With c at 300 the point lies 250 from the dog's centre, on the line toward her.
    out = centre + Vx::Vec3(dx / c, 0.0f, dz / c) * (c - kStopShort);
    return true;
}
