// Command groups 53 to 55: shots. Spawning from a character's joints, freely, on the ground or
// from a stage object; finishing; finding by id, name, distance and cone; a shot's flags, life,
// age, speed, position, direction, follow attachment and physics push (53); aiming a
// character's last shot at another shot (54); and turning a struck shot sideways (55).
//
// A shot operand is used only while the shot manager lists it (asked under its lock); 0 names
// the shot whose script is running, when the script runs for one (the shot owns that script). Anything else makes the
// command only read its arguments and give 0 where it has a result.
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <cstring>

#include "character/ScriptCmdCharacterArgs.h"
#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "combat/iShot.h"
#include "combat/iShotSpawner.h"
#include "combat/sShot.h"
#include "combat/tShotLaser.h"
#include "combat/tShotShield.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdCombatArgs.h"
#include "script/tScriptCmd.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;
using chrScript::liveCharacter;

namespace {

constexpr float kNearZero = 0.00001f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kNoHit = 3.4028235e38f;
// The ground spawn casts from this far above its point.
constexpr float kGroundRayLift = 200.0f;

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// A stage object the current stage holds.
iBgObject* liveObject(uint64_t handle) {
    const tBg* stage = currentStage();
    if (!stage || handle == 0) return nullptr;
    for (const auto& object : stage->getObjects()) {
        if (addressOf(object.get()) == handle) return object.get();
    }
    return nullptr;
}

// The static collision straight down from the point: the hit point, or false.
bool groundBelow(const tBg& stage, const Vec3& from, Vec3& hit) {
    tBg::RAY_QUERY_T query;
    query.mOrigin = from;
    query.mDirection = Vec3(0.0f, -1.0f, 0.0f);
    query.mLength = 0.0f;
    query.mMask = 255;
    query.mbPositionFilter = 1;
    query.mbObjects = 0;
    tBg::RAY_RESULT_T result;
    stage.castRay(query, result);
    if (!(result.mDistance < kNoHit)) return false;
    hit = query.mOrigin + query.mDirection * result.mDistance;
    return true;
}

uint64_t spawnId(iShotSpawner& spawner) {
    const iShot* shot = spawner.spawn();
    return shot ? shot->getId() : 0;
}

// Where the spawn arguments come from: commands 5 and 9 inline, 6 and 10 operands.
struct SPAWN_ARGS_T {
    const char* mpShot = nullptr;
    const char* mpJoint = nullptr;
    const char* mpDirectionJoint = nullptr;
    Vec3 mOffset;
    uint8_t mAxis = 0;
    float mRoll = 0.0f;
};

// Commands 5, 6, 9 and 10: the target operand, the spawn arguments, and ip behind them all.
bool readSpawn(tScript* script, uint64_t* record, const uint8_t*& ip, bool fromOperands, uint64_t& target,
               SPAWN_ARGS_T& out) {
    shotScript::ARGS_T op;
    if (!shotScript::readArgs(script, record, ip, fromOperands ? "uvuf" : "u", op)) return false;
    hudScript::cInlineReader in(script, ip);
    out.mpShot = in.string();
    out.mpJoint = in.string();
    out.mpDirectionJoint = in.string();
    if (fromOperands) {
        out.mOffset = script->getVec3Operand(op.mAddress[1]);
        out.mAxis = static_cast<uint8_t>(op.mValue[2]);
        out.mRoll = static_cast<float>(op.floatAt(3));
    } else {
        out.mOffset = in.vec3();
        out.mAxis = static_cast<uint8_t>(in.word());
        out.mRoll = in.real();
    }
    target = op.mValue[0];
    return in.ok();
}

// Command 8: the joint point moved onto the ground below it (or height 0 without a stage),
// raised by the height; false when the stage has no ground below.
bool groundSpawnPoint(const tCharacter& chr, const char* joint, const Vec3& offset, float height, Vec3& out) {
    const Vec3 point = chr.createJointAttachment(joint, offset).getPosition();
    if (const tBg* stage = currentStage()) {
        if (!groundBelow(*stage, Vec3(point.x, point.y + kGroundRayLift, point.z), out)) return false;
    } else {
        out = Vec3(point.x, 0.0f, point.z);
    }
    out.y += height;
    return true;
}

// A spawn from a fixed point along a direction (commands 7 and 8).
void fixedSpawn(iShotSpawner& spawner, const char* shot, const Vec3& position, const Vec3& direction, float roll) {
    spawner.mShotName = shot;
    spawner.mPosition = position;
    spawner.mDirection = direction;
    spawner.mRoll = roll;
    spawner.mAttachment = Vx::cAttachment(position);
    spawner.mAxis = 0;
}

// Command 15: the cone along the character's yaw turned by the angle.
iShot* nearestInCone(const sShot& shots, const tCharacter& chr, float angle, float halfAngle, const char* name) {
    const float theta = (chr.mAngle.y + angle) * kDegToRad;
    const Vec3 direction(-std::sin(theta), 0.0f, -std::cos(theta));
    return shots.findNearestInCone(name, chr.mCenter, direction, halfAngle);
}

// Command 37: where the shot's height lies between base + low and base + high, clamped to 0-1.
double heightFraction(const iShot& shot, double base, float low, float high) {
    const float range = high - low;
    if (range == 0.0f) return 0.0;
    const double t = (static_cast<double>(shot.getPosition().y) - base - low) / range;
    if (!(t >= 0.0)) return 0.0;
    return t > 1.0 ? 1.0 : t;
}

// Commands 39 and 40: the follow attachment of the kinds that keep one; null for others.
Vx::cAttachment* followAttachment(iShot& shot) {
    if (auto* laser = dynamic_cast<tShotLaser*>(&shot)) return &laser->mAttachment;
    if (auto* shield = dynamic_cast<tShotShield*>(&shot)) return &shield->mAttachment;
    return nullptr;
}

// Command 40: the attachment keeps its binding with the new offset; the shot moves onto it.
void moveAlongAttachment(iShot& shot, Vx::cAttachment& attachment, const Vec3& offset) {
    attachment = Vx::cAttachment(attachment.getTargetMatrix(), attachment.getJointMatrix(), offset);
    shot.setPosition(attachment.getPosition());
    shot.updateMovedMatrix();
}

// Command 41: an impulse along the shot's direction and a spin about a random axis.
void pushBody(const iShot& shot, float force) {
    const cShotPhysics* physics = shot.getPhysics();
    btRigidBody* body = physics ? physics->getBody() : nullptr;
    if (!body) return;
    const Vec3 push = shot.getForward() * force;
    body->applyCentralImpulse(btVector3(push.x, push.y, push.z));
    const Vec3 spin = Vx::randomDirection() * force;
    body->applyTorqueImpulse(btVector3(spin.x, spin.y, spin.z));
}

// Command 42: list number, state, suspended and pausable flags in bytes 0-3, the message id
// in bytes 4-7.
uint64_t headerWord(const iShot& shot) {
    return uint64_t{shot.getList()} | uint64_t{shot.getState()} << 8 | uint64_t{shot.isSuspended() ? 1u : 0u} << 16 |
           uint64_t{shot.isPausable() ? 1u : 0u} << 24 |
           uint64_t{static_cast<uint32_t>(shot.getMessageId())} << 32;
}

// Commands 16 to 42 that take a shot and at most one further operand.
void shotField(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // By command: the operand kinds (see shotScript::readArgs).
    static constexpr const char* kKinds[43] = {
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, "u", "uu", "uu", "uu", "uu", "u", "u", "us",
        "uf", "u", "u", "u", "u", "uf", "u", "s",
        "uv", "uv", "uv", "uv", "uv", "uf", "u", "uv", "uv", "uf", "u"};
    shotScript::ARGS_T op;
    if (!shotScript::readArgs(script, record, ip, kKinds[command], op)) return;
    if (command == 31) {
        if (sShot* shots = sShot::get()) shots->mScriptNo = static_cast<int32_t>(op.mValue[0]);
        return;
    }
    hudScript::cInlineReader in(script, ip);
    const int32_t n = command == 30 ? in.integer() : 0;
    const float low = command == 37 ? in.real() : 0.0f;
    const float high = command == 37 ? in.real() : 0.0f;
    if (!in.ok()) return;
    iShot* shot = shotScript::liveShot(script, op.mValue[0]);
    const auto mask = static_cast<uint32_t>(op.mValue[1]);
    switch (command) {
        case 16:
            setBoth(record, shot ? shot->getId() : 0);
            return;
        case 17:
            setBoth(record, shot ? shot->mStateWord & mask : 0);
            return;
        case 18:
        case 19:
        case 20:
            if (!shot) return;
            if (command == 18) shot->mStateWord |= mask;
            if (command == 19) shot->mStateWord &= ~mask;
            if (command == 20) shot->mStateWord = shot->mStateWord ^ mask;
            return;
        case 21:
            setBoth(record, shot ? shot->mFieldHitCount : 0);
            return;
        case 22:
            setSigned(record, shot ? shot->mLife : 0);
            return;
        case 23:
            if (!shot) return;
            shot->mLife = static_cast<int16_t>(static_cast<uint16_t>(op.mValue[1]));
            shot->mAge = 0.0f;
            return;
        case 24:
            if (shot) shot->mVelocity = shot->mVelocity * static_cast<float>(op.floatAt(1));
            return;
        case 25: {
            const iShotOwner* owner = shot ? shot->getOwner() : nullptr;
            setBoth(record, owner ? addressOf(owner->getObject()) : 0);
            return;
        }
        case 26:
            setResult(record, shot ? addressOf(&shot->mAttack) : 0);
            return;
        case 27:
            setBoth(record, shot ? addressOf(shot->getDrawModel()) : 0);
            return;
        case 28:
            setBoth(record, shot ? addressOf(shot->getScript()) : 0);
            return;
        case 29:
            // Runs again next frame from this instruction until the age is there.
            if (shot && shot->mAge + shot->getFrameTime() < static_cast<float>(op.floatAt(1))) ip = nullptr;
            return;
        case 30:
            setFloat(record, shot ? shot->mAge + static_cast<float>(n) + 1.0f : 0.0);
            return;
        case 32:
            if (shot) script->setVec3Operand(op.mAddress[1], shot->getPosition());
            return;
        case 33:
            if (!shot) return;
            shot->setPosition(script->getVec3Operand(op.mAddress[1]));
            shot->updateMovedMatrix();
            return;
        case 34:
            if (shot) script->setVec3Operand(op.mAddress[1], shot->getForward());
            return;
        case 35: {
            if (!shot) return;
            const Vec3 step = shot->getPosition() - shot->mPrevPosition;
            const float length = Vec3::length(step);
            script->setVec3Operand(op.mAddress[1], length < kNearZero ? shot->getForward() : step * (1.0f / length));
            return;
        }
        case 36: {
            setFlag(record, 1);
            if (!shot) return;
            const Vec3 position = shot->getPosition();
            const tBg* stage = currentStage();
            Vec3 hit(position.x, 0.0f, position.z);
            if (stage && !groundBelow(*stage, position, hit)) {
                setFlag(record, 0);
                return;
            }
            script->setVec3Operand(op.mAddress[1], hit);
            return;
        }
        case 37:
            setFloat(record, shot ? heightFraction(*shot, op.floatAt(1), low, high) : 0.0);
            return;
        case 38:
            setResult(record, shot ? shot->mFollowGroupId : 0);
            return;
        case 39:
        case 40: {
            Vx::cAttachment* attachment = shot ? followAttachment(*shot) : nullptr;
            if (!attachment) return;
            if (command == 39)
                script->setVec3Operand(op.mAddress[1], attachment->getOffset());
            else
                moveAlongAttachment(*shot, *attachment, script->getVec3Operand(op.mAddress[1]));
            return;
        }
        case 41:
            if (shot) pushBody(*shot, static_cast<float>(op.floatAt(1)));
            return;
        case 42:
            setBoth(record, shot ? headerWord(*shot) : 0);
            return;
        default:
            return;
    }
}

// Commands 11 to 15: the searches, under the shot manager's lock; 0 in both registers when
// nothing is found.
void findShot(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    shotScript::ARGS_T op;
    if (command != 12 && !shotScript::readArgs(script, record, ip, "u", op)) return;
    if (command == 12) ip += 4;
    hudScript::cInlineReader in(script, ip);
    Vec3 point;
    if (command == 14) point = in.vec3();
    const float angle = command == 15 ? in.real() : 0.0f;
    const float limit = command == 13 || command == 14 || command == 15 ? in.real() : 0.0f;
    const char* name = command == 11 ? "" : in.string();
    if (!in.ok()) return;
    const sShot* shots = sShot::get();
    const tCharacter* chr = command >= 13 ? liveCharacter(op.mValue[0]) : nullptr;
    const iShot* found = nullptr;
    if (shots) {
        if (command == 11) found = shots->findById(static_cast<uint32_t>(op.mValue[0]));
        if (command == 12) found = shots->findByName(name);
        if (command == 13 && chr) found = shots->findNearest(name, chr->mCenter, limit);
        if (command == 14 && chr) found = shots->findNearest(name, Vec3::transform(point, chr->mMatrix), limit);
        if (command == 15 && chr) found = nearestInCone(*shots, *chr, angle, limit, name);
    }
    setBoth(record, addressOf(found));
}

// Commands 5 to 10: the spawns; the result is the new shot's id or 0.
void spawnShot(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    switch (command) {
        case 5:
        case 6:
        case 9:
        case 10: {
            uint64_t target = 0;
            SPAWN_ARGS_T args;
            if (!readSpawn(script, record, ip, command == 6 || command == 10, target, args)) return;
            setResult(record, 0);
            if (command <= 6) {
                tCharacter* chr = liveCharacter(target);
                if (!chr) return;
                cShotSpawnerCharacter spawner(*chr);
                spawner.mShotName = args.mpShot;
                spawner.setup(args.mpJoint, args.mOffset, args.mpDirectionJoint, args.mAxis, args.mRoll);
                setResult(record, spawnId(spawner));
                return;
            }
            iBgObject* object = liveObject(target);
            if (!object) return;
            cShotSpawnerBg spawner(*object);
            spawner.mShotName = args.mpShot;
            // Only the first character counts: "-" places on the object's frame.
            spawner.setup(args.mpJoint[0] == '-' ? "-" : "", args.mOffset, nullptr, args.mAxis, args.mRoll);
            setResult(record, spawnId(spawner));
            return;
        }
        case 7: {
            shotScript::ARGS_T op;
            if (!shotScript::readArgs(script, record, ip, "uvvf", op)) return;
            hudScript::cInlineReader in(script, ip);
            const char* name = in.string();
            if (!in.ok()) return;
            setResult(record, 0);
            tCharacter* chr = liveCharacter(op.mValue[0]);
            if (!chr) return;
            cShotSpawnerCharacter spawner(*chr);
            fixedSpawn(spawner, name, script->getVec3Operand(op.mAddress[1]), script->getVec3Operand(op.mAddress[2]),
                       static_cast<float>(op.floatAt(3)));
            setResult(record, spawnId(spawner));
            return;
        }
        default: {
            shotScript::ARGS_T op;
            if (!shotScript::readArgs(script, record, ip, "u", op)) return;
            hudScript::cInlineReader in(script, ip);
            const char* name = in.string();
            const char* joint = in.string();
            const Vec3 offset = in.vec3();
            const float height = in.real();
            const float roll = in.real();
            if (!in.ok()) return;
            setResult(record, 0);
            tCharacter* chr = liveCharacter(op.mValue[0]);
            Vec3 point;
            if (!chr || !groundSpawnPoint(*chr, joint, offset, height, point)) return;
            cShotSpawnerCharacter spawner(*chr);
            fixedSpawn(spawner, name, point, Vec3(0.0f, 1.0f, 0.0f), roll);
            setResult(record, spawnId(spawner));
            return;
        }
    }
}

}  // namespace

