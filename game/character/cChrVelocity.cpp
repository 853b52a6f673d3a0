/*
 * Computes the steps and speeds of a character's velocity components, keeps the walk target's
 * current point, carries a character along a spline and merges limit boxes. A component's apply
 * adds a step from the current speed; its update changes that speed by the frame delta. The spline
 * instead sets the position directly and empties itself at the end.
 */
#include "character/cChrVelocity.h"

#include <algorithm>
#include <cmath>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/sCollision.h"
#include "flow/iGame.h"
#include "graphics/tCamera.h"
#include "math/ScalarMath.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = cChrVelocity::kEpsilon;
constexpr float kRadToDeg = 57.295776f;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// --- Components --------------------------------------------------------------------------------

float cChrVelocity::getAngle(const tCharacter& character) const {
    return character.mAngle.y;
}

void cChrVelocity::apply(Vx::Vec3& displacement, const tCharacter& character) const {
    chr_moveAlongAngle(displacement, character, mSpeed, getAngle(character));
}

void cChrVelocity::update(const tCharacter& character) {
    advance(character.getFrameDelta());
}

// advance is not virtual, so without this override the base update would run its own advance,
// whose sign stop would halt a jump at its peak.
void cChrVelocityGravity::update(const tCharacter& character) {
    advance(character.getFrameDelta());
}

float cChrVelocityAngle::getAngle(const tCharacter& character) const {
    (void)character;
    return mAngle;
}

void cChrVelocityAngle::apply(Vx::Vec3& displacement, const tCharacter& character) const {
    chr_moveAlongAngle(displacement, character, mSpeed, mAngle);
}

float cChrVelocityDirection::getAngle(const tCharacter& character) const {
    // The squared length is compared, so a horizontal part shorter than about 0.003 falls back to
    // the character's yaw.
    if (mDirection.x * mDirection.x + mDirection.z * mDirection.z < kEpsilon) return character.mAngle.y;
    // Yaw 0 faces -Z: direction (0, 0, -1) gives 0 and (-1, 0, 0) gives 90.
    return std::atan2(-mDirection.x, -mDirection.z) * kRadToDeg;
}

void cChrVelocityDirection::setupMove(const Vx::Vec3& displacement, float distance, float time, bool decelerate) {
    mDirection = distance < kEpsilon ? Vx::Vec3(1.0f, 0.0f, 0.0f) : Vx::Vec3::normalize(displacement);
    if (!(time >= kEpsilon)) {
        // A move in no time would be an infinite speed.
        VX_WARNING("cChrVelocityDirection::setupMove: time %g is too short; the move stands still",
                   static_cast<double>(time));
        mSpeed = 0.0f;
        mAcceleration = 0.0f;
        return;
    }
    if (!decelerate) {
        mSpeed = distance / time;
        mAcceleration = 0.0f;
    } else {
        // A speed falling evenly to zero averages half its start, hence the factor 2: distance 12
        // in time 4 starts at 6 and loses 1.5 per unit of time.
        mSpeed = 2.0f * distance / time;
        mAcceleration = -std::fabs(2.0f * distance / (time * time));
    }
}

void cChrVelocityDirection::setupScreenAngle(const tCharacter& character, float angle) {
    const Vx::tCamera* camera = character.getCamera();
    if (!camera) {
        mDirection = Vx::Vec3();
        return;
    }
    const Vx::Matrix& world = camera->getWorldMatrix();
    const float rad = angle * 0.017453292f;
    mDirection = world.getAxis(Vx::AxisX) * std::sin(rad) + world.getAxis(Vx::AxisY) * std::cos(rad);
}

void cChrVelocityDirection::setupPadDirection(const tCharacter& character, uint32_t directionBits) {
    if (!(directionBits & cChrInput::kDirectionBits)) {
        mDirection = Vx::Vec3();
        return;
    }
    const Vx::Vec2 stick = character.mInput ? character.mInput->mStick : Vx::Vec2();
    Vx::Vec3 direction = cChrInput::screenToWorld(Vx::Vec2(stick.x, -stick.y));
    if (Vx::Vec3::lengthSq(direction) < kEpsilon) direction = Vx::Vec3(1.0f, 0.0f, 0.0f);
    const iGame* game = iGame::get();
    // Unless the game has a nonzero move mode, depth is dropped and the rest rescaled: (0.6, 0,
    // 0.8) becomes (1, 0, 0). A direction with nothing left falls back to +X.
    if (!(game && game->mMoveMode != 0) && std::fabs(direction.z) >= kEpsilon) {
        direction.z = 0.0f;
        direction = Vx::Vec3::lengthSq(direction) < kEpsilon ? Vx::Vec3(1.0f, 0.0f, 0.0f)
                                                             : Vx::Vec3::normalize(direction);
    }
    mDirection = direction;
}

// --- Move target -------------------------------------------------------------------------------

void cChrMoveTarget::reset() {
    *this = cChrMoveTarget();
}

