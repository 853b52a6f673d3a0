// Command group 12: camera movement. Every command eases a move camera's position, target,
// twist, field of view or orbit (distance, yaw, pitch) over a number of frames; the camera's
// speed factor scales the frame time of all of them. "From" commands start at the given value,
// the others at the easing's current value. Words that name no move camera do nothing.
#include <cmath>
#include <cstdint>

#include "camera/ScriptCmdCameraArgs.h"
#include "graphics/tMoveCamera.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"

using Vx::cEasing;
using Vx::tMoveCamera;
using Vx::tScript;
using Vx::Vec3;
using hudScript::cInlineReader;

namespace {

constexpr uint32_t kLastCommand = 23;
constexpr float kDegree = 0.017453292f;

// The frames, curve kind and parameter of an easing, with its play mode (once unless given).
struct MOVE_T {
    uint8_t mMode = Vx::iEasing::Normal;
    float mFrames = 0.0f;
    uint8_t mKind = 0;
    float mParam = 0.0f;
};

MOVE_T readMove(cInlineReader& in, bool withMode) {
    MOVE_T move;
    if (withMode) move.mMode = static_cast<uint8_t>(in.word());
    move.mFrames = static_cast<float>(in.integer());
    move.mKind = static_cast<uint8_t>(in.word());
    move.mParam = in.real();
    return move;
}

template <class T>
void easeFrom(cEasing<T>& easing, const MOVE_T& m, const T& from, const T& to) {
    easing.play(m.mMode, m.mFrames, m.mKind, m.mParam, from, to, true);
}

template <class T>
void easeTo(cEasing<T>& easing, const MOVE_T& m, const T& to) {
    easing.playFromCurrent(m.mMode, m.mFrames, m.mKind, m.mParam, to, true);
}

// Commands 1 to 8: the position (first) or the target eased, from a value or from where it is.
void moveVector(tMoveCamera& c, bool target, const MOVE_T& m, const Vec3* from, const Vec3& to) {
    cEasing<Vec3>& easing = target ? c.mTargetEasing : c.mPositionEasing;
    Vec3& value = target ? c.mTarget : c.mPosition;
    if (from) {
        easeFrom(easing, m, *from, to);
        value = *from;
        return;
    }
    easeTo(easing, m, to);
    if (m.mFrames < 1.0f) value = to;
}

// Commands 9 to 14: the twist (first) or the field of view.
void moveAngle(tMoveCamera& c, bool fov, const MOVE_T& m, const float* from, float to) {
    cEasing<float>& easing = fov ? c.mFovEasing : c.mTwistEasing;
    float& value = fov ? c.mFov : c.mTwist;
    if (from) {
        easeFrom(easing, m, *from, to);
        value = *from;
        return;
    }
    easeTo(easing, m, to);
    if (m.mFrames < 1.0f) value = to;
}

// Command 23: onto the circle of the distance around the centre at the angle and height,
// looking at the centre. The move kind stays.
void circle(tMoveCamera& c, const MOVE_T& m, const Vec3& centre, float angleDeg, float distance, float height) {
    const float a = angleDeg * kDegree;
    const Vec3 position(centre.x - std::sin(a) * distance, centre.y + height, centre.z - std::cos(a) * distance);
    c.mPositionEasing.playFromCurrent(Vx::iEasing::Normal, m.mFrames, m.mKind, m.mParam, position, false);
    c.mTargetEasing.playFromCurrent(Vx::iEasing::Normal, m.mFrames, m.mKind, m.mParam, centre, false);
}

}  // namespace

void scriptCmd_cameraMove(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    // Operands first (commands 2, 4, 6, 8, 11, 14 and 23), then the camera word.
    Vec3 a;
    Vec3 b;
    float f = 0.0f;
    switch (command) {
        case 2:
        case 6: {
            uint64_t from = 0;
            uint64_t to = 0;
            script->getOperandAtV(record, ip, from, to);
            if (script->hasFault()) return;
            a = script->getVec3Operand(from);
            b = script->getVec3Operand(to);
            break;
        }
        case 4:
        case 8:
        case 23: {
            uint64_t to = 0;
            script->getOperandAt(record, ip, to);
            if (script->hasFault()) return;
            b = script->getVec3Operand(to);
            break;
        }
        case 11:
        case 14:
            f = static_cast<float>(script->getFloatOperand(record, ip));
            if (script->hasFault()) return;
            break;
        default:
            ip += 4;
            break;
    }
    cInlineReader in(script, ip);
    const uint32_t word = in.word();
    if (command == 0) {
        const float speed = in.real();
        if (!in.ok()) return;
        cameraScript::forEachCamera<tMoveCamera>(word, [&](tMoveCamera& c) { c.mTimeRate = speed; });
        return;
    }
    const MOVE_T m = readMove(in, command >= 17 && command <= 22);
    switch (command) {
        case 1:
        case 5:
            a = in.vec3();
            b = in.vec3();
            break;
        case 3:
        case 7:
            b = in.vec3();
            break;
        case 9:
        case 12:
        case 15:
        case 17:
        case 20:
            a.x = in.real();
            f = in.real();
            break;
        case 10:
        case 13:
        case 16:
        case 18:
        case 19:
        case 21:
        case 22:
            f = in.real();
            break;
        case 23:
            a.x = in.real();
            a.y = in.real();
            a.z = in.real();
            break;
        default:
            break;
    }
    if (!in.ok()) return;
    cameraScript::forEachCamera<tMoveCamera>(word, [&](tMoveCamera& c) {
        switch (command) {
            case 1:
            case 2:
                moveVector(c, false, m, &a, b);
                break;
            case 3:
            case 4:
                moveVector(c, false, m, nullptr, b);
                break;
            case 5:
            case 6:
                moveVector(c, true, m, &a, b);
                break;
            case 7:
            case 8:
                moveVector(c, true, m, nullptr, b);
                break;
            case 9:
                moveAngle(c, false, m, &a.x, f);
                break;
            case 10:
            case 11:
                moveAngle(c, false, m, nullptr, f);
                break;
            case 12:
                moveAngle(c, true, m, &a.x, f);
                break;
            case 13:
            case 14:
                moveAngle(c, true, m, nullptr, f);
                break;
            case 15:
                easeFrom(c.mDistanceEasing, m, a.x, f);
                break;
            case 16:
                easeTo(c.mDistanceEasing, m, f);
                break;
            case 17:
                easeFrom(c.mYawEasing, m, a.x, f);
                break;
            case 18:
                easeTo(c.mYawEasing, m, f);
                break;
            case 19:
                easeTo(c.mYawEasing, m, c.mYawEasing.mCurrent + f);
                break;
            case 20:
                easeFrom(c.mPitchEasing, m, a.x, f);
                break;
            case 21:
                easeTo(c.mPitchEasing, m, f);
                break;
            case 22:
                easeTo(c.mPitchEasing, m, c.mPitchEasing.mCurrent + f);
                break;
            default:
                circle(c, m, b, a.x, a.y, a.z);
                break;
        }
    });
}
