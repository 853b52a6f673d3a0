#include "character/cChrInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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
constexpr uint8_t kPadActions[6] = {PAD_CONFIG_T::ACTION_ATTACK_W, PAD_CONFIG_T::ACTION_ATTACK_S,
                                    PAD_CONFIG_T::ACTION_SKILL_ATTACK, PAD_CONFIG_T::ACTION_JUMP,
                                    PAD_CONFIG_T::ACTION_CLOTH, PAD_CONFIG_T::ACTION_ABURADAMA};

}  // namespace

cChrInput::cChrInput(tCharacter* owner) : mpOwner(owner) { reset(); }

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
}

void cChrInput::readInput() {
    if (!mbEnabled) return;
    mSlot = -1;
    // Nothing given this frame is no input: a one-frame slot must not linger as a hold.
    mRawButtons = 0;
    mRawStick = Vx::Vec2();
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        const SLOT_T& slot = mSlots[i];
        if (!slot.mbActive) continue;
        mRawButtons = slot.mButtons;
        mRawStick = std::isnan(slot.mX) || std::isnan(slot.mY) ? directionToVector(slot.mButtons)
                                                               : Vx::Vec2(slot.mX, slot.mY);
        mSlot = static_cast<int8_t>(i);
    }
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
    mRawButtonsOld = mProcessed;
    for (SLOT_T& slot : mSlots) {
        slot.mButtons = 0;
        slot.mX = slot.mY = kNan;
    }
    if (padRead) mRawButtons = mapPadButtons(mRawButtons, mpOwner);
}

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
            mRawButtons &= ~kBlockMask;
            mRawStick = Vx::Vec2();
        } else if (reason == 2) {
            const Vx::sHud* hud = Vx::sHud::get();
            mRawButtons &= ~(mapPadButtons(hud ? hud->mLockedButtons : 0u, nullptr) & kBlockMask);
            mRawStick = Vx::Vec2();
        }
    }
    mButtonsOld = mButtons;
    mProcessed = mButtons = mRawButtons;
    mStick = mRawStick;

    const bool free3d = iGame::is3DMoveNow() || (mpOwner && (mpOwner->getFlagWord(5) & tCharacter::SUB_FLAG_FLY));
    const float m = free3d ? std::sqrt(mStick.x * mStick.x + mStick.y * mStick.y) : std::fabs(mStick.x);
    mStrength = std::clamp((m - 0.25f) / 0.75f, 0.0f, 1.0f);

    mTrigger = mButtons & ~mRawButtonsOld;
    mRelease = mRawButtonsOld & ~mButtons;
    mRepeat = mTrigger;
    std::copy(std::begin(mHoldTime), std::end(mHoldTime), mHoldTimeOld);
    const float delta = mpOwner ? mpOwner->getFrameDelta() : 1.0f;
    // The timers first, without branches on the bits (every character runs this each frame),
    // then the bit words from them.
    for (uint32_t i = 0; i < kBitCount; ++i) {
        const bool held = (mButtons >> i) & 1u;
        const bool pressed = (mTrigger >> i) & 1u;
        mHoldTime[i] = held ? mHoldTime[i] + delta : 0.0f;
        mReleaseTime[i] = held ? 0.0f : mReleaseTime[i] + delta;
        mPressTime[i] = pressed ? 0.0f : mPressTime[i] + delta;
        mRapidTime[i] = pressed ? 0.0f : mRapidTime[i] + delta;
    }
    uint32_t repeat = 0;
    uint32_t recentOff = 0;
    uint32_t rapidOff = 0;
    for (uint32_t i = 0; i < kBitCount; ++i) {
        // One repeat every two frames after the first sixteen.
        const int32_t hold = static_cast<int32_t>(mHoldTime[i]);
        const int32_t holdOld = static_cast<int32_t>(mHoldTimeOld[i]);
        repeat |= static_cast<uint32_t>(hold > 15 && (hold & 1) && !(holdOld & 1)) << i;
        recentOff |= static_cast<uint32_t>(static_cast<int32_t>(mPressTime[i]) >= 4) << i;
        rapidOff |= static_cast<uint32_t>(mRapidTime[i] > 0.0f && static_cast<int32_t>(mRapidTime[i]) >= 12)
                    << i;
    }
    mRepeat |= repeat;
    // A bit pressed this frame has its timers at 0, so it never falls in the "off" words.
    constexpr uint32_t kBits = (1u << kBitCount) - 1u;
    mRecent = (mRecent & ~recentOff) | (mTrigger & kBits);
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
}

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
        const float f = d.x * -std::sin(yaw) + d.z * -std::cos(yaw);
        if (f >= kEpsilon) bits |= BIT_TOWARD;
        if (f <= -kEpsilon) bits |= BIT_AWAY;
    }
    return bits;
}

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

Vx::Vec3 cChrInput::screenToWorld(const Vx::Vec2& v) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::Matrix* transform = cameras ? cameras->getCurrentTransform() : nullptr;
    if (!transform) return {};
    Vx::Vec3 w = transform->getAxis(Vx::AxisX) * v.x + transform->getAxis(Vx::AxisY) * v.y;
    const float length = Vx::Vec3::length(w);
    if (length >= kEpsilon) w = w * (1.0f / length);
    return w;
}

void cChrInput::injectSideInput(uint8_t kind, uint32_t objectFlags) {
    if (kind != 1 || !(objectFlags & ((1u << 14) | (1u << 15)))) return;
    SLOT_T& slot = mSlots[2];
    slot.mbActive = 1;
    slot.mbBypass = 1;
    slot.mButtons = (objectFlags & (1u << 14)) ? 2u : 1u;
}

void cChrInput::press(uint32_t slot, uint32_t buttons, bool bypass) {
    if (slot >= kSlotCount) return;
    mSlots[slot].mButtons |= buttons;
    mSlots[slot].mbActive = 1;
    mSlots[slot].mbBypass = bypass ? 1 : 0;
}

void cChrInput::clearSlot(uint32_t slot) {
    if (slot >= kSlotCount) return;
    mSlots[slot] = SLOT_T{0, 0, 0, kNan, kNan};
}

// --- cChrJointRoll ---------------------------------------------------------------------------

cChrJointRoll::cChrJointRoll(tCharacter* owner, uint16_t action, int32_t joint)
    : mpOwner(owner), mAction(static_cast<int16_t>(action)), mJoint(static_cast<int16_t>(joint)) {
    mAngleOffset.setValue(Vx::Vec3());
    mSpinSpeed.setValue(Vx::Vec3());
}

cChrJointRoll::~cChrJointRoll() {
    if (mpOwner && mpOwner->getModel()) mpOwner->getModel()->removeTransformOffset(mJoint);
}

bool cChrJointRoll::update() {
    if (!mpOwner || static_cast<int16_t>(mpOwner->mAction) != mAction) return false;
    const float delta = mpOwner->getFrameDelta();
    mAngleOffset.update(delta);
    mSpinSpeed.update(delta);
    mSpinAngle = mSpinAngle + mSpinSpeed.mCurrent * delta;
    if (const auto model = mpOwner->getModel()) {
        Vx::cModel::TRANSFORM_OFFSET_T* info = nullptr;
        for (const Vx::cModel::TRANSFORM_OFFSET_T& offset : model->getTransformOffsets()) {
            if (offset.mId == mJoint) info = const_cast<Vx::cModel::TRANSFORM_OFFSET_T*>(&offset);
        }
        if (!info && mJoint >= 0) {
            Vx::cModel::TRANSFORM_OFFSET_T neutral;
            neutral.mId = mJoint;
            info = model->setTransformOffset(neutral);
        }
        if (info) {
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
