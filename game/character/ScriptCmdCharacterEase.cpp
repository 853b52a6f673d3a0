// Command group 44: a character's eased position, rotation and tilt, the points of its move
// target with the target's speed and steering, and the control records and pace of its move
// curve.
//
// A character operand is used only while it names one of the manager's characters; any other
// value does nothing and gives 0 where the command has a result. Inline arguments are always
// consumed. The move-curve commands (44-53) do nothing for a character without a curve.
#include <algorithm>
#include <cmath>
#include <limits>

#include "character/ScriptCmdCharacterArgs.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "hud/HudScriptArgs.h"
#include "math/ScalarMath.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"
#include "system/StringUtil.h"

using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;
using chrScript::liveCharacter;
using chrScript::OPERANDS_T;
using chrScript::readOperands;

namespace {

constexpr uint8_t kLastCommand = 53;
constexpr float kEpsilon = 1e-5f;
// Stored in mFinalYaw to mean that no end yaw was asked for. finishMoveTarget has to test it with
// std::isnan, since NaN compares unequal even to itself.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// An end yaw below this means none.
constexpr float kNoEndYaw = -9999.0f;

// Three inline words: duration (a whole number), curve kind, curve parameter. Eased moves
// play once.
struct SPEC_T {
    float mFrames = 0.0f;
    uint8_t mKind = 0;
    float mParam = 0.0f;
};

// The three reads must stay in this order, because each one takes the next word of the script. The
// kind keeps only its low byte, so a word of 257 becomes kind 1.
SPEC_T readSpec(hudScript::cInlineReader& in) {
    SPEC_T spec;
    spec.mFrames = static_cast<float>(in.integer());
    spec.mKind = static_cast<uint8_t>(in.word());
    spec.mParam = in.real();
    return spec;
}

template <class T>
void easeFromTo(Vx::cEasing<T>& easing, const SPEC_T& spec, const T& from, const T& to) {
    easing.play(Vx::iEasing::Normal, spec.mFrames, spec.mKind, spec.mParam, from, to, false);
}

// Each axis on its own: an axis whose ends agree stops at its start.
void easePosition(tCharacter& chr, const SPEC_T& spec, const Vec3& from, const Vec3& to) {
    easeFromTo(chr.getEasePosX(), spec, from.x, to.x);
    easeFromTo(chr.getEasePosY(), spec, from.y, to.y);
    easeFromTo(chr.getEasePosZ(), spec, from.z, to.z);
}

Vx::cEasing<float>& axisEasing(tCharacter& chr, int axis) {
    return axis == 0 ? chr.getEasePosX() : (axis == 1 ? chr.getEasePosY() : chr.getEasePosZ());
}

float drawOffset(float range) { return sAction::getRandomFloat(-range, range); }

Vec3 randomAround(const Vec3& point, const Vec3& range) {
    // Each draw has its own statement so that x, y and z take the random numbers in that order.
    // Written as arguments of one call, the draws could run in whatever order the compiler picks,
    // and the same random sequence could give other points.
    const float x = drawOffset(range.x);
    const float y = drawOffset(range.y);
    const float z = drawOffset(range.z);
    return point + Vec3(x, y, z);
}

// Commands 18 to 20: each target angle moved to the equivalent nearest the current angle, so
// the easing turns the short way.
Vec3 nearestAngles(const Vec3& current, const Vec3& target) {
    // lerpAngle is handed radians while the script's angles are in degrees, hence the conversion
    // both ways. For a current angle of 170 and a target of -170 the nearest equivalent is 190,
    // which makes a turn of 20 degrees instead of 340.
    const auto near = [](float c, float t) {
        return Vx::lerpAngle(t * Vx::kDegToRad, c * Vx::kDegToRad) / Vx::kDegToRad;
    };
    return {near(current.x, target.x), near(current.y, target.y), near(current.z, target.z)};
}

// Command 21: a repeating full turn of every axis from random start angles over a random period.
void spin(tCharacter& chr, float minimum, float maximum) {
    const float period = sAction::getRandomFloat(minimum, maximum);
    const float x = sAction::getRandomFloat(-180.0f, 180.0f);
    const float y = sAction::getRandomFloat(-180.0f, 180.0f);
    const float z = sAction::getRandomFloat(-180.0f, 180.0f);
    const Vec3 start(x, y, z);
    // Start and end differ by 360 on each axis, so they are the same orientation and the turn
    // restarts without a visible jump. A linear curve also keeps the speed even across that seam.
    chr.getEaseAngle().play(Vx::iEasing::Repeat, period, Vx::iEasing::Linear, 0.0f, start,
                        start + Vec3(360.0f, 360.0f, 360.0f), true);
}

// Command 23: a running turn goes on as the rotation easing.
void handOverTurn(tCharacter& chr, const SPEC_T& spec) {
    if (!chr.mEaseYaw.isActive()) return;
    const float e = chr.mEaseYaw.mEnd;
    // The start, not the end, is shifted by a full turn when the way is longer than 180 degrees,
    // so the turn still finishes on the exact end yaw. With c at -170 and e at 170 the difference
    // is 340, c becomes 190 and the turn runs 20 degrees down to 170.
    float c = chr.mAngle.y;
    if (e - c > 180.0f) c += 360.0f;
    if (e - c < -180.0f) c -= 360.0f;
    easeFromTo(chr.getEaseAngle(), spec, Vec3(0.0f, c, 0.0f), Vec3(0.0f, e, 0.0f));
    chr.mEaseYaw.setValue(e);
}

// Command 28: the walk ends at its last point at once.
void finishMoveTarget(tCharacter& chr) {
    cChrMoveTarget& target = *chr.mMoveTarget;
    if (!target.isActive()) return;
    // The last point and the end yaw are taken before reset() below, because they live in the
    // target that it resets. With an empty point list the position stays, but the yaw, the reset
    // and the velocity are still handled.
    if (!target.getPoints().empty()) chr.setPosition(target.getPoints().back());
    if (!std::isnan(target.mFinalYaw)) chr.mAngle.y = target.mFinalYaw;
    target.reset();
    chr.mVelocities[0]->reset();
}

// Commands 29 and 37: the move target's speed, steering and the velocity it starts.
void startWalk(tCharacter& chr, uint8_t gait, float factor) {
    // All fields are written before applySpeed, which comes last so that it works with the new
    // index and rate. Tag, turn blend and turn limit go back to 0, 0.2 and -1 each time, so a
    // script has to give commands 38, 39 and 41 after 29 or 37, or their values are lost.
    cChrMoveTarget& target = *chr.mMoveTarget;
    target.mSpeedIndex = gait;
    target.mSpeed = 0.0f;
    target.mSpeedRate = factor;
    target.mTag = 0;
    target.mTurnBlend = 0.2f;
    target.mTurnLimit = -1.0f;
    target.applySpeed(chr);
}

// Command 29.
void beginPath(tCharacter& chr, float endYaw) {
    cChrMoveTarget& target = *chr.mMoveTarget;
    target.reset();
    startWalk(chr, target.mSpeedIndex, target.mSpeedRate);
    // The test is strictly below: -10000 stores NaN and so no end yaw, while -9999 itself is kept
    // as an angle. A NaN operand fails the comparison and is stored as it is, which also means
    // none.
    target.mFinalYaw = endYaw < kNoEndYaw ? kNan : endYaw;
    chr.mMoveStateOverride = 1;
    chr.mAnmPlay = chrMove_initAnimationRequest();
}

// Commands 44 to 46: a pace of 1 / frames. A frame count that is not above the epsilon (zero,
// negative, NaN) would make the progress infinite or run it backwards: it counts as 1.
float paceOf(float frames) { return frames > kEpsilon ? 1.0f / frames : 1.0f; }

// Leaves the points alone: command 44 empties them itself, command 45 runs the same points again.
// For 50 frames the pace becomes 0.02. It is set at once here, whereas command 46 eases the pace
// and keeps the progress.
void restartCurve(cChrMoveCurve& curve, float frames) {
    curve.mProgress = 0.0f;
    curve.mSpeed = 1.0f;
    curve.mbPlaneReached = false;
    curve.mRate.setValue(paceOf(frames));
}

}  // namespace