void cChrMoveTarget::addPoint(const Vx::Vec3& point) {
    mPoints.push_back(point);
    if (mIndex == kInactive) mIndex = 0;
    // Needed even when the index stays: with two points and index 2, the third one added becomes
    // current.
    refreshCurrentPoint();
}

void cChrMoveTarget::setIndex(uint8_t index) {
    mIndex = index;
    refreshCurrentPoint();
}

// --- Move curve --------------------------------------------------------------------------------

void cChrMoveCurve::reset() {
    mPoints.clear();
    mRate.setValue(kDefaultRate);
    mSpeed = 1.0f;
    mProgress = 0.0f;
    mbPlaneReached = false;
}

void cChrMoveCurve::addPoint(const POINT_T& point) {
    mPoints.push_back(point);
    // Three added points therefore store four, the fewest that update accepts.
    if (mPoints.size() == 1) mPoints.push_back(point);
}

void cChrMoveCurve::update(tCharacter& character) {
    const int32_t n = static_cast<int32_t>(mPoints.size());
    if (n < 4) return;
    // The curve runs from point segment + 1 to segment + 2. With n = 5 the last segment is 2, and
    // the clamp in point repeats the final point as its fourth control point.
    const int32_t segment = std::clamp(static_cast<int32_t>(mProgress), 0, n - 3);
    const auto point = [this, n](int32_t i) -> const POINT_T& { return mPoints[std::min(i, n - 1)]; };
    Vx::Vec3 position = Vx::catmullRom(point(segment).mPosition, point(segment + 1).mPosition,
                                       point(segment + 2).mPosition, point(segment + 3).mPosition,
                                       mProgress - static_cast<float>(segment));
    blendToPlane(character, position, segment);
    character.setPosition(position);

    const float dt = character.getFrameDelta();
    mRate.update(dt);
    // Tested after setPosition, so the character is placed for the final progress before the
    // points are dropped.
    if (static_cast<int32_t>(mProgress) >= n - 2) {
        mPoints.clear();
        mSpeed = 1.0f;
        mProgress = 0.0f;
        return;
    }
    const float f = mProgress - static_cast<float>(segment);
    mSpeed = point(segment + 1).mSpeed + (point(segment + 2).mSpeed - point(segment + 1).mSpeed) * f;
    mProgress += mSpeed * mRate.mCurrent * dt;
    // Overshoot is cut to the end: with n = 4, 2.3 becomes 2, so the next update evaluates segment
    // 1 at exactly 1, its final point, instead of beyond it.
    if (static_cast<int32_t>(mProgress) >= n - 2) mProgress = static_cast<float>(n - 2);
}

void cChrMoveCurve::blendToPlane(const tCharacter& character, Vx::Vec3& position, int32_t segment) {
    const iGame* game = iGame::get();
    if ((game && game->mPlayMode == iGame::kPlayMode3D) || character.isPlayer()) return;
    const int32_t n = static_cast<int32_t>(mPoints.size());
    // One point off the plane among these three ends the blend and makes a later one start over;
    // the segment's first control point is not tested.
    for (int32_t i = 1; i <= 3; ++i) {
        if (!mPoints[std::min(segment + i, n - 1)].mbOnPlane) {
            mbPlaneReached = false;
            return;
        }
    }
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    const Vx::sCollision* collision = Vx::sCollision::get();
    if (!player || player == &character || !collision) return;
    // The blend takes the first tenth of a segment: 0.05 in gives 0.5. Once the plane is reached f
    // stays 1, where a new segment would otherwise restart it at 0.
    const float f = mbPlaneReached ? 1.0f : std::clamp(mProgress - static_cast<float>(segment), 0.0f, 0.1f) * 10.0f;
    position = position + (collision->projectToPlane(position) - position) * f;
    if (f >= 0.99999f) mbPlaneReached = true;
}

// --- Limit regions -----------------------------------------------------------------------------

Vx::cRangeValue<Vx::Vec3> cChrLimitRegion::openBox() {
    return {Vx::Vec3(kNan, kNan, kNan), Vx::Vec3(kNan, kNan, kNan)};
}

void cChrLimitRegion::mergeInto(const cChrLimitRegion& region, Vx::cRangeValue<Vx::Vec3>& box) {
    // Bound index -> the box value it narrows and whether that value is an upper one.
    float* const targets[kBoundCount] = {&box.mMax.y, &box.mMin.y, &box.mMin.x,
                                         &box.mMax.x, &box.mMax.z, &box.mMin.z};
    // Both tables follow the order of the bound enum and must change with it. Upper X 10 merged
    // with 8 gives 8; lower X -5 merged with -3 gives -3.
    constexpr bool kUpper[kBoundCount] = {true, false, false, true, true, false};
    for (int i = 0; i < kBoundCount; ++i) {
        const float bound = region.mBounds[i];
        if (std::isnan(bound)) continue;
        float& value = *targets[i];
        // std::min and std::max would return the NaN here, so an open side takes the bound
        // directly.
        if (std::isnan(value))
            value = bound;
        else
            value = kUpper[i] ? std::min(value, bound) : std::max(value, bound);
    }
}
