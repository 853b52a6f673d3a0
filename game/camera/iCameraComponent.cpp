/*
 * Holds what camera components share: reading the player's view input as an orbit step, finding
 * how far back a camera can stand before a wall, checking settings blocks and printing a debug
 * line. Input runs from the active pad or mouse through the dead zone and easing, then the reverse
 * settings, and last the caller's rates and the frame delta. The wall check asks the current stage
 * for a ray hit. Where a pad, stage or owner is absent, these methods fall back to a neutral
 * answer instead of failing.
 */
#include "camera/iCameraComponent.h"

#include <algorithm>
#include <cmath>

#include "camera/iCameraComponentData.h"
#include "camera/tGameCamera.h"
#include "input/iPadObject.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sMain.h"

namespace {

constexpr float kPadDeadZone = 0.15f;
constexpr float kPadFull = 1.0f;
constexpr float kMouseDeadZone = 4.0f;
constexpr float kMouseFull = 10.0f;
constexpr float kMouseRateX = 1.333f;
// Every surface kind the stage's static collision knows.
constexpr uint16_t kCastMask = 511;
constexpr float kWallPush = 20.0f;

// The eased share of one axis between the dead zone and full scale, signed as the axis.
float shapeAxis(float value, float deadZone, float full) {
    // Clamping makes the share 0 up to the dead zone and 1 from full scale on. A pad value of
    // 0.3625 gives t = 0.25, which the curve on the next line eases to 0.15625.
    const float t = std::clamp((std::fabs(value) - deadZone) / (full - deadZone), 0.0f, 1.0f);
    const float u = (3.0f - 2.0f * t) * t * t;
    if (value > 0.0f) return u;
    if (value < 0.0f) return -u;
    return 0.0f;
}

const char* kindName(uint8_t kind) {
    // The order must match the KIND_ values, since the kind is the index; kinds past the table,
    // such as kNoBlock, print as "?".
    static const char* const kNames[] = {"Fix", "Side", "Behind", "WorldMap", "Hanasaka"};
    return kind < 5 ? kNames[kind] : "?";
}

}  // namespace

iCameraComponent::iCameraComponent(tGameCamera* owner, const std::string& name)
    : mName(name), mNameHash(Vx::hashString(name)), mpOwner(owner) {}

float iCameraComponent::getDelta() const {
    return mpOwner ? mpOwner->getFrameDelta() : 1.0f;
}

const iCameraComponentData* iCameraComponent::acceptBlock(const iCameraComponentData* block,
                                                          uint8_t kind) const {
    if (!block) return nullptr;
    // Callers may cast the result to the class of the requested kind, because a block of another
    // kind never gets past this test.
    if (block->getKind() == kind) return block;
    if (kind == kNoBlock) {
        VX_WARNING("iCameraComponent: %s reads no block; the %s block given is ignored", mName.c_str(),
                   kindName(block->getKind()));
    } else {
        VX_WARNING(
            "iCameraComponent: %s reads a %s block; the %s block given is ignored and the defaults "
            "stay",
            mName.c_str(), kindName(kind), kindName(block->getKind()));
    }
    return nullptr;
}

void iCameraComponent::describe(std::string& out) const {
    out = Vx::formatString(
        "%-12s Position[%5.0f,%5.0f,%5.0f], Lookat[%5.0f,%5.0f,%5.0f], Fov%3.0f, Twist%3.0f, Blend%4.2f",
        mName.c_str(), mEye.x, mEye.y, mEye.z, mLookAt.x, mLookAt.y, mLookAt.z, mFov, mTwist, mWeight);
}

void iCameraComponent::readOrbitInput(Vx::Vec2* out, Vx::Vec2& rates) const {
    *out = Vx::Vec2(0.0f, 0.0f);
    const float delta = getDelta();
    // With time stopped the step would be zero anyway, so the input is not read and rates stays as
    // the caller gave it.
    if (delta < 1e-5f) return;
    Vx::sPad* pads = Vx::sPad::get();
    Vx::iPadObject* pad = pads ? pads->getActivePad() : nullptr;
    if (!pad) return;

    Vx::Vec2 source = pad->mSub;
    float deadZone = kPadDeadZone;
    float full = kPadFull;
    const Vx::sMain* main = Vx::sMain::get();
    // The mouse replaces the stick as a whole: its movement has its own dead zone and full scale,
    // 4 and 10 instead of 0.15 and 1.
    if (pad->getType() == 0 && main && main->isMouseView()) {
        const Vx::sMouseWindows* mouse = Vx::sMouseWindows::get();
        source = mouse ? mouse->mMovement : Vx::Vec2(0.0f, 0.0f);
        deadZone = kMouseDeadZone;
        full = kMouseFull;
        rates.x *= kMouseRateX;
    }

    // Leaves only when both axes are inside the dead zone. If just one is, shapeAxis gives 0 for
    // it and the other still turns the view.
    if (std::fabs(source.x) < deadZone && std::fabs(source.y) < deadZone) return;
    float x = shapeAxis(source.x, deadZone, full);
    // The stick's y grows downward; pushing up tilts the view up.
    float y = -shapeAxis(source.y, deadZone, full);
    if (const Vx::sConfig* config = Vx::sConfig::get()) {
        if (config->mbPadRollReverseH) x = -x;
        if (config->mbPadRollReverseV) y = -y;
    }
    *out = Vx::Vec2(x * rates.x * delta, y * rates.y * delta);
}

float iCameraComponent::castBack(const Vx::Vec3& from, const Vx::Vec3& direction, float length,
                                 Vx::Vec3* push) const {
    *push = Vx::Vec3();
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    if (!stage) return length;
    tBg::RAY_QUERY_T query;
    query.mOrigin = from;
    query.mDirection = direction;
    query.mLength = length;
    query.mMask = kCastMask;
    tBg::RAY_RESULT_T result;
    // Only a hit nearer than length shortens the distance; otherwise push keeps the zero set at
    // the start.
    if (!stage->castRay(query, result) || !(result.mDistance < length)) return length;
    *push = result.mNormal * kWallPush;
    return result.mDistance;
}
