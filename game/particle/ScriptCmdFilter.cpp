// Command group 57: the game's screen filters, the shadow settings, the tone map and its
// bloom, depth of field (at once or eased), the uniform colour, the god ray, effect hits and
// the water-touch placement. A filter that is not there, or an index outside the twelve
// slots, changes nothing; inline words are stepped over all the same.
#include <bit>
#include <cmath>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "graphics/cColorUniform.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cRadialBlur.h"
#include "graphics/cToneMap.h"
#include "graphics/iFilter.h"
#include "graphics/sShadow.h"
#include "hud/HudScriptArgs.h"
#include "particle/sEffect.h"
#include "script/ScriptCmdGroups.h"
#include "stage/tWaterFlat.h"

using Vx::tScript;
using Vx::Vec3;
using namespace scriptCmd;

namespace {

// slotFilter also checks the class, so a slot number that does not match where the filter sits
// finds nothing instead of writing to another filter.
constexpr uint32_t kGodRaySlot = 0;
constexpr uint32_t kToneMapSlot = 2;
constexpr uint32_t kColorUniformSlot = 6;
// Pi / 180: an angle of 90 degrees becomes about 1.5708 radians.
constexpr float kDegToRad = 0.017453292f;

// Looks a filter up by slot and checks its class as well. The dynamic_cast turns both an empty
// slot and a slot holding another kind of filter into null, so callers need only one test.
template <class T>
T* slotFilter(uint32_t slot) {
    const ::sEffect* game = ::sEffect::get();
    return game ? dynamic_cast<T*>(game->findSlotFilter(slot)) : nullptr;
}

// Turns a script handle, which is the character's address as a number, back into a pointer. The
// address is checked against the live characters first, because a script may still hold the handle
// of one that is gone.
tCharacter* liveCharacter(uint64_t handle) {
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->isLiveCharacter(pointerOf<const void>(handle))) return nullptr;
    return pointerOf<tCharacter>(handle);
}

// Restarts the easing toward target unless it is there already (NaN never is), where it only
// stops; either way it runs from its current value.
template <class T>
void easeToward(Vx::cEasing<T>& easing, uint8_t mode, float frames, uint8_t curve, float param, const T& target) {
    easing.playFromCurrent(mode, frames, curve, param, target, false);
}

// Builds one hit record and hands it to the receivers around a point. The radius travels beside
// the record, not in it. Callers with kind 0 pass angle 0; kind 1 carries a direction in radians.
void sendHit(uint32_t kind, const Vec3& at, float radius, float a, float b, float angle) {
    ::sEffect* game = ::sEffect::get();
    if (!game) return;
    EFFECT_HIT_T hit;
    hit.mKind = kind;
    hit.mSize = a;
    hit.mStrength = b;
    hit.mAngle = angle;
    hit.mForce = 0;
    game->sendHitToReceivers(hit, at, radius);
}

// Shadow settings, commands 2-8.
void shadowCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    double a = 0.0, b = 0.0;
    int64_t on = 0;
    // The operands depend on the command: 3 takes two numbers, 8 an integer register, the rest one
    // number. They are read before the shadow object is looked up, so that ip has moved past them
    // even when there is nothing to set.
    if (command == 3) {
        script->getPointerOperand(record, ip, a, b);
    } else if (command == 8) {
        on = script->getRegister(record, ip);
    } else {
        a = script->getFloatOperand(record, ip);
    }
    if (script->hasFault()) return;
    Vx::sShadow* shadow = Vx::sShadow::get();
    if (!shadow) return;
    const auto f = static_cast<float>(a);
    switch (command) {
        case 2: shadow->mLightBackward = f; break;
        case 3:
            shadow->mNear = f;
            shadow->mFar = static_cast<float>(b);
            break;
        case 4: shadow->mDivisionLambda = f; break;
        case 5: shadow->mInterpolate = f; break;
        case 6: shadow->mDepthBias = f; break;
        case 7: shadow->mSlopeScaledDepthBias = f; break;
        default: shadow->mbStableRotation = on != 0; break;
    }
}

