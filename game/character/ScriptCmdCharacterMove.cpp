// Command group 43 from command 54 on: moves and jumps toward points and characters, the
// direction component's set-ups, take-on limits, attachments, joint rolls, turns with their
// turn animation and the animation speed that follows the movement.
//
// A character operand is used only while it names one of the manager's characters; any other
// value does nothing and gives 0 where the command has a result. Inline arguments are always
// consumed.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrDamage.h"
#include "character/cChrInput.h"
#include "character/tChrPostProcess.h"
#include "character/tCharacter.h"
#include "flow/iGame.h"
#include "graphics/tCamera.h"
#include "hud/HudScriptArgs.h"
#include "math/ScalarMath.h"
#include "model/cAnimation.h"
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

// The upper end of the range the dispatcher accepts. A new command after it needs this value
// raised as well as a case, or the range test rejects it before the switch is reached.
constexpr uint8_t kLastCommand = 109;
// Serves as the cutoff for both lengths and squared lengths, so its effect depends on the test:
// against a squared length, as in padDirection, it corresponds to a length of about 0.003.
constexpr float kEpsilon = 1e-5f;
constexpr float kRadToDeg = 57.29578f;
// Used by command 65 alone, as the fall acceleration when the stored bounce has none.
constexpr float kGravity = -0.98f;
// Command 70 writes this into a single bound of a limit region.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// The turn animation starts with this blend.
constexpr float kTurnBlend = 12.0f;

// The cast is unchecked, so slot 4 must hold a cChrVelocityDirection for every character that
// reaches these commands. Putting another component type in that slot would make each use here
// undefined behaviour.
cChrVelocityDirection& directionOf(tCharacter& chr) {
    return static_cast<cChrVelocityDirection&>(*chr.mVelocities[4]);
}

float operandFloat(const OPERANDS_T& op, int i) { return static_cast<float>(op.floatAt(i)); }

// Forward is the negated third row of the matrix. It is not normalised here, so a scaled matrix
// gives a longer or shorter vector; aimWithin divides by its length for that reason.
Vec3 forwardOf(const Vx::Matrix& m) { return Vec3(-m.r2.x, -m.r2.y, -m.r2.z); }

// Command 54: the gravity component's values between the two pairs by the height of other
// above chr, smoothly between h0 and h1. With h0 = h1 the step is sharp.
void heightJump(tCharacter& chr, const tCharacter& other, const float v[6]) {
    // Only the y difference counts, and it is positive when other stands higher. The values v[0]
    // and v[1] are the speed and acceleration for the low end, v[2] and v[3] those for the high
    // end.
    const float d = other.mCenter.y - chr.mCenter.y;
    const float h0 = v[4];
    const float h1 = v[5];
    float t;
    if (h1 == h0) {
        // The equal case is split off because the formula below would divide by zero. A height
        // exactly at h0 already takes the upper pair.
        t = d < h0 ? 0.0f : 1.0f;
    } else {
        // Clamping keeps heights outside the range on the nearer pair. With h0 = 0, h1 = 4 and d =
        // 1, u is 0.25 and t is 0.0625 * 2.5 = 0.15625. An h1 below h0 also works, since both
        // differences change sign.
        const float u = std::clamp((d - h0) / (h1 - h0), 0.0f, 1.0f);
        t = u * u * (3.0f - 2.0f * u);
    }
    cChrVelocity& gravity = *chr.mVelocities[1];
    // Speed and acceleration share the same t, so they blend together. With t = 0.15625, speeds of
    // 10 and 20 give 11.5625.
    gravity.mSpeed = v[0] + (v[2] - v[0]) * t;
    gravity.mAcceleration = v[1] + (v[3] - v[1]) * t;
}

