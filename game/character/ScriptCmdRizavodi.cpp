// Command group 48, commands 16-52: the hagoromo. Stretching and retracting it, the tip's
// settings, its hit and angles, the action chosen for what the tip struck, the hold's turn,
// smash and throw components and the roll. A handle is used only while it is the hagoromo of
// a live character; any other value, like an object the command needs that is absent, makes
// the command only move past its inline arguments (a result it gives is 0).
#include <cmath>
#include <numbers>

#include "character/ScriptCmdPlayerArgs.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/cRizavodiActHold.h"
#include "heroine/cloth/cRizavodiActLerp.h"
#include "heroine/cloth/cRizavodiActRoll.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "heroine/cloth/tRizavodi.h"
#include "hud/HudScriptArgs.h"
#include "effect/sEffect.h"
#include "particle/sEffect.h"
#include "script/ScriptCmdGroups.h"
#include "system/Hash.h"

using Vx::tScript;
using namespace scriptCmd;
using chrScript::OPERANDS_T;
using chrScript::readOperands;

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr const char* kStretchEffect = "Effect/Common/Character/Yorune/RizavodiStretch.eft";

// The hagoromo a handle names while a live character holds it.
cChrRizavodi* liveRizavodi(uint64_t handle) {
    auto* rizavodi = pointerOf<cChrRizavodi>(handle);
    if (!rizavodi) return nullptr;
    const tCharacter* holder =
        chrScript::findHolder([rizavodi](tCharacter& c) { return chrScript_rizavodiOf(&c) == rizavodi; });
    return holder ? rizavodi : nullptr;
}

// An angle of the hagoromo for scripts: 90 when undefined.
float definedAngle(float degrees) {
    return std::isnan(degrees) ? 90.0f : degrees;
}

// The hold's component of the kind while the hold is the current action; the caller holds
// the hagoromo's lock.
template <class T>
T* holdComponent(cChrRizavodi& rizavodi, uint8_t kind) {
    auto* hold = dynamic_cast<cRizavodiActHold*>(rizavodi.mAction.get());
    return hold ? hold->getComponent<T>(kind) : nullptr;
}

// The easing block of commands 40, 43, 49 and 51: duration (an integer), curve kind (low
// 8 bits), parameter and target.
struct EASE_T {
    float mDuration = 0.0f;
    uint8_t mKind = 0;
    float mParam = 0.0f;
    float mTarget = 0.0f;
};

EASE_T readEase(hudScript::cInlineReader& in) {
    EASE_T e;
    e.mDuration = static_cast<float>(in.integer());
    e.mKind = static_cast<uint8_t>(in.word() & 0xFFu);
    e.mParam = in.real();
    e.mTarget = in.real();
    return e;
}

void spawnStretch(cChrRizavodi& rizavodi) {
    const cRizavodiTopEx* tip = rizavodi.getTip();
    Vx::sEffect* effects = Vx::sEffect::get();
    const ::sEffect* game = ::sEffect::get();
    const Vx::cEftResChain* resource = game ? game->findResource(Vx::hashString(kStretchEffect)) : nullptr;
    if (!tip || !effects || !resource) return;
    const Vx::Vec3& d = tip->mStretchDirection;
    const Vx::Vec3 rotation(0.0f, 0.0f, std::atan2(d.y, d.x));
    effects->spawn(resource, Vx::cAttachmentRot(tip->mAnchorAttachment, rotation));
}

// Commands 35-37: the hold, then its new component.
void startHold(cChrRizavodi& rizavodi, uint8_t command, float a, float b) {
    std::lock_guard lock(rizavodi.mMutex);
    rizavodi.setAction(iRizavodiAct::KIND_HOLD);
    auto* hold = dynamic_cast<cRizavodiActHold*>(rizavodi.mAction.get());
    if (!hold) return;
    if (command == 35)
        hold->startTurn(a, b);
    else if (command == 36)
        hold->startSmash();
    else
        hold->startThrow(a);
}

}  // namespace