// Commands 9-28: the commands whose values are all inline.
void inlineCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // Steps over the four-byte command head. The reader then takes the values in stream order, so
    // the order of the reads below is the script format. Commands with register operands leave
    // this step to their operand getters.
    hudScript::cInlineReader in(script, ip += 4);
    ::sEffect* game = ::sEffect::get();
    switch (command) {
        case 9: {
            float v[8];
            for (float& f : v) f = in.real();
            if (!in.ok()) return;
            if (Vx::cToneMap* tone = slotFilter<Vx::cToneMap>(kToneMapSlot)) {
                tone->mExposure = v[0];
                tone->mShoulderStrength = v[1];
                tone->mLinearStrength = v[2];
                tone->mLinearAngle = v[3];
                tone->mToeStrength = v[4];
                tone->mToeNumerator = v[5];
                tone->mToeDenominator = v[6];
                tone->mLinearWhite = v[7];
            }
            return;
        }
        case 13: {
            float v[7];
            for (float& f : v) f = in.real();
            if (!in.ok()) return;
            // The bloom is reached through the tone map filter, so with no tone map in its slot
            // the bloom cannot be changed either. The third and fourth values make up one range.
            if (Vx::cToneMap* tone = slotFilter<Vx::cToneMap>(kToneMapSlot)) {
                Vx::cBloom& bloom = tone->getBloom();
                bloom.mExposure = v[0];
                bloom.mSaturationAdd = v[1];
                bloom.BlendDensity = Vx::cRangeValue<float>(v[2], v[3]);
                bloom.mContrast = v[4];
                bloom.mPower = v[5];
                bloom.mBlur.mDispersion = v[6];
            }
            return;
        }
        case 14:
        case 16: {
            float v[4];
            for (float& f : v) f = in.real();
            if (!in.ok() || !game) return;
            // 16 sets the current values and leaves the targets alone, so a later 15 eases away
            // from them again, to the targets that 14 stored last.
            if (command == 16) {
                for (int i = 0; i < 4; ++i) game->mDof.mValues[i].setValue(v[i]);
                return;
            }
            // 14 stores the targets even when the filter is missing, so a later 15 can use them.
            // The current values in mValues are not touched here; only the filter gets the numbers
            // directly.
            for (int i = 0; i < 4; ++i) game->mDof.mTargets[i] = v[i];
            if (Vx::cDepthOfField* dof = slotFilter<Vx::cDepthOfField>(::sEffect::kDofSlot)) {
                dof->mDepthNear = v[0];
                dof->mDepthFar = v[1];
                dof->mDepthFade = v[2];
                dof->mBlur.mDispersion = v[3];
            }
            return;
        }
        case 15: {
            const int32_t frames = in.integer();
            if (!in.ok() || !game) return;
            // A count of 0 is below the utility's 1e-5 threshold, so the values jump to their
            // targets; 30 eases them there over 30 frames.
            game->mDof.startEasing(static_cast<float>(frames));
            return;
        }
        case 17: {
            const int32_t frames = in.integer();
            const auto curve = static_cast<uint8_t>(in.word());
            const float param = in.real();
            float v[4];
            for (float& f : v) f = in.real();
            if (!in.ok() || !game) return;
            // Eases straight to the given values without storing them as targets: if 14 stored a
            // far value of 1 and this eases to 0.5, a following 15 goes back to 1.
            for (int i = 0; i < 4; ++i)
                easeToward(game->mDof.mValues[i], 1, static_cast<float>(frames), curve, param, v[i]);
            return;
        }
        case 18:
        case 19: {
            // 19 has an easing block in front of the colour and 18 does not, so the block has to
            // be consumed first or the colour would come from the wrong words.
            const hudScript::EASING_BLOCK_T block = command == 19 ? in.easing() : hudScript::EASING_BLOCK_T{};
            const Vec3 colour = in.vec3();
            if (!in.ok()) return;
            Vx::cColorUniform* uniform = slotFilter<Vx::cColorUniform>(kColorUniformSlot);
            if (!uniform) return;
            if (command == 18) {
                uniform->mColor.setValue(colour);
            } else {
                // Calls the easing directly because the last flag is true here, while easeToward
                // passes false; the two calls are not interchangeable for a colour that is already
                // at its target.
                uniform->mColor.playFromCurrent(block.mMode, block.mDuration, block.mKind, block.mParam, colour, true);
            }
            return;
        }
        case 20:
        case 21: {
            const hudScript::EASING_BLOCK_T block = command == 21 ? in.easing() : hudScript::EASING_BLOCK_T{};
            const float alpha = in.real();
            if (!in.ok()) return;
            Vx::cColorUniform* uniform = slotFilter<Vx::cColorUniform>(kColorUniformSlot);
            if (!uniform) return;
            if (command == 20) {
                uniform->mAlpha.setValue(alpha);
            } else {
                easeToward(uniform->mAlpha, block.mMode, block.mDuration, block.mKind, block.mParam, alpha);
            }
            return;
        }
        default: {  // 22-28: the god ray
            float v[4] = {};
            // 22 takes a centre of two values, 25 a colour of four, the others one. A wrong count
            // would leave ip in the middle of the command's words.
            const uint32_t count = command == 22 ? 2 : (command == 25 ? 4 : 1);
            for (uint32_t i = 0; i < count; ++i) v[i] = in.real();
            if (!in.ok()) return;
            Vx::cGodRay* ray = slotFilter<Vx::cGodRay>(kGodRaySlot);
            if (!ray) return;
            switch (command) {
                case 22:
                    ray->mCenter[0] = v[0];
                    ray->mCenter[1] = v[1];
                    break;
                case 23: ray->mPower = v[0]; break;
                // The word holds an integer although it was read as a float, so its bits are taken
                // back unchanged. A word of 2 reads as a float of about 2.8e-45; converting that
                // by value would give 0, while the bit cast gives 2. Only the low byte is kept.
                case 24: ray->mBlendMode = static_cast<uint8_t>(std::bit_cast<uint32_t>(v[0])); break;
                case 25:
                    for (int i = 0; i < 4; ++i) ray->mColor[i] = v[i];
                    break;
                case 26: ray->mAlpha = v[0]; break;
                case 27: ray->mContrast = v[0]; break;
                default: ray->mToneExposure = v[0]; break;
            }
            return;
        }
    }
    (void)record;
}

}  // namespace

