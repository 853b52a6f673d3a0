#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// A signalled/unsignalled flag threads can wait on. An auto-reset event lets one
// waiter through and clears itself; a manual-reset event stays set until reset().
class Event {
public:
    enum class Reset { Auto, Manual };

    explicit Event(Reset mode = Reset::Auto, bool initiallySet = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void set();
    void reset();
    // Waits without time-out.
    void wait();
    // Returns false when the time ran out before the event was set.
    bool waitFor(uint32_t milliseconds);
    bool isSet() const;

private:
    mutable std::mutex mMutex;
    std::condition_variable mCond;
    Reset mMode;
    bool mSet;
};

}  // namespace platform
