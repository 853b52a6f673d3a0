/*
 * Checks stored food from the day it is put away until it spoils, is taken out or leaves a menu
 * short. The fixture works on the Home stage, so adding food fills a granary stack of dated units
 * rather than the bag. Tests set the day before adding, move it forward, call updateGranary and
 * read back the days left. Stack pointers are borrowed and die with their stack, so a stack has to
 * be looked up again after a step that may have emptied it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "InventoryTestSupport.h"
#include "file/GameReadCallbacks.h"
#include "game/file/GameTableSupport.h"

namespace yoha::test {
namespace {

class GranaryTest : public InventoryFixture {
protected:
    void SetUp() override {
        InventoryFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        // The spoilage messages take their wording from here, with the food's name in place of
        // ~Item~, as in "Meat_Boar spoiled (2)".
        resident("Text/Game.csvtxt",
                 csvTable({"Key", "Japanese", "English"}, {{"BadFood", "~Item~ spoiled", "~Item~ spoiled"}}));
        setStage("Home");
    }
    cReserveFood* stack(const std::string& code) {
        const int32_t index = db().findGranaryIndex(find(1, code));
        return index < 0 ? nullptr : db().getGranary()[static_cast<size_t>(index)].get();
    }
    // A missing stack gives the same empty list as one without units, so callers that must tell
    // them apart also check stack() for null. Sorting makes comparisons independent of unit order.
    static std::vector<int> daysLeft(const cReserveFood* food) {
        std::vector<int> days;
        if (food) {
            for (const cReserveFood::UNIT_T& unit : food->mUnits) days.push_back(unit.mDaysLeft);
        }
        std::sort(days.begin(), days.end());
        return days;
    }
    // A stack with units of the given days left, stored today.
    cReserveFood* stackWithDays(const std::string& code, const std::vector<int>& days) {
        // The cast relies on the add landing in the granary, and the indexes on the food having no
        // stack yet. Days must fit in 0 to 255.
        cReserveFood* food = static_cast<cReserveFood*>(add(1, code, static_cast<uint16_t>(days.size())));
        for (size_t i = 0; i < days.size(); ++i) food->mUnits[i].mDaysLeft = static_cast<uint8_t>(days[i]);
        return food;
    }
};

TEST_F(GranaryTest, UnitsAgeDayByDay) {
    // Boar keeps 3 days, rice never spoils; with one unit of ice everything else keeps a day.
    const struct {
        const char* mWhat;
        bool mbIce;
        int32_t mDay;
        std::vector<int> mBoar;
        std::vector<int> mRice;
    } cases[] = {
        {"a day later", false, 101, {2, 2}, {255, 255, 255}},
        {"two days", false, 102, {1, 1}, {255, 255, 255}},
        {"spoiled", false, 103, {}, {255, 255, 255}},
        {"iced", true, 103, {1, 1}, {255, 255, 255}},
        {"iced long after", true, 130, {1, 1}, {255, 255, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        db().clearGranary();
        // The ice sits in the bag, so clearing the granary alone would leave it to cool the next
        // case.
        db().clearItems();
        setToday(100);
        add(1, "Meat_Boar", 2);
        add(1, "Grain_Rice", 3);
        if (c.mbIce) add(1, "Seasoning_Ice", 1, 0x40);  // in the bag: it keeps the granary cool
        ASSERT_EQ(daysLeft(stack("Meat_Boar")), (std::vector<int>{3, 3}));
        // Boar stored on day 100 with 3 days has 1 left on day 102 and is gone on day 103. With
        // ice it stops at 1, even on day 130. Rice stays at 255.
        setToday(c.mDay);
        db().updateGranary();
        EXPECT_EQ(daysLeft(stack("Meat_Boar")), c.mBoar);
        EXPECT_EQ(daysLeft(stack("Grain_Rice")), c.mRice);
        if (c.mBoar.empty()) {
            EXPECT_EQ(stack("Meat_Boar"), nullptr) << "an empty stack is deleted";
        }
    }
}

TEST_F(GranaryTest, IceSpoilsFiveADayAndKeepsTheRest) {
    setToday(10);
    add(1, "Seasoning_Ice", 8);
    add(1, "Meat_Boar", 1);
    setToday(20);
    // Ten days have passed, yet one update takes five of the eight ice units: the loss follows
    // updates, not elapsed days.
    db().updateGranary();
    EXPECT_EQ(daysLeft(stack("Seasoning_Ice")), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(daysLeft(stack("Meat_Boar")), std::vector<int>{1});
    EXPECT_EQ(db().getItemCount(find(0, "BadFood")), 5u);
    // The day has not moved, but the three ice units left are fewer than an update takes, and
    // without them the boar goes too.
    db().updateGranary();
    db().updateGranary();
    EXPECT_EQ(stack("Seasoning_Ice"), nullptr);
    EXPECT_EQ(stack("Meat_Boar"), nullptr) << "the ice is gone";
}

TEST_F(GranaryTest, SpoilageProductsAndOneLinePerFood) {
    setToday(40);
    add(1, "Meat_Deer", 8);  // Bone/2 and a product the databases lack
    add(1, "Vegetable_Leek", 1);
    add(1, "Meat_Boar", 2);
    add(0, "Wood", 1);
    mWorld.mMsgLog.clear();
    mWorld.mGetItems.clear();
    setToday(50);
    mark();
    db().updateGranary();
    EXPECT_TRUE(db().getGranary().empty());
    // The lines come in item order, although the deer was added first, and a single unit gets no
    // count in brackets.
    ASSERT_EQ(mWorld.mMsgLog.size(), 3u);
    EXPECT_EQ(mWorld.mMsgLog[0].mText, "Meat_Boar spoiled (2)");
    EXPECT_EQ(mWorld.mMsgLog[1].mText, "Meat_Deer spoiled (8)");
    EXPECT_EQ(mWorld.mMsgLog[2].mText, "Vegetable_Leek spoiled");
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, 0xFFFFFFFFu);
    // One leek and two boar make BadFood:3. Eight deer make 8 * 2 = 16 bones and no BadFood.
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Wood:1", "BadFood:3", "Bone:16"}))
        << "sorted afterwards";
    EXPECT_TRUE(mWorld.mGetItems.empty()) << "products come without got-item lines";
    EXPECT_EQ(countSinceMark("cSpecDb::getDatabase: Failed Category:0(Item)"), 1u) << "the missing product";
}

TEST_F(GranaryTest, CountsChooseTheUnitsToKeep) {
    cReserveFood* leek = stackWithDays("Vegetable_Leek", {1, 5, 255, 2, 3});
    // The units with 1, 2 and 3 days go, since a removal takes those closest to spoiling.
    EXPECT_EQ(db().removeGranaryItem(0, 3, false), 3);
    EXPECT_EQ(daysLeft(leek), (std::vector<int>{5, 255}));

    db().clearGranary();
    setToday(200);
    // This gives 199 units for each value from 0 to 4. Adding 10 makes 1005, six over the cap of
    // 999.
    std::vector<int> older(995);
    for (size_t i = 0; i < older.size(); ++i) older[i] = static_cast<int>(i % 5);
    cReserveFood* boar = stackWithDays("Meat_Boar", older);
    // The units were stored today, on day 200. An older date sets them apart from the ten added
    // next.
    for (cReserveFood::UNIT_T& unit : boar->mUnits) unit.mStored = 150;
    EXPECT_EQ(add(1, "Meat_Boar", 10), boar);
    ASSERT_EQ(boar->getCount(), 999);
    ASSERT_EQ(boar->mUnits.size(), 999u);
    const std::vector<int> days = daysLeft(boar);
    EXPECT_EQ(std::count_if(boar->mUnits.begin(), boar->mUnits.end(),
                            [](const cReserveFood::UNIT_T& unit) { return unit.mStored == 200; }),
              10)
        << "the ten new ones stay";
    EXPECT_EQ(std::count(days.begin(), days.end(), 0), 199 - 6) << "six of the soonest to spoil went";

    // Counts below and at the cap, and a count that grows adds units dated today.
    EXPECT_EQ(boar->setCount(1500), 999);
    // Shrinking keeps the units with the most days: the fresh boar has 3, so two of the older ones
    // with 4 remain.
    EXPECT_EQ(boar->setCount(2), 2);
    EXPECT_EQ(daysLeft(boar), (std::vector<int>{4, 4}));
    EXPECT_EQ(boar->setCount(4), 4);
    EXPECT_EQ(boar->mUnits.back().mStored, 200);
    EXPECT_EQ(boar->setCount(0), 0);
    EXPECT_TRUE(boar->mUnits.empty());

    EXPECT_EQ(db().removeGranaryItem(7, 1, false), 0) << "no such stack";
    EXPECT_EQ(db().removeGranaryItemByDatabase(find(1, "Grain_Rice"), 1, false), 0);
    EXPECT_EQ(db().addGranary(add(0, "Wood", 1)), nullptr) << "not food";
}

TEST_F(GranaryTest, RemovalsEmptyTheMenusThatNeedTheStack) {
    cReserveFood* rice = static_cast<cReserveFood*>(add(1, "Grain_Rice", 5));
    cReserveFood* boar = static_cast<cReserveFood*>(add(1, "Meat_Boar", 2));
    cSpecFood& food = *mSpec->getFood();
    const auto menu = [&](uint8_t slot, cReserveFood* stack, uint16_t units) {
        food.mMenus[slot].mpDatabase = find(2, "Staple_Onigiri");
        food.mMenus[slot].mUses = {cFoodStuffUse(stack->getHandle(), stack->getDatabase(), units)};
    };
    // Each case starts with 5 rice. Taking 1 leaves the 4 that menu 1 needs; taking 2 leaves 3,
    // which still serves menu 0. A removal of 0 takes the whole stack, and locked menus keep their
    // uses even then.
    const struct {
        const char* mWhat;
        bool mbLocked;
        int32_t mRemove;
        std::vector<bool> mEmpty;  // menus 0-2 afterwards
    } cases[] = {
        {"enough left for both", false, 1, {false, false, false}},
        {"menu 1 needs 4", false, 2, {false, true, false}},
        {"a meal is eating", true, 0, {false, false, false}},
        {"the stack went", false, 0, {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // A case that took the whole stack has left this pointer dangling, so a new stack must
        // exist before setCount uses it.
        if (!stack("Grain_Rice")) rice = static_cast<cReserveFood*>(add(1, "Grain_Rice", 5));
        rice->setCount(5);
        menu(0, rice, 1);
        menu(1, rice, 4);
        menu(2, boar, 2);
        cSpecFood::lockMenus = c.mbLocked ? 1 : 0;
        db().removeGranaryItem(static_cast<uint32_t>(db().findGranaryIndex(rice->getDatabase())), c.mRemove,
                               true);
        // The lock is static and would otherwise carry over into later cases and tests.
        cSpecFood::lockMenus = 0;
        for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(food.mMenus[i].isEmpty(), c.mEmpty[i]) << int(i);
    }
    ASSERT_FALSE(mWorld.mGetItems.empty());
    EXPECT_FALSE(mWorld.mGetItems.back().mbGained) << "a lost-item line";
}

TEST_F(GranaryTest, FindAndCountStacks) {
    const iDatabase* boar = find(1, "Meat_Boar");
    EXPECT_EQ(db().findGranaryIndex(boar), -1);
    EXPECT_EQ(db().findGranaryIndex(nullptr), -1);
    add(1, "Meat_Boar", 2);
    add(1, "Grain_Rice", 2);
    // Stacks are in item order: meat is sub-category 0, grain 4.
    EXPECT_EQ(db().findGranaryIndex(boar), 0);
    EXPECT_EQ(db().findGranaryIndex(find(1, "Grain_Rice")), 1);
    db().clearGranary();
    EXPECT_TRUE(db().getGranary().empty());
}

}  // namespace
}  // namespace yoha::test
