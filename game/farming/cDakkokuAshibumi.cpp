/*
 * Turns one speed value into the turning drum, the pedalling pose, the footsteps, the loop sound's
 * volume and the threshing progress. update poses the models from the stored angles first, then
 * advances the angles by the stored speed, then changes the speed from the heroine's work input,
 * so new input shows in the pose only on later frames. addProgress is a separate call that reads
 * the current speed and does not change it. The loop sound is reached only through its key, so
 * every use looks it up again.
 */
#include "farming/cDakkokuAshibumi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "character/tYoruneFarm.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "stage/cBgModel.h"
#include "stage/cBgObjectModel.h"
#include "state/iSpecWorld.h"

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kFourPi = 2.0f * kTwoPi;

// Gives null for key 0, for a missing engine and for a channel that is no longer live, so callers
// need just one null test even after the sound has ended by itself.
Vx::cAudioChannel* findLoop(int32_t key) {
    Vx::sAudio* engine = Vx::sAudio::get();
    Vx::cAudioChannel* channel = engine && key != 0 ? engine->findChannel(key) : nullptr;
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

constexpr float kTiny = 0.00001f;

// Whether the player shows the named animation of the heroine's model.
bool shows(const tYoruneFarm& heroine, const Vx::cAnimation& player, const char* name) {
    const int32_t key = heroine.findAnimationByName(name);
    return key != -1 && player.mId == key;
}

// A sound of pool 0 left where the point stands now; it does not follow what made it.
void playAt(uint16_t sound, const Vx::Vec3& point) {
    ::sAudio* audio = ::sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->play(0, sound, cDakkokuAshibumi::kLoopPlayFlags, 0) : nullptr;
    if (!channel) return;
    // numeric_limits<float>::min() is the smallest positive normal float, not a negative number.
    channel->setAttachment(Vx::cAttachment(point), cDakkokuAshibumi::kStepDistance,
                           std::numeric_limits<float>::min(), 0);
}

// Whether the frame reached the mark moving forward from prev.
bool passed(float prev, float frame, float mark) {
    return prev < mark && mark <= frame;
}

}  // namespace

