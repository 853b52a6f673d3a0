#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "items/cCookingDatabase.h"
#include "items/cDbItem.h"
#include "items/cEnchantDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cKeyItemDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/cTrade.h"
#include "items/iDatabase.h"
#include "items/iEquipDatabase.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"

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

    // The tables of the nine categories, in category order.
    static const char* const kTablePaths[kCategoryCount];

    // Builds the databases from their tables (the resident ones, or read for the set-up);
    // once per game state. A missing table leaves its category empty.
    void setup();
    // The same from tables at hand (null: missing), in category order.
    void setup(const Vx::cResourceCsv* const (&tables)[kCategoryCount]);
    // A new game's inventory and skills.
    void initializeDefaultInventory() {}
    // The items a scenario number brings with it.
    void addScenarioItems(uint16_t scenario) { (void)scenario; }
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

    // Stores an entry in its category's map under its code hash. An earlier entry of the
    // same hash leaves the map but stays owned until the databases go, so pointers to it
    // (a generated entry's source) stay valid. The databases' set-up fills the maps this way.
    iDatabase* registDatabase(std::unique_ptr<iDatabase> entry);
    const DatabaseMap& getDatabases(uint8_t category) const { return mDatabases[category]; }
    // The entries of one category read from a table: the plain rows, then the template rows
    // expanded.
    void createDatabases(uint8_t category, const Vx::cResourceCsv& table);
    // Empties the nine maps (the replaced entries go too) and the lists.
    void clearDatabases();
    // The foods of a food sub-category (0-10) and the dishes of a cooking sub-category (0-4),
    // in item order; rebuilt by the set-up after their tables.
    const std::vector<const iDatabase*>& getFoodList(uint8_t subCategory) const;
    const std::vector<const iDatabase*>& getCookingList(uint8_t subCategory) const;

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

    static constexpr int32_t kKohakuMax = 999999999;
    // Adds kohaku, the total kept within 0..kKohakuMax; count: the gain is shown on screen.
    // The gain display is not built yet: the calls are recorded in mAddedKohaku.
    void addKohaku(int32_t amount, bool count);
    int32_t getKohaku() const { return mKohaku; }
    struct ADD_KOHAKU_T {
        int32_t mAmount = 0;
        bool mbCount = false;
    };
    std::vector<ADD_KOHAKU_T> mAddedKohaku;

    // Owned objects in item order; a slot may be empty (null) while an object moves.
    std::vector<std::unique_ptr<cDbItem>> mItems;

    // The owned object with the handle, or null; takes the game-state lock.
    cDbItem* findItemByHandle(uint32_t handle) const;
    // Units owned of the entry (the counts of its inventory objects); 0 for null.
    uint32_t getItemCount(const iDatabase* entry) const;
    // The learnt skill object of a skill category (7 attack, 8 soilwork) and code hash, or null.
    cDbItem* findSkill(uint8_t category, uint32_t code) const;
    // The skill objects, one per skill entry the player may learn.
    std::vector<std::unique_ptr<cDbItem>> mSkills;

    // --- skills and the rice (cSpecDbSkills.cpp) ---
    // A skill is near when the five rice parameters fall short of its thresholds by at
    // most this much in all.
    static constexpr int32_t kNearShortfall = 25;
    // Teaches every attack skill not yet learned whose five thresholds the current rice
    // meets: the growing crop once it grows (phase not 0), else the base crop. The calendar
    // calls it at sunrise with messages.
    void learnSkillsByRice(bool withMessages);
    // Whether any attack skill not yet learned is near by the growing crop (false while it
    // does not grow). With a list, a true answer replaces its contents with the near
    // skills' entries, the largest shortfall first, then in item order.
    bool collectNearSkills(std::vector<const iDatabase*>* out) const;
    // Learned, and active or "Passive".
    bool isSoilworkSkillActive(uint32_t code) const;
    // Turning a skill on turns the others of its group off.
    void setSoilworkSkillActive(uint32_t code, bool active);
    // The skill's group (same sub-category and group byte, learned or not) in item order;
    // the skill alone for group 255; empty for an unknown skill.
    std::vector<cSkillSoilwork*> collectSoilworkSkillGroup(uint32_t code) const;
    // The largest value of a column among the group's learned, active or "Passive" members;
    // 0 at least (a column past a member's list counts 0).
    int32_t getSoilworkSkillParamInt(uint32_t code, uint8_t column) const;
    float getSoilworkSkillParamFloat(uint32_t code, uint8_t column) const;
    // Kohaku, the money, always within 0..999,999,999.
    std::atomic<int32_t> mKohaku{0};

private:
    static constexpr uint8_t kFoodListCount = 11;
    static constexpr uint8_t kCookingListCount = 5;

    void rebuildLists(uint8_t category);
    void linkCraftedInto(uint8_t category);

    DatabaseMap mDatabases[kCategoryCount];
    // Entries replaced by a later one of the same code hash.
    std::vector<std::unique_ptr<iDatabase>> mReplaced;
    std::vector<const iDatabase*> mFoodLists[kFoodListCount];
    std::vector<const iDatabase*> mCookingLists[kCookingListCount];
    cTrade mTrade;
};
