#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "items/cCookingDatabase.h"
#include "items/cDbItem.h"
#include "items/cEnchantDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cKeyItemDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/cTrade.h"
#include "items/iDatabase.h"
#include "items/iEquipDatabase.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "math/Vector.h"

namespace picojson {
class value;
}
class cBackupSpecDatabase;

// The inventory part of the game state: the item and skill databases, the inventory,
// the granary, kohaku and the trades. The game state creates it, sets it up after the
// common resources are loaded and guards its containers with the game state's lock.
namespace Vx {
class tHudMenu;
}  // namespace Vx

class cSpecDb {
public:
    static constexpr uint8_t kCategoryCount = 9;
    // The category names of log lines and "Param/Game/DefaultItem.json".
    static const char* const kCategoryNames[kCategoryCount];

    cSpecDb() : mTrade(*this) {}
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
    // A new game's inventory, skills, equipment and first meal from
    // "Param/Game/DefaultItem.json".
    void initializeDefaultInventory();
    // The same from the file's JSON (path: for the log lines). Members and elements of the
    // wrong shape are logged and skipped.
    void initializeDefaultInventory(const picojson::value& root, const char* path);
    // The items a scenario number brings with it.
    void addScenarioItems(uint16_t scenario);
    // The inventory's day-change step: the granary ages.
    void updateDay() { updateGranary(); }

    // --- menus that scripts build (cSpecDbMenu.cpp) ---
    static constexpr uint8_t kGranaryMenu = 50;
    enum MENU_FLAG : uint32_t {
        MENU_NONE_ROW_FIRST = 1u << 0,  // a "----" row first
        MENU_SKIP_HIDDEN = 1u << 1,     // materials and foods marked hidden are left out
    };
    enum AVAILABILITY : int32_t {
        AVAILABLE_NONE = 0,  // neither owned nor stopped by its materials
        AVAILABLE_OWNED = 1,
        AVAILABLE_SHORT = 2,  // a material is short
        AVAILABLE_WORN = 3,   // a material is being worn
        AVAILABLE_NO_ENTRY = 4,
    };
    // Appends a row per owned item of a category (0-6), learned skill of a skill category (7,
    // 8) or granary food (50), kept to a sub-category (0xFF keeps all); each row holds its
    // object as user value. A menu left without a visible row gets a "----" row. Any other
    // category adds no item rows and is logged once.
    void fillMenuList(Vx::tHudMenu& menu, uint8_t category, uint8_t key, uint32_t flags) const;
    // Whether an entry is owned, or what its materials say (AVAILABILITY); the owned
    // materials go to the list when one is given.
    int32_t getItemAvailability(const iDatabase* entry, std::vector<cItemData>* owned = nullptr) const;
    // Whether an entry can be crafted now (AVAILABILITY): owned, or what its recipe says; an
    // entry without a recipe, or whose workshop is not open yet, counts as short. The entry's
    // materials go to the list when one is given.
    int32_t getCraftState(const iDatabase* entry, std::vector<cItemData>* materials = nullptr) const;
    // The hidden mark of materials and foods (their tables' "Hidden" column) that flags bit 1
    // leaves out of the menus; entries of other categories carry none.
    static bool isMenuHidden(const iDatabase& entry);

    // The entry of a category (0-8) and code hash, or null; a miss is logged unless quiet.
    iDatabase* getDatabase(uint8_t category, uint32_t code, bool quiet = false) const;
    // The same by code text; a miss is always logged.
    iDatabase* getDatabase(uint8_t category, const std::string& code) const;
    // The index of the inventory object of the entry, or -1 (also for null); takes the
    // game-state lock.
    int32_t findItemIndex(const iDatabase* entry) const;
    // Whether the player carries the entry in the inventory.
    bool isOwned(const iDatabase* entry) const { return findItemIndex(entry) >= 0; }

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
    const cTrade& getTrade() const { return mTrade; }

    // --- the save block (cSpecDbBackup.cpp) ---
    // Fills the block from the live state.
    void writeBackup(cBackupSpecDatabase& block) const;
    // Rebuilds the inventory, granary, gathering and trade state, the obtained-item sets and
    // the skills from the block. Records whose code names no entry are logged and skipped.
    void readBackup(const cBackupSpecDatabase& block);
    // Handles of restored equipment whose record held more slot records than its entry has
    // slots; readBackup clears their surplus slots once the whole inventory is back.
    std::vector<uint32_t> mEnchantRepairList;

