/*
 * Turns one frame's injected or pad input into command words and per-bit timers, and turns a model
 * joint for scripts. readInput picks the source and leaves command bits in mRawButtons; update
 * then strips what the game or the HUD blocks, compares the rest with the previous result and
 * advances the timers, so the two have to run in that order. The timers step by the owner's frame
 * delta, so their limits are in frames, not calls. The joint roll keeps no input state and ends
 * with its owner's action.
 */
#include "character/cChrInput.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "PAD_CONFIG_T.h"
#include "character/tCharacter.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "sConfig.h"
#include "widget/sHud.h"

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kEpsilon = 1e-5f;
constexpr float kDegreeToRad = 0.017453292f;
// The running game holds character input on these control bits.
constexpr uint32_t kBlockingControlFlags = 0x80002u;
// Raw pad bits of the directions, by command bit 0-3: right, left, up, down.
constexpr uint32_t kPadDirections[4] = {1u << 18, 1u << 17, 1u << 15, 1u << 16};
// Pad assignments of command bits 6-11.
// Command bit i by index, so the per-bit loops test without shifting.
alignas(16) constexpr uint32_t kBitOf[cChrInput::kBitCount] = {1u << 0, 1u << 1, 1u << 2, 1u << 3, 1u << 4,  1u << 5,
                                                   1u << 6, 1u << 7, 1u << 8, 1u << 9, 1u << 10, 1u << 11};
// Entry i feeds command bit 6 + i in mapPadButtons, so the order here is the bit layout:
// ACTION_JUMP at index 3 becomes bit 9.
constexpr uint8_t kPadActions[6] = {PAD_CONFIG_T::ACTION_ATTACK_W, PAD_CONFIG_T::ACTION_ATTACK_S,
                                    PAD_CONFIG_T::ACTION_SKILL_ATTACK, PAD_CONFIG_T::ACTION_JUMP,
                                    PAD_CONFIG_T::ACTION_CLOTH, PAD_CONFIG_T::ACTION_ABURADAMA};

}  // namespace

cChrInput::cChrInput(tCharacter* owner) : mpOwner(owner) { reset(); }

// Clears the input state but leaves mbEnabled and mbObeyBlocking as they were. The slots' sticks
// need the NaN written here, because SLOT_T gives mX and mY no initial value.
void cChrInput::reset() {
    mSlot = -1;
    mButtonsOld = mButtons = mTrigger = mRelease = mRepeat = mRecent = mRapid = 0;
    mStick = Vx::Vec2();
    mStrength = 0.0f;
    mRawButtonsOld = mRawButtons = 0;
    mRawStick = Vx::Vec2();
    mProcessed = 0;
    std::fill(std::begin(mHoldTime), std::end(mHoldTime), 0.0f);
    std::fill(std::begin(mHoldTimeOld), std::end(mHoldTimeOld), 0.0f);
    std::fill(std::begin(mPressTime), std::end(mPressTime), 0.0f);
    std::fill(std::begin(mReleaseTime), std::end(mReleaseTime), 0.0f);
    std::fill(std::begin(mPressCount), std::end(mPressCount), 0u);
    std::fill(std::begin(mRapidTime), std::end(mRapidTime), 0.0f);
    for (SLOT_T& slot : mSlots) slot = SLOT_T{0, 0, 0, kNan, kNan};
    mSlotsSet = 0;
}

// Chooses the frame's source: an active slot first, and the pad only for a player with no active
// slot. Slot input is already in command bits and is taken as it stands; pad input is mapped at
// the end.
void cChrInput::readInput() {
    if (!mbEnabled) return;
    mSlot = -1;
    // Nothing given this frame is no input: a one-frame slot must not linger as a hold.
    mRawButtons = 0;
    mRawStick = Vx::Vec2();
    // There is no break, so the highest active slot wins: with 0 and 2 both active, slot 2
    // supplies the buttons and the stick.
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        const SLOT_T& slot = mSlots[i];
        if (!slot.mbActive) continue;
        mRawButtons = slot.mButtons;
        mRawStick = std::isnan(slot.mX) || std::isnan(slot.mY) ? directionToVector(slot.mButtons)
                                                               : Vx::Vec2(slot.mX, slot.mY);
        mSlot = static_cast<int8_t>(i);
    }
    // Slots 1 and 2 last for one read. Slot 0 stays active after its buttons are cleared below, so
    // without a new press it gives empty input and keeps the pad out until clearSlot. mbBypass is
    // left alone because update still reads it for the chosen slot.
    mSlots[1].mbActive = 0;
    mSlots[2].mbActive = 0;
    bool padRead = false;
    if (mSlot < 0 && mpOwner && mpOwner->isPlayer()) {
        Vx::sPad* pads = Vx::sPad::get();
        if (const Vx::iPadObject* pad = pads ? pads->getActivePad() : nullptr) {
            mRawButtons = pad->mButtons.mData;
            mRawStick = pad->getMainVector();
            padRead = true;
        }
    }
    // mProcessed holds the last update's buttons after suppression, so a button held down through
    // a block counts as newly pressed once the block ends.
    mRawButtonsOld = mProcessed;
    // Most characters are given nothing in most frames: only the slots written since are cleared.
    for (uint32_t set = mSlotsSet; set; set &= set - 1) {
        SLOT_T& slot = mSlots[std::countr_zero(set)];
        slot.mButtons = 0;
        slot.mX = slot.mY = kNan;
    }
    mSlotsSet = 0;
    if (padRead) mRawButtons = mapPadButtons(mRawButtons, mpOwner);
}

