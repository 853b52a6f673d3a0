#pragma once
#include <cstdint>

class iDatabase;

// An ingredient entry: a granary stack by handle, with the stack's entry (null when no
// stack has the handle).
class iFoodStuff {
public:
    iFoodStuff() = default;
    // Takes the entry of the granary stack with the handle.
    explicit iFoodStuff(uint32_t handle);
    iFoodStuff(uint32_t handle, const iDatabase* database) : mhStack(handle), mpDatabase(database) {}
    virtual ~iFoodStuff() = default;
    iFoodStuff(const iFoodStuff&) = default;
    iFoodStuff& operator=(const iFoodStuff&) = default;

    uint32_t mhStack = 0xFFFFFFFFu;
    const iDatabase* mpDatabase = nullptr;
};

// One use of a selection: units taken from a stack, chosen from a number of candidates.
class cFoodStuffUse : public iFoodStuff {
public:
    using iFoodStuff::iFoodStuff;
    cFoodStuffUse(uint32_t handle, const iDatabase* database, uint16_t count, uint16_t alternatives = 1)
        : iFoodStuff(handle, database), mCount(count), mAlternatives(alternatives) {}
    uint16_t mCount = 0;
    uint16_t mAlternatives = 1;
};

// One availability entry: the units of a stack not yet promised to a menu.
class cFoodStuffHas : public iFoodStuff {
public:
    using iFoodStuff::iFoodStuff;
    cFoodStuffHas(uint32_t handle, const iDatabase* database, uint32_t count)
        : iFoodStuff(handle, database), mCount(count) {}
    uint32_t mCount = 0;
};
