#pragma once
#include <atomic>
#include <cstdint>

#include "system/Object.h"

namespace Vx {

// The head of every message sent to tasks. Senders derive their own records from
// it; what follows the target id is agreed between sender and receiver.
// A message to tasks. Senders derive their own records from it; every record carries
// its kind and its own size, so a receiver can tell what it was given and never reads
// past the end of a smaller record.
struct TASK_MESSAGE_T {
    int32_t mTargetId = -1;  // negative: every task of the addressed lists
    int32_t mKind = 0;       // agreed between sender and receiver
    uint32_t mSize = sizeof(TASK_MESSAGE_T);
};

// One unit of per-frame work, kept and stepped by sTask. The scheduler owns a task
// from the moment it is added: it deletes it one phase A after it has died.
class Task : public Object {
public:
    enum State : uint8_t { STATE_NEW = 0, STATE_LIVE = 1, STATE_DYING = 2, STATE_DEAD = 3 };
    static constexpr uint8_t kNoList = 255;

    Task() = default;
    ~Task() override = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual void start() {}
    // Phase A, run as a job; may run at the same time as other tasks of its list.
    virtual void updateA() {}
    // Phase B, on the main thread, one task after another.
    virtual void updateB() {}
    // Phase C, run as a job like updateA.
    virtual void updateC() {}
    // Draw phase, on the main thread; only live tasks are drawn.
    virtual void draw() {}
    virtual void kill();
    virtual float getDeltaTime();
    virtual bool isMessageTarget(const TASK_MESSAGE_T& message);
    virtual void receiveMessage(const TASK_MESSAGE_T& message) { (void)message; }

    // Hands the message to one task when it is a target of it.
    static void sendMessage(Task* task, const TASK_MESSAGE_T& message);

    uint8_t getList() const { return mList; }
    uint8_t getState() const { return mState.load(std::memory_order_relaxed); }
    bool isLive() const { return getState() == STATE_LIVE; }
    bool isSuspended() const { return mbSuspended; }
    void setSuspended(bool suspended) { mbSuspended = suspended; }
    bool isPausable() const { return mbPausable; }
    void setPausable(bool pausable) { mbPausable = pausable; }
    int32_t getMessageId() const { return mMessageId; }
    void setMessageId(int32_t id) { mMessageId = id; }
    // This frame's delta, refreshed by the scheduler before the task's updates.
    float getFrameDelta() const { return mDeltaTime; }
    // For a task that its owner steps itself instead of the scheduler.
    void setFrameDelta(float dt) { mDeltaTime = dt; }

    // The task's plain values (list, state, flags, message id, frame delta) as one run of
    // bytes with no pointer among them: what a handle to the task may show a script.
    const void* getValueCells(size_t& bytes) const {
        bytes = static_cast<size_t>(reinterpret_cast<const char*>(&mDeltaTime + 1) -
                                    reinterpret_cast<const char*>(&mList));
        return &mList;
    }

private:
    friend class sTask;

    uint8_t mList = kNoList;
    // Jobs of one list may kill each other while they run, so the state is atomic.
    std::atomic<uint8_t> mState{STATE_NEW};
    bool mbSuspended = false;
    bool mbPausable = true;
    int32_t mMessageId = -1;
    float mDeltaTime = 1.0f;
};

}  // namespace Vx
