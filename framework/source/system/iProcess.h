#pragma once
#include <cstdint>
#include <string>

#include "system/Singleton.h"

namespace Vx {

// A screen or mode of the program, stepped once a frame by sProcess through the
// states below. A process may call a child and wait for it; when the child finishes,
// the caller goes to the child's resume state (waiting for loads by default).
class iProcess : public Singleton {
public:
    enum State : uint8_t {
        STATE_NONE = 0,
        STATE_PUSHED = 1,
        STATE_LOADING = 2,  // waits until the file manager is idle
        STATE_RUNNING = 3,
        STATE_CALLING = 4,  // waits for a child
        STATE_FINISHED = 5,
    };

    explicit iProcess(std::string name) : mName(std::move(name)) {}
    ~iProcess() override = default;

    virtual void create() = 0;
    virtual void exit() { mbExited = true; }
    virtual void resume() {}
    virtual uint8_t getResumeState() { return STATE_LOADING; }
    virtual void updateLoading() {}
    virtual void begin() {}
    virtual void update() {}
    virtual void updatePaused() {}
    virtual void updateAlways() {}
    virtual void drawActive() {}
    virtual void draw() {}
    virtual void drawLateActive() {}
    virtual void drawLate() {}
    // Pushes the child with this process as its caller and waits for it.
    virtual bool call(iProcess* child);
    // Escape or F1 without modifiers; in a development build also the pad's
    // shoulder-and-trigger chord.
    virtual bool isResetRequested();
    virtual float getTimeScale() { return 1.0f; }

    // Finishes at once: resumes the game, marks the process finished and resumes its caller.
    void finish();
    // Asks the manager to finish the process at its next update.
    void requestFinish() { mbFinishRequest = true; }

    const std::string& getName() const { return mName; }
    uint8_t getState() const { return mState; }
    void setState(uint8_t state) { mState = state; }
    bool isStarted() const { return mbStarted; }
    bool isExited() const { return mbExited; }
    bool isFinishRequested() const { return mbFinishRequest; }
    iProcess* getCaller() const { return mpCaller; }

private:
    friend class sProcess;

    // Hands the finished process's resume state to its caller.
    void resumeCaller();

    std::string mName;
    uint8_t mState = STATE_NONE;
    bool mbStarted = false;
    bool mbExited = false;
    bool mbFinishRequest = false;
    iProcess* mpCaller = nullptr;
};

}  // namespace Vx