cDakkokuAshibumi::cDakkokuAshibumi() {
    mStopEasing.setValue(0.0f);
    mStopEasing.mParam = 2.0f;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    ::sAudio* audio = ::sAudio::get();
    // Returning early here leaves mLoopKey at 0, which findLoop treats as no sound; the rest of
    // the class works without it.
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

Vx::cModel* cDakkokuAshibumi::findMachineModel(iBgObject* machine) {
    auto* object = dynamic_cast<cBgObjectModel*>(machine);
    const cBgModel* model = object ? object->findModel() : nullptr;
    return model ? model->getModel() : nullptr;
}

void cDakkokuAshibumi::animate(tYoruneFarm* heroine, Vx::cModel* machineModel) {
    const std::shared_ptr<Vx::cModel> model = heroine ? heroine->getModel() : nullptr;
    Vx::cAnimation* roll = model ? model->getAnimation() : nullptr;
    if (roll && shows(*heroine, *roll, kRollAnimation)) {
        const float prev = roll->mFrame;
        // The frame is set from the pedal phase instead of left to playback, which keeps her feet
        // in step with the drum: phase 2 pi gives frame 59.5.
        const float frame = mPedalPhase * kRollFramesPerRadian;
        roll->mFrame = frame;

        // Her treading eases to a stand when the drum stops and back when it turns again.
        if (mSpeed < kTiny && mStopEasing.mEnd < kTiny) {
            mStopEasing.playFromCurrent(Vx::iEasing::Normal, kStopFrames, Vx::iEasing::Add, 2.0f, 1.0f,
                                        false);
        } else if (mSpeed >= kTiny && mStopEasing.mEnd >= kTiny) {
            mStopEasing.playFromCurrent(Vx::iEasing::Normal, kStopFrames, Vx::iEasing::Add, 2.0f, 0.0f,
                                        false);
        }
        roll->setSpeed((1.0f - mStopEasing.mCurrent) * kRollSpeedScale);
        mStopEasing.update(heroine->getDeltaTime());

        // When the phase wraps, say from frame 118 to 1, no mark lies between the two, so the drop
        // itself counts as the heel at frame 0. The kTiny mark covers a start from exactly 0,
        // which a mark of 0 would miss.
        const bool wrapped = prev > frame;
        const bool heel = passed(prev, frame, kTiny) || passed(prev, frame, 60.0f) || wrapped;
        const bool toe = passed(prev, frame, 30.0f) || passed(prev, frame, 90.0f);
        if (heel || toe) {
            const Vx::Vec3 foot = heroine->getJointMatrix(kFootJoint).getTranslation();
            if (heel) playAt(kStepSound, foot);
            if (toe) playAt(kToeSound, foot);
        }
    }

    if (model && model->getPartsAnimationCount() > 0) {
        Vx::cAnimation& layer = model->getPartsAnimation(0)->getCurrent();
        // Frames before 31 play on their own; from there the phase takes over. A phase of 0 or
        // more never gives a frame below 31, so the test keeps holding.
        if (shows(*heroine, layer, kIneSetAnimation) && layer.mFrame >= kIneSetFirstFrame)
            layer.mFrame = mPedalPhase * kRollFramesPerRadian + kIneSetFirstFrame;
    }

    if (const tYoruneFarm::ATTACHED_T* rice = heroine ? heroine->findAttached(kRiceAttachKind) : nullptr) {
        Vx::cAnimation* player = rice->mModel ? rice->mModel->getAnimation() : nullptr;
        if (player && player->mFrame >= kRiceFirstFrame)
            player->mFrame = mPedalPhase * kRollFramesPerRadian + kRiceFirstFrame;
    }

    if (Vx::cAnimation* drum = machineModel ? machineModel->getAnimation() : nullptr)
        drum->mFrame = mDrumAngle * kDrumFramesPerRadian;
}

void cDakkokuAshibumi::update(tYoruneFarm* heroine, iBgObject* machine) {
    animate(heroine, findMachineModel(machine));
    const float d = hitStop_getTimeScale();
    mDrumAngle += d * mSpeed;
    mPedalPhase += d * mSpeed;
    // A single subtraction is enough only while one step stays below a full turn.
    if (mDrumAngle >= kTwoPi) mDrumAngle -= kTwoPi;
    if (mPedalPhase >= kFourPi) mPedalPhase -= kFourPi;

    if (heroine) {
        const float t = heroine->getDeltaTime();
        // Any work input other than 0 or 1 leaves the speed as it is.
        if (heroine->mWorkInput == 0) {
            mSpeed = std::max(0.0f, mSpeed - t * mDeceleration);
        } else if (heroine->mWorkInput == 1) {
            mSpeed = std::min(mMaxSpeed, mSpeed + t * mAcceleration);
        }
    }

    if (Vx::cAudioChannel* channel = findLoop(mLoopKey)) {
        const float volume = mMaxSpeed != 0.0f ? std::clamp(mSpeed / mMaxSpeed, 0.0f, 1.0f) : 0.0f;
        // std::clamp passes NaN through, hence the extra test.
        channel->setVolume(std::isnan(volume) ? 0.0f : volume, 0);
    }
}

float cDakkokuAshibumi::getSpeedRate() const {
    if (mMaxSpeed == mMinSpeed) return 0.0f;
    // With minimum 0.1, maximum 0.3 and speed 0.15 the rate is 0.25; a speed below the minimum
    // comes out negative and ends as 0.
    const float rate = (mSpeed - mMinSpeed) / (mMaxSpeed - mMinSpeed);
    // Parameters that are no numbers give no rate.
    return rate >= 0.0f ? std::min(rate, 1.0f) : 0.0f;
}

float cDakkokuAshibumi::addProgress(float progress) {
    const float r = getSpeedRate();
    const float k = mFramesPerUnit >= kMinFramesPerUnit ? 1.0f / mFramesPerUnit : 0.0f;
    // mProgress is overwritten, not summed, so the caller must pass the returned value back in. At
    // full rate, time scale 1 and 200 frames per unit, each call adds 0.005.
    mProgress = progress + hitStop_getTimeScale() * r * k;
    return mProgress;
}
