#pragma once
#include "platform/RecursiveMutex.h"
#include "system/LifeRecord.h"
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
    // The base pointer is kept, not a T*: while this base is being constructed or
    // destroyed the object is not a T yet (or any more), and a downcast then is
    // undefined behaviour. get() casts once the object is whole.
    GlobalInstance() {
        sInstance = this;
        VX_RECORD_LIFE(typeid(T), true);
    }
    ~GlobalInstance() {
        if (sInstance == this) sInstance = nullptr;
        VX_RECORD_LIFE(typeid(T), false);
    }

private:
    static inline GlobalInstance* sInstance = nullptr;
};

}  // namespace Vx