void scriptCmd_characterEase(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    if (command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    OPERANDS_T op;
    // The reader is set up here but used only after readOperands, since the inline arguments lie
    // behind the operands. Each case must therefore read its operands first, then its inline words
    // in the order they are stored.
    hudScript::cInlineReader in(script, ip);
    switch (command) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {
            if (!readOperands(script, record, ip, command == 2 ? "uv" : "u", op)) return;
            const SPEC_T spec = readSpec(in);
            // Command 0 has a start and an end, 4 and 5 a point or offset and a random range, the
            // rest a single vector. Reading one too many or too few would leave ip at the wrong
            // place for the next command.
            const Vec3 a = command == 2 ? script->getVec3Operand(op.mValue[1]) : in.vec3();
            const Vec3 b = command == 0 || command == 4 || command == 5 ? in.vec3() : Vec3();
            if (!in.ok()) return;
            // Looked up only after the inline reads have moved ip, so a missing character can
            // simply return and the script goes on at the next command. The later cases with
            // inline arguments keep the same order.
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            const Vec3 position = chr->getPosition();
            switch (command) {
                case 0: easePosition(*chr, spec, a, b); break;
                case 1:
                case 2: easePosition(*chr, spec, position, a); break;
                case 3: easePosition(*chr, spec, position, position + a); break;
                case 4: easePosition(*chr, spec, position, randomAround(a, b)); break;
                case 5: easePosition(*chr, spec, position, randomAround(position + a, b)); break;
                // Command 6 takes the offset along the character's own axes. transformNormal
                // leaves out the translation of the matrix, which position already brings in; a
                // full transform would add it twice.
                default: easePosition(*chr, spec, position, position + Vec3::transformNormal(a, chr->mMatrix)); break;
            }
            return;
        }
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 14:
        case 15:
        case 16: {
            if (!readOperands(script, record, ip, "u", op)) return;
            // The commands run in threes, x from 7, y from 10 and z from 14, with 13 standing
            // apart. Form 0 has a start and an end, 1 an end, 2 an offset from the current
            // position. Command 15 gives axis 2 and form 15 - 14 = 1: z moves from where it is to
            // a.
            const int axis = command < 10 ? 0 : (command < 14 ? 1 : 2);
            const int form = command < 10 ? command - 7 : (command < 14 ? command - 10 : command - 14);
            const SPEC_T spec = readSpec(in);
            const float a = in.real();
            const float b = form == 0 ? in.real() : 0.0f;
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            const float current = (&chr->getPosition().x)[axis];
            const float from = form == 0 ? a : current;
            const float to = form == 0 ? b : (form == 1 ? a : current + a);
            easeFromTo(axisEasing(*chr, axis), spec, from, to);
            return;
        }
        // Both heights count from the ground height at the moment of the command. With the ground
        // at 3, values of 0 and 2 ease y from 3 to 5; a later change of mGroundPos does not alter
        // ends already given.
        case 13: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const SPEC_T spec = readSpec(in);
            const float a = in.real();
            const float b = in.real();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                easeFromTo(chr->getEasePosY(), spec, chr->mGroundPos.y + a, chr->mGroundPos.y + b);
            return;
        }
        case 17:
        case 18:
        case 19:
        case 20:
        case 22:
        case 23: {
            if (!readOperands(script, record, ip, command == 19 ? "uv" : "u", op)) return;
            const SPEC_T spec = readSpec(in);
            Vec3 a;
            if (command == 19)
                a = script->getVec3Operand(op.mValue[1]);
            else if (command != 22 && command != 23)
                a = in.vec3();
            const Vec3 b = command == 17 ? in.vec3() : Vec3();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            const Vec3 current = chr->mAngle;
            switch (command) {
                case 17: easeFromTo(chr->getEaseAngle(), spec, a, b); break;
                case 18:
                case 19: easeFromTo(chr->getEaseAngle(), spec, current, nearestAngles(current, a)); break;
                // The offset is added first and the sum then brought to its nearest equivalent, so
                // an offset of 270 degrees turns by -90 instead.
                case 20: easeFromTo(chr->getEaseAngle(), spec, current, nearestAngles(current, current + a)); break;
                case 22:
                    easeFromTo(chr->getEaseAngle(), spec, current,
                               Vec3(0.0f, chr->checkCameraFacing() ? -90.0f : 90.0f, 0.0f));
                    break;
                default: handOverTurn(*chr, spec); break;
            }
            return;
        }
        case 21: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const float minimum = static_cast<float>(in.integer());
            const float maximum = in.real();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) spin(*chr, minimum, maximum);
            return;
        }
        case 24:
        case 25:
        case 26: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const hudScript::EASING_BLOCK_T block = in.easing();
            const float a = in.real();
            const float b = command == 24 ? in.real() : 0.0f;
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            Vx::cEasing<float>& tilt = chr->getEaseTilt();
            if (command == 24)
                tilt.play(block.mMode, block.mDuration, block.mKind, block.mParam, a, b, false);
            else
                tilt.playFromCurrent(block.mMode, block.mDuration, block.mKind, block.mParam,
                                     command == 25 ? a : tilt.mCurrent + a, false);
            return;
        }
        case 27:
        case 28:
        case 32:
        case 35:
        case 36:
        case 43: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // The three queries come first and write a result even without a character, which is
            // why the lookup does not return early in this case.
            if (command == 32) {
                setFlag(record, chr && chr->mMoveTarget->isActive() ? 1 : 0);
            } else if (command == 35) {
                setResult(record, chr ? chr->mMoveTarget->mSpeedIndex : 0);
            } else if (command == 36) {
                setFloat(record, chr ? chr->mMoveTarget->mSpeedRate : 0.0);
            } else if (chr && command == 27) {
                chr->mMoveTarget->reset();
            } else if (chr && command == 28) {
                finishMoveTarget(*chr);
            } else if (chr && !chr->mMoveCurve) {
                chr->mMoveCurve = std::make_unique<cChrMoveCurve>();
            }
            return;
        }
        case 29:
        case 38:
        case 39: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            const float f = static_cast<float>(op.floatAt(1));
            if (command == 29)
                beginPath(*chr, f);
            else if (command == 38)
                chr->mMoveTarget->mTurnBlend = f;
            else
                chr->mMoveTarget->mTurnLimit = f;
            return;
        }
        case 30:
        case 31: {
            if (!readOperands(script, record, ip, command == 31 ? "uv" : "u", op)) return;
            const Vec3 point = command == 31 ? script->getVec3Operand(op.mValue[1]) : in.vec3();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) chr->mMoveTarget->addPoint(point);
            return;
        }
        case 33: {
            if (!readOperands(script, record, ip, "us", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                chr->mMoveTarget->mEndAction = static_cast<int16_t>(op.mValue[1]);
            return;
        }
        case 34:
        case 40:
        case 41: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* name = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // Only the hash is stored and compared, so command 40 must be given the same spelling
            // as 41. A new walk puts the tag back to 0 and so forgets the name.
            const uint32_t hash = Vx::hashString(name);
            if (command == 40)
                setFlag(record, chr && chr->mMoveTarget->mTag == hash ? 1 : 0);
            else if (chr && command == 34)
                chr->mMoveTarget->mEndName = hash;
            else if (chr)
                chr->mMoveTarget->mTag = hash;
            return;
        }
        case 37: {
            if (!readOperands(script, record, ip, "usf", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                startWalk(*chr, static_cast<uint8_t>(op.mValue[1]), static_cast<float>(op.floatAt(2)));
            return;
        }
        case 42: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const uint32_t on = in.word();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) chr->mMoveTarget->mbSteeringOff = on != 0;
            return;
        }
        case 44: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mMoveCurve) return;
            chr->mMoveCurve->mPoints.clear();
            restartCurve(*chr->mMoveCurve, static_cast<float>(op.floatAt(1)));
            return;
        }
        case 45:
        case 46: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const float frames = in.real();
            const float duration = command == 46 ? in.real() : 0.0f;
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mMoveCurve) return;
            if (command == 45) {
                restartCurve(*chr->mMoveCurve, frames);
            } else {
                // Half the duration as a whole number becomes the curve parameter: a duration of
                // 30 gives 15. The pace moves from its current value to paceOf(frames) over that
                // duration; progress and points stay, so the curve carries on from where it is.
                const auto param = static_cast<int16_t>(scriptCmd_floatToInteger(duration * 0.5f));
                chr->mMoveCurve->mRate.playFromCurrent(Vx::iEasing::Normal, duration, Vx::iEasing::Parabolic,
                                                       static_cast<float>(param), paceOf(frames), false);
            }
            return;
        }
        case 47:
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
        case 53: {
            const char* kinds = command == 49 ? "uvfs" : (command == 50 || command == 51 ? "uu" : "u");
            if (!readOperands(script, record, ip, kinds, op)) return;
            Vec3 a;
            Vec3 range;
            cChrMoveCurve::POINT_T point;
            // Command 49 carries its whole point in operands and has no inline words. For 52 and
            // 53 the random range lies between the vector and the speed, so it has to be read
            // there and not at the end.
            if (command == 49) {
                a = script->getVec3Operand(op.mValue[1]);
                point.mSpeed = static_cast<float>(op.floatAt(2));
                point.mbOnPlane = op.mValue[3] != 0;
            } else {
                a = in.vec3();
                if (command >= 52) range = in.vec3();
                point.mSpeed = in.real();
                point.mbOnPlane = in.word() != 0;
            }
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mMoveCurve) return;
            // Commands 50 and 51 need a second live character. When it is gone the switch below
            // returns before addPoint, so no point is added at all, rather than one at a default
            // place.
            const tCharacter* other = command == 50 || command == 51 ? liveCharacter(op.mValue[1]) : nullptr;
            const Vec3 position = chr->getPosition();
            switch (command) {
                case 47: point.mPosition = a; break;
                case 48:
                case 49: point.mPosition = position + a; break;
                case 50:
                    if (!other) return;
                    // The full transform, translation included: a is a place in the other
                    // character's space. Command 51 only turns a by the other's matrix and counts
                    // it from this character's own position.
                    point.mPosition = Vec3::transform(a, other->mMatrix);
                    break;
                case 51:
                    if (!other) return;
                    point.mPosition = position + Vec3::transformNormal(a, other->mMatrix);
                    break;
                case 52: point.mPosition = randomAround(a, range); break;
                default: point.mPosition = randomAround(position + a, range); break;
            }
            chr->mMoveCurve->addPoint(point);
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
