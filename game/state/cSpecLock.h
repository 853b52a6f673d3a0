#pragma once
#include "state/sSpec.h"

// The game state's (recursive) lock, taken while a game state exists: the inventory, the
// granary and the event state also serve without one, in tools, benchmarks and tests.
// Scripts reach them from job threads, so their readers and writers take it.
class cSpecLock {
public:
    cSpecLock() {
        if (const sSpec* spec = sSpec::get()) {
            mpMutex = &spec->getMutex();
            mpMutex->lock();
        }
    }
    ~cSpecLock() {
        if (mpMutex) mpMutex->unlock();
    }
    cSpecLock(const cSpecLock&) = delete;
    cSpecLock& operator=(const cSpecLock&) = delete;

private:
    platform::RecursiveMutex* mpMutex = nullptr;
};
