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
    static T* get() { return static_cast<T*>(sInstance); }

protected:
    // The base pointer is stored and cast on use: while this constructor runs, the
    // object is not a T yet, and casting it to one then is undefined.
    GlobalInstance() { sInstance = this; }
    ~GlobalInstance() {
        if (sInstance == this) sInstance = nullptr;
    }

private:
    static inline GlobalInstance* sInstance = nullptr;
};

}  // namespace Vx