// Commands 57, 58 and 72: dist beyond b's centre on the line from a's centre through it.
Vec3 pointBeyond(const Vec3& a, const Vec3& b, float dist) {
    // With practically no distance the answer is b itself, whatever the direction. Otherwise a =
    // (0, 0, 0), b = (3, 0, 4) and dist = 5 give u = (0.6, 0, 0.8) and the point (6, 0, 8). A
    // negative dist gives a point before b, on the side of a.
    if (std::fabs(dist) < kEpsilon) return b;
    const Vec3 d = b - a;
    const float length = Vec3::length(d);
    // Two coinciding centres have no line between them, so the x axis stands in and the division
    // by a zero length is avoided.
    const Vec3 u = length < kEpsilon ? Vec3(1.0f, 0.0f, 0.0f) : d * (1.0f / length);
    return b + u * dist;
}

// Commands 56 to 58: the direction component covers the way from the centre at constant speed.
void moveCentreTo(tCharacter& chr, const Vec3& point, float frames) {
    // The way is measured once, at the time of the call, so a target that moves afterwards is not
    // followed unless the script issues the command again. The vector is passed unnormalised, with
    // its length beside it.
    const Vec3 d = point - chr.mCenter;
    directionOf(chr).setupMove(d, Vec3::length(d), frames, false);
}

// Commands 58, 83 and 84: face the point from the centre, the joint kept where it was.
void faceKeepingJoint(tCharacter& chr, const Vec3& point, const char* joint) {
    // The angles are worked out from the centre before the rotation is applied around the joint.
    // Command 82 uses the same calculation but writes mAngle directly, without holding any joint
    // in place.
    chr.setAnglesAroundJoint(chr.calcLookAngles(chr.mCenter, point, Vx::Vec2(1.0f, 1.0f)), joint);
}

// Commands 62 and 63: the direction bits through the current camera; (1, 0, 0) for none. On a
// side-view stage of the running game the depth part is dropped.
Vec3 padDirection(uint32_t bits) {
    // The mask drops every bit that is not a direction, so a full button word can be passed in, as
    // command 62 does.
    const Vx::Vec2 screen = cChrInput::directionToVector(bits & cChrInput::kDirectionBits);
    Vec3 d = cChrInput::screenToWorld(Vx::Vec2(screen.x, -screen.y));
    if (Vec3::lengthSq(d) < kEpsilon) return Vec3(1.0f, 0.0f, 0.0f);
    const iGame* game = iGame::get();
    // Depth is dropped only when there is some, so a direction already in the plane is returned
    // untouched. For example (0.6, 0, 0.8) becomes (0.6, 0, 0) and then (1, 0, 0). A direction of
    // pure depth has nothing left to normalise and falls back to the x axis.
    if (game && game->mMoveMode == 0 && std::fabs(d.z) >= kEpsilon) {
        d.z = 0.0f;
        d = Vec3::lengthSq(d) < kEpsilon ? Vec3(1.0f, 0.0f, 0.0f) : Vec3::normalize(d);
    }
    return d;
}

// Command 64: aims the direction component at the look target from the joint point when the
// way lies within the angle window about the forward axis.
bool aimWithin(tCharacter& chr, const Vec3& offset, float low, float high, const char* joint) {
    // Every early exit returns false before mDirection is written, so after a failed aim the
    // component keeps the direction it had.
    if (!chr.mTarget || chr.mTarget->isNone()) return false;
    const Vec3 target = chr.mTarget->getTargetPoint();
    // A target point with NaN in it must stop here, because the length test further down is false
    // for NaN and would let it through.
    if (Vx::isNanVec3(target.x, target.y, target.z)) return false;
    const Vec3 from = Vec3::transform(offset, chr.getJointMatrix(joint));
    Vec3 d = target - from;
    // Only the way in the xy plane is aimed at. A target that differs from the joint point in
    // depth alone therefore has no length left and fails the next test.
    d.z = 0.0f;
    const float length = Vec3::length(d);
    if (length < kEpsilon) return false;
    d = d * (1.0f / length);
    const Vec3 forward = forwardOf(chr.mMatrix);
    const float forwardLength = Vec3::length(forward);
    if (forwardLength < kEpsilon) return false;
    // The dot product is divided by the forward length because only d is a unit vector. The angle
    // is unsigned, from 0 to 180 degrees, so low and high cannot tell one side of the axis from
    // the other. At 60 degrees off the axis a window of 0 to 45 refuses and one of 45 to 90
    // accepts.
    const float angle = Vx::acosClamped(Vec3::dot(d, forward) / forwardLength) * kRadToDeg;
    // Written as a negated acceptance so that a NaN angle or limit is refused too. Both ends of
    // the window are included.
    if (!(angle >= low && angle <= high)) return false;
    directionOf(chr).mDirection = d;
    return true;
}

