#pragma once
#include <cstdint>

class iDatabase;

// One object of the inventory: the entry it is an instance of, its handle and, for
// stackable entries, how many units it holds.
class cDbItem {
public:
    cDbItem(const iDatabase* database, uint32_t handle, uint16_t count = 1)
        : mpDatabase(database), mHandle(handle), mCount(count) {}
    virtual ~cDbItem() = default;

    const iDatabase* getDatabase() const { return mpDatabase; }
    uint32_t getHandle() const { return mHandle; }
    uint16_t getCount() const { return mCount; }

private:
    const iDatabase* mpDatabase;
    uint32_t mHandle;
    uint16_t mCount;
};
