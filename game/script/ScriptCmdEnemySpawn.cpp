// Command group 40: enemy spawns and the end of fights. Scripts fill their task's spawn
// request (the enemy-spawn virtual value) and its status override, spawn enemies, kill or end
// the fighting characters and wait until none is left. A request or status operand must be
// the running task's own request and its override: any other value changes nothing.
#include <cstring>
#include <memory>

#include "character/cChrTeam.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdCombatArgs.h"
#include "script/ScriptCmdGroups.h"
#include "script/iVirtualValue.h"
#include "script/tScriptCmd.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/sLogger.h"

using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;

namespace {

// Bit 2 of the second state flag word spares a character from command 23.
constexpr uint32_t kSparedFromKill = 1u << 2;
constexpr size_t kResistCount = 5;

// The running task's spawn request value, made on request.
cVV_EnemySpawn* taskValue(tScript* script, bool make) {
    tScriptCmd* task = tScriptCmd::findOwner(script);
    if (!task) return nullptr;
    if (make) return static_cast<cVV_EnemySpawn*>(task->createVirtualValue(iVirtualValue::TYPE_ENEMY_SPAWN));
    for (const auto& value : task->getVirtualValues()) {
        if (value && value->getType() == iVirtualValue::TYPE_ENEMY_SPAWN) return static_cast<cVV_EnemySpawn*>(value.get());
    }
    return nullptr;
}

ENEMY_SPAWN_T* ownRequest(tScript* script, uint64_t handle) {
    cVV_EnemySpawn* value = taskValue(script, false);
    return value && handle != 0 && handle == addressOf(&value->mRequest) ? &value->mRequest : nullptr;
}

ENEMY_STATUS_OVERRIDE_T* ownStatus(tScript* script, uint64_t handle) {
    cVV_EnemySpawn* value = taskValue(script, false);
    ENEMY_STATUS_OVERRIDE_T* status = value ? value->mRequest.mpStatus.get() : nullptr;
    return status && handle == addressOf(status) ? status : nullptr;
}

// The spawn block of commands 0 and 1: name, colour, body, position, rotation.
bool readBlock(tScript* script, const uint8_t*& ip, ENEMY_SPAWN_T& out) {
    ip += 4;
    hudScript::cInlineReader in(script, ip);
    out.mpName = in.string();
    out.mColor = static_cast<uint8_t>(in.word());
    out.mBody = static_cast<uint8_t>(in.word());
    out.mPosition = in.vec3();
    out.mRotation = in.vec3();
    return in.ok();
}

STATUS_OVERRIDE_T statusOf(const ENEMY_STATUS_OVERRIDE_T& from) {
    STATUS_OVERRIDE_T to;
    to.mFlags = from.mFlags;
    to.mLevelMode = from.mLevelMode;
    to.mLevel = from.mLevel;
    to.mHp = from.mLife;
    to.mArmor = from.mStat2;
    to.mAttack = from.mStat3;
    to.mDefense = from.mStat4;
    to.mPercentDamage = from.mStat5;
    std::memcpy(to.mAttackTypes, from.mResist, sizeof(to.mAttackTypes));
    // Stat 6 keeps its default percentage: no command sets it.
    return to;
}

tCharacter* spawnEnemy(const ENEMY_SPAWN_T& request) {
    const char* name = request.mpName ? request.mpName : "";
    cChrCreateParamEnemy param(request.mTeam, name);
    param.mColor = request.mColor;
    param.mBody = request.mBody;
    param.mPos = request.mPosition;
    param.mAngle = request.mRotation;
    param.mGround = request.mGroundMode;
    if (request.mpStatus) param.mStatus = statusOf(*request.mpStatus);
    sCharacter* characters = sCharacter::get();
    tCharacter* enemy = characters ? characters->createCharacterInstance(param) : nullptr;
    if (!enemy) VX_WARNING("Enemy spawn failed. %s, Color:%d, Body:%d", name, request.mColor, request.mBody);
    return enemy;
}

// Command 3: a "Zuro" turns to colour 1 once its star has been taken.
void applyStarColor(ENEMY_SPAWN_T& request) {
    if (!request.mpName || std::strcmp(request.mpName, "Zuro") != 0) return;
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    if (event && event->getFlagByName("707_Hoshidama")) request.mColor = 1;
}

// Commands 9 and 10: z, y and x drawn in that order, each within its range either way.
Vec3 scatter(const Vec3& point, const Vec3& range) {
    const float z = sAction::getRandomFloat(-range.z, range.z);
    const float y = sAction::getRandomFloat(-range.y, range.y);
    const float x = sAction::getRandomFloat(-range.x, range.x);
    return point + Vec3(x, y, z);
}

// Command 23: every counted fighter that is not being removed or spared dies at once.
void killFighters() {
    sCharacter* characters = sCharacter::get();
    if (!characters) return;
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        const cChrTeam& list = characters->getTeam(team);
        if (!(list.getFlags() & cChrTeam::FLAG_OPPONENT_TEAM)) continue;
        for (tCharacter* member : list.view()) {
            if (!member || (member->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE)) continue;
            if (member->getFlagWord(1) & kSparedFromKill) continue;
            member->forceDeath();
        }
    }
}

// The fighters left: the members of the counted teams neither being removed nor dead.
uint16_t countFighters() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->countOpponents() : 0;
}