// Command 76: the request goes to the post-process pass's attach manager.
void queueAttach(const tCharacter& chr, const tCharacter& parent, const Vec3& offset, uint32_t mode,
                 const char* joint) {
    // The manager and its post-process pass may each be absent; the request is then dropped and
    // the script is not told.
    const sCharacter* characters = sCharacter::get();
    tChrPostProcess* post = characters ? characters->getPostProcess() : nullptr;
    if (!post) return;
    // The fifth word of the request is the slide's time, kept as the script wrote it.
    post->mAttachManager.request(chr.getId(), parent.getId(), joint, offset, std::bit_cast<float>(mode));
}

// Command 103: the stored turn animation on the main track; whether it started.
bool playTurnAnimation(tCharacter& chr) {
    // The animation id and its speed come from the character, not from the command. The speed is
    // set after play and regardless of its outcome, while the return value reports the start
    // alone.
    Vx::cAnimation* player = chr.getAnimationTrack(0, true);
    if (!player) return false;
    Vx::cAnimation::PLAY_PARAM_T play;
    play.mId = chr.mTurnAnm;
    play.mbLoop = 1;
    play.mBlend = kTurnBlend;
    play.mStartFrame = 0.0f;
    const bool started = player->play(play);
    player->setSpeed(chr.mTurnAnmSpeed);
    return started;
}

// Command 106: the main animation runs at the movement's share of the gait's speed.
void matchAnimationSpeed(tCharacter& chr, uint8_t gait) {
    if (!chr.mModel) return;
    Vx::cAnimation* player = chr.getAnimationTrack(0, false);
    if (!player || !player->hasAnimation()) return;
    // While a move target is active it supplies the speed; otherwise velocity slot 0 does. The
    // choice is made anew on each call, so the script has to repeat the command for the animation
    // to keep following the movement.
    const float speed =
        chr.mMoveTarget->isActive() ? chr.mMoveTarget->getSpeed(chr) : chr.mVelocities[0]->mSpeed;
    const float nominal = chr.getMoveSpeed(gait);
    // A gait without a speed gives no share.
    if (std::fabs(nominal) < kEpsilon) return;
    // A movement of 3 against a gait speed of 6 plays the animation at 0.5. The share is not
    // clamped.
    player->setSpeed(speed / nominal);
}

// Command 109: the branch by the side of the character the point lies on.
uint32_t sideBranch(const tCharacter& chr, const Vec3& point, uint32_t side, uint32_t ahead, uint32_t behind) {
    // The three words are branch operands that are handed back unchanged. A point on the centre
    // has no direction and counts as lying to the side, which also avoids the division by zero.
    const Vec3 d = point - chr.mCenter;
    const float length = Vec3::length(d);
    if (length < kEpsilon) return side;
    // Only the sign of the dot product matters beyond a tiny dead band. A point 3 units ahead and
    // 4 across gives 0.6 with a unit forward vector and so counts as ahead; only a point almost
    // exactly abeam yields side.
    const float dot = Vec3::dot(d * (1.0f / length), forwardOf(chr.mMatrix));
    if (dot <= -kEpsilon) return behind;
    if (dot >= kEpsilon) return ahead;
    return side;
}

