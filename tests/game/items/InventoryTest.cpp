/*
 * Checks what enters and leaves the player's inventory and what follows from each change. Stage,
 * category and flags decide whether an add ends in the bag or the granary, and whether it leaves
 * got-item lines, new and already-obtained marks, ticket messages and unlock progress. Those
 * records pile up over several adds, so tests clear them before the step they measure. The later
 * tests build on the same stock: starting items and scenario gifts fill it, while crafting checks
 * and dish names read from it.
 */
#include <gtest/gtest.h>

#include <picojson.h>

#include <algorithm>
#include <string>
#include <vector>

#include "InventoryTestSupport.h"
#include "items/cSkillAttack.h"
#include "items/iEnchantUnlock.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

class InventoryTest : public InventoryFixture {};

TEST_F(InventoryTest, AddsStackCapAndSplitByCategory) {
    // Two adds of the same entry show where the units end up. Wood asks for 600 + 500 = 1100 and
    // stops at 999. The sword's first add asks for 5 but makes one object, so two adds give a
    // total of 2. Food goes to the granary on the Home stage, unless flag 0x40 keeps it in the
    // bag.
    const struct {
        const char* mWhat;
        const char* mStage;
        uint8_t mCategory;
        const char* mCode;
        uint16_t mFirst;
        uint16_t mSecond;
        uint32_t mFlags;
        size_t mObjects;  // inventory objects of the entry afterwards
        int32_t mCount;   // units of the first object
        size_t mGranary;  // granary stacks of the entry
        uint32_t mTotal;  // units owned
    } cases[] = {
        {"stack capped", "Field", 0, "Wood", 600, 500, 0, 1, 999, 0, 999},
        {"unstackable: one object per add", "Field", 3, "Sword_1H", 5, 1, 0, 2, 1, 0, 2},
        {"food at home", "Home", 1, "Meat_Boar", 4, 3, 0, 0, 0, 1, 7},
        {"food at home kept out of the granary", "Home", 1, "Meat_Deer", 4, 3, 0x40, 1, 7, 0, 7},
        {"food away from home", "Field", 1, "Vegetable_Leek", 1, 2, 0, 1, 3, 0, 3},
        {"dishes never go to the granary", "Home", 2, "Staple_Preserve", 1, 1, 0, 1, 2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        db().clearItems();
        db().clearGranary();
        setStage(c.mStage);
        const iDatabase* entry = find(c.mCategory, c.mCode);
        cDbItem* first = add(c.mCategory, c.mCode, c.mFirst, c.mFlags);
        cDbItem* second = add(c.mCategory, c.mCode, c.mSecond, c.mFlags);
        ASSERT_NE(first, nullptr);
        size_t objects = 0;
        for (const auto& item : db().getItems()) objects += item->getDatabase() == entry;
        EXPECT_EQ(objects, c.mObjects);
        size_t stacks = 0;
        for (const auto& stack : db().getGranary()) stacks += stack->getDatabase() == entry;
        EXPECT_EQ(stacks, c.mGranary);
        if (c.mGranary) {
            // The result is the granary stack, not a new object.
            EXPECT_EQ(first, db().getGranary()[0].get());
            EXPECT_EQ(second, first);
            EXPECT_EQ(first->getCount(), c.mFirst + c.mSecond);
            // findItemIndex searches the bag and not the granary, so food stored at home is not
            // found here, while getItemCount below still counts it.
            EXPECT_EQ(db().findItemIndex(entry), -1);
        } else {
            const int32_t index = db().findItemIndex(entry);
            ASSERT_GE(index, 0);
            EXPECT_EQ(db().getItem(static_cast<size_t>(index))->getCount(), c.mCount);
        }
        EXPECT_EQ(db().getItemCount(entry), c.mTotal);
    }
    EXPECT_EQ(db().addItem({}), nullptr) << "no entry";
    // The count is left at its default, which addItem treats as nothing to add.
    cSpecDb::ITEM_ADD_T none;
    none.mpDatabase = find(0, "Wood");
    EXPECT_EQ(db().addItem(none), nullptr) << "no count";
}

TEST_F(InventoryTest, KeepsItemOrderAndDistinctHandles) {
    setStage("Field");
    // Skills and items draw handles from one counter, so the handles expected further down are
    // offsets from the number of skills.
    const size_t skills = db().mSkills.size();
    ASSERT_EQ(skills, 3u) << "one skill object per skill entry";
    EXPECT_EQ(db().getHandleCounter(), skills) << "the skills drew the first handles";
    add(6, "Aburadama", 1);
    cDbItem* sword = add(3, "Sword_1H", 1);
    cDbItem* given = add(3, "Sword_1H", 1, 0, 500);
    add(0, "Stone", 2);
    add(1, "Meat_Boar", 1);
    add(0, "Wood", 1, cSpecDb::ADD_NO_SORT);
    EXPECT_EQ(inventory().back(), "Wood:1") << "not sorted";
    // Five objects precede the unsorted Wood: Stone, Meat_Boar, two swords and Aburadama. The
    // lookup therefore cannot depend on the list being in item order.
    EXPECT_EQ(db().findItemIndex(find(0, "Wood")), 5) << "found while unsorted";
    add(0, "Bone", 1);
    // One sorted add puts the whole list right, including the Wood that was appended earlier.
    // Category decides first, then the order within the category.
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Wood:1", "Bone:1", "Stone:2", "Meat_Boar:1",
                                                     "Sword_1H:1", "Sword_1H:1", "Aburadama:1"}));
    // With three skills, Aburadama drew handle 4 and the sword drew 5.
    EXPECT_EQ(sword->getHandle(), skills + 2);
    EXPECT_EQ(given->getHandle(), 500u) << "a given handle is kept";
    std::vector<uint32_t> handles;
    for (const auto& item : db().getItems()) handles.push_back(item->getHandle());
    // adjacent_find compares neighbours, so equal handles must be brought together first.
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::adjacent_find(handles.begin(), handles.end()), handles.end()) << "distinct";
    EXPECT_EQ(db().findItemByHandle(500), given);
    EXPECT_EQ(db().findItemByHandle(cDbItem::kNoHandle), nullptr);
}

