// Command group 48, commands 74-81 and 83-145: the species behaviours of creatures and bosses
// (pets and the dog, the Zuro, the duck, the hare, the sparrow and the pheasant, the river
// fish, the dancer, the spider, and the Onamazu, Kikoudouji, Homusubi, Bossmaru and Omizuchi
// bosses). Each command belongs to one species: on a character whose behaviour is another
// species' (or that has none), or an operand that names no live character, the command only
// moves past its inline arguments and its result is 0. A record read at a data offset must lie
// wholly inside the script image, or the command only moves on.
#include <cstring>
#include <span>

#include "character/ScriptCmdPlayerArgs.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "heroine/species/cChrExAyu.h"
#include "heroine/species/cChrExBossmaru.h"
#include "heroine/species/cChrExDiduvizo.h"
#include "heroine/species/cChrExHomusubi.h"
#include "heroine/species/cChrExInu.h"
#include "heroine/species/cChrExKamo.h"
#include "heroine/species/cChrExKiji.h"
#include "heroine/species/cChrExKikoudouji.h"
#include "heroine/species/cChrExMujina.h"
#include "heroine/species/cChrExOmizuchiKa.h"
#include "heroine/species/cChrExOnamazu.h"
#include "heroine/species/cChrExPet.h"
#include "heroine/species/cChrExSuzume.h"
#include "heroine/species/cChrExUsagi.h"
#include "heroine/species/cChrExZuro.h"
#include "heroine/species/cKikoudoujiBodyKagami.h"
#include "heroine/species/iChrExOmizuchiChild.h"
#include "hud/HudScriptArgs.h"
#include "script/ScriptCmdGroups.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::liveCharacter;
using chrScript::OPERANDS_T;

