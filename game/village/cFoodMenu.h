#pragma once
#include <cstdint>
#include <vector>

#include "items/iFoodStuff.h"

class cDbItem;
class cFoodBuff;
class cReserveFood;
class iDatabase;

// One dish of a meal (or a processing recipe): the granary units it uses, the cooking (or
// product) entry, null for an empty menu, and the food it is mainly made from.
class cFoodMenu {
public:
    // The units one granary stack gives to a number of servings.
    struct STACK_NEED_T {
        cReserveFood* mpStack = nullptr;
        int64_t mUnits = 0;
    };

    // Empties the uses and the two entries.
    void clear() {
        mUses.clear();
        mpDatabase = nullptr;
        mpMainFood = nullptr;
    }
    bool isEmpty() const { return mpDatabase == nullptr; }

    // The dish's buff, its main food's and, in its season, its season buff; empty unless the
    // menu holds a dish.
    cFoodBuff getFoodBuff() const;
    // The uses leave the availability list; an entry that runs out goes.
    void takeFromStock(std::vector<cFoodStuffHas>& stock) const;
    // How many times the granary can give all uses: 0 without uses, and as soon as a stack
    // is gone. Uses of 0 units take nothing and are left out (only such uses: 0).
    int32_t countMakeable() const;
    // For a processing recipe: countMakeable, limited to what keeps the product's owned
    // units at 999 at most. A product that is not a food is logged and gives 0.
    int32_t countProcessing() const;
    // The units each granary stack gives to n servings, one entry per stack; stacks that
    // are gone are left out.
    std::vector<STACK_NEED_T> collectStackNeeds(int32_t n) const;
    // Makes n servings of a processing recipe from the granary: the dinner menus that would
    // compete for the same stacks are emptied (not while the menus are locked), the units
    // are removed and n products, made from the main food, are added. A product that is not
    // a food, and too few ingredients (a stale menu), are logged and change nothing.
    void executeProcessing(int32_t n) const;
    // The new product's callback: it is made from the menu's main food.
    void applyMainFood(cDbItem* item) const;

    std::vector<cFoodStuffUse> mUses;
    const iDatabase* mpDatabase = nullptr;
    const iDatabase* mpMainFood = nullptr;
};