// The game's hold is tested before the HUD's, so reason 1 wins when both apply. Demo flag bit 0
// blocks only while bit 2 is clear: a value of 1 blocks, 5 does not.
uint32_t cChrInput::getBlockReason() const {
    if (!mbObeyBlocking) return 0;
    if (const sAction* action = sAction::getAction()) {
        const uint32_t demo = action->mDemo.mFlags;
        if ((action->mScene.mSceneFlags & kBlockingControlFlags) ||
            action->getState() < Vx::iProcess::STATE_LOADING || ((demo & 1u) && !(demo & 4u)))
            return 1;
    }
    const Vx::sHud* hud = Vx::sHud::get();
    if (hud && hud->mLockedButtons != 0) return 2;
    return 0;
}

void cChrInput::update() {
    const bool bypass = mSlot >= 0 && mSlots[mSlot].mbBypass;
    if (!bypass) {
        const uint32_t reason = getBlockReason();
        if (reason == 1) {
            // The facing bits 4 and 5 lie outside kBlockMask and survive, while the stick is
            // dropped whole.
            mRawButtons &= ~kBlockMask;
            mRawStick = Vx::Vec2();
        } else if (reason == 2) {
            const Vx::sHud* hud = Vx::sHud::get();
            // The HUD's lock is in raw pad bits, so it goes through the same mapping as the pad;
            // the null character keeps facing bits out of it. Commands that aren't locked still
            // work, but the stick is zeroed whichever button is locked.
            mRawButtons &= ~(mapPadButtons(hud ? hud->mLockedButtons : 0u, nullptr) & kBlockMask);
            mRawStick = Vx::Vec2();
        }
    }
    mButtonsOld = mButtons;
    mProcessed = mButtons = mRawButtons;
    mStick = mRawStick;

    const bool free3d = iGame::is3DMoveNow() || (mpOwner && (mpOwner->getFlagWord(5) & tCharacter::SUB_FLAG_FLY));
    // Outside free movement only the sideways tilt counts. The first 0.25 is a dead zone and the
    // rest is stretched to 0..1: a tilt of 0.625 gives (0.625 - 0.25) / 0.75 = 0.5.
    const float m = free3d ? std::sqrt(mStick.x * mStick.x + mStick.y * mStick.y) : std::fabs(mStick.x);
    mStrength = std::clamp((m - 0.25f) / 0.75f, 0.0f, 1.0f);

    mTrigger = mButtons & ~mRawButtonsOld;
    mRelease = mRawButtonsOld & ~mButtons;
    mRepeat = mTrigger;
    const float delta = mpOwner ? mpOwner->getFrameDelta() : 1.0f;
    uint32_t repeat = 0;
    uint32_t recentOff = 0;
    uint32_t rapidOff = 0;
#if defined(__SSE2__)
    // Every character runs this each frame: four bits at a time, the timers chosen by masks
    // and the bit words gathered from the new times, without a branch.
    const __m128 step = _mm_set1_ps(delta);
    const __m128i held = _mm_set1_epi32(static_cast<int32_t>(mButtons));
    const __m128i pressed = _mm_set1_epi32(static_cast<int32_t>(mTrigger));
    const __m128i one = _mm_set1_epi32(1);
    const __m128i zero = _mm_setzero_si128();
    __m128i repeats = zero;
    __m128i recentEnds = zero;
    __m128i rapidEnds = zero;
    __m128i rapidStarts = zero;
    // Unsigned compares of the press counts, as signed ones with the sign bit flipped.
    const __m128i sign = _mm_set1_epi32(static_cast<int32_t>(0x80000000u));
    // The aligned load relies on kBitOf's alignas(16), and the step of four needs kBitCount to
    // stay a multiple of four.
    for (uint32_t i = 0; i < kBitCount; i += 4) {
        const __m128i bits = _mm_load_si128(reinterpret_cast<const __m128i*>(kBitOf + i));
        const __m128 isHeld = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(held, bits), bits));
        const __m128 isPressed = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(pressed, bits), bits));
        const __m128 holdOld = _mm_loadu_ps(mHoldTime + i);
        // The compare masks are all ones or all zeros: AND keeps the advanced time where the bit
        // is held, and ANDNOT leaves 0.0 where it was just pressed.
        const __m128 hold = _mm_and_ps(isHeld, _mm_add_ps(holdOld, step));
        const __m128 press = _mm_andnot_ps(isPressed, _mm_add_ps(_mm_loadu_ps(mPressTime + i), step));
        const __m128 rapid = _mm_andnot_ps(isPressed, _mm_add_ps(_mm_loadu_ps(mRapidTime + i), step));
        _mm_storeu_ps(mHoldTimeOld + i, holdOld);
        _mm_storeu_ps(mHoldTime + i, hold);
        _mm_storeu_ps(mReleaseTime + i, _mm_andnot_ps(isHeld, _mm_add_ps(_mm_loadu_ps(mReleaseTime + i), step)));
        _mm_storeu_ps(mPressTime + i, press);
        _mm_storeu_ps(mRapidTime + i, rapid);
        // One repeat every two frames after the first sixteen.
        const __m128i frames = _mm_cvttps_epi32(hold);
        const __m128i framesOld = _mm_cvttps_epi32(holdOld);
        const __m128i repeat4 = _mm_and_si128(
            _mm_and_si128(_mm_cmpgt_epi32(frames, _mm_set1_epi32(15)), _mm_cmpeq_epi32(_mm_and_si128(frames, one), one)),
            _mm_cmpeq_epi32(_mm_and_si128(framesOld, one), zero));
        repeats = _mm_or_si128(repeats, _mm_and_si128(repeat4, bits));
        // A press stays recent while its truncated time is 0 to 3, which is four frames at a step
        // of 1.
        const __m128i recent4 = _mm_cmpgt_epi32(_mm_cvttps_epi32(press), _mm_set1_epi32(3));
        recentEnds = _mm_or_si128(recentEnds, _mm_and_si128(recent4, bits));
        const __m128i rapid4 = _mm_and_si128(_mm_castps_si128(_mm_cmpgt_ps(rapid, _mm_setzero_ps())),
                                             _mm_cmpgt_epi32(_mm_cvttps_epi32(rapid), _mm_set1_epi32(11)));
        rapidEnds = _mm_or_si128(rapidEnds, _mm_and_si128(rapid4, bits));
        // A press counts one more (a pressed bit's rapid time is 0, so it never ends here); an
        // ended run of presses counts from 0 again.
        auto* countAt = reinterpret_cast<__m128i*>(mPressCount + i);
        // As an integer, isPressed is -1 in a pressed lane, so subtracting it adds one: a count of
        // 2 becomes 3, which passes the test below and starts a rapid press.
        const __m128i count =
            _mm_sub_epi32(_mm_andnot_si128(rapid4, _mm_loadu_si128(countAt)), _mm_castps_si128(isPressed));
        _mm_storeu_si128(countAt, count);
        const __m128i third = _mm_cmpgt_epi32(_mm_xor_si128(count, sign), _mm_xor_si128(_mm_set1_epi32(2), sign));
        rapidStarts = _mm_or_si128(rapidStarts, _mm_and_si128(_mm_and_si128(third, _mm_castps_si128(isPressed)), bits));
    }
    // Folds the four lanes into lane 0, first across halves, then across neighbours. Each lane
    // holds different command bits, so the OR loses none.
    const auto gather = [](__m128i v) {
        v = _mm_or_si128(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
        v = _mm_or_si128(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    };
    repeat = gather(repeats);
    recentOff = gather(recentEnds);
    rapidOff = gather(rapidEnds);
    const uint32_t rapidOn = gather(rapidStarts);
#else
    // The same timer rules, one bit at a time, for builds without SSE2. A changed limit has to go
    // into both branches. The press counts wait for the last loop of the function.
    for (uint32_t i = 0; i < kBitCount; ++i) {
        const bool held = (mButtons & kBitOf[i]) != 0;
        const bool pressed = (mTrigger & kBitOf[i]) != 0;
        const float hold = mHoldTime[i];
        mHoldTimeOld[i] = hold;
        mHoldTime[i] = held ? hold + delta : 0.0f;
        mReleaseTime[i] = held ? 0.0f : mReleaseTime[i] + delta;
        mPressTime[i] = pressed ? 0.0f : mPressTime[i] + delta;
        mRapidTime[i] = pressed ? 0.0f : mRapidTime[i] + delta;
    }
    for (uint32_t i = 0; i < kBitCount; ++i) {
        // One repeat every two frames after the first sixteen.
        const int32_t hold = static_cast<int32_t>(mHoldTime[i]);
        const int32_t holdOld = static_cast<int32_t>(mHoldTimeOld[i]);
        if (hold > 15 && (hold & 1) && !(holdOld & 1)) repeat |= kBitOf[i];
        // Truncated to whole frames, these limits equal the "greater than 3" and "greater than 11"
        // of the vector branch.
        if (static_cast<int32_t>(mPressTime[i]) >= 4) recentOff |= kBitOf[i];
        if (mRapidTime[i] > 0.0f && static_cast<int32_t>(mRapidTime[i]) >= 12) rapidOff |= kBitOf[i];
    }
#endif
    mRepeat |= repeat;
    // A bit pressed this frame has its timers at 0, so it never falls in the "off" words.
    constexpr uint32_t kBits = (1u << kBitCount) - 1u;
    // The trigger is masked because only the twelve command bits have timers to expire them; a
    // higher bit would stay set.
    mRecent = (mRecent & ~recentOff) | (mTrigger & kBits);
#if defined(__SSE2__)
    // The press counts are advanced above; a press sets or clears its rapid bit by its count.
    mRapid = (mRapid & ~((mTrigger & kBits) | rapidOff)) | rapidOn;
#else
    // The third press of a run turns the bit on. A rapid time that reaches 12 without a new press
    // drops both the bit and its count, so the next press starts again from 1.
    if ((mTrigger & kBits) | rapidOff) {
        for (uint32_t i = 0; i < kBitCount; ++i) {
            const uint32_t bit = 1u << i;
            if (mTrigger & bit) {
                ++mPressCount[i];
                if (mPressCount[i] >= 3)
                    mRapid |= bit;
                else
                    mRapid &= ~bit;
            } else if (rapidOff & bit) {
                mRapid &= ~bit;
                mPressCount[i] = 0;
            }
        }
    }
#endif
}

// Directions have fixed pad bits, while the six actions come from the active configuration and
// stay off when there is none. One shared bit between the pad and an action's assignment is enough
// to set it.
uint32_t cChrInput::mapPadButtons(uint32_t pad, const tCharacter* character) {
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        if (pad & kPadDirections[i]) bits |= 1u << i;
    }
    sConfig* config = sConfig::get();
    if (const PAD_CONFIG_T* record = config ? config->getActivePadConfig() : nullptr) {
        for (uint32_t i = 0; i < 6; ++i) {
            if (pad & record->mButtons[kPadActions[i]]) bits |= 1u << (6 + i);
        }
    }
    if (character && (bits & kDirectionBits)) {
        const Vx::Vec3 d = directionToWorld(bits);
        const float yaw = character->mAngle.y * kDegreeToRad;
        // Dot product of the pressed direction with the facing (-sin yaw, -cos yaw) on the ground
        // plane. At yaw -90 the facing is +x, so a world direction of +x gives 1 and sets
        // BIT_TOWARD. Near 0, as when pressing across the facing or without a camera, neither bit
        // is set.
        const float f = d.x * -std::sin(yaw) + d.z * -std::cos(yaw);
        if (f >= kEpsilon) bits |= BIT_TOWARD;
        if (f <= -kEpsilon) bits |= BIT_AWAY;
    }
    return bits;
}

