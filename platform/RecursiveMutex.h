#pragma once
#include <mutex>

namespace platform {

// Every lock the engine takes may be re-entered by the thread that holds it,
// because managers call their own public (locking) operations from inside locked ones.
class RecursiveMutex {
public:
    void lock() { mMutex.lock(); }
    void unlock() { mMutex.unlock(); }
    bool tryLock() { return mMutex.try_lock(); }

    // Lockable names, so std::scoped_lock and std::unique_lock work too.
    bool try_lock() { return tryLock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a lock for the lifetime of the scope (wait without time-out).
class ScopedLock {
public:
    explicit ScopedLock(RecursiveMutex& m) : mMutex(m) { mMutex.lock(); }
    ~ScopedLock() { mMutex.unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    RecursiveMutex& mMutex;
};

}  // namespace platform