namespace {

// How a command answers: nothing, the result register, the flag register, both, or a float
// result.
enum ANSWER : uint8_t { NONE, RESULT, FLAG, BOTH, REAL };

// One command of the table: its operand kinds and its answer.
struct SPECIES_CMD_T {
    const char* mKinds;
    ANSWER mAnswer;
};

SPECIES_CMD_T describe(uint8_t command) {
    switch (command) {
        case 74:
            return {"ufff", NONE};
        case 76:
        case 93:
        case 138:
            return {"uf", command == 93 ? REAL : NONE};
        case 77:
            return {"uuf", NONE};
        case 78:
        case 85:
        case 90:
            return {"uaaa", NONE};
        case 86:
            return {"uaaa", FLAG};
        case 88:
            return {"uaaa", RESULT};
        case 79:
        case 80:
        case 81:
        case 97:
        case 100:
        case 137:
            return {"u", REAL};
        case 83:
        case 91:
        case 108:
        case 110:
        case 130:
        case 133:
            return {"u", RESULT};
        case 87:
        case 92:
        case 96:
        case 99:
        case 104:
        case 107:
            return {"u", FLAG};
        case 119:
        case 120:
        case 127:
        case 136:
            return {"u", BOTH};
        case 84:
        case 109:
        case 131:
        case 139:
            return {"uu", NONE};
        case 98:
            return {"usf", FLAG};
        case 106:
            return {"uuss", NONE};
        case 118:
            return {"uuuaaa", NONE};
        case 125:
        case 144:
            return {"uss", NONE};
        case 129:
            return {"", NONE};
        case 132:
            return {"uufff", BOTH};
        case 145:
            return {"uu", NONE};
        default:
            return {"u", NONE};
    }
}

template <class T>
bool isA(const iChrEx* ex) {
    return dynamic_cast<const T*>(ex) != nullptr;
}

// The class of the command's species, tested on the character's behaviour.
bool servesSpecies(uint8_t command, const iChrEx* ex) {
    if (!ex) return false;
    if (command >= 74 && command <= 76) return isA<cChrExZuro>(ex);
    if (command == 77 || command == 78 || (command >= 79 && command <= 81) || command == 90)
        return isA<cChrExPet>(ex);
    if (command >= 83 && command <= 86) return isA<cChrExInu>(ex);
    if ((command >= 87 && command <= 89) || command == 91 || command == 92)
        return isA<cChrExKamo>(ex);
    if (command == 93 || command == 94) return isA<cChrExUsagi>(ex);
    if (command == 95) return isA<cChrExSuzume>(ex);
    if (command >= 96 && command <= 101) return isA<cChrExKiji>(ex);
    if (command >= 102 && command <= 104) return isA<cChrExAyu>(ex);
    if (command == 105) return isA<cChrExMujina>(ex);
    if (command == 106) return isA<cChrExDiduvizo>(ex);
    if (command >= 107 && command <= 116) return isA<cChrExOnamazu>(ex);
    if (command >= 117 && command <= 128) return isA<cChrExKikoudouji>(ex);
    if (command >= 130 && command <= 134) return isA<cChrExHomusubi>(ex);
    if (command >= 135 && command <= 140) return isA<cChrExBossmaru>(ex);
    if (command >= 141 && command <= 143) return isA<iChrExOmizuchiChild>(ex);
    if (command == 144) return isA<cChrExOmizuchiKa>(ex);
    return false;
}

// The inline arguments of a command, read in full before the character is looked at.
struct INLINE_T {
    uint32_t mWords[3] = {};
    float mReals[2] = {};
    Vx::Vec3 mVec[2];
    const char* mText = nullptr;
    std::span<const uint8_t> mRecord;
};

// Bytes of the record at the data offset of each command that reads one.
size_t recordBytes(uint8_t command) {
    switch (command) {
        case 106:
            return sizeof(float) * 6;
        case 124:
            return cKikoudoujiLaserParam::kSize;
        case 129:
            return cChrExHomusubi::PIECE_PARAM_T::kBytes;
        case 140:
            return cChrExBossmaru::THROW_PARAM_T::kBytes;
        default:
            return 0;
    }
}

// False when the script faulted or a record lies outside the image: the command then only
// moves on.
bool readInline(tScript* script, const uint8_t*& ip, uint8_t command, INLINE_T& out) {
    hudScript::cInlineReader in(script, ip);
    switch (command) {
        case 74:
        case 75:
        case 117:
            out.mWords[0] = in.word();
            break;
        case 89:
            out.mVec[0] = in.vec3();
            out.mVec[1] = in.vec3();
            break;
        case 93:
        case 115:
            out.mReals[0] = in.real();
            out.mReals[1] = in.real();
            break;
        case 97:
            out.mWords[0] = in.word();
            out.mWords[1] = in.word();
            break;
        case 110:
            out.mReals[0] = in.real();
            break;
        case 112:
            out.mVec[0] = in.vec3();
            out.mReals[0] = in.real();
            out.mText = in.string();
            break;
        case 119:
            out.mText = in.string();
            out.mVec[0] = in.vec3();
            break;
        case 120:
            out.mVec[0] = in.vec3();
            out.mWords[0] = in.word();
            break;
        case 122:
            out.mWords[0] = in.word();
            out.mWords[1] = in.word();
            out.mReals[0] = in.real();
            break;
        case 123:
            out.mVec[0] = in.vec3();
            break;
        case 139:
            out.mWords[0] = in.word();
            out.mReals[0] = in.real();
            break;
        case 106:
        case 124:
        case 129:
        case 140: {
            const uint32_t offset = in.word();
            if (!in.ok()) return false;
            out.mRecord = chrScript::dataRecord(script, offset, recordBytes(command));
            return !out.mRecord.empty();
        }
        default:
            break;
    }
    return in.ok();
}

template <class T>
T& as(tCharacter& chr) {
    return static_cast<T&>(*chr.mChrEx);
}

float integerAsFloat(uint32_t word) {
    return static_cast<float>(static_cast<int32_t>(word));
}

cChrExDiduvizo::JUMP_PARAM_T jumpParam(std::span<const uint8_t> record) {
    float v[6];
    std::memcpy(v, record.data(), sizeof(v));
    return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void answerZero(uint64_t* record, ANSWER answer) {
    switch (answer) {
        case RESULT:
            setResult(record, 0);
            return;
        case FLAG:
            setFlag(record, 0);
            return;
        case BOTH:
            setBoth(record, 0);
            return;
        case REAL:
            setFloat(record, 0.0);
            return;
        default:
            return;
    }
}

}  // namespace

void scriptCmd_playerSpecies(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    const SPECIES_CMD_T cmd = describe(command);
    OPERANDS_T op;
    uint64_t at[6] = {};
    if (cmd.mKinds[0] == '\0')
        ip += 4;
    else if (!chrScript::readOperandsAt(script, record, ip, cmd.mKinds, op, at))
        return;
    INLINE_T in;
    if (!readInline(script, ip, command, in)) {
        answerZero(record, cmd.mAnswer);
        return;
    }
    if (command == 129) {
        cChrExHomusubi::setPieceParam(in.mRecord);
        return;
    }
    if (command == 145) return;

    tCharacter* chr = liveCharacter(op.mValue[0]);
    if (!chr || !servesSpecies(command, chr->mChrEx.get())) {
        answerZero(record, cmd.mAnswer);
        return;
    }
    // A second character operand that is not live counts as none.
    tCharacter* second = nullptr;
    if (command == 77 || command == 106 || command == 139) second = liveCharacter(op.mValue[1]);
    const float real = static_cast<float>(op.floatAt(1));

    switch (command) {
        case 74:
            as<cChrExZuro>(*chr).flyTo(chrScript::vec3At(op, 1), integerAsFloat(in.mWords[0]));
            return;
        case 75:
            as<cChrExZuro>(*chr).flyBack(integerAsFloat(in.mWords[0]));
            return;
        case 76:
            if (as<cChrExZuro>(*chr).isBeforeProgress(real)) ip = nullptr;
            return;
        case 77:
            if (second) as<cChrExPet>(*chr).comeBeside(*second, static_cast<float>(op.floatAt(2)));
            return;
        case 78:
        case 90:
            chrScript::storeVec3(script, at + 1, as<cChrExPet>(*chr).mHeroinePos);
            return;
        case 79:
            setFloat(record, as<cChrExPet>(*chr).mHeroineDistance);
            return;
        case 80:
            setFloat(record, as<cChrExPet>(*chr).mHeroineAngle);
            return;
        case 81:
            setFloat(record, as<cChrExPet>(*chr).mCarriedTime);
            return;
        case 83:
            setResult(record, as<cChrExInu>(*chr).mPlaced);
            return;
        case 84:
            as<cChrExInu>(*chr).mPlaced = static_cast<uint8_t>(op.mValue[1] & 0xFFu);
            return;
        case 85:
            chrScript::storeVec3(script, at + 1, as<cChrExInu>(*chr).measurePlayer());
            return;
        case 86: {
            Vx::Vec3 point;
            const bool made = as<cChrExInu>(*chr).pointNearHeroine(point);
            chrScript::storeVec3(script, at + 1, point);
            setFlag(record, made ? 1 : 0);
            return;
        }
        case 87:
            setFlag(record, as<cChrExKamo>(*chr).isOnPaddy() ? 1 : 0);
            return;
        case 88: {
            Vx::Vec3 point;
            const int32_t last = as<cChrExKamo>(*chr).nextRoutePoint(point);
            chrScript::storeVec3(script, at + 1, point);
            setSigned(record, last);
            return;
        }
        case 89:
            as<cChrExKamo>(*chr).setBox(in.mVec[0], in.mVec[1]);
            return;
        case 91:
            setSigned(record, as<cChrExKamo>(*chr).mBoxCount);
            return;
        case 92:
            setFlag(record, as<cChrExKamo>(*chr).updateSwimming() ? 1 : 0);
            return;
        case 93:
            setFloat(record, as<cChrExUsagi>(*chr).walkToOwner(real, in.mReals[0], in.mReals[1]));
            return;
        case 94:
            as<cChrExUsagi>(*chr).walkBack();
            return;
        case 95:
            as<cChrExSuzume>(*chr).applyHover();
            return;
        case 96:
            setFlag(record, as<cChrExKiji>(*chr).findHoverTarget().mpTarget ? 1 : 0);
            return;
        case 97:
            setFloat(record, as<cChrExKiji>(*chr).flyOverTarget(static_cast<int32_t>(in.mWords[0]),
                                                                 static_cast<int32_t>(in.mWords[1])));
            return;
        case 98:
            setFlag(record,
                    as<cChrExKiji>(*chr).choosePoint(static_cast<uint8_t>(op.mValue[1] & 0xFFu),
                                                     static_cast<float>(op.floatAt(2)))
                        ? 1
                        : 0);
            return;
        case 99:
            setFlag(record, as<cChrExKiji>(*chr).isPointAhead() ? 1 : 0);
            return;
        case 100:
            setFloat(record, as<cChrExKiji>(*chr).flyToPoint());
            return;
        case 101:
            as<cChrExKiji>(*chr).applyHover();
            return;
        case 102:
            as<cChrExAyu>(*chr).releaseBite();
            return;
        case 103:
            as<cChrExAyu>(*chr).bite();
            return;
        case 104:
            setFlag(record, as<cChrExAyu>(*chr).isBiting() ? 1 : 0);
            return;
        case 105:
            as<cChrExMujina>(*chr).requestDance();
            return;
        case 106:
            if (second)
                as<cChrExDiduvizo>(*chr).jumpNear(*second, static_cast<uint8_t>(op.mValue[2] & 0xFFu),
                                                  static_cast<float>(op.signedAt(3)), jumpParam(in.mRecord));
            return;
        case 107:
            setFlag(record, as<cChrExOnamazu>(*chr).canAdvance() ? 1 : 0);
            return;
        case 108:
            setResult(record, as<cChrExOnamazu>(*chr).getScriptCounter());
            return;
        case 109:
            as<cChrExOnamazu>(*chr).incrementScriptCounter();
            return;
        case 110:
            setResult(record, as<cChrExOnamazu>(*chr).appearAhead(in.mReals[0]) ? 1u : 0u);
            return;
        case 111:
            as<cChrExOnamazu>(*chr).clearWaterBalls();
            return;
        case 112:
            as<cChrExOnamazu>(*chr).spawnWaterBall(in.mVec[0], in.mReals[0], in.mText);
            return;
        case 113:
            as<cChrExOnamazu>(*chr).fireWaterBall();
            return;
        case 114:
            as<cChrExOnamazu>(*chr).clearRockHistory();
            return;
        case 115:
            as<cChrExOnamazu>(*chr).spawnRockFall(in.mReals[0], in.mReals[1]);
            return;
        case 116:
            as<cChrExOnamazu>(*chr).summonAyu();
            return;
        case 117:
            cChrExKikoudouji::commandStopAll(*chr, in.mWords[0] != 0);
            return;
        case 118:
            chrScript::storeVec3(script, at + 3,
                                 cChrExKikoudouji::commandGetFormationPoint(
                                     *chr, static_cast<uint8_t>(op.mValue[2] & 0xFFu)));
            return;
        case 119:
            setBoth(record, addressOf(cChrExKikoudouji::commandSpawnEffect(*chr, in.mText, in.mVec[0])));
            return;
        case 120:
            setBoth(record, addressOf(cChrExKikoudouji::commandPlaySound(
                                *chr, static_cast<uint16_t>(in.mWords[0] & 0xFFFFu), in.mVec[0])));
            return;
        case 121:
            cChrExKikoudouji::commandClearPath(*chr);
            return;
        case 122:
            cChrExKikoudouji::commandStartPath(*chr, static_cast<int32_t>(in.mWords[0]),
                                               static_cast<uint8_t>(in.mWords[1] & 0xFFu), in.mReals[0]);
            return;
        case 123:
            cChrExKikoudouji::commandAddPathPoint(*chr, in.mVec[0]);
            return;
        case 124:
            cChrExKikoudouji::commandAimLaser(*chr, in.mRecord.data(), in.mRecord.size());
            return;
        case 125:
            cChrExKikoudouji::commandStartLaser(*chr, static_cast<uint32_t>(op.mValue[1]),
                                                static_cast<uint32_t>(op.mValue[2]));
            return;
        case 126:
            cChrExKikoudouji::commandStopLaser(*chr);
            return;
        case 127:
            setBoth(record, addressOf(cChrExKikoudouji::commandGetLaserMatrix(*chr)));
            return;
        case 128:
            cChrExKikoudouji::commandReposition(*chr);
            return;
        case 130:
            setResult(record, as<cChrExHomusubi>(*chr).getPlatoonId());
            return;
        case 131:
            as<cChrExHomusubi>(*chr).setDiduvizoMax(static_cast<uint8_t>(op.mValue[1] & 0xFFu));
            return;
        case 132:
            setBoth(record, chrScript::handleOf(as<cChrExHomusubi>(*chr).spawnDiduvizo(chrScript::vec3At(op, 2))));
            return;
        case 133:
            setResult(record, as<cChrExHomusubi>(*chr).getScriptCounter());
            return;
        case 134:
            as<cChrExHomusubi>(*chr).incrementScriptCounter();
            return;
        case 135:
            as<cChrExBossmaru>(*chr).loadCannonModel();
            return;
        case 136:
            setBoth(record, chrScript::handleOf(as<cChrExBossmaru>(*chr).spawnReloadCarrier()));
            return;
        case 137:
            setFloat(record, as<cChrExBossmaru>(*chr).getScriptValue());
            return;
        case 138:
            as<cChrExBossmaru>(*chr).setScriptValue(real);
            return;
        case 139:
            if (second)
                as<cChrExBossmaru>(*chr).catchCannon(*second, static_cast<int32_t>(in.mWords[0]), in.mReals[0]);
            return;
        case 140:
            as<cChrExBossmaru>(*chr).throwCannon(in.mRecord);
            return;
        case 141:
            // The parent lookup's answer is not used: nothing changes.
            return;
        case 142:
            static_cast<iChrExOmizuchiChild&>(*chr->mChrEx).attachToParent();
            return;
        case 143:
            static_cast<iChrExOmizuchiChild&>(*chr->mChrEx).detachFromParent();
            return;
        case 144:
            as<cChrExOmizuchiKa>(*chr).mOwnedEffects.emplace_back(static_cast<uint32_t>(op.mValue[1]),
                                                                  static_cast<uint32_t>(op.mValue[2]));
            return;
        default:
            script->undefinedCommand(ip);
            return;
    }
}