// The request is taken by value, so setting the rate changes a private copy. Whatever rate the
// caller had in it is replaced.
void turn(tCharacter& chr, CHR_TURN_REQUEST_T request, float rate) {
    request.mRate = rate;
    chr.startTurn(request);
}

// Commands 100 to 102: the turn's frames, curve, parameter and animation speed inline.
CHR_TURN_REQUEST_T readTurn(hudScript::cInlineReader& in, CHR_TURN_REQUEST_T request) {
    // The four reads follow the order of the inline data and must not be rearranged. Frames keep
    // 16 bits and the curve 8, so a frame count above 32767 wraps to a negative one. Fields not
    // set here, such as the goal the request was built with, pass through unchanged.
    request.mFrames = static_cast<int16_t>(in.integer());
    request.mCurve = static_cast<uint8_t>(in.word());
    request.mCurveParam = in.real();
    request.mAnmSpeed = in.real();
    return request;
}

// Commands 89 and 91: the eased rotation from, to, as the script gives it.
void startRoll(Vx::cEasing<Vec3>& easing, const hudScript::EASING_BLOCK_T& block, const Vec3& from,
               const Vec3& to) {
    // The same helper serves both easings of a joint roll; the caller chooses which by passing it
    // in.
    easing.play(block.mMode, block.mDuration, block.mKind, block.mParam, from, to, true);
}

}  // namespace

