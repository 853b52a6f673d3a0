#pragma once
#include <cstdint>

#include "items/cTrade.h"

// The inventory part of the game state: the item and skill databases, the inventory,
// the granary, kohaku and the trades. The game state creates it, sets it up after the
// common resources are loaded and guards its containers with the game state's lock.
class cSpecDb {
public:
    cSpecDb() = default;
    virtual ~cSpecDb() = default;
    cSpecDb(const cSpecDb&) = delete;
    cSpecDb& operator=(const cSpecDb&) = delete;

    // Builds the databases from their tables; once per game state.
    void setup() {}
    // A new game's inventory and skills.
    void initializeDefaultInventory() {}
    // The items a scenario number brings with it.
    void addScenarioItems(uint16_t scenario) { (void)scenario; }
    // Attack skills taught by the current rice; at sunrise with messages.
    void learnSkillsByRice(bool withMessages) { (void)withMessages; }
    // The inventory's day-change step (foods age).
    void updateDay() {}

    cTrade& getTrade() { return mTrade; }

private:
    cTrade mTrade;
};