// Commands 17 to 22 on the task's status override.
void editStatus(ENEMY_STATUS_OVERRIDE_T& status, uint8_t command, int64_t a, int64_t b) {
    switch (command) {
        case 17:
            status.mLevelMode = static_cast<uint8_t>(a);
            status.mLevel = static_cast<int16_t>(b);
            return;
        case 18:
            status.mLife = static_cast<uint32_t>(a);
            break;
        case 19:
            status.mStat2 = static_cast<uint16_t>(a);
            break;
        case 20:
            status.mStat3 = static_cast<uint16_t>(a);
            break;
        case 21:
            status.mStat4 = static_cast<uint16_t>(a);
            break;
        default:
            // 22: a slot from 0 to 4, or all of them for a negative index.
            if (a < 0) {
                for (uint8_t& slot : status.mResist) slot = static_cast<uint8_t>(b);
            } else if (a < static_cast<int64_t>(kResistCount)) {
                status.mResist[a] = static_cast<uint8_t>(b);
            }
            return;
    }
    if (b != 0) status.mFlags |= static_cast<uint8_t>(1u << (command - 18));
}

// Commands 3 to 16 on the task's request.
void editRequest(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    static constexpr const char* kKinds[17] = {nullptr, nullptr, nullptr, "u",  "us", "us", "us", "u",  "uv",
                                               "u",     "uvv",   "u",     "uv", "u",  "uf", "us", "u"};
    shotScript::ARGS_T op;
    if (!shotScript::readArgs(script, record, ip, kKinds[command], op)) return;
    hudScript::cInlineReader in(script, ip);
    Vec3 a, b;
    float yaw = 0.0f;
    if (command == 7 || command == 9 || command == 11) a = in.vec3();
    if (command == 9) b = in.vec3();
    if (command == 13) yaw = in.real();
    if (!in.ok()) return;
    ENEMY_SPAWN_T* request = ownRequest(script, op.mValue[0]);
    if (command == 3) setBoth(record, 0);
    if (command == 16) setResult(record, 0);
    if (!request) return;
    const int64_t v = op.signedAt(1);
    switch (command) {
        case 3: {
            applyStarColor(*request);
            setBoth(record, addressOf(spawnEnemy(*request)));
            return;
        }
        case 4:
            if (v >= 0 && v < static_cast<int64_t>(sCharacter::kTeamCount)) request->mTeam = static_cast<uint8_t>(v);
            return;
        case 5:
            request->mColor = static_cast<uint8_t>(v);
            return;
        case 6:
            request->mBody = static_cast<uint8_t>(v);
            return;
        case 7:
            request->mPosition = a;
            return;
        case 8:
            request->mPosition = script->getVec3Operand(op.mAddress[1]);
            return;
        case 9:
            request->mPosition = scatter(a, b);
            return;
        case 10:
            request->mPosition = scatter(script->getVec3Operand(op.mAddress[1]), script->getVec3Operand(op.mAddress[2]));
            return;
        case 11:
            request->mRotation = a;
            return;
        case 12:
            request->mRotation = script->getVec3Operand(op.mAddress[1]);
            return;
        case 13:
        case 14:
            request->mRotation = Vec3(0.0f, command == 13 ? yaw : static_cast<float>(op.floatAt(1)), 0.0f);
            return;
        case 15:
            request->mGroundMode = static_cast<uint8_t>(v);
            return;
        default:
            if (!request->mpStatus) request->mpStatus = std::make_unique<ENEMY_STATUS_OVERRIDE_T>();
            setResult(record, addressOf(request->mpStatus.get()));
            return;
    }
}

}  // namespace

void scriptCmd_enemySpawn(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    if (command > 26) {
        script->undefinedCommand(ip);
        return;
    }
    if (command >= 3 && command <= 16) return editRequest(script, record, ip, command);
    switch (command) {
        case 0: {
            ENEMY_SPAWN_T request;
            if (!readBlock(script, ip, request)) return;
            setBoth(record, addressOf(spawnEnemy(request)));
            return;
        }
        case 1:
        case 2: {
            ENEMY_SPAWN_T request;
            if (command == 1) {
                if (!readBlock(script, ip, request)) return;
            } else {
                ip += 4;
                hudScript::cInlineReader in(script, ip);
                request.mpName = in.string();
                if (!in.ok()) return;
            }
            cVV_EnemySpawn* value = taskValue(script, true);
            if (!value) {
                setBoth(record, 0);
                return;
            }
            // The whole request is replaced: an override it had goes with it.
            value->mRequest = std::move(request);
            setBoth(record, addressOf(&value->mRequest));
            return;
        }
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
        case 22: {
            shotScript::ARGS_T op;
            if (!shotScript::readArgs(script, record, ip, "uss", op)) return;
            if (ENEMY_STATUS_OVERRIDE_T* status = ownStatus(script, op.mValue[0]))
                editStatus(*status, command, op.signedAt(1), op.signedAt(2));
            return;
        }
        case 23:
            ip += 4;
            killFighters();
            return;
        case 24:
            ip += 4;
            if (sCharacter* characters = sCharacter::get()) characters->finishNonPlayers();
            return;
        case 25:
            ip += 4;
            setFlag(record, countFighters() == 0 ? 1 : 0);
            return;
        default:
            // 26: polled again next frame from this instruction while fighters are left.
            if (countFighters() != 0) {
                ip = nullptr;
                return;
            }
            ip += 4;
            return;
    }
}
