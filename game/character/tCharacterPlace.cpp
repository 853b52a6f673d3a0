// Small operations that place and turn one character: catch points, the side-view plane,
// turns with their animation, steering by stick or camera, limit regions and foot requests.

#include <algorithm>
#include <cmath>
#include <limits>

#include "character/tCharacter.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "math/ScalarMath.h"
#include "script/tScriptCmd.h"
#include "system/Hash.h"

namespace {

// Also compared with squared lengths, as in chrMove_initTurnRequestToward, where it stands for a
// distance of about 0.003.
constexpr float kEpsilon = 1e-5f;
constexpr float kRadToDeg = 57.295776f;
constexpr float kHalfPi = 1.5707964f;
// Marks an axis that has no centre. NaN compares unequal even to itself, so callers have to test
// for it with std::isnan.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// The position easings of a catch run this long.
constexpr float kCatchFrames = 24.0f;
// Word 3 (mSwitchFlag): the character is being taken down.
constexpr uint32_t kSwitchTdown = 1u << 3;
// Ability word B: throws pass the character by.
constexpr uint32_t kAbilityNoDamageThrow = 1u << 6;

Vx::Vec3 facing(float yaw) {
    const float rad = yaw * 0.017453292f;
    return {-std::sin(rad), 0.0f, -std::cos(rad)};
}

}  // namespace

// The character's own camera wins; an id of 0, or one that is no longer found, falls back to
// camera 0. The answer is null without the camera system, so callers here test it.
Vx::tCamera* tCharacter::getCamera() const {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras) return nullptr;
    if (mCameraId != 0) {
        if (Vx::tCamera* own = cameras->findById(mCameraId)) return own;
    }
    return cameras->findCamera(0);
}

// Starts a catch: the position takes a share of the way to the goal at once, and the three
// position easings are given the rest. With a blend of 0.25 and 10 units to go, mPos moves 2.5 and
// the easings run over the remaining 7.5.
void tCharacter::moveToCatchPoint(float side, float height, float blend) {
    const Vx::Vec3 row0(mMatrix.r0.x, mMatrix.r0.y, mMatrix.r0.z);
    Vx::Vec3 along = Vx::Vec3::normalize(Vx::Vec3::cross(mCatchNormal, row0));
    const iGame* game = iGame::get();
    // In side-view play, or without a game, the offset may not leave the plane. The vector is not
    // normalized again, so a tilted direction gives a shorter side offset.
    if (!(game && game->mMoveMode != 0)) along.z = 0.0f;
    const Vx::Vec3 goal(mCatchPos.x + along.x * side, mCatchPos.y + along.y * side + height - mHeight * 0.5f,
                        mCatchPos.z + along.z * side);
    mPos = mPos + (goal - mPos) * blend;
    Vx::cEasing<float>* const eases[3] = {&getEasePosX(), &getEasePosY(), &getEasePosZ()};
    for (int axis = 0; axis < 3; ++axis) {
        // Indexing from x relies on x, y and z lying next to each other as floats. mPos has
        // already been blended here, so the easing starts where the character now stands.
        const float from = (&mPos.x)[axis];
        const float to = (&goal.x)[axis];
        // play stops an easing whose ends are equal.
        eases[axis]->play(Vx::iEasing::Normal, kCatchFrames, Vx::iEasing::Add, axis == 1 ? 1.5f : 2.0f, from, to,
                          false);
    }
}

// Compares the facing with the camera's right, not with its view. Facing exactly along the view
// gives 0 and counts as right, and so does having no camera.
bool tCharacter::checkCameraFacing() const {
    const Vx::tCamera* camera = getCamera();
    if (!camera) return true;
    return Vx::Vec3::dot(facing(mAngle.y), camera->getRight()) >= 0.0f;
}

void tCharacter::snapToSideView() {
    mPos.z = 0.0f;
    mAngle.x = 0.0f;
    mAngle.z = 0.0f;
    // checkCameraFacing reads the old mAngle.y, so the yaw must not be cleared along with x and z
    // above. The character keeps the side it was nearer to: -90 faces +x, 90 faces -x.
    mAngle.y = checkCameraFacing() ? -90.0f : 90.0f;
}

void tCharacter::setAnglesAroundJoint(const Vx::Vec3& angles, const char* joint) {
    const Vx::Vec3 before = getJointMatrix(joint).getTranslation();
    mAngle = angles;
    // The model has to be posed with the new angles before the joint is read again; otherwise both
    // readings agree and the drift of the joint is not taken back from mPos.
    updateModel(true);
    const Vx::Vec3 after = getJointMatrix(joint).getTranslation();
    mPos = mPos + (before - after);
}

