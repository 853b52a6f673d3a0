/*
 * Advances a camera animation by the frame step, evaluates it and copies the resulting pose into
 * the component's view and the owner's up vector. The constructor supplies the camera model, while
 * time and play flags live in mAnimation. When update() finds the player stopped and a return was
 * asked for, it clears the selector's forced choice.
 */
#include "camera/cCameraComponentAnimation.h"

#include <limits>
#include <memory>

#include "camera/tGameCamera.h"
#include "device/Animation.h"
#include "device/Model.h"
#include "file/cFileContents.h"
#include "file/cResourceModel.h"
#include "file/sFile.h"
#include "flow/iGame.h"
#include "system/StringUtil.h"
#include "system/sTimer.h"

namespace {

// Falls back to 60 without a timer or with a base rate that is not positive.
float timerFrameRate() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer && timer->mBaseFps > 0 ? static_cast<float>(timer->mBaseFps) : 60.0f;
}

}  // namespace

cCameraComponentAnimation::cCameraComponentAnimation(tGameCamera* owner, const std::string& name,
                                                     const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    acceptBlock(block, kNoBlock);
    const Vx::sFile* files = Vx::sFile::get();
    // The model is looked up once, here, so its file has to be loaded before the component is
    // built.
    Vx::cFileContents* entry = files ? files->find(kCameraModelPath) : nullptr;
    const auto* resource = entry ? entry->getResource<Vx::cResourceModel>() : nullptr;
    if (resource && resource->getModelData())
        mAnimation.setCameraModel(std::make_shared<Zarnik::CModel>(resource->getModelData()), entry);
}

cCameraComponentAnimation::~cCameraComponentAnimation() {
    if (tGameCamera* owner = getOwner()) {
        // NaN marks the up vector as not given. Without this the last animated one would stay on
        // the camera.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        owner->setUp(Vx::Vec3(nan, nan, nan));
    }
}

void cCameraComponentAnimation::reset() {
    mAnimation.stop();
    // Were this left set, the next update() would take the stop above for a finished animation and
    // clear the forced choice.
    mbReturnWhenDone = 0;
}

float cCameraComponentAnimation::getLength() const {
    const Vx::cCamAnmDataGroup::DATA_T* data = mAnimation.getData();
    if (!data || !data->mpAnimation) return 0.0f;
    const Zarnik::CAnimation& animation = *data->mpAnimation;
    const float frames = static_cast<float>(animation.getFrameCount());
    // An animation that states no rate of its own runs at the timer's.
    const float rate = animation.getFrameRate();
    // Written as a negation so that a NaN rate is caught as well as zero, before the division.
    if (!(rate > 0.0f)) return frames;
    // For example, 120 frames at 30 a second last 240 frames of a 60 a second timer.
    return timerFrameRate() / rate * frames;
}

void cCameraComponentAnimation::update() {
    tGameCamera* owner = getOwner();
    if (mWeight >= kMinWeight) {
        float step = getDelta();
        if (const iGame* game = iGame::get()) step *= game->mTime.getTimeFactor(nullptr);

        Vx::cCameraAnimation& player = mAnimation;
        // Cleared before the step, so the flag tells of a wrap in this step alone.
        player.mPlayFlags &= static_cast<uint8_t>(~Vx::cCameraAnimation::PLAY_WRAPPED);
        if (player.getCameraModel() && player.getData() &&
            (player.mPlayFlags & Vx::cCameraAnimation::PLAY_STOPPED) == 0) {
            player.mTime += step;
            const float length = getLength();
            if (player.mTime >= length) {
                if (player.mPlayFlags & Vx::cCameraAnimation::PLAY_LOOP) {
                    // Subtracting keeps the overshoot: at length 240, a time of 241.5 becomes 1.5.
                    player.mTime -= length;
                    player.mPlayFlags |= Vx::cCameraAnimation::PLAY_WRAPPED;
                } else {
                    player.mTime = length;
                    player.mPlayFlags |= Vx::cCameraAnimation::PLAY_STOPPED;
                }
            }
        }
        // Runs for a stopped animation too, so its last pose is held.
        player.evaluate(timerFrameRate());

        Vx::cCameraAnimation::POSE_T pose;
        // The pose starts from the current view, so whatever apply() leaves alone keeps its value.
        pose.mPosition = mEye;
        pose.mTarget = mLookAt;
        pose.mUp = owner ? owner->getUp() : Vx::Vec3(0.0f, 1.0f, 0.0f);
        pose.mFov = mFov;
        player.apply(pose, Vx::Matrix::identity, 1.0f);
        mEye = pose.mPosition;
        mLookAt = pose.mTarget;
        mFov = pose.mFov;
        if (owner) owner->setUp(pose.mUp);
    }
    // Stands outside the weight test, so a stop is noticed even without weight; dropping the flag
    // makes the release happen once.
    if (mbReturnWhenDone != 0 && (mAnimation.mPlayFlags & Vx::cCameraAnimation::PLAY_STOPPED) != 0) {
        if (iCameraComponentSelector* selector = owner ? owner->getSelector() : nullptr) selector->clearForced();
        mbReturnWhenDone = 0;
    }
    mPrevWeight = mWeight;
}

void cCameraComponentAnimation::clearData() {
    mBlendFrames = kClearBlendFrames;
    for (int32_t id : mDataGroups) mAnimation.deleteDataGroup(static_cast<uint32_t>(id));
    mDataGroups.clear();
}

void cCameraComponentAnimation::describe(std::string& out) const {
    iCameraComponent::describe(out);
    if (!mAnimation.getData()) return;
    out = Vx::formatString("%s Animation %0.1f/%0.1f", out.c_str(), mAnimation.mTime, getLength());
}