TEST_F(InventoryTest, ContainersAddTheirLines) {
    setStage("Field");
    mark();
    // Seven boxes are asked for, yet the result is 2 wood and 4 boar: neither is a multiple of 7,
    // so the count does not multiply the lines. The line whose entry is not found is logged and
    // the others are still added. Null is returned although items were gained, so a caller cannot
    // take null to mean that nothing happened.
    EXPECT_EQ(add(6, "Box", 7, 0, 900), nullptr);
    EXPECT_EQ(countSinceMark("cSpecDb::addItem: Container Item Database not found (Box:1)"), 1u);
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Wood:2", "Meat_Boar:4"}));
    EXPECT_EQ(db().findItemIndex(find(6, "Box")), -1) << "the container itself is never stored";
    // The given handle goes to the first line only.
    EXPECT_EQ(db().getItem(0)->getHandle(), 900u);
    EXPECT_NE(db().getItem(1)->getHandle(), 900u);
}

TEST_F(InventoryTest, ContainersThatHoldThemselvesEnd) {
    // Tables may make a container hold itself, directly or through another container.
    const struct {
        const char* mWhat;
        const char* mBox;     // the lines of "Box"
        const char* mHeisho;  // the lines of "Heisho_A"
    } cases[] = {
        {"itself", "K:Box/1", nullptr},
        {"through another", "K:Heisho_A/1", "K:Box/1"},
    };
    setStage("Field");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Replaces the container's contents with a single parsed line. The const_cast is needed
        // because find hands out const entries.
        auto setLines = [this](const char* code, const char* text) {
            cItemData line;
            line.analyze(text);
            const_cast<iDatabase*>(find(6, code))->setContainer(&line, 1);
        };
        setLines("Box", c.mBox);
        // The first case leaves Heisho_A's own lines alone; the second closes the loop Box,
        // Heisho_A, Box.
        if (c.mHeisho) setLines("Heisho_A", c.mHeisho);
        mark();
        EXPECT_EQ(add(6, "Box", 1), nullptr);
        // A single message shows that the nesting limit ends the whole chain once, instead of
        // being reported again on each level on the way back.
        EXPECT_EQ(countSinceMark("cSpecDb::addItem: Container nested too deep"), 1u);
        EXPECT_EQ(db().findItemIndex(find(6, "Box")), -1);
    }
}

