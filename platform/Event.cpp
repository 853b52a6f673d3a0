/*
 * A flag under a mutex, paired with a condition variable: set() raises the flag and notifies, and
 * the waits sleep until they see it raised.
 */
#include "platform/Event.h"

namespace platform {

Event::Event(Reset mode, bool initiallySet) : mMode(mode), mSet(initiallySet) {}

void Event::set() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSet = true;
    }
    // One waiter is enough for auto-reset, since the first to get through clears the flag; a
    // manual-reset event stays set, so everyone may go.
    if (mMode == Reset::Auto) {
        mCond.notify_one();
    } else {
        mCond.notify_all();
    }
}

void Event::reset() {
    std::lock_guard<std::mutex> lock(mMutex);
    mSet = false;
}

void Event::wait() {
    std::unique_lock<std::mutex> lock(mMutex);
    // The predicate handles spurious wakes and also a set() that came before the wait, which then
    // returns without sleeping.
    mCond.wait(lock, [this] { return mSet; });
    if (mMode == Reset::Auto) mSet = false;
}

bool Event::waitFor(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mCond.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return mSet; })) {
        return false;
    }
    if (mMode == Reset::Auto) mSet = false;
    return true;
}

bool Event::isSet() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSet;
}

}  // namespace platform