float tCharacter::calcFacingYaw(float yaw, const Vx::Vec2& direction, float rate) const {
    const iGame* game = iGame::get();
    if (!game) return yaw;
    // Side-view play snaps to one of two yaws and ignores rate and direction. Within the dead zone
    // of 0.25 the given yaw is kept, so a released stick does not turn the character.
    if (game->mMoveMode == 0) {
        const float x = mInput->mStick.x;
        if (x <= -0.25f) return 90.0f;
        if (x >= 0.25f) return -90.0f;
        return yaw;
    }
    if (game->mMoveMode != 1) return yaw;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!camera) return yaw;
    // The stick's up (y -1) walks along the view, away from the camera, and its right along
    // the camera's right: the view's angle is taken so that a stick angle of 180 degrees
    // answers the yaw facing the view (yaw 0 faces -z, 90 faces -x).
    const Vx::Vec3 view = camera->getDirection();
    float target = (std::atan2(view.z, -view.x) - std::atan2(direction.x, direction.y)) * kRadToDeg;
    // The two offsets are half a turn apart, so the back-move flag gives the yaw opposite to the
    // usual one.
    target += (getFlagWord(1) & ACT_FLAG_BACK_MOVE) ? 90.0f : -90.0f;
    target = Vx::wrapAngleDeg(target);
    const float current = Vx::wrapAngleDeg(yaw);
    // Takes the short way round: from 170 to -170 the gap is 340, so the target becomes 190 and
    // the turn is 20 degrees. The returned yaw may therefore lie outside the wrapped range.
    if (std::fabs(target - current) >= 180.0f) target += target > current ? -360.0f : 360.0f;
    // A negative rate asks for the default share of the remaining gap per unit of frame delta. At
    // 0.2 and a delta of 1, a gap of 90 degrees closes by 18.
    if (rate < 0.0f) rate = mNameHash == Vx::hashString("Ushi") ? 0.02f : 0.2f;
    return current + (target - current) * rate * getFrameDelta();
}

// Turns the held direction buttons into bits relative to the character. The mask is a gate: with
// its low four bits clear the answer is 0.
uint8_t tCharacter::getStickDirectionBits(uint8_t mask) const {
    const iGame* game = iGame::get();
    if (!(mask & 0x0Fu) || !game) return 0;
    const Vx::tCamera* camera = getCamera();
    if (!camera) return 0;
    const Vx::Vec3 right = camera->getRight();
    const Vx::Vec3 up = camera->getUp();
    const Vx::Vec3 view = camera->getDirection();
    const Vx::Vec3* axes[3] = {};
    switch (game->mPlayMode) {
    case 0:
        axes[0] = &right;
        axes[2] = &up;
        break;
    case 1:
        axes[1] = &up;
        axes[2] = &right;
        break;
    case 2:
        axes[0] = &right;
        axes[1] = &up;
        axes[2] = &view;
        break;
    default:
        return 0;
    }
    const uint32_t bits = mInput->mButtons & cChrInput::kDirectionBits;
    Vx::Vec3 stick;
    if (bits) {
        const Vx::Vec2 screen = cChrInput::directionToVector(bits);
        stick = cChrInput::screenToWorld(Vx::Vec2(screen.x, -screen.y));
    }
    // The first bit of a pair stands for the positive side of its axis, the second for the
    // negative side. A play mode that leaves an axis null never sets that pair.
    static constexpr uint8_t kPairs[3][2] = {{0x20, 0x10}, {0x04, 0x08}, {0x01, 0x02}};
    uint8_t answer = 0;
    for (int i = 0; i < 3; ++i) {
        if (!axes[i]) continue;
        const float d = Vx::Vec3::dot(stick, *axes[i]);
        if (d >= kEpsilon) answer |= kPairs[i][0];
        if (d <= -kEpsilon) answer |= kPairs[i][1];
    }
    // The three play modes handled above set axes[2], so it needs no null test. When the character
    // faces against that axis, the first and last pairs trade places and the vertical pair stays:
    // 0x21 becomes 0x12.
    if (Vx::Vec3::dot(*axes[2], facing(mAngle.y)) <= -kEpsilon) {
        const auto swap = [&answer](uint8_t a, uint8_t b) {
            const bool hasA = answer & a;
            const bool hasB = answer & b;
            answer = static_cast<uint8_t>(answer & ~(a | b));
            if (hasA) answer |= b;
            if (hasB) answer |= a;
        };
        swap(0x10, 0x20);
        swap(0x01, 0x02);
    }
    return answer;
}

CHR_TURN_REQUEST_T chrMove_initTurnRequest(float yaw) {
    CHR_TURN_REQUEST_T request;
    request.mYaw = yaw;
    return request;
}

