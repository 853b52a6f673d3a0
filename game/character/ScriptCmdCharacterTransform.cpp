// Command group 43, commands 0-53: a character's position, rotation and body points, its
// pending position, ground and plane placement, stage locators, facing, and the values of its
// five velocity components. Commands from 54 on go to scriptCmd_characterMove.
//
// A character operand is used only while it names one of the manager's characters; any other
// value does nothing and gives 0 where the command has a result. A velocity index past 4 also
// does nothing. Inline arguments are always consumed.
#include <bit>
#include <cmath>
#include <string>

#include "character/ScriptCmdCharacterArgs.h"
#include "character/cChrDamage.h"
#include "character/cChrTarget.h"
#include "character/cChrVelocity.h"
#include "character/tCharacter.h"
#include "collision/sCollision.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "math/Matrix.h"
#include "math/ScalarMath.h"
#include "script/ScriptCmdGroups.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"

using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;
using chrScript::liveCharacter;

namespace {

// Command 45 takes a speed strictly between -0.00001 and 0.00001 as standing still, with no
// direction to follow.
constexpr float kEpsilon = 1e-5f;
// velocityValue compares the index with this before it indexes mVelocities, so it must not be
// larger than the number of components a character holds.
constexpr uint32_t kVelocityCount = 5;
// The locator every stage answers for a name it lacks.
constexpr const char* kDefaultLocator = "-";

// Setting an angle ends any eased turn of the rotation.
void stopRotationEasing(tCharacter& chr) { chr.getEaseAngle().setValue(Vec3()); }

// A velocity component's stop: speed and acceleration 0, the direction back to the x axis.
void stopVelocity(tCharacter& chr, uint32_t k) {
    // The pointer is used without a test, so k has to be 0 to 4 and the component has to exist.
    cChrVelocity& v = *chr.mVelocities[k];
    v.mSpeed = 0.0f;
    v.mAcceleration = 0.0f;
    // Component 4 alone has a direction to put back. The heading of component 3 stays as it was
    // until command 52 or 53 sets another.
    if (k == 4) chr.mVelocity4.mDirection = Vec3(1.0f, 0.0f, 0.0f);
}

// The third value of a component: the heading of the angle component, the direction's x of the
// direction component; the other components have none.
float* thirdValue(tCharacter& chr, uint32_t k) {
    // The result points into the character, so a write through it takes effect at once. For
    // component 4 it reaches x alone; y and z of the direction stay as they are.
    if (k == 3) return &chr.mVelocity3.mAngle;
    if (k == 4) return &chr.mVelocity4.mDirection.x;
    return nullptr;
}

// Commands 37, 38 and 40: the yaw toward the point, at once; off the free-3D play mode it
// snaps to the side the point lies on.
void faceToward(tCharacter& chr, const Vec3& point) {
    const Vec3 angles = chr.calcLookAngles(chr.mCenter, point, Vx::Vec2(0.0f, 1.0f));
    const iGame* game = iGame::get();
    // A missing game counts as not free 3D and snaps too. In 3D a yaw of 37 is stored as 37;
    // otherwise 37 becomes 90, -12 becomes -90 and exactly 0 becomes 90. Pitch and roll keep their
    // values.
    if (game && game->mPlayMode == iGame::kPlayMode3D) chr.mAngle.y = angles.y;
    else chr.mAngle.y = angles.y < 0.0f ? -90.0f : 90.0f;
}

const tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// Commands 41 and 42: to the locator's point and yaw, then onto the ground its floor names.
void placeAtLocator(tCharacter& chr, const cBgDatabase::LOCATOR_T& locator) {
    chr.setPosition(locator.mPosition);
    chr.mAngle = Vec3(0.0f, locator.mRotation, 0.0f);
    stopRotationEasing(chr);
    chr.putOnGround(locator.mFloor);
}

// Command 41: the locator of the in-game process's current area; the default one without a
// process.
const cBgDatabase::LOCATOR_T& startLocator(const tBg& stage) {
    const sAction* action = sAction::getAction();
    // Two cases end at the default locator: no process, and a process whose area has an empty
    // locator name, which is swapped on the next line.
    const std::string name = action ? action->mStage.mArea.mLocatorName : std::string(kDefaultLocator);
    return stage.getDatabase().findLocatorByName(name.empty() ? std::string(kDefaultLocator) : name);
}

// Command 11: row axis of the rotation by pitch and yaw followed by the joint's matrix.
Vec3 jointAxis(const tCharacter& chr, const Vec3& angles, uint32_t axis, const char* joint) {
    // Roll is fixed at 0, so the third angle word of command 11 is read but has no effect.
    const Vx::Matrix turn = Vx::Matrix::fromEulerDegrees(Vec3(angles.x, angles.y, 0.0f));
    // The order of the factors matters: the turn comes first and the joint's matrix after it, so
    // the angles count from the joint's own axes.
    const Vx::Matrix m = Vx::Matrix::multiply(turn, chr.getJointMatrix(joint));
    // The low byte of the word selects the axis, so 0x0102 means 2. It is compared with the last
    // valid code before the cast to the enum; a larger one gives a default Vec3, which command 11
    // still writes out.
    const auto code = static_cast<uint8_t>(axis);
    return code <= Vx::AxisNegZ ? m.getAxis(static_cast<Vx::AxisCode>(code)) : Vec3();
}

// Commands with a character only.
void characterOnly(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return;
    tCharacter* chr = liveCharacter(handle);
    // Command 41 is taken before the null test on chr because it judges the handle itself:
    // nullOrLive refuses through its return value and hands the character over in target. A null
    // target places nothing.
    if (command == 41) {
        tCharacter* target = nullptr;
        if (!chrScript::nullOrLive(handle, target)) return;
        const tBg* stage = currentStage();
        if (stage && target) placeAtLocator(*target, startLocator(*stage));
        return;
    }
    if (!chr) {
        // Command 38 is the one command here with a result, so it has to answer 0 without a
        // character too; otherwise the script would test a flag left from before.
        if (command == 38) setFlag(record, 0);
        return;
    }
    switch (command) {
        case 2:
            for (uint32_t k : {0u, 3u, 2u}) stopVelocity(*chr, k);
            return;
        case 3:
            stopVelocity(*chr, 1);
            return;
        case 4:
            stopVelocity(*chr, 3);
            stopVelocity(*chr, 4);
            return;
        case 6:
            for (Vx::cEasing<float>* e : {&chr->getEasePosX(), &chr->getEasePosY(), &chr->getEasePosZ()}) {
                e->setValue(0.0f);
                e->mTime = 0.0f;
            }
            return;
        case 7:
            // The two easings end differently: the angle's is switched off through its mode with
            // its values left alone, while the tilt is set to its own current value and so holds
            // the point it had reached.
            chr->getEaseAngle().mMode = Vx::iEasing::NoActive;
            chr->getEaseTilt().setValue(chr->getEaseTilt().mCurrent);
            return;
        case 25:
            if (const Vx::sCollision* collision = Vx::sCollision::get())
                chr->setPosition(collision->projectToPlane(chr->getPosition()));
            return;
        case 27:
            chr->mAngle = Vec3(Vx::wrapAngleDeg(chr->mAngle.x), Vx::wrapAngleDeg(chr->mAngle.y),
                               Vx::wrapAngleDeg(chr->mAngle.z));
            stopRotationEasing(*chr);
            return;
        case 28:
            // The yaw is wrapped first, since after further turns the raw sign would not tell the
            // side. 30 becomes 90 and -10 becomes -90. 0 goes to -90 here, while faceToward sends
            // 0 to 90.
            chr->mAngle.y = Vx::wrapAngleDeg(chr->mAngle.y) <= 0.0f ? -90.0f : 90.0f;
            return;
        case 38: {
            const cChrTarget* target = chr->mTarget.get();
            const bool resolved = target && !target->isNone();
            if (resolved) faceToward(*chr, target->getTargetPoint());
            setFlag(record, resolved ? 1 : 0);
            return;
        }
        case 39:
            if (chr->mDamage) chr->mAngle.y = chr->mDamage->mHitAngle;
            return;
        case 40: {
            const sCharacter* characters = sCharacter::get();
            // The partner is kept as a handle and looked up on each use, so one that is not found
            // leaves the yaw alone. A handle of 0 means no partner and skips the lookup.
            const tCharacter* partner =
                characters && chr->mThrowPartner != 0 ? characters->findCharacter(chr->mThrowPartner) : nullptr;
            if (partner) faceToward(*chr, partner->mCenter);
            return;
        }
        default:
            return;
    }
}

// Commands with a character and a vector the command writes.
void characterVector(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    uint64_t handle = 0, out = 0;
    if (!chrScript::handleAndAddress(script, record, ip, handle, out)) return;
    uint32_t words[4] = {};
    const char* joint = nullptr;
    if (command == 10 || command == 11) {
        const uint32_t n = command == 10 ? 3 : 4;
        if (!inlineWords(script, ip, words, n)) return;
        const uint8_t* next = nullptr;
        // inlineWords leaves ip where it was, so the joint name starts 12 bytes on for command 10
        // and 16 for command 11. ip moves only after both reads succeed.
        joint = scriptCmd_inlineString(script, ip + size_t{n} * 4, next);
        if (!joint) return;
        ip = next;
    }
    // The character is looked up after ip has passed the inline arguments, so a dead handle still
    // leaves the script at the right place. The script's vector is then not written and keeps its
    // old contents.
    const tCharacter* chr = liveCharacter(handle);
    if (!chr) return;
    switch (command) {
        case 8:
            script->setVec3Operand(out, chr->getPosition());
            return;
        case 9:
            script->setVec3Operand(out, chr->mGroundPos);
            return;
        case 10:
            script->setVec3Operand(out, Vec3::transform(vec3Of(words), chr->getJointMatrix(joint)));
            return;
        case 11:
            script->setVec3Operand(out, jointAxis(*chr, vec3Of(words), words[3], joint));
            return;
        case 26:
            script->setVec3Operand(out, chr->mAngle);
            return;
        default:
            return;
    }
}

// Commands with a character and floats: x, y, z (12, 16, 29, 33), r and z (20), one value.
void characterFloats(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    const bool three = command == 12 || command == 16 || command == 29 || command == 33;
    chrScript::OPERANDS_T ops;
    if (!chrScript::readOperands(script, record, ip, three ? "ufff" : (command == 20 ? "uff" : "uf"), ops)) return;
    tCharacter* chr = liveCharacter(ops.mValue[0]);
    if (!chr) return;
    const auto a = static_cast<float>(ops.floatAt(1));
    const Vec3 v = three ? Vec3(a, static_cast<float>(ops.floatAt(2)), static_cast<float>(ops.floatAt(3))) : Vec3();
    Vec3 position = chr->getPosition();
    switch (command) {
        case 12:
            chr->setPosition(v);
            return;
        // command - 13 is 0, 1 or 2 and picks x, y or z, which relies on the three floats lying
        // side by side. Command 14 with 2.5 turns (1, 0, 3) into (1, 2.5, 3). Commands 17-19,
        // 21-23 and 30-32 index the same way.
        case 13:
        case 14:
        case 15:
            (&position.x)[command - 13] = a;
            chr->setPosition(position);
            return;
        case 16:
            chr->mPosRequest = v;
            return;
        case 17:
        case 18:
        case 19:
            (&chr->mPosRequest.x)[command - 17] = a;
            return;
        case 20: {
            // The pitch serves as the angle from the y axis in a circle around z. With r 5 and z
            // 2, a pitch of 0 gives (0, 5, 2) and a pitch of 90 gives (5, 0, 2), up to rounding.
            const float pitch = chr->mAngle.x * Vx::kDegToRad;
            chr->setPosition(Vec3(std::sin(pitch) * a, std::cos(pitch) * a, static_cast<float>(ops.floatAt(2))));
            return;
        }
        case 21:
        case 22:
        case 23:
            (&position.x)[command - 21] += a;
            chr->setPosition(position);
            return;
        case 29:
            chr->mAngle = v;
            stopRotationEasing(*chr);
            return;
        case 30:
        case 31:
        case 32:
            (&chr->mAngle.x)[command - 30] = a;
            // The easing holds all three angles in one value, so setting a single angle also ends
            // a turn of the other two.
            stopRotationEasing(*chr);
            return;
        case 33:
            // The sum is not wrapped here: 350 plus 20 is stored as 370, and command 27 is there
            // to wrap it.
            chr->mAngle = chr->mAngle + v;
            stopRotationEasing(*chr);
            return;
        case 34:
            chr->mTurnRate = a;
            return;
        case 36:
            chr->getEaseTilt().setValue(a);
            return;
        default:
            return;
    }
}

// Commands 43-53: a float operand (none for 50 and 51) and the inline component index k.
void velocityValue(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    uint64_t handle = 0;
    double value = 0.0;
    if (command == 50 || command == 51) {
        handle = script->getRegisterU(record, ip);
    } else {
        int64_t signedHandle = 0;
        script->getPointerOperand2(record, ip, signedHandle, value);
        handle = static_cast<uint64_t>(signedHandle);
    }
    if (script->hasFault()) return;
    // The low byte is the index and the upper bits are ignored, so 0x0104 is component 4.
    const uint32_t k = script->readInlineWord(ip, 0) & 0xFFu;
    if (script->hasFault()) return;
    ip += 4;
    tCharacter* chr = liveCharacter(handle);
    if (!chr || k >= kVelocityCount) {
        // The two reading commands have to answer even when refused. All bits zero reads as 0 both
        // as an integer and as a double.
        if (command == 50 || command == 51) setBoth(record, 0);
        return;
    }
    cChrVelocity& v = *chr->mVelocities[k];
    const auto f = static_cast<float>(value);
    switch (command) {
        case 43:
            v.mSpeed = f;
            return;
        case 44:
            v.mAcceleration = f;
            return;
        case 45:
            // f is taken along the present motion, so a positive one speeds up and a negative one
            // slows down in either direction. With a speed of -3, an f of 2 gives an acceleration
            // of -2. Near 0 there is no direction to follow, so the acceleration keeps its value.
            if (v.mSpeed >= kEpsilon) v.mAcceleration = f;
            else if (v.mSpeed <= -kEpsilon) v.mAcceleration = -f;
            return;
        case 46:
            v.mSpeed += f;
            return;
        case 47:
            v.mAcceleration += f;
            return;
        case 48:
            v.mSpeed *= f;
            return;
        case 49:
            v.mAcceleration *= f;
            return;
        case 50:
        case 51:
            // The float is widened to a double and its bit pattern is passed on, not its integer
            // value: 1.5 goes out as 0x3FF8000000000000.
            setBoth(record, std::bit_cast<uint64_t>(double{command == 50 ? v.mSpeed : v.mAcceleration}));
            return;
        case 52:
        case 53:
            // Command 52 stores the value as given, 53 counts it from the character's yaw: for
            // component 3, 10 with a yaw of 90 gives 100. Components 0 to 2 have no third value
            // and stay unchanged.
            if (float* third = thirdValue(*chr, k)) *third = command == 52 ? f : f + chr->mAngle.y;
            return;
        default:
            return;
    }
}

}  // namespace

