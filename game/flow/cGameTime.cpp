/*
 * Turns frames into game time. Four factors are multiplied into one: the focus mode's, the time
 * stop's, the hit stop's and the eased game speed. A hit stop passes through two stages, a request
 * made by requestHitStop and a scale in force; update moves it from one to the other, counts it
 * down and clears it. Request and countdown share their fields under the game process's lock when
 * the clock belongs to that process.
 */
#include "flow/cGameTime.h"

#include <cmath>
#include <memory>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "flow/iGame.h"
#include "system/sTask.h"
#include "system/sTimer.h"

cGameTime::cGameTime() {
    mSpeed.setValue(1.0f);
}

float cGameTime::getTimeScale(const void* object) const {
    switch (mFocusMode) {
        case 1:
        case 2: {
            if (!object) return 0.0f;
            const sCharacter* characters = sCharacter::get();
            const tCharacter* focused =
                characters ? characters->findCharacter(static_cast<uint32_t>(mFocusId)) : nullptr;
            // The comparison is by address, so the caller has to pass the character itself; any
            // other object stands still in these modes.
            return focused && focused == object ? 1.0f : 0.0f;
        }
        case 3:
            return 0.0f;
        default:
            return 1.0f;
    }
}

float cGameTime::getStopFactor() const {
    if (mStopTime <= -0.00001f) return 1.0f;
    return mStopTime < 30.0f ? 0.0f : 0.1f;
}

float cGameTime::getTimeFactor(const void* object) const {
    return getTimeScale(object) * getStopFactor() * mHitStopScale * mSpeed.mCurrent;
}

float hitStop_getTimeScale(const cGameTime& clock) {
    Vx::sTimer* timer = Vx::sTimer::get();
    float t = timer ? timer->getDeltaTime() : 1.0f;
    if (const Vx::sTask* tasks = Vx::sTask::get()) t *= tasks->getTimeScale();
    return t * clock.getClockFactor();
}

namespace {

// Scripts and attacks request hit stops from parallel jobs; the process's own clock is
// guarded by the process's lock, a free-standing clock (tests, tools) by nobody.
std::unique_ptr<Vx::cScopedLock> lockOwner(const cGameTime* clock) {
    iGame* game = iGame::get();
    if (game && &game->mTime == clock) return std::make_unique<Vx::cScopedLock>(game);
    return nullptr;
}

}  // namespace

uint32_t cGameTime::requestHitStop(int32_t frames, float scale, const void* data, const void* object) {
    const auto lock = lockOwner(this);
    // A request no longer than the whole frames left changes neither scale nor length, but its
    // participants are still recorded below.
    if (static_cast<int32_t>(mHitStopFrames) < frames) {
        mHitStopRequestScale = scale;
        // The extra frame pays for the update that only drops the request flag: 3 frames are
        // stored as 4, the first update of delta 1 leaves 3 and the second puts the scale in
        // force.
        mHitStopFrames = static_cast<float>(frames + 1);
        mbHitStopRequested = 1;
    }
    const Vx::sTimer* timer = Vx::sTimer::get();
    const uint32_t frame = timer ? static_cast<uint32_t>(timer->mFrameCount) : 0u;
    if (frame != mHitStopFrameNo) mHitStopObjects.clear();
    mHitStopObjects.push_back({data, object});
    mHitStopFrameNo = frame;
    return frame;
}

void cGameTime::endHitStop() {
    mbHitStopRequested = 0;
    mHitStopFrames = 0.0f;
    mHitStopRequestScale = 1.0f;
    mHitStopScale = 1.0f;
    mHitStopFrameNo = 0;
    mHitStopObjects.clear();
}

void cGameTime::update(float delta) {
    if (mStopTime > -0.00001f) {
        mStopTime += delta;
        if (mStopTime > 120.0f) mStopTime = -1.0f;
    }
    {
        const auto lock = lockOwner(this);
        if (std::fabs(mHitStopRequestScale - 1.0f) >= 0.00001f) {
            // The request of this frame waits: it takes effect on the next one.
            if (!mbHitStopRequested) {
                mHitStopScale = mHitStopRequestScale;
                // Back at 1 the request counts as taken, so the test above does not apply it a
                // second time.
                mHitStopRequestScale = 1.0f;
            }
            mbHitStopRequested = 0;
        }
        if (mHitStopFrames > 0.00001f) {
            mHitStopFrames -= delta;
            if (mHitStopFrames < 0.00001f) endHitStop();
        }
    }
    mSpeed.update(delta);
    mGameTime += getClockFactor();
}

void cGameTime::reset() {
    mGameTime = 0.0f;
    endHitStop();
    mStopTime = -1.0f;
    mFocusMode = 0;
    mFocusId = 0;
    mSpeed.setValue(1.0f);
}