CHR_TURN_REQUEST_T chrMove_initTurnRequestToward(const tCharacter& character, const Vx::Vec3& point) {
    const Vx::Vec3& position = character.getPosition();
    const float dx = point.x - position.x;
    const float dz = position.z - point.z;
    // Too close in the ground plane to give a direction, so the present yaw is kept. Height plays
    // no part.
    if (dx * dx + dz * dz < kEpsilon) return chrMove_initTurnRequest(character.mAngle.y);
    // Matches the yaw convention of facing: a point towards -z gives 90 - 90 = 0, and one towards
    // +x gives 0 - 90 = -90.
    return chrMove_initTurnRequest((std::atan2(dz, dx) - kHalfPi) * kRadToDeg);
}

CHR_ANM_REQUEST_T chrMove_initAnimationRequest() {
    return CHR_ANM_REQUEST_T();
}

void tCharacter::startTurn(const CHR_TURN_REQUEST_T& request) {
    const float target = Vx::wrapAngleDeg(request.mYaw);
    float current = mAngle.y;
    // Shifts the start rather than the target, so the turn ends on a wrapped angle. From 170 to
    // -170 the start becomes -190 and the turn covers 20 degrees to the right.
    if (std::fabs(target - current) > 180.0f) current += target > current ? 360.0f : -360.0f;
    // A negative frame count derives the length from the angle, half a frame per degree: 90
    // degrees take 45 frames, or 22.5 at a rate of 2.
    const float frames =
        request.mFrames >= 0 ? static_cast<float>(request.mFrames) : std::fabs(target - current) * 0.5f;
    // The rate is tested first so that the division is not reached with a rate of zero. Such a
    // turn is set at once, in both the easing and mAngle.
    if (request.mRate < kEpsilon || frames / request.mRate < kEpsilon) {
        mEaseYaw.setValue(target);
        mAngle.y = target;
    } else {
        mEaseYaw.play(Vx::iEasing::Normal, frames / request.mRate, request.mCurve, request.mCurveParam, current,
                      target, false);
    }
    uint32_t key;
    if (mScript) {
        // The script chooses the animation, with 3 for right and 2 for left. Its answer is read
        // from mScriptAnswer straight after, so no other message may be sent in between.
        sendScriptMessage(1, 5, {mId, target > current ? 3u : 2u});
        key = static_cast<uint32_t>(mScriptAnswer);
    } else {
        key = Vx::hashString(target > current ? "Anm_Turn_R" : "Anm_Turn_L");
    }
    mTurnAnm = static_cast<int32_t>(key);
    mTurnAnmSpeed = request.mAnmSpeed;
}

cChrLimitRegion* tCharacter::findLimitRegion(uint32_t key) {
    const auto found = mLimitRegions.find(key);
    return found != mLimitRegions.end() ? &found->second : nullptr;
}

Vx::Vec3 tCharacter::getLimitRegionCenter() const {
    Vx::cRangeValue<Vx::Vec3> box = cChrLimitRegion::openBox();
    for (const auto& [key, region] : mLimitRegions) cChrLimitRegion::mergeInto(region, box);
    Vx::Vec3 centre;
    // One open side is enough to leave an axis without a centre, and the other axes are still
    // answered. Bounds of -100 and 300 give 100.
    for (int axis = 0; axis < 3; ++axis) {
        const float low = (&box.mMin.x)[axis];
        const float high = (&box.mMax.x)[axis];
        (&centre.x)[axis] = std::isnan(low) || std::isnan(high) ? kNan : (low + high) * 0.5f;
    }
    return centre;
}

bool tCharacter::canBeThrown(const cAttackData* data) const {
    (void)data;
    if (getFlagWord(3) & kSwitchTdown) return false;
    return !(mAbility->getFlagsB() & kAbilityNoDamageThrow);
}

// Rebuilds the request from its defaults, which also drops the attachment. Call it before
// chrFoot_setRequestOffset, or the offset is lost.
void tCharacter::chrFoot_resetRequest(uint8_t footEvent) {
    mFootRequest = CHR_FOOT_REQUEST_T();
    mFootRequest.mpOwner = this;
    mFootRequest.mFootEvent = footEvent;
}

bool tCharacter::chrFoot_setRequestOffset(const Vx::Vec3& offset) {
    Vx::Vec3 point = mGroundPos + Vx::Vec3(0.0f, 5.0f, 0.0f);
    // The offset is given in the character's own axes and is rotated without the matrix's
    // translation, since mGroundPos already supplies the place.
    if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f) point = point + Vx::Vec3::transformNormal(offset, mMatrix);
    mFootRequest.mAttachment = Vx::cAttachment(point);
    return mFootRequest.mAttachment.hasOffset();
}
