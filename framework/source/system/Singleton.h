#pragma once
#include "platform/RecursiveMutex.h"
#include "system/Object.h"

namespace Vx {

// Base of every manager. Its mutex is the manager's lock: public operations that
// other threads may call take it as a scoped lock. It is recursive, so a locked
// operation may call another one of the same manager.
class Singleton : public Object {
public:
    Singleton() = default;
    ~Singleton() override = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    platform::RecursiveMutex& getMutex() const { return mMutex; }

private:
    mutable platform::RecursiveMutex mMutex;
};

// The scoped acquisition of a manager's lock.
class cScopedLock {
public:
    explicit cScopedLock(const Singleton& owner) : mLock(owner.getMutex()) {}
    explicit cScopedLock(const Singleton* owner) : mLock(owner->getMutex()) {}

private:
    platform::ScopedLock mLock;
};

// The one global instance pointer of a manager class T. Constructing T publishes
// it; destroying it clears the pointer. Code reaches the manager through T::get()
// and tests for null where the manager may be missing.
template <class T>
class GlobalInstance {
public:
    static T* get() { return sInstance; }

protected:
    // The pointer is taken while T is not yet (or no longer) constructed. It is only stored and
    // compared here, never used, so the sanitizer's dynamic-type check of the downcast does not apply.
    __attribute__((no_sanitize("vptr"))) GlobalInstance() { sInstance = static_cast<T*>(this); }
    __attribute__((no_sanitize("vptr"))) ~GlobalInstance() {
        if (sInstance == static_cast<T*>(this)) sInstance = nullptr;
    }

private:
    static inline T* sInstance = nullptr;
};

}  // namespace Vx