void scriptCmd_characterTransform(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t group) {
    const uint8_t command = ip[1];
    if (command >= 54) {
        scriptCmd_characterMove(script, record, ip, group);
        return;
    }
    // Commands are sorted by the shape of their operands, and the helpers switch on the number
    // again. A new command for a helper needs a case in both places: without the one here it is
    // undefined, without the one there it reads its operands and does nothing.
    switch (command) {
        case 2:
        case 3:
        case 4:
        case 6:
        case 7:
        case 25:
        case 27:
        case 28:
        case 38:
        case 39:
        case 40:
        case 41:
            characterOnly(script, record, ip, command);
            return;
        case 8:
        case 9:
        case 10:
        case 11:
        case 26:
            characterVector(script, record, ip, command);
            return;
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 29:
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 36:
            characterFloats(script, record, ip, command);
            return;
        case 43:
        case 44:
        case 45:
        case 46:
        case 47:
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
        case 53:
            velocityValue(script, record, ip, command);
            return;
        case 0: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            uint32_t words[3];
            if (!inlineWords(script, ip, words, 3)) return;
            const uint8_t* next = nullptr;
            // The first string starts 12 bytes on, behind the three words, and the second where
            // the first ends. If a read fails, ip stays right behind the handle and the character
            // is not changed.
            const char* balloon = scriptCmd_inlineString(script, ip + 12, next);
            if (!balloon) return;
            const char* root = scriptCmd_inlineString(script, next, next);
            if (!root) return;
            ip = next;
            if (tCharacter* chr = liveCharacter(handle)) {
                chr->mBaseOffset = vec3Of(words);
                chr->mCenterJointName = balloon;
                chr->mBaseJoint = root;
            }
            return;
        }
        case 1: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* joint = scriptCmd_inlineString(script, ip, next);
            if (!joint) return;
            ip = next;
            tCharacter* chr = liveCharacter(handle);
            // Without a model the joint name is passed over and dropped; it is not kept for later.
            if (chr && chr->getModel()) chrMove_addTakeonJoint(*chr, joint);
            return;
        }
        case 5:
        case 24:
        case 35: {
            uint64_t handle = 0, raw = 0;
            script->getRegisterRefU(record, ip, handle, raw);
            if (script->hasFault()) return;
            tCharacter* chr = liveCharacter(handle);
            if (!chr) return;
            // The low 32 bits of the operand are taken as signed, so 0xFFFFFFFF is -1. Command 24
            // needs the sign, because a negative floor does nothing.
            const int64_t value = static_cast<int32_t>(raw);
            if (command == 5) chr->resetMove(value != 0);
            if (command == 24 && value >= 0) chr->putOnGround(static_cast<uint8_t>(value));
            if (command == 35) chr->mTiltAxis = static_cast<uint8_t>(raw);
            return;
        }
        case 37: {
            uint64_t handle = 0, otherHandle = 0;
            script->getRegisterRefU(record, ip, handle, otherHandle);
            if (script->hasFault()) return;
            tCharacter* chr = liveCharacter(handle);
            const tCharacter* other = liveCharacter(otherHandle);
            if (chr && other) faceToward(*chr, other->mCenter);
            return;
        }
        case 42: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            const uint8_t* next = nullptr;
            const char* name = scriptCmd_inlineString(script, ip, next);
            if (!name) return;
            ip = next;
            tCharacter* chr = liveCharacter(handle);
            const tBg* stage = currentStage();
            // The name is looked up by its hash, while command 41 searches by the string. Without
            // a stage the character stays where it is.
            if (chr && stage) placeAtLocator(*chr, stage->getDatabase().findLocator(Vx::hashString(name)));
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
