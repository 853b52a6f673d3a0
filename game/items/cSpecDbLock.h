#pragma once
#include "state/sSpec.h"

// The game-state lock around the inventory and the granary, while a game state exists
// (the databases also serve without one, in tools and benchmarks).
class cSpecDbLock {
public:
    cSpecDbLock() {
        if (const sSpec* spec = sSpec::get()) {
            mpMutex = &spec->getMutex();
            mpMutex->lock();
        }
    }
    ~cSpecDbLock() {
        if (mpMutex) mpMutex->unlock();
    }
    cSpecDbLock(const cSpecDbLock&) = delete;
    cSpecDbLock& operator=(const cSpecDbLock&) = delete;

private:
    platform::RecursiveMutex* mpMutex = nullptr;
};