TEST_F(InventoryTest, FlagsSwitchTheAfterEffectsOff) {
    // An equipped weapon with a condition at its next level receives unlock messages.
    auto* sword = static_cast<cWeapon*>(add(3, "Sword_1H", 1, 0x3F));
    // The cases that let unlock messages through bring 5 stones each, 25 in all, which stays below
    // the 99 in the condition.
    const std::unique_ptr<iEnchantUnlock> stones = iEnchantUnlock::create(0, "Xp:ItemGet:M:Stone/99");
    sword->mSlots[0].mLevels[0].addUnlock(stones.get());
    // A reference, so that it follows the live counter while the adds run; the loop copies the
    // value to measure one case.
    const uint32_t& received = sword->mSlots[0].mProgress[0];
    // The weapon has to be worn for the gains to reach its condition.
    heroine().equipItem(0, sword, true);
    // From the second row on, one bit switches off one effect: 0x01 the got-item line, 0x04 the
    // new mark, 0x08 the already-obtained mark, 0x10 the ticket message and 0x20 the unlock
    // message. 0x7F silences them together.
    const struct {
        uint32_t mFlags;
        bool mbLog, mbNew, mbAlready, mbTicket, mbUnlock;
    } cases[] = {
        {0x00, true, true, true, true, true},      {0x01, false, true, true, true, true},
        {0x04, true, false, true, true, true},     {0x08, true, true, false, true, true},
        {0x10, true, true, true, false, true},     {0x20, true, true, true, true, false},
        {0x7F, false, false, false, false, false},
    };
    // The new mark is not set on the Home stage, so the column for it needs another stage.
    setStage("Field");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mFlags);
        // 999 is a full stack, so this clears the last case's stones and the next add makes a new
        // object. Passing false keeps the removal itself from writing a lost-item line.
        db().removeItemByDatabase(find(0, "Stone"), 999, false);
        db().mNewItems.clear();
        db().mAlreadyItems.clear();
        mWorld.mGetItems.clear();
        mTickets.clear();
        const uint32_t before = received;
        cDbItem* stone = add(0, "Stone", 3, c.mFlags);
        add(0, "Stone", 2, c.mFlags);
        EXPECT_EQ(mWorld.mGetItems.size(), c.mbLog ? 2u : 0u);
        if (c.mbLog) {
            EXPECT_EQ(mWorld.mGetItems[1].mpItem, stone);
            EXPECT_EQ(mWorld.mGetItems[1].mCount, 2) << "the count asked for";
            EXPECT_TRUE(mWorld.mGetItems[1].mbGained);
        }
        // Both adds go to the same stack, so its handle must be listed once and not twice.
        EXPECT_EQ(db().mNewItems,
                  c.mbNew ? std::vector<uint32_t>{stone->getHandle()} : std::vector<uint32_t>{})
            << "no duplicates";
        EXPECT_EQ(db().isAlreadyItem(find(0, "Stone")), c.mbAlready);
        EXPECT_EQ(mTickets, c.mbTicket ? (std::vector<std::string>{"item Stone 3", "item Stone 2"})
                                       : std::vector<std::string>{});
        // The counter rises by units and not by messages: 3 + 2 = 5.
        EXPECT_EQ(received - before, c.mbUnlock ? 5u : 0u) << "both gains, by their counts";
    }
    // Without a message log there are neither lines nor ticket messages.
    mWorld.mbMsgLog = false;
    mWorld.mGetItems.clear();
    mTickets.clear();
    add(0, "Wood", 1);
    EXPECT_TRUE(mWorld.mGetItems.empty());
    EXPECT_TRUE(mTickets.empty());
    // At home nothing is marked new.
    setStage("Home");
    // The Wood above was added on the Field stage and may have left a mark of its own.
    db().mNewItems.clear();
    add(0, "Bone", 1);
    EXPECT_TRUE(db().mNewItems.empty());
}

TEST_F(InventoryTest, AlreadyItemKeysWrapAndKeyItemStatistics) {
    const iDatabase* wood = find(0, "Wood");
    add(0, "Wood", 1);
    // Wood is in category 0, so its key equals its code hash.
    EXPECT_TRUE(db().mAlreadyItems.count(wood->mCode + 0u));
    // The key is the code hash plus the category, wrapping at 32 bits.
    auto wrapping = makeDatabaseEntry(6, "Wrap", 9);
    // In category 6 this gives 0xFFFFFFFE + 6 = 0x100000004, of which the low 32 bits are 4.
    wrapping->mCode = 0xFFFFFFFEu;
    // The entry is moved into the database, so from here on it is reached through the returned
    // pointer.
    const iDatabase* wrap = db().registDatabase(std::move(wrapping));
    EXPECT_EQ(cSpecDb::getAlreadyKey(wrap), 4u);
    cSpecDb::ITEM_ADD_T request;
    request.mpDatabase = wrap;
    request.mCount = 1;
    db().addItem(request);
    EXPECT_TRUE(db().mAlreadyItems.count(4u));
    EXPECT_TRUE(db().isAlreadyItem(wrap));
    EXPECT_FALSE(db().isAlreadyItem(nullptr));

    mWorld.mStatistics.clear();
    add(6, "Heisho_A", 1);
    add(6, "Heisho_B", 1);
    add(6, "Nousho_A", 1);
    add(6, "Aburadama", 1);
    // Heisho_A and Heisho_B raise one shared statistic, hence the 1 and the 2. Aburadama is in the
    // same category but has no statistic.
    EXPECT_EQ(mWorld.mStatistics,
              (std::vector<std::string>{"Stat_Heisho=1", "Stat_Heisho=2", "Stat_Nousho=1"}));
}

