/*
 * Picks a random landing spot around a target, fits its height to the stage, then works out the
 * velocities that bring the owner there in the given number of frames. The horizontal move goes to
 * mVelocity4 and the vertical one to mVelocity1, so both must use the same duration. mSide carries
 * over from one jump to the next until reset clears it.
 */
#include "heroine/species/cChrExDiduvizo.h"

#include <algorithm>
#include <cmath>

#include "character/cChrTeam.h"
#include "character/tCharacter.h"
#include "heroine/species/ChrExHelpers.h"
#include "system/sLogger.h"

namespace {
// A team whose flag byte has this bit marks its spiders in mUserFlag bit 0.
constexpr uint8_t kTeamMarksSpiders = 1u << 1;
constexpr uint32_t kUserFlagWord = 7;
// How far below the target the spider may land, and its clearance from floor and ceiling.
constexpr float kMaxDrop = 500.0f;
constexpr float kClearance = 50.0f;
constexpr float kMinDuration = 1e-5f;
}  // namespace

cChrExDiduvizo::cChrExDiduvizo(tCharacter& owner) : iChrEx(owner) {}

cChrExDiduvizo::~cChrExDiduvizo() = default;

void cChrExDiduvizo::reset() {
    mSide = 0;
    if (mOwner.mTeam && (mOwner.mTeam->getFlags() & kTeamMarksSpiders)) mOwner.setFlag(kUserFlagWord, 1u);
}

void cChrExDiduvizo::jumpNear(const tCharacter& target, uint8_t mode, float duration,
                              const JUMP_PARAM_T& param) {
    if (mode & MODE_SIDE_BY_POSITION) mSide = mOwner.getPosition().x > target.getPosition().x ? 1 : 0;
    // Runs after the side by position, so it inverts that too: a spider at the greater x gets 1,
    // then 0 here, and no half turn is added to the azimuth.
    if (!(mode & MODE_UPWARD)) mSide = mSide ? 0 : 1;

    const float elevation = chrEx_randomFloat(param.mElevationMin, param.mElevationMax);
    const float azimuth = chrEx_randomFloat(param.mAzimuthMin, param.mAzimuthMax) + (mSide ? 180.0f : 0.0f);
    const Vx::Vec3 dir = Vx::Vec3::fromAngles(1, elevation, azimuth);
    const Vx::Vec3& from = target.getPosition();
    Vx::Vec3 p = from + dir * param.mDistance;

    const bool upward = (mode & MODE_UPWARD) != 0;
    if (chrEx_getStage()) {
        tBg::RAY_RESULT_T hit;
        const Vx::Vec3 origin(p.x, from.y, p.z);
        if (!upward) {
            // With the floor at 0 and the spot at 700, max(50, 200) lands at 200; a spot at 300
            // lands at 50. A ray that misses leaves the height as it was.
            if (chrEx_castRay(origin, Vx::Vec3(0.0f, -1.0f, 0.0f), hit))
                p.y = std::max(hit.mPosition.y + kClearance, p.y - kMaxDrop);
        } else if (chrEx_castRay(origin, Vx::Vec3(0.0f, 1.0f, 0.0f), hit)) {
            p.y = std::min(p.y, hit.mPosition.y - kClearance);
        }
    } else if (!upward) {
        p.y = std::max(p.y - kMaxDrop, kClearance);
    }

    // A script may hand a duration of 0; one frame then, never a division by it.
    float t = duration;
    // The negated comparison also catches a NaN, which fails every ordering test.
    if (!(t >= kMinDuration)) {
        VX_WARNING("cChrExDiduvizo::jumpNear: duration %g taken as one frame", static_cast<double>(duration));
        t = 1.0f;
    }
    const Vx::Vec3& centre = mOwner.mCenter;
    const Vx::Vec3 d(p.x - centre.x, 0.0f, p.z - centre.z);
    mOwner.mVelocity4.setupMove(d, Vx::Vec3::length(d), t, true);
    const float accel = param.mVerticalAcceleration;
    mOwner.mVelocity1.setAcceleration(accel);
    // Solves dy = v * t + 0.5 * a * t * t for v. With dy 100, t 20 and a -1, v is (100 + 200) / 20
    // = 15.
    mOwner.mVelocity1.setSpeed((p.y - centre.y - 0.5f * t * t * accel) / t);

    const Vx::Vec3 look = mOwner.calcLookAngles(centre, p, Vx::Vec2(1.0f, 1.0f));
    mOwner.mAngle = Vx::Vec3(look.x - 90.0f, look.y, look.z);
}
