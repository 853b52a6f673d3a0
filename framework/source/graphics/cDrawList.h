#pragma once
#include <cstdint>

#include "platform/RecursiveMutex.h"
#include "system/Object.h"

namespace Vx {

// One frame's draw entries of a layer: a fixed array filled during the draw phase, sorted
// once by key and run per camera, then emptied. Adding never allocates.
class cDrawList : public Object {
public:
    using Callback = void (*)(void* object);
    struct ENTRY_T {
        uint32_t mKey;         // priority x 2048 + insertion index
        uint32_t mCameraMask;  // bit n: the camera whose id mod 32 is n
        Callback mpCallback;
        void* mpObject;
    };
    static constexpr uint16_t kCapacity = 2048;

    // The lock is the one that additions to this list are made under; remove takes it too,
    // since removals come from job threads while others add. Null: the caller serialises.
    explicit cDrawList(platform::RecursiveMutex* lock = nullptr) : mpLock(lock) {}

    // False, with the warning "cDrawList::add: Overflow", once the list is full.
    bool add(uint16_t priority, uint32_t cameraMask, Callback callback, void* object);
    // add, inline, for the loops that hand over many entries at once.
    bool addInline(uint16_t priority, uint32_t cameraMask, Callback callback, void* object) {
        const uint16_t index = mCount;
        if (index >= kCapacity) return warnOverflow();
        mEntries[index] =
            ENTRY_T{static_cast<uint32_t>(priority) * kCapacity + index, cameraMask, callback, object};
        mCount = static_cast<uint16_t>(index + 1);
        return true;
    }
    // Takes out the first entry of the object; the later ones move down and keep their keys.
    void remove(const void* object);
    // Ascending key over the entries of this frame.
    void sort();
    void clear() { mCount = 0; }
    // Calls every entry whose mask holds a bit of cameraBit, in list order. The count is read
    // afresh after every call, so entries a callback adds run in the same pass, after the
    // sorted ones.
    void run(uint32_t cameraBit);

    uint16_t getCount() const { return mCount; }
    const ENTRY_T& getEntry(uint16_t index) const { return mEntries[index]; }

private:
    // Logs the overflow; false.
    static bool warnOverflow();

    platform::RecursiveMutex* mpLock;
    uint16_t mCount = 0;
    ENTRY_T mEntries[kCapacity];
};

}  // namespace Vx
