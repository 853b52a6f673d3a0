#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "items/cDbItem.h"
#include "items/cTrade.h"
#include "items/iDatabase.h"

// The inventory part of the game state: the item and skill databases, the inventory,
// the granary, kohaku and the trades. The game state creates it, sets it up after the
// common resources are loaded and guards its containers with the game state's lock.
class cSpecDb {
public:
    static constexpr uint8_t kCategoryCount = 9;
    // The category names of log lines and "Param/Game/DefaultItem.json".
    static const char* const kCategoryNames[kCategoryCount];

    cSpecDb() = default;
    virtual ~cSpecDb();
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

    // The entry of a category (0-8) and code hash, or null; a miss is logged unless quiet.
    iDatabase* getDatabase(uint8_t category, uint32_t code, bool quiet = false) const;
    // The same by code text; a miss is always logged.
    iDatabase* getDatabase(uint8_t category, const std::string& code) const;
    // The index of the inventory object of the entry, or -1 (also for null); takes the
    // game-state lock.
    int32_t findItemIndex(const iDatabase* entry) const;
    // Whether the player owns the entry: an inventory index whose slot holds an object.
    bool isOwned(const iDatabase* entry) const;

    // Stores an entry in its category's map under its code hash, replacing (and deleting)
    // an earlier entry of the same hash. The databases' set-up fills the maps this way.
    iDatabase* registDatabase(std::unique_ptr<iDatabase> entry);
    const std::unordered_map<uint32_t, std::unique_ptr<iDatabase>>& getDatabases(uint8_t category) const {
        return mDatabases[category];
    }

    cTrade& getTrade() { return mTrade; }

    // One request to add items to the inventory.
    struct ADD_ITEM_T {
        const iDatabase* mpDatabase = nullptr;
        uint8_t mCount = 0;
    };
    // Adds count of the entry to the inventory. The inventory's objects are not built yet:
    // the request is recorded in mAddedItems.
    void addItem(const iDatabase* entry, uint8_t count) { mAddedItems.push_back({entry, count}); }
    std::vector<ADD_ITEM_T> mAddedItems;

    // Owned objects in item order; a slot may be empty (null) while an object moves.
    std::vector<std::unique_ptr<cDbItem>> mItems;

private:
    std::unordered_map<uint32_t, std::unique_ptr<iDatabase>> mDatabases[kCategoryCount];
    cTrade mTrade;
};