namespace shotScript {

iShot* liveShot(tScript* script, uint64_t handle) {
    const sShot* shots = sShot::get();
    if (!shots) return nullptr;
    if (handle == 0) {
        // The shot owns the script that runs: it stays while the script runs, listed or not
        // (its first step runs while it is being started, before it is listed).
        const tScriptCmd* task = tScriptCmd::findOwner(script);
        return task ? dynamic_cast<iShot*>(task->getOwnerObject()) : nullptr;
    }
    return shots->isListed(pointerOf<const void>(handle)) ? pointerOf<iShot>(handle) : nullptr;
}

bool readArgs(tScript* script, uint64_t* record, const uint8_t*& ip, const char* kinds, ARGS_T& out) {
    const size_t n = std::strlen(kinds);
    const auto one = [&](char kind, int i) {
        if (kind == 'f')
            out.mValue[i] = std::bit_cast<uint64_t>(script->getFloatOperand(record, ip));
        else if (kind == 's')
            out.mValue[i] = static_cast<uint64_t>(script->getRegister(record, ip));
        else
            out.mValue[i] = script->getOperandAt(record, ip, out.mAddress[i]);
    };
    if (n == 1) {
        one(kinds[0], 0);
        return !script->hasFault();
    }
    uint8_t desc = ip[2];
    for (int i = 0; i < 2; ++i) {
        const bool last = i == 1;
        if (kinds[i] == 'f')
            out.mValue[i] = std::bit_cast<uint64_t>(script->getFloatRegister(record, desc, out.mAddress[i], ip, last));
        else if (kinds[i] == 's')
            out.mValue[i] = static_cast<uint64_t>(script->getOperandSized(record, desc, out.mAddress[i], ip, last));
        else
            out.mValue[i] = script->getOperand(record, desc, out.mAddress[i], ip, last);
        if (script->hasFault()) return false;
    }
    for (size_t i = 2; i < n && i < 6; ++i) {
        one(kinds[i], static_cast<int>(i));
        if (script->hasFault()) return false;
    }
    return true;
}

}  // namespace shotScript