// Opposite directions cancel, so left and right together give zero. Right and down make (1, 1),
// scaled to about (0.707, 0.707). The length test keeps a zero vector out of the division.
Vx::Vec2 cChrInput::directionToVector(uint32_t bits) {
    Vx::Vec2 v(static_cast<float>((bits & 1u) != 0) - static_cast<float>((bits & 2u) != 0),
               static_cast<float>((bits & 8u) != 0) - static_cast<float>((bits & 4u) != 0));
    const float lengthSq = v.x * v.x + v.y * v.y;
    if (lengthSq >= kEpsilon) {
        const float length = std::sqrt(lengthSq);
        v = Vx::Vec2(v.x / length, v.y / length);
    }
    return v;
}

// The scaling drops the tilt's strength: (0.5, 0) gives the same unit vector as (1, 0). A result
// shorter than kEpsilon is returned unscaled, which avoids dividing by zero.
Vx::Vec3 cChrInput::screenToWorld(const Vx::Vec2& v) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::Matrix* transform = cameras ? cameras->getCurrentTransform() : nullptr;
    if (!transform) return {};
    Vx::Vec3 w = transform->getAxis(Vx::AxisX) * v.x + transform->getAxis(Vx::AxisY) * v.y;
    const float length = Vx::Vec3::length(w);
    if (length >= kEpsilon) w = w * (1.0f / length);
    return w;
}

