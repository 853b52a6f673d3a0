#pragma once
#include <vector>

#include "items/iFoodStuff.h"

class iDatabase;

// One dish of a meal (or a processing recipe): the granary units it uses, the cooking (or
// product) entry, null for an empty menu, and the food it is mainly made from.
class cFoodMenu {
public:
    // Empties the uses and the two entries.
    void clear() {
        mUses.clear();
        mpDatabase = nullptr;
        mpMainFood = nullptr;
    }
    bool isEmpty() const { return mpDatabase == nullptr; }

    std::vector<cFoodStuffUse> mUses;
    const iDatabase* mpDatabase = nullptr;
    const iDatabase* mpMainFood = nullptr;
};
