/*
 * Exercises the food state: fullness running down with game time, menus being prepared, placed and
 * offered, and dinner being eaten. The tests fill the granary and the five menu slots through the
 * fixture's helpers, trigger one step, then read the slots back as short texts. Effects outside
 * the food state are checked as well: the heroine's values, messages, statistics, event messages
 * and achievements. Two event variables, FreePlay and 103_DudaviCooking, decide whether preparing
 * yields dishes or just water.
 */
#include "village/cSpecFood.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FoodTestSupport.h"
#include "farming/cSpecTanbo.h"
#include "file/GameReadCallbacks.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "items/cEnchantDatabase.h"
#include "state/cSpecPlayData.h"
#include "system/sAchieve.h"
#include "village/cDinner.h"
#include "village/cEventMessage.h"

namespace yoha::test {
namespace {

class cSpecFoodTest : public FoodFixture {
protected:
    void SetUp() override {
        FoodFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        // These are the two lines told when the stomach runs empty, in this order. Both languages
        // hold the same text, so the chosen language cannot change the result.
        resident("Text/Game.csvtxt",
                 csvTable({"Key", "Japanese", "English"}, {{"Hint_HungryEmpty_00", "hungry 0", "hungry 0"},
                                                           {"Hint_HungryEmpty_01", "hungry 1", "hungry 1"}}));
        resident("Param/Game/EventFlag.csv",
                 flagTable({"FreePlay,bool,0,1,-", "103_DudaviCooking,s32,0,1,-"}));
        // Runs after the flag table above is registered, so that the two cooking variables can be
        // set by name.
        mSpec->getEvent()->setup();
    }

