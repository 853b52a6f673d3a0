// Command group 29: hunger, menus, food buffs and the dinner scene, driven through assembled
// scripts on the food fixture's dishes, granary and calendar.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdTestSupport.h"
#include "game/village/FoodTestSupport.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "village/cDinner.h"
#include "village/cSpecFood.h"

namespace yoha::test {
namespace {

// Assembles short scripts of group 29 commands, runs each for one step on thread 1 and compares
// registers and the fixture's food object with the expected values. Scripts start in run();
// result() and flag() wrap it, presetting register 6 or 3 and copying it to register 10 behind the
// command. What a script changes in the food object stays for the next script of the same test, so
// the checks in a test depend on their order. Handles travel as raw addresses: they come back as a
// result and go in again through register 20.
class FoodScriptTest : public FoodFixture {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        FoodFixture::SetUp();
        resident("Param/Game/EventFlag.csv", flagTable({"FreePlay,bool,0,1,-"}));
        mSpec->getEvent()->setup();
    }
    void TearDown() override {
        // The scripts go first, while the fixture's objects still exist.
        mScripts.clear();
        FoodFixture::TearDown();
    }
    // Adds the header and the closing 0.0, so a body leaves them out. The script is held by
    // pointer in mScripts, so the returned reference stays valid when later runs grow the vector.
    // A faulting body fails the test here, which makes each plain run() a check as well.
    tScriptCmd& run(const std::string& body, uint64_t r20 = 0) {
        const auto result = tools::assembleVxs(".script 1 4 16\n" + body + "\n 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "food.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        s.getRecord(1)[20] = r20;
        s.updateA();
        EXPECT_FALSE(s.hasFault()) << body;
        return s;
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    // A command that never writes r6 shows up as 77 instead of as a leftover value that might look
    // right.
    int64_t result(const std::string& command, uint64_t r20 = 0) {
        return static_cast<int64_t>(reg(run(" 4.1 r6, #77\n " + command + "\n 4.1 r10, r6", r20), 10));
    }
    // The same for r3, the flag register.
    int64_t flag(const std::string& command, uint64_t r20 = 0) {
        return static_cast<int64_t>(reg(run(" 4.1 r3, #77\n " + command + "\n 4.1 r10, r3", r20), 10));
    }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

    cSpecFood& food() { return *mSpec->getFood(); }
    cSpecDate& date() { return *mSpec->getDate(); }
    // Writes the slot directly, without going through the commands under test. A null dish leaves
    // the slot empty.
    void menu(uint8_t slot, const char* dish, const char* mainFood = nullptr) {
        cFoodMenu& m = food().mMenus[slot];
        m.clear();
        m.mpDatabase = dish ? find(2, dish) : nullptr;
        m.mpMainFood = mainFood ? find(1, mainFood) : nullptr;
    }
    // An empty slot reads as "-", so it can be compared like a dish name.
    std::string dishOf(uint8_t slot) {
        const iDatabase* d = food().mMenus[slot].mpDatabase;
        return d ? d->mCodeText : "-";
    }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
};

TEST_F(FoodScriptTest, DinnerStateAfterAMealAndBeforeTheLimit) {
    date().mDate.mTime = 19.0f;
    food().mLastDinnerHour = static_cast<float>(date().getGameHours()) - 1.0f;
    date().mLimitTime = -1.0f;
    EXPECT_EQ(result("29.3"), 1) << "right after a meal";
    food().mFlags |= 4u;
    EXPECT_EQ(result("29.3"), 0) << "no dinner wait";
    // Midnight at the start of the next day, in game hours. Adding that day's sunrise hour puts
    // the two limits below half an hour before and half an hour after sunrise.
    const double tomorrow = (date().mDate.getDayIndex() + 1) * 24.0;
    date().mLimitTime = static_cast<float>(tomorrow + date().getSunriseHour(1) - 0.5);
    EXPECT_EQ(result("29.3"), 2) << "the limit comes before tomorrow's sunrise";
    date().mLimitTime = static_cast<float>(tomorrow + date().getSunriseHour(1) + 0.5);
    EXPECT_EQ(result("29.3"), 0);
    food().mFlags = 0;
    // The flags are cleared and the limit still lies past sunrise, so the time since the meal
    // decides: 1 hour gave 1 above, 6.5 hours give 0.
    food().mLastDinnerHour = static_cast<float>(date().getGameHours()) - 6.5f;
    EXPECT_EQ(result("29.3"), 0) << "six hours on";
}

TEST_F(FoodScriptTest, MenusAreSetMatchedCopiedAndCleared) {
    // Slot 1 is filled first, so the 0x80 that follows finds slot 0 as the first empty one.
    run(" 29.12 #1, \"Soup_Miso\", \"\"\n 29.12 #0x80, \"Staple_Genmaimeshi\", \"Grain_Rice\"");
    EXPECT_EQ(dishOf(1), "Soup_Miso");
    EXPECT_EQ(dishOf(0), "Staple_Genmaimeshi") << "0x80 takes the first empty slot";
    const struct {
        const char* body;
        int64_t flag;
    } matches[] = {
        {"29.10 #0, \"Staple_Genmaimeshi\", \"\"", 1},        {"29.10 #0, \"Staple_Genmaimeshi\", \"Grain_Rice\"", 1},
        {"29.10 #0, \"Staple_Genmaimeshi\", \"Meat_Boar\"", 0}, {"29.10 #1, \"Soup_Miso\", \"Grain_Rice\"", 0},
        {"29.10 #2, \"\", \"\"", 1},                          {"29.10 #1, \"\", \"\"", 0},
        {"29.10 #5, \"\", \"\"", 0},
    };
    // Slot 5 lies behind the last of the five slots and gives 0 rather than a fault.
    for (const auto& m : matches) EXPECT_EQ(flag(m.body), m.flag) << m.body;
    // Slots 0 and 1 are in use.
    EXPECT_EQ(result("29.9"), 2);
    EXPECT_EQ(result("29.44 #1"), 1) << "Soup";
    EXPECT_EQ(result("29.44 #2"), -1) << "no dish";
    EXPECT_EQ(result("29.44 #5"), -1);

    // Copies through the edit buffer and a slot's handle.
    run(" 29.17 #1\n 29.18 #3");
    EXPECT_EQ(dishOf(3), "Soup_Miso");
    // The handle is the slot's own address, which the next script gets in r20 as the source of the
    // copy.
    const uint64_t slot0 = static_cast<uint64_t>(result("29.11 #0"));
    EXPECT_EQ(slot0, handle(&food().mMenus[0]));
    run(" 29.13 r20, #4", slot0);
    EXPECT_EQ(dishOf(4), "Staple_Genmaimeshi");
    // A zero source handle empties the target slot.
    run(" 29.13 #0, #4");
    EXPECT_EQ(dishOf(4), "-");

    // With all five slots full, 0x80 changes nothing.
    menu(2, "MainDish_Yaki");
    // Slot 4 was emptied just above and slot 2 was never set; with these two, slots 0 to 4 are all
    // in use.
    menu(4, "Drink_Sake");
    run(" 29.12 #0x80, \"Sweets_Mochi\", \"\"");
    for (uint8_t i = 0; i < 5; ++i) EXPECT_NE(dishOf(i), "Sweets_Mochi") << int(i);
    EXPECT_EQ(flag("29.8"), 0);

    // 4 clears, but not under the keep-menus switch.
    cSpecFood::lockMenus.store(1);
    run(" 29.4");
    EXPECT_EQ(result("29.9"), 5);
    cSpecFood::lockMenus.store(0);
    run(" 29.4");
    EXPECT_EQ(result("29.9"), 0);
    EXPECT_EQ(flag("29.8"), 1);
}

TEST_F(FoodScriptTest, FoodBuffLevels) {
    food().mBuff.mEnchants.clear();
    EXPECT_EQ(result("29.27 \"Shikon_A\""), 255) << "no record";
    EXPECT_EQ(result("29.27 \"Nothing\""), 255) << "no such enchant";
    // The level is stored as a power of two: 3 becomes 8 and reads back as 3.
    run(" 29.28 #3, \"Shikon_A\"");
    EXPECT_EQ(result("29.27 \"Shikon_A\""), 3);
    food().mBuff.mEnchants.clear();
    // 2^9 is 512, more than the 255 at which the stored power stops.
    run(" 29.28 #9, \"Shikon_A\"");
    // Has to abort the test on failure, since the next line reads element 0.
    ASSERT_EQ(food().mBuff.mEnchants.size(), 1u);
    EXPECT_EQ(food().mBuff.mEnchants[0].mPower, 255) << "2^9 is cut to 255";
    EXPECT_EQ(result("29.41"), 255);
}

TEST_F(FoodScriptTest, HungerAndSwitches) {
    run(" 29.1 #0.25\n 29.2 #1\n 29.19 #1");
    EXPECT_FLOAT_EQ(food().mHungry, 0.25f);
    EXPECT_TRUE(food().mbHungryPause);
    EXPECT_TRUE(food().mbKeepMenus);
    // r6 holds the bits of a double, so the integer is turned back into one before comparing. 0.25
    // is exact in both float and double.
    EXPECT_EQ(bitsDouble(static_cast<uint64_t>(result("29.0"))), 0.25);
}

// The scene's dishes are reached only while the scene lives: a handle kept across its end
// does nothing.
TEST_F(FoodScriptTest, DishHandlesAndTheSceneLifetime) {
    menu(0, "Staple_Genmaimeshi");
    EXPECT_EQ(result("29.37 $0"), -1) << "no scene";
    EXPECT_EQ(result("29.39 $0"), -1);
    EXPECT_EQ(flag("29.34 $0"), 1);
    run(" 29.30");
    ASSERT_NE(food().mpDinner, nullptr);
    cDish& dish = food().mpDinner->mTablewares[0].mDishes[0];
    // The amount stops at 0 instead of going negative.
    run(" 29.43 r20, #-2.0", handle(&dish));
    EXPECT_EQ(dish.mAmount, 0.0f);
    run(" 29.43 r20, #0.5", handle(&dish));
    EXPECT_EQ(dish.mAmount, 0.5f);

    run(" 29.40 #-3, b2=2\n 29.38 #0, b2=1");
    EXPECT_EQ(result("29.39 $2"), -3);
    // All five bits start set, which is 31; clearing bit 1 leaves 29.
    EXPECT_EQ(food().mDinnerMask, 31 & ~2);

    // The address is taken while the scene lives. Once 29.29 has ended it, dish must not be read
    // any more; only this number is passed on.
    const uint64_t kept = handle(&dish);
    run(" 29.29");
    EXPECT_EQ(food().mpDinner, nullptr);
    run(" 29.43 r20, #-1.0\n 29.42 r20, #1", kept);
    EXPECT_EQ(result("29.36 $0"), 0);
    // Indices past the dishes.
    run(" 29.30");
    EXPECT_EQ(result("29.36 $6"), 0);
    // With a scene running, a bad index gives 0, where 29.37 gave -1 without one.
    EXPECT_EQ(result("29.37 $9"), 0);
    EXPECT_EQ(flag("29.35 $6"), 0);
    run(" 29.40 #5, b2=5");
    // Looks at each byte, so a write to the wrong entry would show as well.
    for (uint8_t b : food().mDinnerBytes) EXPECT_NE(b, 5);
}

}  // namespace
}  // namespace yoha::test