// Overwrites the slot's buttons instead of adding to them, so earlier presses into slot 2 are
// lost. Slot 2 outranks the others in readInput, and the bypass carries the push through a block.
// With both flag bits set, left wins.
void cChrInput::injectSideInput(uint8_t kind, uint32_t objectFlags) {
    if (kind != 1 || !(objectFlags & ((1u << 14) | (1u << 15)))) return;
    SLOT_T& slot = mSlots[2];
    slot.mbActive = 1;
    slot.mbBypass = 1;
    slot.mButtons = (objectFlags & (1u << 14)) ? 2u : 1u;
    mSlotsSet |= static_cast<uint8_t>(1u << 2);
}

// Buttons pile up over calls until readInput clears them, but the last call's bypass counts for
// all of them.
void cChrInput::press(uint32_t slot, uint32_t buttons, bool bypass) {
    if (slot >= kSlotCount) return;
    mSlots[slot].mButtons |= buttons;
    mSlots[slot].mbActive = 1;
    mSlots[slot].mbBypass = bypass ? 1 : 0;
    mSlotsSet |= static_cast<uint8_t>(1u << slot);
}

// Clearing slot 0 lets the player's pad in again, as long as no other slot is active.
void cChrInput::clearSlot(uint32_t slot) {
    if (slot >= kSlotCount) return;
    mSlots[slot] = SLOT_T{0, 0, 0, kNan, kNan};
    mSlotsSet &= static_cast<uint8_t>(~(1u << slot));
}

