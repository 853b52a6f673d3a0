/*
 * Plays animations on a model with a frame position counted at 60 per second, whatever rate the
 * data has. Starting one sets the position and a cross-fade; each update then moves both on and
 * handles looping or stopping at an end. A pair of players is evaluated together: the current one
 * is applied first, then the previous one with a weight that falls as the current one's fade runs
 * out. With no current animation, the previous one fades out on a separate timer.
 */
#include "model/cAnimation.h"

#include <algorithm>
#include <cmath>

#include "device/Animation.h"
#include "file/cFileContents.h"
#include "file/cResourceAnimation.h"
#include "model/cModel.h"

namespace Vx {

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kTimelineRate = 60.0f;

const cResourceAnimation* resourceOf(const cFileContents* entry) {
    return entry ? entry->getResource<cResourceAnimation>() : nullptr;
}

}  // namespace

cAnimation::cAnimation(cModel* model) : mpModel(model) {
    mSpeed.setValue(1.0f);
}

bool cAnimation::play(const PLAY_PARAM_T& param) {
    cFileContents* entry = mpModel ? mpModel->findAnimationData(param.mId) : nullptr;
    if (!entry) return false;
    // The same entry already playing is left wholly untouched: the new speed, loop flag and blend
    // time are not taken over.
    if (mbPlaying && param.mbKeepIfSame && entry == mpEntry) return true;
    mPrevId = mId;
    mpEntry = entry;
    mId = param.mId;
    mSpeed.setValue(param.mSpeed);
    mbFixedFrame = param.mbFixedFrame;
    mbLoop = param.mbLoop;
    mbPlaying = 1;
    mStartState = 1;
    mbLooped = 0;
    // Without an earlier id there is nothing to fade from. That includes a play after stop(),
    // which sets the id to -1.
    if (param.mBlend > 0.0f && mPrevId != -1) {
        mbCapture = 1;
        mBlendRemaining = mBlendDuration = param.mBlend;
    } else {
        mbCapture = 0;
        mBlendRemaining = mBlendDuration = 0.0f;
    }
    // Backward play with no start frame given begins at the end. getLength() reads mpEntry, so the
    // entry must be set by now.
    mFrame = (param.mSpeed < 0.0f && param.mStartFrame <= 0.0f) ? getLength() : param.mStartFrame;
    return true;
}

void cAnimation::setSpeed(float speed) {
    if (!mbPlaying) {
        // A player that has halted resumes only if the new speed leads away from its end: forward
        // from frame 0, or backward from a later frame.
        if ((mFrame < kEpsilon && speed > 0.0f) || (mFrame >= kEpsilon && speed < 0.0f)) mbPlaying = 1;
    }
    mSpeed.setValue(speed);
}

void cAnimation::update(float dt) {
    mbLooped = 0;
    mbCapture = 0;
    if (mStartState == 1) {
        mStartState = 2;
    } else if (mStartState == 2) {
        mStartState = 3;
    }
    if (!mpEntry) return;
    // The fade runs on the size of the speed, so backward play shortens it too, and speed 0 holds
    // it. It comes before the mbPlaying test so that a fade still finishes after the animation has
    // reached its end.
    mBlendRemaining = std::max(0.0f, mBlendRemaining - std::fabs(mSpeed.mCurrent) * dt);
    if (!mbPlaying) return;
    mSpeed.update(dt);
    const float speed = mSpeed.mCurrent;
    if (!mbFixedFrame) mFrame += dt * speed;
    const float length = getLength();
    if (mbFixedFrame) return;
    const float loopStart = getLoopStart();
    if (speed > 0.0f) {
        if (mFrame >= length) {
            if (mbLoop) {
                // The overshoot is carried over: with length 100 and loop start 20, frame 103
                // becomes 23. Backward, frame 18 becomes 98.
                mFrame = mFrame - length + loopStart;
                mbLooped = 1;
            } else {
                mFrame = length;
                mbPlaying = 0;
            }
        }
    } else if (mbLoop) {
        if (mFrame < loopStart) {
            mFrame = mFrame + length - loopStart;
            mbLooped = 1;
        }
    } else if (mFrame < 0.0f) {
        mFrame = 0.0f;
        mbPlaying = 0;
    }
}

std::shared_ptr<Zarnik::CAnimation> cAnimation::getCurrentData() const {
    const cResourceAnimation* resource = resourceOf(mpEntry);
    return resource ? resource->getAnimation() : nullptr;
}

float cAnimation::getBlendRate() const {
    if (mBlendDuration < kEpsilon) return 0.0f;
    // Falls from 1 to 0 as the fade runs: 3 left of 12 gives 0.25. Curve 0 uses this ratio
    // directly.
    const float x = mBlendRemaining / mBlendDuration;
    if (mBlendCurve == 0) return x;
    return cEasing<float>::calcValue(100.0f, 100.0f * x, mBlendCurve, mBlendCurveParam, 0.0f, 1.0f);
}

float cAnimation::getLength() const {
    const std::shared_ptr<Zarnik::CAnimation> data = getCurrentData();
    if (!data || !(data->getFrameRate() > 0.0f)) return 0.0f;
    // Converts data frames to the 60 per second timeline: 45 frames at 30 per second give 90.
    return static_cast<float>(data->getFrameCount()) * kTimelineRate / data->getFrameRate();
}

float cAnimation::getLoopStart() const {
    const cResourceAnimation* resource = resourceOf(mpEntry);
    return resource ? static_cast<float>(resource->getLoopStart()) : 0.0f;
}

void cAnimation::stop() {
    mPrevId = mId;
    mId = -1;
    mpEntry = nullptr;
}

cPartsAnimation::cPartsAnimation(cModel* model) : mPlayers{cAnimation(model), cAnimation(model)} {}

void cPartsAnimation::evaluate(float dt) {
    // At no weight neither player is updated, so positions and fades stand still.
    if (mWeight < kEpsilon) return;
    cAnimation& current = getCurrent();
    cAnimation& previous = getPrevious();
    cModel* model = current.mpModel;
    const auto blend = [model](cAnimation& player, float weight) {
        const std::shared_ptr<Zarnik::CAnimation> data = player.getCurrentData();
        if (data && model) data->applyBlended(*model, player.mFrame, kTimelineRate, weight);
    };
    if (current.hasAnimation()) {
        if (current.getBlendRate() >= kEpsilon && previous.hasAnimation()) {
            current.update(dt);
            previous.update(dt);
            blend(current, mWeight);
            blend(previous, mWeight * current.getBlendRate());
        } else {
            // Read before the update, so this step uses the rate from its start. With no previous
            // animation, the current one fades in from weight 0 as the rate falls.
            const float f = current.getBlendRate();
            current.update(dt);
            blend(current, mWeight * (1.0f - f));
        }
        return;
    }
    if (!previous.hasAnimation()) return;
    mFadeElapsed += dt;
    // With a duration of 10 and 4 elapsed the rate is 0.6. A duration near zero gives 0, which
    // stops the previous player at once.
    const float r = mFadeDuration >= kEpsilon ? std::max(0.0f, 1.0f - mFadeElapsed / mFadeDuration) : 0.0f;
    if (r < kEpsilon) {
        previous.stop();
        return;
    }
    previous.update(dt);
    blend(previous, mWeight * r);
}

}  // namespace Vx
