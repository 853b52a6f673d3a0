#include "flow/cGameTime.h"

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

float cGameTime::getClockFactor() const {
    return getTimeScale(nullptr) * getStopFactor() * mHitStopScale * mSpeed.mCurrent;
}

float hitStop_getTimeScale(const cGameTime& clock) {
    Vx::sTimer* timer = Vx::sTimer::get();
    float t = timer ? timer->getDeltaTime() : 1.0f;
    if (const Vx::sTask* tasks = Vx::sTask::get()) t *= tasks->getTimeScale();
    return t * clock.getClockFactor();
}

uint32_t cGameTime::requestHitStop(int32_t frames, float scale, const void* data, const void* object) {
    iGame* game = iGame::get();
    std::unique_ptr<Vx::cScopedLock> lock;
    if (game && &game->mTime == this) lock = std::make_unique<Vx::cScopedLock>(game);
    if (static_cast<int32_t>(mHitStopFrames) < frames) {
        mHitStopRequestScale = scale;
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