// --- cChrJointRoll ---------------------------------------------------------------------------

cChrJointRoll::cChrJointRoll(tCharacter* owner, uint16_t action, int32_t joint)
    : mpOwner(owner), mAction(static_cast<int16_t>(action)), mJoint(static_cast<int16_t>(joint)) {
    mAngleOffset.setValue(Vx::Vec3());
    mSpinSpeed.setValue(Vx::Vec3());
}

// Reads mpOwner, so the character has to outlive the roll.
cChrJointRoll::~cChrJointRoll() {
    if (mpOwner && mpOwner->getModel()) mpOwner->getModel()->removeTransformOffset(mJoint);
}

bool cChrJointRoll::update() {
    // Both sides are narrowed to int16_t, so an action id above 32767 still matches itself.
    // Testing first means a finished roll no longer turns the joint.
    if (!mpOwner || static_cast<int16_t>(mpOwner->mAction) != mAction) return false;
    const float delta = mpOwner->getFrameDelta();
    mAngleOffset.update(delta);
    mSpinSpeed.update(delta);
    // The spin builds up in degrees: a speed of 3 at a delta of 0.5 adds 1.5.
    mSpinAngle = mSpinAngle + mSpinSpeed.mCurrent * delta;
    if (const auto model = mpOwner->getModel()) {
        Vx::cModel::TRANSFORM_OFFSET_T* info = nullptr;
        for (const Vx::cModel::TRANSFORM_OFFSET_T& offset : model->getTransformOffsets()) {
            if (offset.mId == mJoint) info = const_cast<Vx::cModel::TRANSFORM_OFFSET_T*>(&offset);
        }
        // A joint without an offset gets a neutral one to write into; a negative joint is never
        // given one.
        if (!info && mJoint >= 0) {
            Vx::cModel::TRANSFORM_OFFSET_T neutral;
            neutral.mId = mJoint;
            info = model->setTransformOffset(neutral);
        }
        if (info) {
            // The rotation is rebuilt from the summed angles each time, not added to the last one,
            // so the easing's offset doesn't accumulate as the spin does.
            const Vx::Vec3 angles = mSpinAngle + mAngleOffset.mCurrent;
            const Vx::Quaternion q = Vx::Quaternion::fromEuler(
                Vx::Vec3(angles.x * kDegreeToRad, angles.y * kDegreeToRad, angles.z * kDegreeToRad));
            info->mRot[0] = q.x;
            info->mRot[1] = q.y;
            info->mRot[2] = q.z;
            info->mRot[3] = q.w;
        }
    }
    return true;
}