TEST_F(InventoryTest, RemovesAndCounts) {
    setStage("Field");
    add(0, "Wood", 10);
    add(0, "Stone", 4);
    // The cases run on one inventory, each starting from what the last one left. A count of 0
    // takes the whole stack, as with the 4 stones. The indexes 5 and -1 are out of range and
    // remove nothing. Asking for 9 of the last 7 wood returns 7.
    const struct {
        int32_t mIndex;
        int32_t mCount;
        int32_t mRemoved;
        std::vector<std::string> mLeft;
    } cases[] = {
        {0, 3, 3, {"Wood:7", "Stone:4"}}, {1, 0, 4, {"Wood:7"}}, {5, 1, 0, {"Wood:7"}},
        {-1, 1, 0, {"Wood:7"}},           {0, 9, 7, {}},
    };
    mWorld.mGetItems.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mIndex) + " " + std::to_string(c.mCount));
        EXPECT_EQ(db().removeItem(c.mIndex, c.mCount, true), c.mRemoved);
        EXPECT_EQ(inventory(), c.mLeft);
    }
    ASSERT_EQ(mWorld.mGetItems.size(), 3u) << "a lost-item line per removal";
    EXPECT_FALSE(mWorld.mGetItems[0].mbGained);
    // A lost-item line carries the amount really taken, 7 of the 9 asked for.
    EXPECT_EQ(mWorld.mGetItems[2].mCount, 7);

    // Food: the inventory first, then the first granary stack.
    const iDatabase* boar = find(1, "Meat_Boar");
    // The stage at the time of the add decides the place: ten units go to the granary here, then
    // three to the bag from the Field.
    setStage("Home");
    add(1, "Meat_Boar", 10);
    setStage("Field");
    add(1, "Meat_Boar", 3);
    EXPECT_EQ(db().getItemCount(boar), 13u);
    // The return value is the shortfall, unlike removeItem, which returns the amount removed. Here
    // 3 come from the bag and 2 from the granary, so nothing is short and 10 - 2 = 8 remain
    // stored.
    EXPECT_EQ(db().removeItemByDatabase(boar, 5, false), 0);
    EXPECT_EQ(db().findItemIndex(boar), -1);
    EXPECT_EQ(db().getGranary()[0]->getCount(), 8);
    // Unlike in removeItem, 0 removes nothing here, and a negative count comes back unchanged. The
    // total of 14 further down confirms that the 8 units were left alone.
    EXPECT_EQ(db().removeItemByDatabase(boar, 0, false), 0);
    EXPECT_EQ(db().removeItemByDatabase(boar, -2, false), -2);
    EXPECT_EQ(db().removeItemByDatabase(find(0, "Wood"), 4, false), 4) << "nothing owned";
    // Every granary stack counts (several exist only after loading a save).
    auto second = std::make_unique<cReserveFood>(boar, 77, 0);
    // The first stack still holds 8, so the two together make 14.
    second->setCount(6);
    db().insertGranary(std::move(second));
    EXPECT_EQ(db().getItemCount(boar), 14u);
    // The first stack gives its 8 units and 10 - 8 = 2 stay short, although the second stack could
    // have covered them.
    EXPECT_EQ(db().removeItemByDatabase(boar, 10, false), 2) << "only the first stack is tried";
    EXPECT_EQ(db().getItemCount(boar), 6u);
    EXPECT_EQ(db().getItemCount(nullptr), 0u);

    // Unstackable pieces are one object each: what the count sees, the removal takes, in
    // inventory order, with a lost-item line per piece.
    const iDatabase* sword = find(3, "Sword_1H");
    cDbItem* pieces[3];
    for (cDbItem*& piece : pieces) piece = add(3, "Sword_1H", 1);
    // Taken before the removal, which destroys two of the objects and leaves their pointers
    // dangling; the survivor is then recognised by its handle.
    const uint32_t lastHandle = pieces[2]->getHandle();
    EXPECT_EQ(db().getItemCount(sword), 3u);
    mWorld.mGetItems.clear();
    // The count spans objects: two pieces go in one call, and the third is the one that remains.
    EXPECT_EQ(db().removeItemByDatabase(sword, 2, true), 0);
    EXPECT_EQ(db().getItemCount(sword), 1u);
    EXPECT_EQ(mWorld.mGetItems.size(), 2u);
    ASSERT_GE(db().findItemIndex(sword), 0);
    EXPECT_EQ(db().getItem(static_cast<size_t>(db().findItemIndex(sword)))->getHandle(), lastHandle);
    EXPECT_EQ(db().removeItemByDatabase(sword, 4, false), 3) << "one piece was left to take";
    EXPECT_EQ(db().getItemCount(sword), 0u);
}