void scriptCmd_shot(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    if (command >= 5 && command <= 10) return spawnShot(script, record, ip, command);
    if (command >= 11 && command <= 15) return findShot(script, record, ip, command);
    if (command >= 16 && command <= 42) return shotField(script, record, ip, command);
    sShot* shots = sShot::get();
    switch (command) {
        case 0:
        case 1:
        case 2:
            ip += 4;
            if (!shots) return;
            if (command == 0)
                shots->finishAll();
            else
                shots->finishTeamShots(static_cast<uint8_t>(command - 1));
            return;
        case 3: {
            shotScript::ARGS_T op;
            if (!shotScript::readArgs(script, record, ip, "u", op)) return;
            if (iShot* shot = shotScript::liveShot(script, op.mValue[0])) shot->mFinish = iShot::FINISH_FINISHING;
            return;
        }
        case 4: {
            shotScript::ARGS_T op;
            if (!shotScript::readArgs(script, record, ip, "u", op)) return;
            if (iShot* shot = shots ? shots->findById(static_cast<uint32_t>(op.mValue[0])) : nullptr)
                shot->mFinish = iShot::FINISH_FINISHING;
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

void scriptCmd_shotHoming(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    if (command > 1) {
        script->undefinedCommand(ip);
        return;
    }
    shotScript::ARGS_T op;
    if (!shotScript::readArgs(script, record, ip, "uu", op) || command == 1) return;
    const tCharacter* chr = liveCharacter(op.mValue[0]);
    const sShot* shots = sShot::get();
    if (!chr || !shots || chr->mLastShotId == 0) return;
    // The last spawn is looked up by its id, so a failed or finished one is never reached.
    iShot* last = shots->findById(chr->mLastShotId);
    const uint64_t target = op.mValue[1];
    if (!last || target == 0 || !shots->isListed(pointerOf<const void>(target))) return;
    last->mTarget.mKind = cAttackTarget::KIND_SHOT;
    last->mTarget.mpTarget = pointerOf<const iShot>(target);
    last->setTransform(last->getPosition(), last->getForward(), 0.0f);
}

void scriptCmd_shotTurn(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    if (ip[1] != 0) {
        script->undefinedCommand(ip);
        return;
    }
    shotScript::ARGS_T op;
    if (!shotScript::readArgs(script, record, ip, "uuuu", op)) return;
    hudScript::cInlineReader in(script, ip);
    const float speed = in.real();
    const float rise = in.real();
    if (!in.ok()) return;
    iShot* shot = shotScript::liveShot(script, op.mValue[0]);
    const cAttack* attack = scriptCmd_liveAttack(op.mValue[1]);
    float side[3] = {};
    const uint64_t sideAt = op.mValue[3];
    // Without a shot, an attack or a readable side the shot flies on.
    if (!shot || !attack || sideAt == 0 || !script->readBytes(sideAt, side, sizeof(side))) {
        setResult(record, 1);
        return;
    }
    setResult(record, shot->kick(*attack, Vec3(side[0], side[1], side[2]), Vx::Vec2(speed, rise)) ? 1 : 0);
}
