/*
 * Holds a layer's draw callbacks, ordered by key and run for the cameras they apply to; add takes
 * no lock itself, while remove does.
 */
#include "graphics/cDrawList.h"

#include <algorithm>

#include "system/sLogger.h"

namespace Vx {

bool cDrawList::add(uint16_t priority, uint32_t cameraMask, Callback callback, void* object) {
    return addInline(priority, cameraMask, callback, object);
}

bool cDrawList::warnOverflow() {
    VX_WARNING("cDrawList::add: Overflow");
    return false;
}

void cDrawList::remove(const void* object) {
    if (mpLock) mpLock->lock();
    for (uint16_t i = 0; i < mCount; ++i) {
        if (mEntries[i].mpObject != object) continue;
        // Closing the gap keeps the remaining entries in their order.
        std::copy(mEntries + i + 1, mEntries + mCount, mEntries + i);
        --mCount;
        break;
    }
    if (mpLock) mpLock->unlock();
}

void cDrawList::sort() {
    if (mCount < 2) return;
    // Priority outweighs insertion: priority 1 at index 0 has key 2048, after priority 0 at index
    // 2047.
    std::sort(mEntries, mEntries + mCount,
              [](const ENTRY_T& a, const ENTRY_T& b) { return a.mKey < b.mKey; });
}

void cDrawList::run(uint32_t cameraBit) {
    for (uint16_t i = 0; i < mCount; ++i) {
        const ENTRY_T& entry = mEntries[i];
        if ((entry.mCameraMask & cameraBit) != 0 && entry.mpCallback) entry.mpCallback(entry.mpObject);
    }
}

}  // namespace Vx