TEST_F(InventoryTest, Kohaku) {
    // addKohaku is not handed this object, yet its flags decide whether a gain is shown, so the
    // HUD has to live for the whole test.
    Vx::sHud hud;
    db().mKohaku = 50;
    // The balance of 50 stops at 0 rather than going to -50, while the displayed gain keeps the
    // full -100 that was asked for.
    db().addKohaku(-100, true);
    EXPECT_EQ(db().getKohaku(), 0);
    EXPECT_TRUE(mTickets.empty()) << "no message for a loss";
    EXPECT_EQ(db().mKohakuGain.load(), -100);
    EXPECT_EQ(db().mKohakuTimer.load(), 240.0f);

    // The game process's tick: the timer runs down and the gain is zeroed.
    db().mKohakuTimer = 0.0f;
    db().mKohakuGain = 0;
    // One below the cap, so that adding 5 stops at 999999999.
    db().mKohaku = 999999998;
    db().addKohaku(5, false);
    EXPECT_EQ(db().getKohaku(), 999999999);
    EXPECT_EQ(mTickets, std::vector<std::string>{"kohaku 5"}) << "the amount asked for";
    EXPECT_EQ(db().mKohakuGain.load(), 0) << "not shown";
    EXPECT_EQ(db().mKohakuTimer.load(), 0.0f);

    // The sum is taken in 64 bits: the largest amount on 1 does not wrap negative.
    db().mKohaku = 1;
    db().addKohaku(2147483647, false);
    EXPECT_EQ(db().getKohaku(), cSpecDb::kKohakuMax);
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
    // literal.
    db().addKohaku(-2147483647 - 1, false);
    EXPECT_EQ(db().getKohaku(), 0);

    // While the HUD hides texts the gain is not shown.
    hud.mGlobalFlags = 0x2;
    db().addKohaku(7, true);
    EXPECT_EQ(db().mKohakuGain.load(), 0);
    // Another flag bit does not hide the gain. The result is 7 and not 14, so the amount added
    // while texts were hidden is not made up for later.
    hud.mGlobalFlags = 0x1;
    db().addKohaku(7, true);
    EXPECT_EQ(db().mKohakuGain.load(), 7);
}

// Items are written as category, code and count, and skills as slot and code. Broken entries stand
// between good ones, so the test also shows that one bad entry does not stop those after it. The
// second element of "Basic" must be ignored.
const char* const kDefaultItems = R"({"Basic":[{
    "Items":["Weapon:Sword_1H:1", "Weapon:Club_1H:1", "Weapon:Spear_2H:1", "Armor:Hat:1", "Armor:Robe:1",
             "Item:Wood:5", "Item:Wood", "Bogus:Wood:1", "Item:Nothing:1", "Food:Meat_Boar:3"],
    "Skills":["AN:Spin", "AU:Dash", "XX:Spin", "AD:Nothing", "AN"]}, {"Items":["Item:Stone:1"]}]})";