    // --- the inventory ---
    enum ADD_FLAG : uint32_t {
        ADD_NO_LOG = 0x01,        // no got-item line
        ADD_NO_SORT = 0x02,       // the inventory (or granary) is left unsorted
        ADD_NOT_NEW = 0x04,       // not marked new
        ADD_NOT_ALREADY = 0x08,   // not recorded as obtained
        ADD_NO_TICKET = 0x10,     // no item-get message to the travel tickets
        ADD_NO_UNLOCK_XP = 0x20,  // no enchant-unlock experience
        ADD_NO_GRANARY = 0x40,    // food stays in the inventory even at home
    };
    // One request to add items.
    struct ITEM_ADD_T {
        const iDatabase* mpDatabase = nullptr;  // null: nothing
        uint16_t mCount = 0;                    // 0: nothing
        uint32_t mFlags = 0;
        uint32_t mHandle = cDbItem::kNoHandle;  // kNoHandle: a new one
        // Called with a new object before it is counted or stored.
        std::function<void(cDbItem*)> mCallback;
    };
    // Adds, stacks, or at home puts food into the granary. Returns the object that now
    // holds the units (the granary stack for food stored there), null for a void request
    // and for a container, whose lines are added instead.
    cDbItem* addItem(const ITEM_ADD_T& request);
    // Removes n units (0 or n >= count: all, deleting the object) of the object at an
    // index; returns the units removed, 0 for a bad index.
    int32_t removeItem(int32_t index, int32_t count, bool message);
    // Removes up to n units of the entry, the inventory first (across the entry's objects in
    // inventory order, as getItemCount counts them), then for food the first granary stack;
    // returns the units that could not be removed (n itself for n <= 0).
    int32_t removeItemByDatabase(const iDatabase* entry, int32_t count, bool message);
    // Deletes every inventory object and resets every skill.
    void clearItems();
    // Takes an object as it is (a restored save, tests): appended, then the inventory
    // sorted unless told not to. Returns the object.
    cDbItem* insertItem(std::unique_ptr<cDbItem> item, bool sort = true);
    // Puts the inventory into item order.
    void sortItems();
    // Owned objects in item order (except after unsorted adds); walk under the lock.
    const std::vector<cDbItem*>& getItems() const { return mItems; }
    size_t getItemSize() const { return mItems.size(); }
    cDbItem* getItem(size_t index) const { return index < mItems.size() ? mItems[index] : nullptr; }
    // A new handle (the first is 1).
    uint32_t newHandle() { return mHandleCounter.fetch_add(1) + 1; }
    uint32_t getHandleCounter() const { return mHandleCounter.load(); }
    void setHandleCounter(uint32_t counter) { mHandleCounter.store(counter); }
    // The heroine is at home: the current stage is "Home".
    static bool isAtHome();

    // The key of an entry in AlreadyItems and AlreadyGrowShikons: code hash + category.
    static uint32_t getAlreadyKey(const iDatabase* entry) { return entry->mCode + entry->getCategory(); }
    // Whether the entry was ever obtained; false for null.
    bool isAlreadyItem(const iDatabase* entry) const;
    std::unordered_set<uint32_t> mAlreadyItems;
    std::unordered_set<uint32_t> mAlreadyGrowShikons;
    // Handles of items marked new, in order of first gain.
    std::vector<uint32_t> mNewItems;

    // --- the requirement list ---
    // Items that come with rice of at least the given six qualities (0xFFFF: no
    // requirement). The tables that fill it come with their items; until then it is filled
    // by hand.
    static constexpr uint16_t kNoRequirement = 0xFFFF;
    struct REQUIREMENT_ITEM_T {
        const iDatabase* mpDatabase = nullptr;
        uint16_t mRequirements[6] = {kNoRequirement, kNoRequirement, kNoRequirement,
                                     kNoRequirement, kNoRequirement, kNoRequirement};
    };
    std::vector<REQUIREMENT_ITEM_T> mRequirementList;

    // --- the granary ---
    // Takes the units of a food object into the entry's first stack (a new one when there
    // is none); returns the stack, null for an object that is not food. The caller deletes
    // the object.
    cReserveFood* addGranary(const cDbItem* item);
    int32_t removeGranaryItem(uint32_t index, int32_t count, bool message);
    // Removes from the entry's first stack; returns the units removed.
    int32_t removeGranaryItemByDatabase(const iDatabase* entry, int32_t count, bool message);
    int32_t findGranaryIndex(const iDatabase* entry) const;
    void clearGranary();
    // One day of spoilage.
    void updateGranary();
    // The granary stack with a handle, or null.
    cReserveFood* findGranaryByHandle(uint32_t handle) const;
    void sortGranary();
    const std::vector<std::unique_ptr<cReserveFood>>& getGranary() const { return mGranary; }
    // Takes a stack as it is (a restored save, tests).
    cReserveFood* insertGranary(std::unique_ptr<cReserveFood> stack);