void scriptCmd_playerRizavodi(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    OPERANDS_T op;
    hudScript::cInlineReader in(script, ip);
    const bool withOperand = command == 16 || command == 18 || command == 22 || command == 23 ||
                             command == 24 || command == 48 || command == 50;
    const bool floatOperand = command == 18 || command == 22 || command == 24 || command == 48 || command == 50;
    if (!readOperands(script, record, ip, withOperand ? (floatOperand ? "uf" : "uu") : "u", op)) return;

    // The inline arguments, read in full before anything is looked up.
    uint32_t words[2] = {};
    Vx::Vec3 vec;
    const char* joint = nullptr;
    EASE_T ease;
    float reals[2] = {};
    switch (command) {
        case 20:
            vec = in.vec3();
            joint = in.string();
            break;
        case 33:
        case 41:
            words[0] = in.word();
            break;
        case 35:
            words[0] = in.word();
            words[1] = in.word();
            break;
        case 37:
        case 42:
            reals[0] = in.real();
            break;
        case 40:
        case 43:
            ease = readEase(in);
            break;
        case 47:
            vec = in.vec3();
            break;
        case 49:
        case 51:
            ease = readEase(in);
            words[0] = in.word();
            break;
        case 52:
            reals[0] = in.real();
            reals[1] = in.real();
            break;
        default:
            break;
    }
    if (!in.ok()) return;

    cChrRizavodi* rizavodi = liveRizavodi(op.mValue[0]);
    const float value = static_cast<float>(op.floatAt(1));
    const auto clearResult = [&] {
        switch (command) {
            case 25:
            case 27:
            case 29:
            case 39:
                setFloat(record, 0.0);
                return;
            case 26:
            case 45:
            case 46:
                setBoth(record, 0);
                return;
            case 28:
            case 30:
            case 38:
            case 44:
                setResult(record, 0);
                return;
            default:
                return;
        }
    };
    if (!rizavodi) {
        clearResult();
        return;
    }
    switch (command) {
        case 16:
            if (rizavodi->mRibbon) {
                if (op.mValue[1] != 0)
                    rizavodi->mRibbon->mFlag |= tRizavodi::FLAG_HIDDEN;
                else
                    rizavodi->mRibbon->mFlag &= static_cast<uint8_t>(~tRizavodi::FLAG_HIDDEN);
            }
            return;
        case 17:
            ++rizavodi->mThrowCount;
            return;
        case 18:
            rizavodi->throwCloth(value < 0.0f || std::isnan(value) ? NAN : value * kDegToRad);
            return;
        case 19:
            spawnStretch(*rizavodi);
            return;
        case 20: {
            const tCharacter& owner = *rizavodi->mOwner;
            rizavodi->startRoll(owner.createJointAttachment(joint, vec));
            return;
        }
        case 21:
            rizavodi->retract();
            return;
        case 22:
            rizavodi->setStretch(value);
            return;
        case 23:
            rizavodi->setHitTest(op.mValue[1] != 0);
            return;
        case 24:
            rizavodi->setBow(value);
            return;
        case 25:
            setFloat(record, rizavodi->getHitNormalAngle());
            return;
        case 26:
            setBoth(record, chrScript::handleOf(rizavodi->getHeldCharacter()));
            return;
        case 27:
            setFloat(record, definedAngle(rizavodi->getClothAngle()));
            return;
        case 28:
            setResult(record, rizavodi->getClothDirection());
            return;
        case 29:
            setFloat(record, definedAngle(rizavodi->getHitAngle()));
            return;
        case 30:
            setResult(record, rizavodi->getHitDirection());
            return;
        case 31:
            rizavodi->setAction(iRizavodiAct::KIND_LERP);
            return;
        case 32: {
            std::lock_guard lock(rizavodi->mMutex);
            const auto* lerp = dynamic_cast<const cRizavodiActLerp*>(rizavodi->mAction.get());
            if (lerp && lerp->isMoving()) ip = nullptr;
            return;
        }
        case 33:
            if (words[0] == 0)
                rizavodi->settleOwner();
            else
                rizavodi->attachOwnerToHit();
            return;
        case 34:
            rizavodi->setAction(iRizavodiAct::KIND_SWING);
            return;
        case 35:
            startHold(*rizavodi, command, static_cast<float>(static_cast<int32_t>(words[0])),
                      static_cast<float>(static_cast<int32_t>(words[1])));
            return;
        case 36:
        case 37:
            startHold(*rizavodi, command, reals[0], 0.0f);
            return;
        case 44: {
            std::lock_guard lock(rizavodi->mMutex);
            auto* hold = dynamic_cast<cRizavodiActHold*>(rizavodi->mAction.get());
            setResult(record, hold ? hold->decideTakedown() : 0u);
            return;
        }
        case 45: {
            const uint8_t state = rizavodi->getHoldState();
            setBoth(record, state);
            return;
        }
        default:
            break;
    }

    std::lock_guard lock(rizavodi->mMutex);
    auto* roll = dynamic_cast<cRizavodiActRoll*>(rizavodi->mAction.get());
    switch (command) {
        case 38:
        case 39: {
            const auto* turn = holdComponent<cRizavodiActHold::cComTurn>(*rizavodi, cRizavodiActHold::COM_TURN);
            if (command == 38)
                setResult(record, turn ? turn->mMode : 0u);
            else
                setFloat(record, turn ? turn->mProgress.mDuration : 0.0f);
            return;
        }
        case 40:
            if (auto* smash = holdComponent<cRizavodiActHold::cComSmash>(*rizavodi, cRizavodiActHold::COM_SMASH)) {
                const float sign = rizavodi->mOwner->checkCameraFacing() ? 1.0f : -1.0f;
                smash->play(ease.mDuration, ease.mKind, ease.mParam, sign * ease.mTarget * kDegToRad);
            }
            return;
        case 41:
            if (auto* smash = holdComponent<cRizavodiActHold::cComSmash>(*rizavodi, cRizavodiActHold::COM_SMASH))
                smash->mMaxRadius = std::bit_cast<float>(words[0]);
            return;
        case 42: {
            auto* hold = dynamic_cast<cRizavodiActHold*>(rizavodi->mAction.get());
            const tCharacter* held = hold ? hold->getHeldCharacter() : nullptr;
            tCharacter& owner = *rizavodi->mOwner;
            if (held && owner.mAttack) owner.mAttack->addCollisionSphere(Vx::cAttachment(held->mCenter), reals[0]);
            return;
        }
        case 43:
            if (auto* thrown = holdComponent<cRizavodiActHold::cComThrow>(*rizavodi, cRizavodiActHold::COM_THROW))
                thrown->play(ease.mDuration, ease.mKind, ease.mParam, ease.mTarget * kDegToRad);
            return;
        case 46:
            setBoth(record, roll ? addressOf(&roll->mFrame) : 0u);
            return;
        case 47:
            if (roll) roll->mAxis = vec;
            return;
        case 48:
        case 50:
            if (roll) (command == 48 ? roll->mAngle : roll->mLength).setValue(value);
            return;
        case 49:
        case 51:
            if (roll) {
                Vx::cEasing<float>& easing = command == 49 ? roll->mAngle : roll->mLength;
                easing.playFromCurrent(1, ease.mDuration, ease.mKind, ease.mParam, ease.mTarget, false);
                if (words[0] != 0) easing.update(roll->getFrameDelta());
            }
            return;
        case 52:
            rizavodi->setFinishParam(Vx::Vec2(reals[0], reals[1]));
            return;
        default:
            script->undefinedCommand(ip);
            return;
    }
}