TEST_F(InventoryTest, DefaultInventory) {
    // Slot 1 is taken: the spear stays in the bag.
    cDbItem* worn = add(3, "Hoshidama_2H", 1);
    heroine().equipItem(1, worn, true);
    // Adding the worn weapon may itself have left a mark and a line, which would spoil the checks
    // for empty lists below.
    db().mNewItems.clear();
    mWorld.mGetItems.clear();
    writeData("Param/Game/DefaultItem.json", kDefaultItems);
    mark();
    db().initializeDefaultInventory();
    const std::string lines = logSinceMark();
    for (const char* warning : {"Item Code correct:Item:Wood", "Unknown Item Category:Bogus",
                                "Item Database not found:Item,Nothing", "Unknown Skill Slot:XX",
                                "Skill not found:Nothing", "Skill Code correct:AN"}) {
        EXPECT_EQ(countSinceMark(std::string("cSpecDb::initializeDefaultInventory: ") + warning), 1u)
            << warning;
    }
    // The five come from "Item:Wood:5" alone: the entry without a count and the one with the
    // unknown category add nothing.
    EXPECT_EQ(db().getItemCount(find(0, "Wood")), 5u);
    EXPECT_EQ(db().getItemCount(find(1, "Meat_Boar")), 3u);
    EXPECT_EQ(db().findItemIndex(find(0, "Stone")), -1) << "only the first element of \"Basic\"";
    EXPECT_TRUE(db().mNewItems.empty()) << "not marked new";
    EXPECT_TRUE(mWorld.mGetItems.empty()) << "no got-item lines";

    EXPECT_EQ(heroine().mEquipment[0]->getDatabase(), find(3, "Sword_1H")) << "the first one-handed weapon";
    EXPECT_EQ(heroine().mEquipment[1], worn);
    EXPECT_EQ(heroine().mEquipment[2]->getDatabase(), find(4, "Robe"));
    EXPECT_EQ(heroine().mEquipment[3], nullptr) << "only body armour";
    auto* spin = static_cast<cSkillAttack*>(db().findSkill(7, Vx::hashString("Spin")));
    auto* dash = static_cast<cSkillAttack*>(db().findSkill(7, Vx::hashString("Dash")));
    // The skill's prefix chooses the slot: AN leads to index 0 and AU to index 2.
    EXPECT_EQ(heroine().mSkillAttacks[0], spin);
    EXPECT_EQ(heroine().mSkillAttacks[2], dash);
    EXPECT_EQ(dash->mLevel, 0) << "learned";

    // The first empty menu gets the preserve; the meal is eaten, its hour forgotten.
    const cSpecFood& food = *mSpec->getFood();
    EXPECT_EQ(food.mMenus[0].mpDatabase, find(2, "Staple_Preserve"));
    EXPECT_EQ(food.mHungry, 1.0f);
    EXPECT_EQ(food.mLastDinnerHour, -1.0f);

    // A new game resets the skills.
    db().clearItems();
    // A level of -1 means not learned. Dash falls back to it, while Spin stays at 0 because it
    // does not depend on the default inventory.
    EXPECT_EQ(dash->mLevel, -1);
    EXPECT_EQ(spin->mLevel, 0) << "known from the start";
}

TEST_F(InventoryTest, DefaultInventoryOfTheWrongShapeOrMissing) {
    // The JSON is valid in each case and only its shape is wrong. A bad value costs just itself:
    // in the fifth case the 3 is reported and the wood after it is still added.
    const struct {
        const char* mJson;
        const char* mWarning;
        std::vector<std::string> mItems;
    } cases[] = {
        {"[1]", "the root is not an object", {}},
        {R"({"Basic":{}})", "\"Basic\" is not an array beginning with an object", {}},
        {R"({"Basic":[5]})", "\"Basic\" is not an array beginning with an object", {}},
        {R"({"Basic":[{"Items":"Item:Wood:1", "Skills":["AN:Spin"]}]})", "\"Items\" is not an array", {}},
        {R"({"Basic":[{"Items":[3, "Item:Wood:2"], "Skills":{}}]})",
         "\"Items\" holds a value that is not a string",
         {"Wood:2"}},
        {R"({"Basic":[{"Skills":[["AN:Spin"]]}]})", "\"Skills\" holds a value that is not a string", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mJson);
        db().clearItems();
        picojson::value root;
        // parse returns an error text, so an empty one means success.
        ASSERT_TRUE(picojson::parse(root, c.mJson).empty());
        mark();
        db().initializeDefaultInventory(root, "Default.json");
        EXPECT_EQ(countSinceMark(std::string(c.mWarning) + " (Default.json)"), 1u) << logSinceMark();
        EXPECT_EQ(inventory(), c.mItems);
        EXPECT_EQ(mSpec->getFood()->mMenus[0].mpDatabase, find(2, "Staple_Preserve")) << "set-up goes on";
    }
    // This test has written no default item file, so the overload that loads it by path must
    // report it missing and add nothing.
    db().clearItems();
    mark();
    db().initializeDefaultInventory();
    EXPECT_EQ(
        countSinceMark("cSpecDb::initializeDefaultInventory: Resource Not Found Param/Game/DefaultItem.json"),
        1u);
    EXPECT_TRUE(inventory().empty());
}

