#include "farming/cDakkokuAshibumi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "character/tYoruneFarm.h"
#include "sound/sAudio.h"
#include "state/iSpecWorld.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kFourPi = 2.0f * kTwoPi;

Vx::cAudioChannel* findLoop(int32_t key) {
    Vx::sAudio* engine = Vx::sAudio::get();
    Vx::cAudioChannel* channel = engine && key != 0 ? engine->findChannel(key) : nullptr;
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

}  // namespace

cDakkokuAshibumi::cDakkokuAshibumi() {
    mStopEasing.setValue(0.0f);
    mStopEasing.mParam = 2.0f;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    ::sAudio* audio = ::sAudio::get();
    if (!player || !audio) return;
    Vx::cAudioChannel* channel = audio->play(0, kLoopSound, kLoopPlayFlags, 0);
    if (!channel) return;
    channel->setAttachment(player->createJointAttachment(kLoopJoint, Vx::Vec3(0.0f, kLoopHeight, 0.0f)),
                           kLoopDistance, std::numeric_limits<float>::min(), 0);
    // The sound follows her joint: leaving the stage, where she goes away, ends it.
    channel->mbStageBound = 1;
    mLoopKey = channel->getSerial();
}

cDakkokuAshibumi::~cDakkokuAshibumi() {
    if (Vx::cAudioChannel* channel = findLoop(mLoopKey)) channel->kill();
}

void cDakkokuAshibumi::update(tYoruneFarm* heroine, iBgObject* machine) {
    (void)machine;
    const float d = hitStop_getTimeScale();
    mDrumAngle += d * mSpeed;
    mPedalPhase += d * mSpeed;
    if (mDrumAngle >= kTwoPi) mDrumAngle -= kTwoPi;
    if (mPedalPhase >= kFourPi) mPedalPhase -= kFourPi;

    if (heroine) {
        const float t = heroine->getDeltaTime();
        if (heroine->mWorkInput == 0) {
            mSpeed = std::max(0.0f, mSpeed - t * mDeceleration);
        } else if (heroine->mWorkInput == 1) {
            mSpeed = std::min(mMaxSpeed, mSpeed + t * mAcceleration);
        }
    }

    if (Vx::cAudioChannel* channel = findLoop(mLoopKey)) {
        const float volume = mMaxSpeed != 0.0f ? std::clamp(mSpeed / mMaxSpeed, 0.0f, 1.0f) : 0.0f;
        channel->setVolume(std::isnan(volume) ? 0.0f : volume, 0);
    }
}

float cDakkokuAshibumi::getSpeedRate() const {
    if (mMaxSpeed == mMinSpeed) return 0.0f;
    const float rate = (mSpeed - mMinSpeed) / (mMaxSpeed - mMinSpeed);
    // Parameters that are no numbers give no rate.
    return rate >= 0.0f ? std::min(rate, 1.0f) : 0.0f;
}

float cDakkokuAshibumi::addProgress(float progress) {
    const float r = getSpeedRate();
    const float k = mFramesPerUnit >= kMinFramesPerUnit ? 1.0f / mFramesPerUnit : 0.0f;
    mProgress = progress + hitStop_getTimeScale() * r * k;
    return mProgress;
}
