#pragma once
#include <cstdint>
#include <functional>

#include "system/Singleton.h"

namespace Vx {

// The program's pause state, updated once at the start of every frame. Its paused
// bit (unless stepping one frame) stops pausable tasks and switches running processes
// to updatePaused. Main thread only; it has no lock.
class sPause : public GlobalInstance<sPause> {
public:
    enum Flag : uint32_t {
        FLAG_KEY = 0x1,  // the pause key toggles pause and frame stepping works
        FLAG_PAD = 0x2,  // the pad's system key pauses
        FLAG_PAUSED = 0x4,
        FLAG_PAUSE_REQUEST = 0x8,    // one frame
        FLAG_RESUME_REQUEST = 0x10,  // one frame
        FLAG_STEP = 0x20,            // this frame runs although paused
        FLAG_BY_KEY = 0x40,          // paused by the pause key
    };
    static constexpr int32_t kFadeFrames = 15;

    sPause();
    virtual ~sPause();
    sPause(const sPause&) = delete;
    sPause& operator=(const sPause&) = delete;

    virtual void update();
    virtual void pause();
    virtual void resume();

    uint32_t getFlags() const { return mFlags; }
    void setFlags(uint32_t flags) { mFlags = flags; }
    void setFlag(uint32_t bits) { mFlags |= bits; }
    void clearFlag(uint32_t bits) { mFlags &= ~bits; }
    bool isPaused() const { return (mFlags & FLAG_PAUSED) != 0; }
    // Paused and not stepping: what the task scheduler's pause flag becomes.
    bool isHalted() const { return (mFlags & (FLAG_PAUSED | FLAG_STEP)) == FLAG_PAUSED; }
    uint32_t getPausedFrames() const { return mPausedFrames; }
    int32_t getPauseKey() const { return mPauseKey; }
    void setPauseKey(int32_t code) { mPauseKey = code; }

    // A set pause or resume hook replaces the default (sound) behaviour.
    void setFrameHook(std::function<void()> hook) { mFrameHook = std::move(hook); }
    void setPauseHook(std::function<void()> hook) { mPauseHook = std::move(hook); }
    void setResumeHook(std::function<void()> hook) { mResumeHook = std::move(hook); }

    // Without a pause manager the game is never halted.
    static bool isHaltedNow() {
        const sPause* p = get();
        return p != nullptr && p->isHalted();
    }
    // Sets the one-frame resume request, when a pause manager exists.
    static void requestResume() {
        if (sPause* p = get()) p->setFlag(FLAG_RESUME_REQUEST);
    }

private:
    uint32_t mFlags = 0;
    uint32_t mPausedFrames = 0;
    int32_t mPauseKey;
    std::function<void()> mFrameHook;
    std::function<void()> mPauseHook;
    std::function<void()> mResumeHook;
};

}  // namespace Vx