TEST_F(InventoryTest, ScenarioItems) {
    // Scenario 204 gives nothing and 205 gives the first set. 708 adds the two weapons and
    // includes the 205 set, although each case starts from an empty inventory.
    const struct {
        uint16_t mScenario;
        std::vector<std::string> mItems;
    } cases[] = {
        {204, {}},
        {205, {"Seasoning_Abura:100", "Aburadama:1"}},
        {708, {"Seasoning_Abura:100", "Hoshidama_1H:1", "Hoshidama_2H:1", "Aburadama:1"}},
    };
    setStage("Field");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mScenario);
        db().clearItems();
        mWorld.mGetItems.clear();
        db().addScenarioItems(c.mScenario);
        EXPECT_EQ(inventory(), c.mItems);
        EXPECT_TRUE(mWorld.mGetItems.empty()) << "no got-item lines";
    }
    // Again: the stackable ones add up, the weapons are not given twice.
    db().addScenarioItems(708);
    // The second call makes 100 + 100 = 200 abura and 1 + 1 = 2 Aburadama.
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Seasoning_Abura:200", "Hoshidama_1H:1",
                                                     "Hoshidama_2H:1", "Aburadama:2"}));
}

TEST_F(InventoryTest, NewGameThroughTheGameState) {
    // The file must be in place before setup, which fills the new game from it.
    writeData("Param/Game/DefaultItem.json", kDefaultItems);
    makeSpec();
    mSpec->setup();
    // Taken after makeSpec, because the state has been rebuilt; entries and characters are looked
    // up in the new one from here on.
    cSpecDb& fresh = *mSpec->getDb();
    EXPECT_EQ(fresh.getItemCount(fresh.getDatabase(0, "Wood")), 5u);
    EXPECT_EQ(mSpec->getCharacter(0)->mEquipment[0]->getDatabase(), fresh.getDatabase(3, "Sword_1H"));
    // Slot 1 is free this time, so the spear is equipped instead of staying in the bag.
    EXPECT_EQ(mSpec->getCharacter(0)->mEquipment[1]->getDatabase(), fresh.getDatabase(3, "Spear_2H"));
    EXPECT_EQ(mSpec->getCharacter(0)->mSkillAttacks[2], fresh.findSkill(7, Vx::hashString("Dash")));
}

// The result is a set of bits: 0x01 there is no recipe or the workshop is not rebuilt, 0x02 a
// material is short, 0x04 a material is worn, 0x08 the materials have been obtained at some time,
// 0x10 the equipment itself is owned. For example, 0x0E is 0x02 + 0x04 + 0x08.
TEST_F(InventoryTest, MaterialCheck) {
    const auto* craft = static_cast<const iEquipDatabase*>(find(3, "Craft_1H"));  // Wood/3, Meat_Boar/2, Robe
    const auto* saiken = static_cast<const iEquipDatabase*>(find(4, "SaikenRobe"));
    const auto* weapon = static_cast<const iEquipDatabase*>(find(3, "Saiken_1H"));
    const auto* rare = static_cast<const iEquipDatabase*>(find(3, "Rare_1H"));  // Stone
    std::vector<cItemData> owned;
    EXPECT_EQ(static_cast<const iEquipDatabase*>(find(3, "Spear_2H"))->checkMaterials(&owned), 0x01)
        << "no materials";
    EXPECT_EQ(rare->checkMaterials(), 0x02) << "missing and never obtained";
    EXPECT_EQ(craft->checkMaterials(&owned), 0x02);
    EXPECT_TRUE(owned.empty());
    add(0, "Stone", 1);
    // Clearing the items keeps the record of what was once obtained, which is what turns 0x02 into
    // 0x0A.
    db().clearItems();
    EXPECT_EQ(rare->checkMaterials(), 0x0A) << "missing, but obtained before";

    setStage("Field");
    add(0, "Wood", 3);
    // Craft_1H needs two boar: one lies in the bag and the other comes from the granary, so
    // neither place is enough alone.
    add(1, "Meat_Boar", 1);
    setStage("Home");
    add(1, "Meat_Boar", 1);  // the granary's first stack counts too
    cDbItem* robe = add(4, "Robe", 1);
    EXPECT_EQ(craft->checkMaterials(&owned), 0x08) << "everything there";
    EXPECT_EQ(owned.size(), 3u);
    // Two of the three wood remain, which sets the short bit while the obtained bit stays.
    db().removeItemByDatabase(find(0, "Wood"), 1, false);
    EXPECT_EQ(craft->checkMaterials(), 0x0A) << "short";
    heroine().equipItem(2, robe, true);
    EXPECT_EQ(craft->checkMaterials(), 0x0E) << "a material is worn";
    add(3, "Craft_1H", 1);
    EXPECT_EQ(craft->checkMaterials(), 0x1E) << "the equipment is owned";

    // The rebuilt workshop: per category, or free play.
    db().clearItems();
    add(0, "Wood", 9);
    EXPECT_EQ(saiken->checkMaterials(), 0x09);
    EXPECT_EQ(weapon->checkMaterials(), 0x09);
    resident("Param/Game/EventFlag.csv",
             flagTable({"FreePlay,bool,0,1,-", "699_Sub_Dud_HataoriSaiken_End,bool,0,1,-",
                        "699_Sub_Duvad_KajiGoyaSaiken_End,bool,0,1,-"}));
    cSpecEvent& event = *mSpec->getEvent();
    // Setup has to follow the flag table, since the flags set by name below come from it. Loading
    // them unset changes nothing yet.
    event.setup();
    EXPECT_EQ(saiken->checkMaterials(), 0x09);
    event.setFlagByName("699_Sub_Dud_HataoriSaiken_End", true);
    EXPECT_EQ(saiken->checkMaterials(), 0x08);
    EXPECT_EQ(weapon->checkMaterials(), 0x09) << "the armour workshop is not the smithy";
    // The smithy's own flag is still unset, so free play alone lifts the 0x01 from the weapon.
    event.setFlagByName("FreePlay", true);
    EXPECT_EQ(weapon->checkMaterials(), 0x08);
}