void scriptCmd_filter(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint8_t command = ip[1];
    switch (command) {
        case 0: {
            // Only the low byte counts, so 256 means slot 0 and -1 means 255, which is past the
            // last slot.
            const auto k = static_cast<uint8_t>(script->getRegister(record, ip));
            if (script->hasFault()) return;
            const ::sEffect* game = ::sEffect::get();
            const Vx::iFilter* filter = game && k < ::sEffect::kFilterSlots ? game->findSlotFilter(k) : nullptr;
            setFlag(record, filter && filter->isEnabled() ? 1 : 0);
            return;
        }
        case 1: {
            int64_t k = 0, on = 0;
            script->getRegisterRef(record, ip, k, on);
            if (script->hasFault()) return;
            const ::sEffect* game = ::sEffect::get();
            const auto slot = static_cast<uint8_t>(k);
            // Indices 0-11 only.
            Vx::iFilter* filter = game && slot < ::sEffect::kFilterSlots ? game->findSlotFilter(slot) : nullptr;
            if (filter) filter->setEnabled(on != 0);
            return;
        }
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            shadowCommand(script, record, ip, command);
            return;
        case 10: {
            ip += 4;
            const Vx::cToneMap* tone = slotFilter<Vx::cToneMap>(kToneMapSlot);
            // With no tone map the script gets 0, which it cannot tell from an exposure of 0.
            setFloat(record, tone ? tone->mExposure : 0.0);
            return;
        }
        case 11: {
            const double v = script->getFloatOperand(record, ip);
            if (script->hasFault()) return;
            if (Vx::cToneMap* tone = slotFilter<Vx::cToneMap>(kToneMapSlot)) tone->mExposure = static_cast<float>(v);
            return;
        }
        case 12: {
            const int64_t on = script->getRegister(record, ip);
            if (script->hasFault()) return;
            if (Vx::cToneMap* tone = slotFilter<Vx::cToneMap>(kToneMapSlot)) tone->mbApplyModifiers = on != 0;
            return;
        }
        case 9:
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
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
            inlineCommand(script, record, ip, command);
            return;
        case 29: {
            uint64_t address = 0;
            script->getOperandAt(record, ip, address);
            if (script->hasFault()) return;
            const Vec3 at = script->getVec3Operand(address);
            hudScript::cInlineReader in(script, ip);
            const float radius = in.real();
            const float a = in.real();
            const float b = in.real();
            if (!in.ok()) return;
            sendHit(0, at, radius, a, b, 0.0f);
            return;
        }
        case 30:
        case 31: {
            int64_t handle = 0;
            double angle = 0.0;
            if (command == 31) {
                script->getPointerOperand2(record, ip, handle, angle);
            } else {
                handle = script->getRegister(record, ip);
            }
            if (script->hasFault()) return;
            hudScript::cInlineReader in(script, ip);
            // The words come as joint, second joint, offset, axis, radius and two hit values. The
            // second joint and the axis exist only for 31, which is why those reads depend on the
            // command.
            const char* joint = in.string();
            const char* joint2 = command == 31 ? in.string() : nullptr;
            const Vec3 offset = in.vec3();
            const uint32_t axis = command == 31 ? in.word() : 0;
            const float radius = in.real();
            const float a = in.real();
            const float b = in.real();
            if (!joint || !in.ok()) return;
            const tCharacter* c = liveCharacter(static_cast<uint64_t>(handle));
            if (!c) return;
            // The offset is in the joint's own space, so the hit point depends on the joint's pose
            // at this moment.
            const Vec3 at = Vec3::transform(offset, c->getJointMatrix(joint));
            if (command == 30) {
                sendHit(0, at, radius, a, b, 0.0f);
                return;
            }
            const Vec3 d = c->getJointMatrix(joint2).getAxis(static_cast<Vx::AxisCode>(axis & 0xFFu));
            // The heading of the axis in the xz plane, its y ignored: +x gives 0 and -z gives
            // pi/2. The script's angle is in degrees and is added on top, so -z with 90 gives pi.
            // The sum is not wrapped.
            const float direction = std::atan2(-d.z, d.x) + static_cast<float>(angle) * kDegToRad;
            sendHit(1, at, radius, a, b, direction);
            return;
        }
        case 32: {
            int64_t handle = 0, id = 0;
            script->getRegisterRef(record, ip, handle, id);
            const double height = script->getFloatOperand(record, ip);
            // One check covers both reads above; neither result is used before it.
            if (script->hasFault()) return;
            // The model's owner: a live character.
            if (const tCharacter* c = liveCharacter(static_cast<uint64_t>(handle)))
                tWaterFlat::placeEffectAtWaterTouch(static_cast<uint32_t>(id), *c, static_cast<float>(height));
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}