    cSpecFood& food() { return *mSpec->getFood(); }
    // Game time passes and the food state takes its frame step.
    void passHours(double hours) {
        // mFrameAdvance is in years, hence the division. It keeps its value after the step, so
        // another update() would let the same time pass again.
        mSpec->getDate()->mFrameAdvance = hours / GAMEDATE_T::kHoursPerYear;
        food().update();
    }
    // With FreePlay set, preparing makes real dishes; the other way, used in one test, is
    // 103_DudaviCooking at 2.
    void cook() { mSpec->getEvent()->setFlagByName("FreePlay", true); }
    // A menu of the dish using units of granary stacks.
    void menu(uint8_t slot, const char* dish, std::vector<std::pair<cReserveFood*, uint16_t>> uses = {}) {
        // Clearing first drops the uses left by an earlier case. A dish name without characters
        // leaves the slot empty, and the stacks must be alive because their handles are read here.
        cFoodMenu& m = food().mMenus[slot];
        m.clear();
        m.mpDatabase = dish[0] ? find(2, dish) : nullptr;
        for (const auto& [stack, units] : uses)
            m.mUses.emplace_back(stack->getHandle(), stack->getDatabase(), units);
    }
    // The menus as "dish[uses]" per slot, "-" for an empty one.
    std::vector<std::string> menus() {
        std::vector<std::string> out;
        for (const cFoodMenu& m : food().mMenus) {
            std::string text = m.mpDatabase ? m.mpDatabase->mCodeText : "-";
            for (const cFoodStuffUse& use : m.mUses)
                text += " " + (use.mpDatabase ? use.mpDatabase->mCodeText : "?") + "x" +
                        std::to_string(use.mCount);
            out.push_back(text);
        }
        return out;
    }
    // Gives null when the food has no stack. Tests use it where eating may have removed the stack
    // and an older pointer would dangle.
    cReserveFood* stackOf(const std::string& code) {
        const int32_t index = db().findGranaryIndex(find(1, code));
        return index < 0 ? nullptr : db().getGranary()[static_cast<size_t>(index)].get();
    }
};

TEST_F(cSpecFoodTest, FullnessLastsByRateEnchantsAndMode) {
    const auto* hungryLast = entry<cEnchantDatabase>(5, "HungryLast");
    const auto* quick = entry<cEnchantDatabase>(5, "QuickDigest");
    ASSERT_TRUE(hungryLast && quick);
    // The base is 8 hours. Easy mode multiplies by 1.5, QuickDigest halves, and HungryLast 50 adds
    // 50 %. They multiply: 8 × 1.5 × 0.5 = 6, where adding +50 % and -50 % would give 8. An
    // enchant whose third field is 1 belongs to a slot and does not count.
    const struct {
        const char* mWhat;
        uint8_t mDiffic;
        std::vector<ACTIVE_ENCHANT_T> mActive;
        float mHours;
    } cases[] = {
        {"rate 100 %", 1, {}, 8.0f},
        {"easy mode", 0, {}, 12.0f},
        {"QuickDigest", 1, {{quick, 1, 0}}, 4.0f},
        {"QuickDigest in easy mode", 0, {{quick, 1, 0}}, 6.0f},
        {"HungryLast 50", 1, {{hungryLast, 50, 0}}, 12.0f},
        {"HungryLast of a slot only", 1, {{hungryLast, 50, 1}}, 8.0f},
        {"HungryLast 50 and QuickDigest", 1, {{hungryLast, 50, 0}, {quick, 1, 0}}, 6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mSpec->getPlayData()->mBattleDiffic = c.mDiffic;
        heroine().mActiveEnchants = c.mActive;
        EXPECT_FLOAT_EQ(food().calcFullnessHours(), c.mHours);
        // Each case starts full, so one hour must take exactly 1 / hours, for example 1 - 1/8 =
        // 0.875 at the base rate.
        food().mHungry = 1.0f;
        passHours(1.0);
        EXPECT_NEAR(food().mHungry, 1.0f - 1.0f / c.mHours, 1e-5f);
    }
}

TEST_F(cSpecFoodTest, AnEmptyStomachLosesTheBuffAndTellsOnce) {
    // Without a running game process the two hints would be withheld.
    mWorld.mbGameProcess = true;
    menu(0, "Staple_Genmaimeshi");  // HP + 5
    menu(1, "Soup_Miso");           // WP + 4
    ASSERT_TRUE(food().eatDinner());
    ASSERT_FALSE(food().mBuff.mSources.empty());
    ASSERT_EQ(heroine().calcHpMax(), 105u);
    ASSERT_EQ(heroine().calcWpMax(), 54u);
    // Both values sit at the maximum raised by the meal, so losing the buff has to pull them down
    // to the plain 100 and 50.
    heroine().mHp = 105.0f;
    heroine().mWp = 54.0f;

    // Half full at 100 %: four hours empty the stomach exactly.
    food().mHungry = 0.5f;
    passHours(3.0);
    // At 8 hours per full stomach, 3 hours take 0.375 from 0.5.
    EXPECT_NEAR(food().mHungry, 0.125f, 1e-6f);
    EXPECT_TRUE(mWorld.mSystemMessages.empty());
    passHours(1.0);
    EXPECT_EQ(food().mHungry, 0.0f);
    EXPECT_TRUE(food().mBuff.mSources.empty());
    EXPECT_EQ(food().mBuff.mValueAdds, (std::array<int16_t, 7>{}));
    EXPECT_EQ(heroine().mFoodBonus[0], 0) << "the passive enchants were rebuilt";
    EXPECT_EQ(heroine().mHp, 100.0f);
    EXPECT_EQ(heroine().mWp, 50.0f);
    EXPECT_EQ(mWorld.mSystemMessages, (std::vector<std::string>{"hungry 0", "hungry 1"}));

    // Already empty: no second telling.
    passHours(2.0);
    // Two more hours would give -0.25, so the value is held at 0.
    EXPECT_EQ(food().mHungry, 0.0f);
    EXPECT_EQ(mWorld.mSystemMessages.size(), 2u);
}

TEST_F(cSpecFoodTest, HungerHoldsWhileStoppedAndHintsNeedTheGame) {
    // One hour takes 1/8 = 0.125, more than the 0.1 left, so the stomach is empty after the step
    // unless hunger is held. Hidden messages or a missing game process stop only the hints. Action
    // flag 0x1 alone holds hunger; together with 0x2 it does not.
    const struct {
        const char* mWhat;
        std::function<void()> mSet;
        bool mbFalls;
        bool mbHints;
    } cases[] = {
        {"running", [] {}, true, true},
        {"paused", [this] { food().mbHungryPause = 1; }, false, false},
        {"an event scene", [this] { mWorld.mActionFlags = 0x1; }, false, false},
        {"an event scene that lets time go", [this] { mWorld.mActionFlags = 0x3; }, true, true},
        {"her flag", [this] { heroine().mFlags = cSpecCharacter::FLAG_NO_HUNGRY; }, false, false},
        {"no time passes", [this] { mSpec->getDate()->mFrameAdvance = 0.0; }, false, false},
        {"messages hidden", [this] { mWorld.mbSuppress = true; }, true, false},
        {"no game process", [this] { mWorld.mbGameProcess = false; }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Everything is put back to the running state before mSet changes one thing. mFrameAdvance
        // is set before it too, or the case without passing time would be overwritten.
        mWorld = {};
        mWorld.mbGameProcess = true;
        food().mbHungryPause = 0;
        heroine().mFlags = 0;
        food().mHungry = 0.1f;
        mSpec->getDate()->mFrameAdvance = 1.0 / GAMEDATE_T::kHoursPerYear;
        c.mSet();
        food().update();
        EXPECT_EQ(food().mHungry == 0.0f, c.mbFalls);
        EXPECT_EQ(mWorld.mSystemMessages.size(), c.mbHints ? 2u : 0u);
    }
}

TEST_F(cSpecFoodTest, PreparingWaterOnlyUntilTheHeroineCooks) {
    food().prepareMenus();
    EXPECT_EQ(menus(), (std::vector<std::string>{"-", "-", "-", "-", "-"})) << "an empty granary";

    granary("Grain_Rice", 3);
    // A leftover from an earlier meal: preparing clears the old slots before it fills them.
    menu(0, "Soup_Miso");
    mSpec->getEvent()->setIntByName("103_DudaviCooking", 1);
    food().prepareMenus();
    EXPECT_EQ(menus(), (std::vector<std::string>{"-", "-", "-", "-", "Drink_Water"}));
    // The argument says whether water counts as a menu: one slot holds Drink_Water, so the answers
    // are 0 and 1.
    EXPECT_EQ(food().countMenus(false), 0);
    EXPECT_EQ(food().countMenus(true), 1);
    EXPECT_EQ(food().mPrepareCount, 0u) << "the counter rises only for a cooked meal";

    // At 2 the heroine cooks. The counter is still 0, which picks the first staple in the list,
    // and then it rises to 1.
    mSpec->getEvent()->setIntByName("103_DudaviCooking", 2);
    food().prepareMenus();
    EXPECT_EQ(food().mMenus[0].mpDatabase, find(2, "Staple_Doping_Eat"));
    EXPECT_EQ(food().mPrepareCount, 1u);
}

class cSpecFoodNoWaterTest : public cSpecFoodTest {
protected:
    // Set in the constructor because SetUp, which builds the state, runs after it.
    cSpecFoodNoWaterTest() { mbWater = false; }
};

TEST_F(cSpecFoodNoWaterTest, AWaterMealWithoutWaterIsNoMeal) {
    granary("Grain_Rice", 3);
    menu(2, "MainDish_Hot");
    // Rice is in stock, but she is not cooking yet and water cannot be offered, so even the dish
    // left in slot 2 is cleared.
    food().prepareMenus();
    EXPECT_EQ(menus(), (std::vector<std::string>{"-", "-", "-", "-", "-"}));
}

TEST_F(cSpecFoodTest, PerishableFoodsGoFirstAndTheCounterRotatesChoices) {
    cook();
    granary("Grain_Mochi", 1);
    granary("Egg_Hen", 1);
    // Sweets_Mochi comes first in the list, but the egg spoils: the pudding is made. Main
    // dish and drink need nothing; no staple or soup can be made.
    food().prepareMenus();
    EXPECT_EQ(menus(), (std::vector<std::string>{"-", "-", "MainDish_Hot", "Sweets_Pudding Egg_Henx1",
                                                 "Drink_Water"}));

    // Rice lasts: the staples made of it come in the second round; each new preparation
    // takes the next of the four.
    granary("Grain_Rice", 2);
    // The counter stands at 1 after the first preparation and selects by remainder among the four
    // rice staples: 1, 2, 3, then 4 % 4 = 0, the first in the list. "Staple_Doping_Eatx" is a dish
    // code of its own; its x is not the count mark written by menus().
    const char* staples[] = {"Staple_Doping_Eatx", "Staple_Genmaimeshi", "Staple_BuzukiMeshi",
                             "Staple_Doping_Eat"};
    for (const char* staple : staples) {
        SCOPED_TRACE(staple);
        food().prepareMenus();
        EXPECT_EQ(menus()[0], std::string(staple) + " Grain_Ricex1");
        EXPECT_EQ(menus()[3], "Sweets_Pudding Egg_Henx1") << "the preferred list goes first every time";
    }
    EXPECT_EQ(food().mPrepareCount, 5u);
}

TEST_F(cSpecFoodTest, PlacingMovesADishToTheRowThatRanksItBest) {
    // Tableware: Genmaimeshi Chawan, Donburi Donburi, Miso Owan, Yaki Sara, Water Yunomi.
    const struct {
        // mSlot is the dish to move. A move exchanges two slots, so the dish at the target comes
        // back to the old place, and the return value tells whether anything changed. Slot 5 is
        // one past the last slot and must leave the table alone.
        const char* mWhat;
        std::vector<const char*> mBefore;
        uint8_t mSlot;
        bool mbMoved;
        std::vector<std::string> mAfter;
    } cases[] = {
        {"a plate goes to place 2, its first kind",
         {"MainDish_Yaki", "", "Staple_Genmaimeshi", "", ""},
         0,
         true,
         {"Staple_Genmaimeshi", "-", "MainDish_Yaki", "-", "-"}},
        {"a bowl of rice takes the empty place whose row ranks it best, the first on ties",
         {"Staple_Genmaimeshi", "", "MainDish_Yaki", "", ""},
         0,
         true,
         {"-", "Staple_Genmaimeshi", "MainDish_Yaki", "-", "-"}},
        {"every other place holds its first kind",
         {"Staple_Donburi", "Soup_Miso", "MainDish_Yaki", "Staple_Genmaimeshi", "Drink_Water"},
         0,
         false,
         {"Staple_Donburi", "Soup_Miso", "MainDish_Yaki", "Staple_Genmaimeshi", "Drink_Water"}},
        {"an empty slot moves nowhere",
         {"", "Soup_Miso", "", "", ""},
         0,
         false,
         {"-", "Soup_Miso", "-", "-", "-"}},
        {"place 3 is never a target",
         {"Drink_Water", "Soup_Miso", "MainDish_Yaki", "", "Drink_Water"},
         0,
         false,
         {"Drink_Water", "Soup_Miso", "MainDish_Yaki", "-", "Drink_Water"}},
        {"but its dish moves",
         {"", "", "", "MainDish_Yaki", ""},
         3,
         true,
         {"-", "-", "MainDish_Yaki", "-", "-"}},
        {"a slot past the table",
         {"MainDish_Yaki", "", "", "", ""},
         5,
         false,
         {"MainDish_Yaki", "-", "-", "-", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Writes all five slots, including the empty ones, so nothing from the previous case stays
        // on the table.
        for (uint8_t i = 0; i < cSpecFood::kMenuCount; ++i) menu(i, c.mBefore[i]);
        EXPECT_EQ(food().placeMenu(c.mSlot), c.mbMoved);
        EXPECT_EQ(menus(), c.mAfter);
    }
}

TEST_F(cSpecFoodTest, TheArrangingLoopEndsForEveryTable) {
    const char* kinds[] = {"",          "Staple_Genmaimeshi", "Staple_Donburi",
                           "Soup_Miso", "MainDish_Yaki",      "Drink_Water"};
    int longest = 0;
    // Counts through all 6^5 = 7776 tables, reading the number as base-6 digits with slot 0
    // lowest. Code 8 gives 8 % 6 = 2 and then 1: Staple_Donburi in slot 0 and Staple_Genmaimeshi
    // in slot 1.
    for (int code = 0; code < 6 * 6 * 6 * 6 * 6; ++code) {
        int rest = code;
        for (uint8_t i = 0; i < cSpecFood::kMenuCount; ++i, rest /= 6) menu(i, kinds[rest % 6]);
        // The table is not rebuilt between slots, so each one starts from the arrangement the
        // previous one left.
        for (uint8_t slot = 1; slot < cSpecFood::kMenuCount; ++slot) {
            // Capped at 16 so that dishes swapping back and forth forever make the test fail
            // instead of hang.
            int calls = 0;
            while (calls < 16 && food().placeMenu(slot)) ++calls;
            longest = std::max(longest, calls);
        }
    }
    // Staying below the cap shows that each loop ended because placeMenu returned false.
    EXPECT_LT(longest, 16);
}

TEST_F(cSpecFoodTest, ChoicesLeaveOutTheOtherSlotsUses) {
    cook();
    cReserveFood* rice = granary("Grain_Rice", 1);
    // Claims the only unit of rice. Choices for slot 1 therefore leave out the rice dishes, while
    // choices for slot 0 ignore its own claim and offer them again.
    menu(0, "Staple_Genmaimeshi", {{rice, 1}});
    auto offered = [this] {
        std::vector<std::string> codes;
        for (const cFoodMenu& m : food().mChoices) codes.push_back(m.mpDatabase->mCodeText);
        return codes;
    };
    food().collectMenuChoices(1);
    EXPECT_EQ(offered(), (std::vector<std::string>{"MainDish_Hot", "Drink_Water"}));
    food().collectMenuChoices(0);
    EXPECT_EQ(offered(),
              (std::vector<std::string>{"Staple_Doping_Eat", "Staple_Doping_Eatx", "Staple_Genmaimeshi",
                                        "Staple_BuzukiMeshi", "MainDish_Hot", "Drink_Water"}));
}

TEST_F(cSpecFoodTest, EatingTakesTheIngredientsUnderTheLock) {
    cReserveFood* oil = granary("Seasoning_Abura", 5);
    cReserveFood* rice = granary("Grain_Rice", 2);
    // Eating takes both rice units and one oil for each menu, so the rice stack disappears and the
    // oil goes from 5 to 3.
    menu(0, "Staple_Genmaimeshi", {{rice, 2}, {oil, 1}});
    menu(1, "Soup_Miso", {{oil, 1}});
    mWorld.mGetItems.clear();
    ASSERT_TRUE(food().eatDinner());

    // The rice stack ran out: its removal would empty menu 0, but the meal holds the lock.
    EXPECT_EQ(stackOf("Grain_Rice"), nullptr);
    EXPECT_EQ(oil->getCount(), 3);
    // The slots keep their dishes after the meal, including the use of the rice stack that no
    // longer exists.
    EXPECT_EQ(menus(), (std::vector<std::string>{"Staple_Genmaimeshi Grain_Ricex2 Seasoning_Aburax1",
                                                 "Soup_Miso Seasoning_Aburax1", "-", "-", "-"}));
    // The lock must be released when the meal ends, or removing a stack later would no longer
    // empty the menus that use it.
    EXPECT_EQ(cSpecFood::lockMenus.load(), 0);
    EXPECT_EQ(db().getItemCount(find(0, "Aburakasu")), 2u);
    EXPECT_TRUE(mWorld.mGetItems.empty()) << "no got-item or lost-item lines";
    EXPECT_EQ(food().mHungry, 1.0f);
    EXPECT_EQ(food().mBuff.mSources.size(), 2u);
}

TEST_F(cSpecFoodTest, EatingSkipsStacksGoneSincePreparation) {
    cReserveFood* boar = granary("Meat_Boar", 2);
    // Taken while the stack is alive; after the removal below the boar pointer must not be used.
    const uint32_t gone = boar->getHandle();
    db().removeGranaryItem(0, 0, false);
    // A different stack now stands at the gone one's index.
    cReserveFood* deer = granary("Meat_Deer", 2);
    ASSERT_EQ(db().getGranary()[0].get(), deer);
    food().mMenus[2].mpDatabase = find(2, "MainDish_Yaki");
    // Written by hand because menu() reads the handle from a live stack. Finding the stack by its
    // old index 0 would take the deer; by handle nothing is found, and the dinner still goes
    // ahead.
    food().mMenus[2].mUses = {cFoodStuffUse(gone, find(1, "Meat_Boar"), 2)};
    ASSERT_TRUE(food().eatDinner());
    EXPECT_EQ(deer->getCount(), 2);
    EXPECT_EQ(db().getGranary().size(), 1u);
}

TEST_F(cSpecFoodTest, EatingCountsDishesDopesTheRiceAndTellsTheEnchantsAndQuests) {
    writeData("Param/Game/Other.json", R"({"FoodBuff_DopingValue":[{"Eat":"10.1"}]})");
    loadFoodBuffDopingValues();
    cSpecTanbo& tanbo = *mSpec->getTanbo();
    // Zeroed so that the sum below comes from the two meals alone.
    for (double& p : tanbo.StatusIne->Potential) p = 0.0;
    auto* bowl = static_cast<iEquip*>(add(3, "Bowl_1H", 1));
    // The bowl is equipped so that the dinners count towards the progress of its first slot.
    heroine().equipItem(0, bowl, true);
    cSpecEvent& event = *mSpec->getEvent();
    const size_t pending = event.getPendingEventMessageCount();

    menu(0, "Staple_Doping_Eat");
    ASSERT_TRUE(food().eatDinner());
    // The same menu can be eaten again without preparing, since eating does not clear the slots
    // and this dish uses no stack.
    ASSERT_TRUE(food().eatDinner());
    EXPECT_EQ(mWorld.mStatistics, (std::vector<std::string>{"Stat_Cooking=1", "Stat_Cooking=1"}));
    EXPECT_NEAR(tanbo.StatusIne->Potential[3], 2 * 999.9, 1e-3) << "each meal dopes";

    menu(1, "Soup_Miso");
    menu(4, "Drink_Water");
    ASSERT_TRUE(food().eatDinner());
    EXPECT_EQ(mWorld.mStatistics.back(), "Stat_Cooking=3");
    EXPECT_EQ(food().mEatCookings.size(), 3u);
    EXPECT_EQ(bowl->mSlots[0].mProgress[0], 1u + 1u + 3u) << "the dishes of each meal";
    // Three meals were eaten, yet the queue grew by one, measured from the count taken before
    // them. update() then moves the pending message to the current ones.
    EXPECT_EQ(event.getPendingEventMessageCount(), pending + 1) << "equal messages of a frame are counted";
    event.update();
    ASSERT_EQ(event.getCurrentEventMessages().size(), 1u);
    EXPECT_EQ(event.getCurrentEventMessages()[0]->mKind, cEventMessage::KIND_DINNER);

    // Loads an empty set again so the doping value does not carry over into later tests.
    writeData("Param/Game/Other.json", "{}");
    loadFoodBuffDopingValues();
}

TEST_F(cSpecFoodTest, DinnerAchievements) {
    resident(Vx::sAchieve::kDataPath,
             achieveDataTable({"DinnerRice,-,-,-", "DinnerDessert,-,-,-", "DinnerSake,-,-,-",
                               "DinnerWater,-,-,-", "DinnerBalance,-,-,-"}));
    // Created once the data table is resident, since loadTables() reads from it.
    Vx::sAchieve achieve;
    achieve.loadTables();
    cReserveFood* sake = granary("Drink_Doburoku", 9);
    // All five slots have to meet the condition, so four waters and an empty slot unlock nothing.
    // The sake case turns on the ingredient, not the dish, and has no staple, so it does not also
    // earn DinnerBalance.
    const struct {
        const char* mWhat;
        std::vector<const char*> mDishes;
        bool mbSake;
        const char* mUnlocks;
    } cases[] = {
        {"five waters",
         {"Drink_Water", "Drink_Water", "Drink_Water", "Drink_Water", "Drink_Water"},
         false,
         "DinnerWater"},
        {"one of each",
         {"Staple_Genmaimeshi", "Soup_Miso", "MainDish_Yaki", "Sweets_Mochi", "Drink_Water"},
         false,
         "DinnerBalance"},
        {"five rice dishes",
         {"Staple_Genmaimeshi", "Staple_BuzukiMeshi", "Staple_Shiromeshi", "Staple_Genmaimeshi",
          "Staple_Shiromeshi"},
         false,
         "DinnerRice"},
        {"five sweets",
         {"Sweets_Mochi", "Sweets_Pudding", "Sweets_Mochi", "Sweets_Mochi", "Sweets_Pudding"},
         false,
         "DinnerDessert"},
        {"sake in every dish",
         {"Drink_Sake", "Soup_Miso", "MainDish_Yaki", "Sweets_Mochi", "Drink_Water"},
         true,
         "DinnerSake"},
        {"four of a kind", {"Drink_Water", "Drink_Water", "Drink_Water", "Drink_Water", ""}, false, ""},
        {"four sweets and a staple",
         {"Sweets_Mochi", "Sweets_Mochi", "Sweets_Mochi", "Sweets_Mochi", "Staple_Genmaimeshi"},
         false,
         ""},
    };
    const char* names[] = {"DinnerRice", "DinnerDessert", "DinnerSake", "DinnerWater", "DinnerBalance"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // An unlock persists, so each case locks all five again before checking.
        for (const char* name : names) findData(achieve, name)->clearUnlock();
        for (uint8_t i = 0; i < cSpecFood::kMenuCount; ++i) {
            if (c.mbSake) {
                // The check is called without eating, so the sake is only named as a use and the
                // stack stays whole.
                menu(i, c.mDishes[i], {{sake, 1}});
            } else {
                menu(i, c.mDishes[i]);
            }
        }
        food().checkDinnerAchievements();
        // Each case also asserts that the other achievements stay locked; where none is expected,
        // all five must.
        for (const char* name : names)
            EXPECT_EQ(findData(achieve, name)->isUnlocked(), std::string(name) == c.mUnlocks) << name;
    }
}

TEST_F(cSpecFoodTest, ANewGameStartsFullWithThePreservesBuff) {
    picojson::value root;
    // picojson::parse returns an error text, so an empty result means the JSON was read.
    ASSERT_TRUE(picojson::parse(root, R"({"Basic":[{"Items":[]}]})").empty());
    // The item list is empty, so fullness and buff come from the new-game setup itself and not
    // from anything the player owns.
    db().initializeDefaultInventory(root, "Default.json");
    EXPECT_EQ(food().mHungry, 1.0f);
    EXPECT_EQ(food().mLastDinnerHour, -1.0f);
    ASSERT_EQ(food().mBuff.mSources.size(), 1u);
    EXPECT_EQ(food().mBuff.mSources[0], find(2, "Staple_Preserve"));
    EXPECT_EQ(food().mBuff.mValueAdds[0], 7);
    // The bonus has already reached the heroine, with no separate call to updatePassiveEnchants.
    EXPECT_EQ(heroine().mFoodBonus[0], 7);
}

TEST_F(cSpecFoodTest, TheDinnerSceneIsOwnedAndDeleted) {
    ASSERT_NE(food().createDinner(), nullptr);
    // The food state owns the scene, so a pointer from createDinner() must not be used after this;
    // the member goes back to null.
    food().deleteDinner();
    EXPECT_EQ(food().mpDinner, nullptr);
}

}  // namespace
}  // namespace yoha::test