TEST_F(InventoryTest, DishNamesFromTheGranary) {
    setStage("Home");
    auto* rice = static_cast<cReserveFood*>(add(1, "Grain_Rice", 2));
    // The dish name takes its rice variety from the granary stack, found through the handle in the
    // menu's uses. The comment text takes it from the menu's own mpMainFood and shows "?" until
    // that is set.
    rice->mpMainFood = find(1, "Grain_Koshihikari");
    const auto* onigiri = static_cast<const cCookingDatabase*>(find(2, "Staple_Onigiri"));
    cFoodMenu menu;
    menu.mpDatabase = onigiri;
    menu.mUses.emplace_back(rice->getHandle(), rice->getDatabase(), 1);
    EXPECT_EQ(onigiri->getDisplayName(menu), "Grain_Koshihikari Onigiri");
    EXPECT_EQ(onigiri->getDisplayComment(menu), "Made of ?");
    menu.mpMainFood = find(1, "Grain_Koshihikari");
    EXPECT_EQ(onigiri->getDisplayComment(menu), "Made of Grain_Koshihikari");

    // Each row stops the name lookup one step later: the closing ~ is absent, the food is unknown,
    // the menu does not use the food, or the handle 12345 matches no stack. The text must come
    // back unchanged each time.
    const struct {
        const char* mText;
        std::vector<cFoodStuffUse> mUses;
        const char* mResult;
        const char* mLog;
    } cases[] = {
        {"~Source_Grain_Rice Bad", {}, "~Source_Grain_Rice Bad", "cCookingDatabase::getName: Bad name"},
        {"~Source_Nothing~",
         {},
         "~Source_Nothing~",
         "cCookingDatabase::getName: Food not found ~Source_Grain_Rice~ Onigiri - Nothing"},
        {"~Source_Grain_Rice~",
         {},
         "~Source_Grain_Rice~",
         "cCookingDatabase::getName: Food not found Use Menu Grain_Rice"},
        {"~Source_Grain_Rice~",
         {cFoodStuffUse(12345, rice->getDatabase(), 1)},
         "~Source_Grain_Rice~",
         "cCookingDatabase::getName: Reserve Food not found Grain_Rice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLog);
        cFoodMenu broken;
        broken.mUses = c.mUses;
        // getName edits the string it is given, so it gets a copy of the case's text.
        std::string text = c.mText;
        mark();
        onigiri->getName(text, broken);
        EXPECT_EQ(text, c.mResult);
        EXPECT_EQ(countSinceMark(c.mLog), 1u) << logSinceMark();
    }
}

}  // namespace
}  // namespace yoha::test
