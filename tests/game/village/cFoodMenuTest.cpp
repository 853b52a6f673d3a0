/*
 * Builds cFoodMenu objects by hand and checks what they count, consume and produce against a
 * granary of known size. The tests put stacks into the database, mostly wrap them with use() and
 * recipe(), call the menu operations, then compare stack counts, dinner slots, got-item lines and
 * the log. A use refers to its stack by handle, so a menu can outlive the stack it names, and
 * several cases depend on that. The last test follows a meal on to the heroine's bonuses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FoodTestSupport.h"

namespace yoha::test {
namespace {

class cFoodMenuTest : public FoodFixture {
protected:
    void SetUp() override {
        FoodFixture::SetUp();
        setStage("Home");
    }
    // A second stack of a food that already has one (the granary adds to the first).
    cReserveFood* extraStack(const std::string& code, int32_t units) {
        // The new handle keeps this stack apart from the first one of the same food; uses find
        // their stack by handle, not by food.
        auto stack = std::make_unique<cReserveFood>(find(1, code), db().newHandle(), units);
        // One mUnits entry per unit, so the list is as long as the count given to the constructor.
        stack->mUnits.resize(static_cast<size_t>(units));
        return db().insertGranary(std::move(stack));
    }
    static cFoodMenu recipe(const iDatabase* product, std::vector<cFoodStuffUse> uses,
                            const iDatabase* mainFood = nullptr) {
        cFoodMenu menu;
        menu.mpDatabase = product;
        menu.mUses = std::move(uses);
        menu.mpMainFood = mainFood;
        return menu;
    }
    // Reads handle and food from a live stack, so it must run before the stack is removed. Tests
    // that need a missing stack write cFoodStuffUse(999, ...) instead.
    static cFoodStuffUse use(const cReserveFood* stack, uint16_t units) {
        return cFoodStuffUse(stack->getHandle(), stack->getDatabase(), units);
    }
    // Looks the stack up afresh by handle, so it can be asked after a stack was used up, when a
    // kept pointer would dangle. A missing stack reads as 0.
    int32_t unitsOf(uint32_t handle) {
        const cReserveFood* stack = db().findGranaryByHandle(handle);
        return stack ? stack->getCount() : 0;
    }
    cFoodMenu& slot(uint8_t i) { return mSpec->getFood()->mMenus[i]; }
};

// Two servings of 3 rice take 6 of 7. Slot 1 draws on the same stack and its use is counted once
// per serving, so 6 + 2 = 8 exceeds 7 and the slot is emptied. With the lock held the slot stays
// filled, yet the units are taken all the same.
TEST_F(cFoodMenuTest, ProcessingEmptiesCompetingDinnerSlots) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "menus locked" : "menus free");
        db().clearGranary();
        db().clearItems();
        cReserveFood* rice = granary("Grain_Rice", 7);
        const uint32_t handle = rice->getHandle();
        cReserveFood* boar = granary("Meat_Boar", 4);
        const cFoodMenu kunsei =
            recipe(find(1, "Process_Kunsei"), {use(rice, 3)}, find(1, "Grain_Koshihikari"));
        slot(0) = recipe(find(2, "Staple_Onigiri"), {use(boar, 1)});
        slot(1) = recipe(find(2, "Staple_Onigiri"), {use(rice, 1)});
        cSpecFood::lockMenus.store(locked ? 1 : 0);
        // Cleared after the stacks are added, so the size check below sees only what the
        // processing reports.
        mWorld.mGetItems.clear();
        setStage("Field");  // the product goes into the bag

        kunsei.executeProcessing(2);
        EXPECT_EQ(unitsOf(handle), 1) << "6 of 7 taken";
        EXPECT_EQ(slot(1).isEmpty(), !locked) << "6 + 2 × 1 > 7";
        EXPECT_FALSE(slot(0).isEmpty()) << "another stack";
        const cDbItem* made =
            db().getItem(static_cast<size_t>(db().findItemIndex(find(1, "Process_Kunsei"))));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getCount(), 2);
        EXPECT_EQ(dynamic_cast<const cItemMainFood*>(made)->mpMainFood, find(1, "Grain_Koshihikari"));
        ASSERT_EQ(mWorld.mGetItems.size(), 1u) << "one got-item line, none for the ingredients";
        EXPECT_EQ(mWorld.mGetItems[0].mCount, 2);
        // lockMenus is static and not part of the fixture's state; left at 1 it would keep menus
        // from being emptied in later tests.
        cSpecFood::lockMenus.store(0);
        setStage("Home");
    }
}

TEST_F(cFoodMenuTest, ProcessingChangesNothingItCannotDo) {
    cReserveFood* rice = granary("Grain_Rice", 7);
    const uint32_t handle = rice->getHandle();
    // Wants 5 of the 7 units, so it competes with the oversized cases below. If slots were emptied
    // before the stock was checked, this one would be lost.
    slot(1) = recipe(find(2, "Staple_Onigiri"), {use(rice, 5)});
    // The stale cases fail on the total per stack: 2 servings × 4 = 8 > 7, and 4 + 4 = 8 > 7
    // although each use alone would fit. A null mLog means the log is not checked.
    const struct {
        const char* mWhat;
        cFoodMenu mMenu;
        int32_t mServings;
        const char* mLog;
    } cases[] = {
        {"no product", recipe(nullptr, {use(rice, 1)}), 1, "cFoodMenu::executeProcessing: Type Error"},
        {"a dish", recipe(find(2, "Staple_Onigiri"), {use(rice, 1)}), 1,
         "cFoodMenu::executeProcessing: Type Error"},
        {"no servings", recipe(find(1, "Process_Kunsei"), {use(rice, 1)}), 0, nullptr},
        {"stale: too few units", recipe(find(1, "Process_Kunsei"), {use(rice, 4)}), 2,
         "cFoodMenu::executeProcessing: Not enough ingredients"},
        {"stale: two uses of one stack", recipe(find(1, "Process_Kunsei"), {use(rice, 4), use(rice, 4)}), 1,
         "cFoodMenu::executeProcessing: Not enough ingredients"},
        {"stale: a stack is gone",
         recipe(find(1, "Process_Kunsei"), {use(rice, 1), cFoodStuffUse(999, nullptr, 1)}), 1,
         "cFoodMenu::executeProcessing: Not enough ingredients"},
        {"only uses of nothing", recipe(find(1, "Process_Kunsei"), {use(rice, 0)}), 1,
         "cFoodMenu::executeProcessing: Not enough ingredients"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The same message is expected in several cases, so each counts from its own mark.
        mark();
        mWorld.mGetItems.clear();
        c.mMenu.executeProcessing(c.mServings);
        EXPECT_EQ(unitsOf(handle), 7);
        EXPECT_FALSE(slot(1).isEmpty());
        EXPECT_TRUE(mWorld.mGetItems.empty());
        EXPECT_EQ(db().getItemCount(find(1, "Process_Kunsei")), 0u);
        if (c.mLog) {
            EXPECT_EQ(countSinceMark(c.mLog), 1u) << logSinceMark();
        }
    }

    // A use of nothing beside a real one takes nothing.
    const cFoodMenu withZero = recipe(find(1, "Process_Kunsei"), {use(rice, 0), use(rice, 2)});
    // The use of 0 units sets no limit, which leaves 7 / 2 = 3 servings.
    EXPECT_EQ(withZero.countMakeable(), 3);
    withZero.executeProcessing(1);
    EXPECT_EQ(unitsOf(handle), 5);
    EXPECT_EQ(db().getItemCount(find(1, "Process_Kunsei")), 1u);
}

TEST_F(cFoodMenuTest, Counts) {
    cReserveFood* rice = granary("Grain_Rice", 7);
    cReserveFood* boar = granary("Meat_Boar", 4);
    cReserveFood* rice2 = extraStack("Grain_Rice", 2);
    const iDatabase* product = find(1, "Process_Kunsei");

    // The scarcest stack decides, rounded down: 7 / 2 = 3 rice servings against 4 / 1 = 4 of boar
    // gives 3. With nothing but zero uses the answer is 0, not unlimited.
    const struct {
        const char* mWhat;
        std::vector<cFoodStuffUse> mUses;
        int32_t mMakeable;
    } cases[] = {
        {"no uses", {}, 0},
        {"the fewest", {use(rice, 2), use(boar, 1)}, 3},
        {"a missing stack", {use(rice, 1), cFoodStuffUse(999, find(1, "Grain_Rice"), 1)}, 0},
        {"uses of nothing left out", {use(rice, 3), use(boar, 0)}, 2},
        {"only uses of nothing", {use(boar, 0)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        EXPECT_EQ(recipe(product, c.mUses).countMakeable(), c.mMakeable);
    }

    // Two uses of one stack add up; a missing stack is left out.
    const cFoodMenu menu = recipe(
        product, {use(rice, 2), use(boar, 1), use(rice, 1), cFoodStuffUse(999, nullptr, 4), use(rice2, 1)});
    // For 3 servings the rice needs (2 + 1) × 3 = 9, more than the 7 in stock: needs are added up
    // without checking supply. Entries keep the order of first use, and the second rice stack gets
    // its own.
    const auto needs = menu.collectStackNeeds(3);
    ASSERT_EQ(needs.size(), 3u);
    EXPECT_EQ(needs[0].mpStack, rice);
    EXPECT_EQ(needs[0].mUnits, 9);
    EXPECT_EQ(needs[1].mpStack, boar);
    EXPECT_EQ(needs[1].mUnits, 3);
    EXPECT_EQ(needs[2].mpStack, rice2);
    EXPECT_EQ(needs[2].mUnits, 3);

    // The product may reach 999 owned; a dish is no product.
    const cFoodMenu kunsei = recipe(product, {use(rice, 1)});
    // Nothing is owned yet, so the 7 units of rice are the limit. With 998 owned the room for one
    // more becomes the limit instead.
    EXPECT_EQ(kunsei.countProcessing(), 7);
    setStage("Field");
    add(1, "Process_Kunsei", 998);
    EXPECT_EQ(kunsei.countProcessing(), 1);
    add(1, "Process_Kunsei", 5);
    EXPECT_EQ(kunsei.countProcessing(), 0);
    mark();
    EXPECT_EQ(recipe(find(2, "Staple_Onigiri"), {use(rice, 1)}).countProcessing(), 0);
    EXPECT_EQ(countSinceMark("cFoodMenu::countProcessing: Type Error"), 1u);
}

TEST_F(cFoodMenuTest, TakingFromTheStock) {
    std::vector<cFoodStuffHas> stock = {has(1, "Grain_Rice", 3), has(2, "Meat_Boar", 2),
                                        has(3, "Meat_Deer", 1)};
    cFoodMenu menu;
    // One use for each outcome: 3 - 1 leaves 2, 2 - 2 removes the entry, a use without a food
    // leaves entry 3 alone, and handle 9 matches no entry.
    menu.mUses = {cFoodStuffUse(1, find(1, "Grain_Rice"), 1), cFoodStuffUse(2, find(1, "Meat_Boar"), 2),
                  cFoodStuffUse(3, nullptr, 1), cFoodStuffUse(9, find(1, "Meat_Deer"), 1)};
    menu.takeFromStock(stock);
    EXPECT_EQ(describe(stock), "1:2 3:1") << "used up: gone; without entry or stack: skipped";
}

TEST_F(cFoodMenuTest, MealFromTheGranaryReachesTheHeroine) {
    setToday(0);
    granary("Grain_Rice", 2);
    granary("Grain_Koshihikari", 1);
    granary("Seasoning_Ice", 1);
    const cCookingDatabase* onigiri = dish("Staple_Onigiri");
    cNeedFoodstuffList::RESULT_T result;
    onigiri->mNeeds.collectUsableFoods(result, onigiri, stockOfGranary());
    ASSERT_EQ(result.mMenus.size(), 2u) << "one per rice";
    const cFoodMenu& menu = result.mMenus[1];
    EXPECT_EQ(menu.mpMainFood, find(1, "Grain_Koshihikari"));
    EXPECT_EQ(menu.countMakeable(), 1);

    // The buff has to be stored before updatePassiveEnchants, which turns it into the bonuses and
    // active enchants checked below.
    mSpec->getFood()->mBuff = menu.getFoodBuff();
    heroine().updatePassiveEnchants();
    // Onigiri: Hp ×1.2 of nothing, Strength 50; Koshihikari: Strength 7 and Shikon_A at level 2.
    EXPECT_EQ(heroine().mFoodBonus[0], 0);
    EXPECT_EQ(heroine().mFoodBonus[2], 57);
    ASSERT_EQ(heroine().mActiveEnchants.size(), 1u);
    EXPECT_EQ(heroine().mActiveEnchants[0].mpEntry, find(5, "Shikon_A"));
    EXPECT_EQ(heroine().getEnchantLevel("Shikon_A"), 40) << "powers 1 + 8 + 4 = 13: the fourth value";
}

}  // namespace
}  // namespace yoha::test
