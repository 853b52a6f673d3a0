#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/RecursiveMutex.h"
#include "platform/Thread.h"

namespace Vx {

// Runs after-load jobs once every outstanding read has finished: smaller priorities
// first, jobs of one priority in no promised order.
class cFileFinalizeThread {
public:
    struct JOB_T {
        uint8_t mPriority = 0;
        std::function<void()> mWork;
    };

    // The priorities in use. The heroine's hunting form (tYoruneHunt) sets itself up
    // before anything else; loaded models set up next; scene-level set-up that relies
    // on ready models (common resources, cut-scenes, title, floors) comes last.
    static constexpr uint8_t PRIORITY_YORUNE_HUNT = 0;
    static constexpr uint8_t PRIORITY_MODEL_SETUP = 1;
    static constexpr uint8_t PRIORITY_SCENE_SETUP = 2;

    cFileFinalizeThread();
    virtual ~cFileFinalizeThread();
    cFileFinalizeThread(const cFileFinalizeThread&) = delete;
    cFileFinalizeThread& operator=(const cFileFinalizeThread&) = delete;

    // Queues a job for the next batch. Waits while a triggered batch has not been taken
    // yet, so a job never slips into a batch that was decided without it.
    void addJob(uint8_t priority, std::function<void()> work);
    // Starts a batch when jobs are waiting and none is pending.
    void trigger();
    // From a trigger until the last job of the batch has run.
    bool isRunning() const { return mRunning.load() != 0; }
    size_t getJobCount() const;

private:
    void run();

    mutable platform::RecursiveMutex mLock;
    platform::Event mStart{platform::Event::Reset::Auto, false};
    platform::Event mDone{platform::Event::Reset::Manual, true};
    std::atomic<uint8_t> mQuit{0};
    std::atomic<int32_t> mRunning{0};
    bool mbTriggered = false;  // under mLock
    std::vector<JOB_T> mJobs;  // under mLock
    std::atomic<std::thread::id> mThreadId{};
    platform::Thread mThread;  // last: starts once everything above exists
};

}  // namespace Vx
