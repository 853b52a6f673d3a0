#pragma once
#include <cstdint>

class iDatabase;
class cSpecCharacter;

// One object of the inventory: the entry it is an instance of, its handle and, for
// stackable entries, how many units it holds; and the character that wears it.
class cDbItem {
public:
    cDbItem(const iDatabase* database, uint32_t handle, uint16_t count = 1)
        : mpDatabase(database), mHandle(handle), mCount(count) {}
    // A worn item leaves its owner's slot first (the owner's unequip callback runs and the
    // owner's enchants are rebuilt), so no slot keeps a pointer to a deleted item.
    virtual ~cDbItem();
    cDbItem(const cDbItem&) = delete;
    cDbItem& operator=(const cDbItem&) = delete;

    const iDatabase* getDatabase() const { return mpDatabase; }
    uint32_t getHandle() const { return mHandle; }
    uint16_t getCount() const { return mCount; }

    // Attach to and detach from the character that wears the item.
    virtual void setOwner(cSpecCharacter* owner) {
        clear();
        mpOwner = owner;
    }
    virtual void clear() { mpOwner = nullptr; }
    cSpecCharacter* getOwner() const { return mpOwner; }

private:
    const iDatabase* mpDatabase;
    uint32_t mHandle;
    uint16_t mCount;
    cSpecCharacter* mpOwner = nullptr;
};
