/*
 * Keeps the duck at the right height on the home stage's paddy and picks the points it walks to.
 * updateSwimming decides from the water volume and the ground position whether it swims, and
 * stores that as flags; preUpdate reads those flags to set the height, so it acts on the latest
 * updateSwimming. The box is only stored here, with a count that goes up at each setBox or reset.
 */
#include "heroine/species/cChrExKamo.h"

#include <cmath>

#include "character/cChrAi.h"
#include "character/tCharacter.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboWater.h"
#include "heroine/species/ChrExHelpers.h"
#include "particle/iWater.h"
#include "stage/tBgHomeOut.h"
#include "stage/tTanbo.h"
#include "stage/tWaterFlat.h"
#include "state/sSpec.h"

namespace {
constexpr uint32_t kUserFlagWord = 7;
constexpr uint32_t kSubFlagWord = 5;
constexpr float kTwoPi = 6.2831853f;
constexpr float kEpsilon = 1e-5f;

// The horizontal unit direction, zero for a vertical one.
Vx::Vec2 flatUnit(const Vx::Vec3& d) {
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    return length < kEpsilon ? Vx::Vec2() : Vx::Vec2(d.x / length, d.z / length);
}
}  // namespace

cChrExKamo::cChrExKamo(tCharacter& owner) : iChrEx(owner) {
    setDefaultBox();
    if (mOwner.mAi) mOwner.mAi->mFlags |= cChrAi::FLAG_ALWAYS_ACTIVE;
}

cChrExKamo::~cChrExKamo() = default;

void cChrExKamo::setDefaultBox() {
    mBox = Vx::cRangeValue<Vx::Vec3>(Vx::Vec3(-400.0f, 2020.0f, -400.0f), Vx::Vec3(400.0f, 2020.0f, 400.0f));
}

void cChrExKamo::reset() {
    setDefaultBox();
    ++mBoxCount;
    if (mOwner.mAi) mOwner.mAi->mFlags |= cChrAi::FLAG_ALWAYS_ACTIVE;
}

void cChrExKamo::setBox(const Vx::Vec3& min, const Vx::Vec3& max) {
    mBox = Vx::cRangeValue<Vx::Vec3>(min, max);
    ++mBoxCount;
}

bool cChrExKamo::paddyTest(const Vx::Vec3& point, float footprint) {
    const tBgHomeOut* home = tBgHomeOut::asHomeOut(chrEx_getStage());
    const tTanbo* paddy = home ? home->getTanbo() : nullptr;
    // A stage that isn't the home one, or has no paddy, counts as off the field.
    return paddy && paddy->hitTestField(point, Vx::Vec2(footprint, footprint));
}

bool cChrExKamo::isOnPaddy() const {
    return paddyTest(mOwner.mGroundPos, 0.0f);
}

bool cChrExKamo::updateSwimming() {
    // Cleared first, so a missing paddy, too little water or ground off the field all end as not
    // swimming.
    mOwner.clearFlag(kUserFlagWord, USER_FLAG_SWIMMING);
    mOwner.clearFlag(kSubFlagWord, tCharacter::SUB_FLAG_FLY);
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* paddy = spec ? spec->getTanbo() : nullptr;
    const cSpecTanboWater* water = paddy ? paddy->getWater() : nullptr;
    if (water && water->mVolume >= kSwimVolume && paddyTest(mOwner.mGroundPos, kFootprint)) {
        mOwner.setFlag(kUserFlagWord, USER_FLAG_SWIMMING);
        mOwner.setFlag(kSubFlagWord, tCharacter::SUB_FLAG_FLY);
    }
    return ((mOwner.getFlagWord(kUserFlagWord) ^ mOwner.getFlagWordOld(kUserFlagWord)) &
            USER_FLAG_SWIMMING) != 0;
}

void cChrExKamo::preUpdate() {
    if (!paddyTest(mOwner.getPosition(), kFootprint)) return;
    const uint32_t user = mOwner.getFlagWord(kUserFlagWord);
    const tBgHomeOut* home = tBgHomeOut::asHomeOut(chrEx_getStage());
    const tWaterFlat* water = home ? home->getWater() : nullptr;
    // A swimming duck on a stage without a water surface falls through to the ground case, if that
    // flag is set.
    if ((user & USER_FLAG_SWIMMING) && water) {
        Vx::Vec3 position = mOwner.getPosition();
        position.y = water->mPosition.y;
        mOwner.setPosition(position);
    } else if (user & USER_FLAG_GROUNDED) {
        mOwner.putOnGround(2);
    }
}

int32_t cChrExKamo::nextRoutePoint(Vx::Vec3& out) const {
    const Vx::Vec3& duck = mOwner.getPosition();
    // Stays on the last point when no leg passes the test below, as at the end of the route.
    size_t chosen = kRouteCount - 1;
    for (size_t i = 0; i + 1 < kRouteCount; ++i) {
        const ROUTE_POINT_T& p = kRoute[i];
        const ROUTE_POINT_T& n = kRoute[i + 1];
        const Vx::Vec3 toNext = n.mPoint - duck;
        const float distance = std::sqrt(toNext.x * toNext.x + toNext.z * toNext.z);
        const Vx::Vec2 a = flatUnit(toNext);
        const Vx::Vec2 b = flatUnit(n.mPoint - p.mPoint);
        // A point is taken when the duck is still outside its radius and hasn't gone past it, seen
        // along the leg leading there. From the first point, the second is about 306 away with a
        // radius of 20 and straight ahead, so it is chosen; once the duck is 10 away from it, the
        // loop moves on to the third. The first point is never chosen and only gives the first leg
        // its direction.
        if (distance >= n.mRadius && a.x * b.x + a.y * b.y >= 0.0f) {
            chosen = i + 1;
            break;
        }
    }
    const ROUTE_POINT_T& point = kRoute[chosen];
    const float angle = chrEx_randomFloat(0.0f, kTwoPi);
    const float length = chrEx_randomFloat(0.0f, point.mRadius);
    // The random shift is horizontal; the height stays that of the route point.
    out = point.mPoint;
    out.x += std::sin(angle) * length;
    out.z += std::cos(angle) * length;
    return chosen == kRouteCount - 1 ? 1 : 0;
}