void scriptCmd_characterMove(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // The command number is copied before ip is given to the operand and inline readers. Cases
    // shared by several commands test this copy later on, not ip.
    const uint8_t command = ip[1];
    if (command < 54 || command > kLastCommand) {
        script->undefinedCommand(ip);
        return;
    }
    // Each letter in a readOperands string describes one slot of op, in order. In the cases below
    // u names a character, f is read as a float, v goes to the script's vector operand calls and s
    // is used as an integer.
    OPERANDS_T op;
    // Cases with inline data read all of it, check ok(), and only then act on the character.
    // Skipping the reads for a missing character would leave the script's data unread, to be taken
    // for the next command.
    hudScript::cInlineReader in(script, ip);
    switch (command) {
        case 54: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            float v[6];
            // The order is speed and acceleration for the low pair, the same two for the high
            // pair, then the heights h0 and h1.
            for (float& value : v) value = in.real();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const tCharacter* other = liveCharacter(op.mValue[1]);
            if (chr && other) heightJump(*chr, *other, v);
            return;
        }
        case 55: {
            if (!readOperands(script, record, ip, "ufffff", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) {
                cChrVelocityDirection& direction = directionOf(*chr);
                direction.mSpeed = operandFloat(op, 1);
                direction.mAcceleration = operandFloat(op, 2);
                const Vec3 d(operandFloat(op, 3), operandFloat(op, 4), operandFloat(op, 5));
                // A direction of no length would carry the character off to NaN.
                direction.mDirection = Vec3::lengthSq(d) < kEpsilon * kEpsilon ? Vec3(1.0f, 0.0f, 0.0f)
                                                                              : Vec3::normalize(d);
            }
            return;
        }
        case 56: {
            if (!readOperands(script, record, ip, "uvff", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                moveCentreTo(*chr, script->getVec3Operand(op.mValue[1]), operandFloat(op, 2));
            return;
        }
        case 57:
        case 58: {
            if (!readOperands(script, record, ip, "uuff", op)) return;
            // Only command 58 has a joint name in the script, so reading one for 57 would eat into
            // the following command. The null pointer is never used, because the facing step is
            // limited to 58 as well.
            const char* joint = command == 58 ? in.string() : nullptr;
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const tCharacter* other = liveCharacter(op.mValue[1]);
            if (!chr || !other) return;
            // Operand 3 is the distance beyond the other character and operand 2 the frames. The
            // point is computed once, before the move and the turn, so both aim at the same place.
            const Vec3 point = pointBeyond(chr->mCenter, other->mCenter, operandFloat(op, 3));
            moveCentreTo(*chr, point, operandFloat(op, 2));
            if (command == 58) faceKeepingJoint(*chr, point, joint);
            return;
        }
        case 59: {
            if (!readOperands(script, record, ip, "uv", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                script->setVec3Operand(op.mValue[1], directionOf(*chr).mDirection);
            return;
        }
        case 60: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) {
                // The root matrix turned about its own first axis: its new third row is
                // cos a x the third row - sin a x the second.
                const float a = operandFloat(op, 1) * Vx::kDegToRad;
                const Vx::Matrix& m = chr->mMatrix;
                const Vec3 r1(m.r1.x, m.r1.y, m.r1.z);
                const Vec3 r2(m.r2.x, m.r2.y, m.r2.z);
                // An angle of 0 gives minus the third row, which is the forward axis, and 90
                // degrees gives the second row.
                directionOf(*chr).mDirection = r1 * std::sin(a) - r2 * std::cos(a);
            }
            return;
        }
        case 61: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) directionOf(*chr).setupScreenAngle(*chr, operandFloat(op, 1));
            return;
        }
        case 62:
        case 63: {
            if (!readOperands(script, record, ip, command == 62 ? "u" : "us", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            // Command 62 uses the character's own held buttons and counts a character without
            // input as having none pressed; command 63 takes the bits from the script.
            const uint32_t bits = command == 62 ? (chr->mInput ? chr->mInput->mButtons : 0u)
                                                : static_cast<uint32_t>(op.mValue[1]);
            directionOf(*chr).mDirection = padDirection(bits);
            return;
        }
        case 64: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const Vec3 offset = in.vec3();
            const float low = in.real();
            const float high = in.real();
            const char* joint = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // The flag is written in either case, so a missing character and a failed aim look the
            // same to the script.
            setFlag(record, chr && aimWithin(*chr, offset, low, high, joint) ? 1 : 0);
            return;
        }
        case 65: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr || !chr->mDamage) return;
            // The bounce the last Bound hit left: the reaction has consumed mLaunch by now.
            const Vx::Vec2& bound = chr->mDamage->mBoundMotion;
            cChrVelocity& gravity = *chr->mVelocities[1];
            gravity.mSpeed = bound.x;
            // Without a bounce of its own the character falls at the usual rate.
            gravity.mAcceleration = std::isnan(bound.y) ? kGravity : bound.y;
            return;
        }
        case 66: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            setResult(record, chr ? chr->mFieldSlope : 0);
            return;
        }
        case 67: {
            if (!readOperands(script, record, ip, "u", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) chr->snapToSideView();
            return;
        }
        case 68: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* joint = in.string();
            if (!in.ok()) return;
            // Regions are keyed by the hash of the joint name, so the name must be the one
            // commands 69 and 70 were given.
            if (tCharacter* chr = liveCharacter(op.mValue[0])) chr->removeLimitRegion(Vx::hashString(joint));
            return;
        }
        case 69:
        case 70: {
            if (!readOperands(script, record, ip, command == 69 ? "usf" : "us", op)) return;
            const char* joint = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // The index stays an unsigned 64-bit value, so a negative one from the script becomes
            // huge and fails the range test along with those that are too large.
            const uint64_t i = op.mValue[1];
            if (!chr || i >= cChrLimitRegion::kBoundCount) return;
            const uint32_t key = Vx::hashString(joint);
            if (command == 69) {
                // The two commands differ in how they reach the region: getLimitRegion yields a
                // reference that is used without a test, whereas findLimitRegion may yield null,
                // and then command 70 does nothing.
                chr->getLimitRegion(key).mBounds[i] = operandFloat(op, 2);
            } else if (cChrLimitRegion* region = chr->findLimitRegion(key)) {
                // Clears this one bound and leaves the region and its other bounds in place;
                // command 68 is the one that removes a region.
                region->mBounds[i] = kNan;
            }
            return;
        }
        case 71: {
            if (!readOperands(script, record, ip, "uv", op)) return;
            if (const tCharacter* chr = liveCharacter(op.mValue[0]))
                script->setVec3Operand(op.mValue[1], chr->getLimitRegionCenter());
            return;
        }
        case 72: {
            if (!readOperands(script, record, ip, "vuuf", op)) return;
            // Here the first operand is the vector to write, so the characters sit in slots 1 and
            // 2. If either is not live, the vector keeps its old value.
            const tCharacter* a = liveCharacter(op.mValue[1]);
            const tCharacter* b = liveCharacter(op.mValue[2]);
            if (a && b) script->setVec3Operand(op.mValue[0], pointBeyond(a->mCenter, b->mCenter, operandFloat(op, 3)));
            return;
        }
        case 73: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // The script receives the address of a member inside the character, so it must not be
            // used after that character is gone.
            setResult(record, chr ? addressOf(&chr->mAttach) : 0);
            return;
        }
        case 74:
        case 75: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            chr->mAttach.clear();
            // Command 75 also forgets the parent's id, which command 77 uses for its lookup.
            // Command 74 clears mAttach without zeroing the id here.
            if (command == 75) chr->mAttachId = 0;
            return;
        }
        case 76: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            const Vec3 offset = in.vec3();
            const uint32_t mode = in.word();
            const char* joint = in.string();
            if (!in.ok()) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            const tCharacter* parent = liveCharacter(op.mValue[1]);
            if (chr && parent) queueAttach(*chr, *parent, offset, mode, joint);
            return;
        }
        case 77: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            const sCharacter* characters = sCharacter::get();
            // An id of 0 means no parent and is never looked up. A parent that cannot be found
            // ends up as the same null pointer, and the result is written either way.
            tCharacter* parent =
                chr && chr->mAttachId != 0 && characters ? characters->findCharacter(chr->mAttachId) : nullptr;
            setBoth(record, chrScript::handleOf(parent));
            return;
        }
        case 78:
        case 79: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            const Vec3 offset = in.vec3();
            // Command 79 has two more inline values than 78, the acceleration before the frames
            // and the flag after them. Each must be read in its place, or the joint name would be
            // read from the wrong position.
            const float accel = command == 79 ? in.real() : 0.0f;
            const int32_t frames = in.integer();
            const uint32_t flag = command == 79 ? in.word() : 0u;
            const char* joint = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const tCharacter* other = liveCharacter(op.mValue[1]);
            if (!chr || !other) return;
            // The offset is in the space of the other character's joint. It is turned into a fixed
            // point now, so the jump's goal does not follow the joint afterwards.
            const Vec3 point = Vec3::transform(offset, other->getJointMatrix(joint));
            if (command == 78)
                chr->jumpToward(point, static_cast<float>(frames));
            else
                chr->setupJumpTo(point, accel, static_cast<float>(frames), flag != 0);
            return;
        }
        case 80: {
            if (!readOperands(script, record, ip, "uuvfss", op)) return;
            const char* joint = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const tCharacter* other = liveCharacter(op.mValue[1]);
            if (!chr || !other) return;
            const Vec3 point = Vec3::transform(script->getVec3Operand(op.mValue[2]), other->getJointMatrix(joint));
            // The frame count is read as signed before the conversion, so a negative operand stays
            // negative instead of becoming a huge count. Any nonzero last operand sets the flag.
            chr->setupJumpTo(point, operandFloat(op, 3), static_cast<float>(op.signedAt(4)), op.mValue[5] != 0);
            return;
        }
        case 81: {
            if (!readOperands(script, record, ip, "uvfss", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                chr->setupJumpTo(script->getVec3Operand(op.mValue[1]), operandFloat(op, 2),
                                 static_cast<float>(op.signedAt(3)), op.mValue[4] != 0);
            return;
        }
        case 82:
        case 83: {
            if (!readOperands(script, record, ip, "uu", op)) return;
            const char* joint = command == 83 ? in.string() : nullptr;
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const tCharacter* other = liveCharacter(op.mValue[1]);
            if (!chr || !other) return;
            if (command == 82)
                chr->mAngle = chr->calcLookAngles(chr->mCenter, other->mCenter, Vx::Vec2(1.0f, 1.0f));
            else
                faceKeepingJoint(*chr, other->mCenter, joint);
            return;
        }
        case 84: {
            if (!readOperands(script, record, ip, "uv", op)) return;
            const char* joint = in.string();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0]))
                faceKeepingJoint(*chr, script->getVec3Operand(op.mValue[1]), joint);
            return;
        }
        case 85: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const float side = in.real();
            const float raise = in.real();
            const float blend = in.real();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) chr->moveToCatchPoint(side, raise, blend);
            return;
        }
        case 86: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const char* joint = in.string();
            if (!in.ok()) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) chr->removeJointRoll(joint);
            return;
        }
        case 87:
        case 88:
        case 90: {
            if (!readOperands(script, record, ip, command == 88 ? "uv" : "u", op)) return;
            // Command 88 takes the angles from a vector operand and the other two read them
            // inline, so only those two may call in.vec3().
            const Vec3 angles = command == 88 ? script->getVec3Operand(op.mValue[1]) : in.vec3();
            const char* joint = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            cChrJointRoll* roll = chr ? chr->getJointRoll(joint) : nullptr;
            // Command 90 sets the spin speed, while 87 and 88 set the angle offset. Commands 89
            // and 91 start easings on the same two members.
            if (roll) (command == 90 ? roll->mSpinSpeed : roll->mAngleOffset).setValue(angles);
            return;
        }
        case 89:
        case 91: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const hudScript::EASING_BLOCK_T block = in.easing();
            const Vec3 from = in.vec3();
            const Vec3 to = in.vec3();
            const char* joint = in.string();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            cChrJointRoll* roll = chr ? chr->getJointRoll(joint) : nullptr;
            if (roll) startRoll(command == 89 ? roll->mAngleOffset : roll->mSpinSpeed, block, from, to);
            return;
        }
        case 92: {
            if (!readOperands(script, record, ip, "uvf", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) {
                const Vec3 d = script->getVec3Operand(op.mValue[1]) - chr->mCenter;
                // Moves the position by a share of the way from the centre to the point, which
                // keeps the offset between position and centre. A way of 10 with a divisor of 5
                // moves 2. The divisor is held at 1 or more, so 0 or 0.5 covers the whole way and
                // never overshoots or divides by zero.
                chr->setPosition(chr->getPosition() + d * (1.0f / std::max(operandFloat(op, 2), 1.0f)));
            }
            return;
        }
        case 93: {
            if (!readOperands(script, record, ip, "uuf", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            const tCharacter* other = liveCharacter(op.mValue[1]);
            if (chr && other) {
                const Vec3 d = other->mCenter - chr->mCenter;
                chr->setPosition(chr->getPosition() + d * (1.0f / std::max(operandFloat(op, 2), 1.0f)));
            }
            return;
        }
        case 94:
        case 95:
        case 96: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (command == 95) {
                setFlag(record, chr && chr->mEaseYaw.isActive() ? 1 : 0);
            } else if (chr && command == 94) {
                // Command 94 gives the easing the yaw the character has at this moment, so the
                // turn stops where it is.
                chr->mEaseYaw.setValue(chr->mAngle.y);
            } else if (chr && chr->mEaseYaw.isActive()) {
                // Command 96 jumps to the end of a running turn. The end value is copied into the
                // angle before setValue touches the easing, and then both hold the same yaw. With
                // no turn running, nothing changes.
                chr->mAngle.y = chr->mEaseYaw.mEnd;
                chr->mEaseYaw.setValue(chr->mAngle.y);
            }
            return;
        }
        case 97:
        case 98:
        case 99: {
            if (!readOperands(script, record, ip, command == 97 ? "uf" : (command == 98 ? "uv" : "uu"), op)) return;
            const float rate = in.real();
            if (!in.ok()) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            if (command == 97) {
                turn(*chr, chrMove_initTurnRequest(operandFloat(op, 1)), rate);
            } else if (command == 98) {
                turn(*chr, chrMove_initTurnRequestToward(*chr, script->getVec3Operand(op.mValue[1])), rate);
            } else if (const tCharacter* other = liveCharacter(op.mValue[1])) {
                // Aims at the other character's position, not its centre. If that character is not
                // live, no turn is started.
                turn(*chr, chrMove_initTurnRequestToward(*chr, other->getPosition()), rate);
            }
            return;
        }
        case 100:
        case 101:
        case 102: {
            if (!readOperands(script, record, ip, command == 100 ? "uf" : (command == 101 ? "uv" : "uu"), op))
                return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            CHR_TURN_REQUEST_T request;
            const tCharacter* other = command == 102 ? liveCharacter(op.mValue[1]) : nullptr;
            if (chr && command == 100) request = chrMove_initTurnRequest(operandFloat(op, 1));
            if (chr && command == 101) request = chrMove_initTurnRequestToward(*chr, script->getVec3Operand(op.mValue[1]));
            if (chr && other) request = chrMove_initTurnRequestToward(*chr, other->getPosition());
            // Runs even when no character was found, with a default request, so that the inline
            // values are consumed. It must come after the request is built, since it overwrites
            // the timing and animation fields in it.
            request = readTurn(in, request);
            if (!in.ok()) return;
            // Command 102 needs the second character too, because without it the request was never
            // aimed. The rate is fixed at 1 here, where commands 97 to 99 read theirs from the
            // script.
            if (chr && (command != 102 || other)) turn(*chr, request, 1.0f);
            return;
        }
        case 103: {
            if (!readOperands(script, record, ip, "u", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            // Success is reported as the bit pattern of the double 1.0, not as the integer 1 that
            // commands 64 and 95 give.
            setFlag(record, chr && playTurnAnimation(*chr) ? std::bit_cast<uint64_t>(1.0) : 0);
            return;
        }
        case 104: {
            if (!readOperands(script, record, ip, "uf", op)) return;
            if (tCharacter* chr = liveCharacter(op.mValue[0])) chr->mMoveSpeedRate = operandFloat(op, 1);
            return;
        }
        case 105: {
            if (!readOperands(script, record, ip, "us", op)) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            // The gait is cut to 8 bits, so 256 would select gait 0. The same holds for commands
            // 106 and 108.
            setFloat(record, chr ? chr->getMoveSpeed(static_cast<uint8_t>(op.mValue[1])) : 0.0);
            return;
        }
        case 106:
        case 108: {
            if (!readOperands(script, record, ip, "us", op)) return;
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            if (command == 106)
                matchAnimationSpeed(*chr, static_cast<uint8_t>(op.mValue[1]));
            else
                chr->startInputMove(static_cast<uint8_t>(op.mValue[1]));
            return;
        }
        case 107: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const tCharacter* chr = liveCharacter(op.mValue[0]);
            // A character without input is treated as having a default stick, so the yaw is still
            // calculated for it; only a missing character gives 0.
            const Vx::Vec2 stick = chr && chr->mInput ? chr->mInput->mStick : Vx::Vec2();
            setFloat(record, chr ? chr->calcFacingYaw(chr->mAngle.y, stick, 1.0f) : 0.0);
            return;
        }
        case 109: {
            if (!readOperands(script, record, ip, "u", op)) return;
            const Vec3 point = in.vec3();
            const uint32_t side = in.word();
            const uint32_t ahead = in.word();
            const uint32_t behind = in.word();
            if (!in.ok()) return;
            if (const tCharacter* chr = liveCharacter(op.mValue[0]))
                ip = script->getJumpTarget(record, int64_t{sideBranch(*chr, point, side, ahead, behind)});
            return;
        }
        default:
            // Commands 54-109 all have a case above.
            script->undefinedCommand(ip);
            return;
    }
}