    // --- kohaku ---
    static constexpr int32_t kKohakuMax = 999999999;
    static constexpr float kKohakuDisplayFrames = 240.0f;
    // Adds kohaku, the total kept within 0..kKohakuMax; display: the gain is shown on
    // screen (unless the HUD hides texts). A gain goes to the travel tickets.
    void addKohaku(int32_t amount, bool display);
    int32_t getKohaku() const { return mKohaku; }
    // Kohaku, the money, always within 0..999,999,999.
    std::atomic<int32_t> mKohaku{0};
    // The gain shown on screen and its display timer in frames; the game process lowers
    // the timer each frame and zeroes the gain when it runs out.
    std::atomic<int32_t> mKohakuGain{0};
    std::atomic<float> mKohakuTimer{0.0f};
    // --- gathering (cSpecDbCollect.cpp) ---
    // Where time-pass mining happened, most recent first: a stage's name hash and the game
    // hour it was mined at; {0, 0} is unused.
    struct TIME_MINING_T {
        uint32_t mBgHash = 0;
        float mTime = 0.0f;
    };
    static constexpr size_t kTimeMiningCount = 4;
    std::array<TIME_MINING_T, kTimeMiningCount> mTimeMining{};
    static constexpr const char* kDiscoveryScript = "Script/hud/ItemDiscovery.vxs";
    static constexpr uint8_t kDiscoveryGroup = 2;
    static constexpr uint8_t kCollectSoundPool = 0;
    static constexpr uint16_t kCollectSound = 839;
    static constexpr float kRevealLimit = 0.99999f;
    static constexpr float kRevealRadius = 40.0f;

    // Items villagers gathered, in order of arrival, until a script hands them over.
    std::vector<cItemData> mCollectingItems;
    // The day index villagers were last sent out collecting, -1 while none is out.
    int32_t mCollectingDay = -1;
    // Bit i: villager i is out collecting or has gathered items waiting.
    uint8_t mCollectingMember = 0;
    // The rolled time-pass mining results and the part of them already shown (not saved).
    std::vector<cItemData> mTimepassMiningResults;
    float mTimepassMiningProgress = 0.0f;

    // Adds the gathered items to the inventory and sends no villager out any more.
    void commitCollectingItems();
    // Rolls the current stage's collecting place into the mining results.
    void TimepassMining_MakeCollecting();
    // Shows the results whose turn the progress (0-1) has reached, around the position.
    void TimepassMining_Reveal(float progress, const Vx::Vec3& position);
    // Moves the results into the inventory and notes the stage's mining time.
    void TimepassMining_Receive();

    // The owned object with the handle, or null; takes the game-state lock.
    cDbItem* findItemByHandle(uint32_t handle) const;
    // Units owned of the entry: its inventory objects and, for food, every granary stack;
    // 0 for null.
    uint32_t getItemCount(const iDatabase* entry) const;
    // The skill object of a skill category (7 attack, 8 soilwork) and code hash, or null.
    cDbItem* findSkill(uint8_t category, uint32_t code) const;
    // The skill objects, one per skill entry, in item order of their entries.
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

private:
    static constexpr uint8_t kFoodListCount = 11;
    static constexpr uint8_t kCookingListCount = 5;

    void rebuildLists(uint8_t category);
    void createSkills();
    void deleteItems();
    // findItemIndex for callers that hold the lock.
    int32_t findItemIndexLocked(const iDatabase* entry) const;
    int32_t removeItemLocked(int32_t index, int32_t count, bool message);
    // Takes an object out of the inventory (the caller deletes it).
    std::unique_ptr<cDbItem> takeItem(size_t index);
    void deleteSkills();
    // The post-add steps of addItem.
    void afterAdd(cDbItem* item, const ITEM_ADD_T& request, bool atHome);
    // Menus that count on more units of the stack than it now holds are emptied.
    void clearMenusOfStack(uint32_t handle, int32_t remaining);
    void linkCraftedInto(uint8_t category);

    DatabaseMap mDatabases[kCategoryCount];
    // Entries replaced by a later one of the same code hash.
    std::vector<std::unique_ptr<iDatabase>> mReplaced;
    std::vector<const iDatabase*> mFoodLists[kFoodListCount];
    std::vector<const iDatabase*> mCookingLists[kCookingListCount];
    cTrade mTrade;
    // Adds gathered records (flags: no log line, no sort); a missing entry adds nothing.
    void addGathered(const std::vector<cItemData>& records);

    // Owned: the objects are deleted through takeItem and deleteItems. Plain pointers keep
    // the inserts and erases of a sorted inventory to moves of pointers.
    std::vector<cDbItem*> mItems;
    // The inventory's objects by handle; an object whose handle another one already has is
    // found by walking the inventory.
    std::unordered_map<uint32_t, cDbItem*> mItemsByHandle;
    bool mbSharedHandles = false;  // some handle was given to two objects
    bool mbItemsUnsorted = false;
    std::atomic<uint32_t> mHandleCounter{0};
    std::vector<std::unique_ptr<cReserveFood>> mGranary;
};
