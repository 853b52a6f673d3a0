/*
 * Checks that the food state survives being written to a save and read back. The block is tested
 * alone, as text out and in again, then applied to a live game state, then carried through the
 * whole save manager. The larger tests compare snapshots: describe() turns the live food state
 * into text, saveAndLoad() replaces the game state with a fresh one and loads into it, and the
 * second snapshot must equal the first. Uses are compared by granary index, because stack handles
 * differ after a load.
 */
#include "village/cBackupSpecFood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "FoodTestSupport.h"
#include "game/state/GameSaveTestSupport.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"

namespace yoha::test {
namespace {

class cBackupSpecFoodTest : public GameSaveFixtureOf<FoodFixture> {
protected:
    cSpecFood& food() { return *mSpec->getFood(); }

    // A use of units of a granary stack.
    static cFoodStuffUse use(const cReserveFood* stack, uint16_t units) {
        return cFoodStuffUse(stack->getHandle(), stack->getDatabase(), units);
    }
    // A fresh game state with the same tables, as a loaded game starts from.
    void freshState() {
        // The old state is destroyed before the new one is made, and the tables are set up last,
        // on the new state. Pointers and handles taken from the old state must not be used after
        // this.
        mSpec.reset();
        makeSpec();
        setupDb();
    }
    // Everything the block keeps, as text: uses by granary index (handles change with a load).
    std::string describe() {
        std::ostringstream out;
        const cSpecFood& f = food();
        out << "hungry " << f.mHungry << " last " << f.mLastDinnerHour << "\nbuff";
        for (const iDatabase* source : f.mBuff.mSources) out << " " << source->getItemCode();
        for (int16_t v : f.mBuff.mValueAdds) out << " " << v;
        for (const ENCHANT_VALUE_T& e : f.mBuff.mEnchants) out << " e" << e.mCode << "/" << int(e.mPower);
        for (const cFoodMenu& m : f.mMenus) {
            out << "\nmenu " << (m.mpDatabase ? m.mpDatabase->mCodeText : "-") << " main "
                << (m.mpMainFood ? m.mpMainFood->mCodeText : "-");
            for (const cFoodStuffUse& u : m.mUses) {
                const auto& granary = db().getGranary();
                // Turns the handle back into a position in the granary. A handle that matches no
                // stack prints the granary's size: with 3 stacks, such a use shows index 3, which
                // no real stack has.
                const auto at = std::find_if(granary.begin(), granary.end(),
                                             [&u](const auto& s) { return s->getHandle() == u.mhStack; });
                out << " [" << (at - granary.begin()) << " " << (u.mpDatabase ? u.mpDatabase->mCodeText : "?")
                    << " x" << u.mCount << "]";
            }
        }
        // Sorted, so that two equal collections give the same text whatever order they are walked
        // in.
        std::vector<uint32_t> eaten(f.mEatCookings.begin(), f.mEatCookings.end());
        std::sort(eaten.begin(), eaten.end());
        out << "\neaten";
        for (uint32_t code : eaten) out << " " << code;
        return out.str();
    }
    // Saves to slot 1, starts the save manager again and reads the slot back, draining after each
    // request so that its work is finished before the next step. The fresh state comes before
    // loadGame, so what a test finds afterwards was put there by the load and is not left over
    // from before.
    void saveAndLoad() {
        mSave->saveGame(1, false, 0.0f);
        drain();
        restartSave();
        mSave->readGameSlots({1}, true);
        drain();
        ASSERT_NE(mSave->getGameData(1), nullptr);
        freshState();
        ASSERT_TRUE(mSave->loadGame(1));
    }
};

// Fixes the exact text of the block, tabs and commas included, using values picked to show how
// each kind of member is written.
TEST_F(cBackupSpecFoodTest, BlockIsWrittenInItsLayout) {
    cBackupSpecFood block;
    // Written as 0.1235, while 1234.5 below keeps its single decimal: floats are rounded to four
    // decimals and carry no trailing zeros.
    block.mHungry = 0.123456f;
    block.mLastDinnerHour = 1234.5f;
    block.mBuff.mSources = {find(2, "Soup_Miso")};
    block.mBuff.mValueAdds = {0, 4, 0, 0, 0, 0, 0};
    // Each menu is its uses as pairs of granary index and count, then the dish and the main food.
    // Index 1 stands before index 0 here to show that uses keep their order and are not sorted.
    block.mMenus[0] = {{{1, 2}, {0, 1}}, "Staple_Donburi", ""};
    // A menu without uses still writes its empty UseFoods list.
    block.mMenus[2] = {{}, "MainDish_Yaki", "Meat_Boar"};
    for (uint8_t i : {1, 3, 4}) block.mMenus[i] = {{{3, 255}}, "Sweets_Mochi", ""};
    // 4294967295 is the largest 32-bit value, so a signed conversion would show as -1. The order
    // 7, largest, 0 must also stay as given.
    block.mEatCookings = {7, 4294967295u, 0};
    std::string text;
    block.writeJson(text, 1);

    std::string menus;
    // Appends one menu to the expected text; the last one closes without a comma.
    auto menu = [&menus](const std::string& uses, const char* dish, const char* main, bool last) {
        menus += "\t\t\t{\n\t\t\t\t\"UseFoods\":[\n" + uses + "\t\t\t\t],\n";
        menus += std::string("\t\t\t\t\"mDatabaseCode\"\t: \"") + dish + "\",\n";
        menus += std::string("\t\t\t\t\"mFoodMainCode\"\t: \"") + main + "\"\n";
        menus += last ? "\t\t\t}\n" : "\t\t\t},\n";
    };
    auto useText = [](const char* index, const char* count, bool last) {
        return std::string("\t\t\t\t\t{\n\t\t\t\t\t\t\"mIndex\"\t: \"") + index + "\",\n" +
               "\t\t\t\t\t\t\"mUseCount\"\t: \"" + count + "\"\n" +
               (last ? "\t\t\t\t\t}\n" : "\t\t\t\t\t},\n");
    };
    // Slots 1, 3 and 4 were filled alike above, so they share this text.
    const std::string mochi = useText("3", "255", true);
    menu(useText("1", "2", false) + useText("0", "1", true), "Staple_Donburi", "", false);
    menu(mochi, "Sweets_Mochi", "", false);
    menu("", "MainDish_Yaki", "Meat_Boar", false);
    menu(mochi, "Sweets_Mochi", "", false);
    menu(mochi, "Sweets_Mochi", "", true);
    // The single values stand in quotes, but the eaten dishes are bare numbers. The block ends
    // with a comma because it is one member among others of a larger object.
    EXPECT_EQ(text,
              "\t\"SpecFood\":[{\n"
              "\t\t\"Buff\":[{\n"
              "\t\t\t\"Sources\":[\n"
              "\t\t\t\t\"C:Soup_Miso\"\n"
              "\t\t\t],\n"
              "\t\t\t\"Enchants\":[\n"
              "\t\t\t],\n"
              "\t\t\t\"ValueAdds\"\t: \"0 4 0 0 0 0 0\",\n"
              "\t\t\t\"ValueMuls\"\t: \"0 0 0 0 0 0 0\"\n"
              "\t\t}],\n"
              "\t\t\"Menus\":[\n" +
                  menus +
                  "\t\t],\n"
                  "\t\t\"EatCookings\":[\n"
                  "\t\t\t7,\n"
                  "\t\t\t4294967295,\n"
                  "\t\t\t0\n"
                  "\t\t],\n"
                  "\t\t\"mHungry\"\t: \"0.1235\",\n"
                  "\t\t\"mLastDinnerHour\"\t: \"1234.5\"\n"
                  "\t}],\n");

    // The text reads back into the same block.
    picojson::value root;
    // The block's text is no complete JSON by itself: the braces make it an object, and the dummy
    // member "_f" follows the block's closing comma.
    ASSERT_TRUE(picojson::parse(root, "{" + text + "\"_f\":0}").empty());
    cBackupSpecFood read;
    read.readJson(root.get<picojson::object>());
    std::string again;
    read.writeJson(again, 1);
    // Comparing the rewritten text checks all written members at once, without comparing the
    // blocks field by field.
    EXPECT_EQ(again, text);
}

// Fills the food state by hand, with menus of different shapes, and expects the same snapshot
// after a real save and load.
TEST_F(cBackupSpecFoodTest, MenusBuffAndEatenDishesComeBackThroughAGameSave) {
    // Rice is added first, yet the snapshot below finds deer at index 0 and rice at index 1.
    // Granary order is not the order of adding, so the uses hold handles and not positions.
    cReserveFood* rice = granary("Grain_Rice", 6);
    cReserveFood* deer = granary("Meat_Deer", 3);
    cReserveFood* leek = granary("Vegetable_Leek", 2);
    cSpecFood& f = food();
    f.mMenus[0].mpDatabase = find(2, "Staple_Donburi");
    f.mMenus[0].mUses = {use(deer, 1), use(rice, 2)};
    f.mMenus[1].mpDatabase = find(2, "Soup_Miso");
    f.mMenus[1].mUses = {use(leek, 1)};
    f.mMenus[2].mpDatabase = find(2, "MainDish_Yaki");
    f.mMenus[2].mpMainFood = find(1, "Meat_Deer");
    // Slot 3 is left empty on purpose: the dish in slot 4 must come back in slot 4 and not move
    // up.
    f.mMenus[4].mpDatabase = find(2, "Drink_Water");
    f.mBuff = f.buildFoodBuff();
    // Added after buildFoodBuff(), whose result replaces the whole buff and would drop an enchant
    // pushed earlier.
    f.mBuff.mEnchants.push_back({Vx::hashString("Shikon_A"), 8, 0, 255, 0});
    f.mEatCookings = {Vx::hashString("Soup_Miso"), Vx::hashString("Drink_Water"), 12345};
    f.mHungry = 0.75f;
    f.mLastDinnerHour = 30.5f;
    const std::string before = describe();
    // Guards the comparison that follows: two snapshots that both lacked the uses would also be
    // equal.
    EXPECT_NE(before.find("menu Staple_Donburi main - [0 Meat_Deer x1] [1 Grain_Rice x2]"), std::string::npos)
        << before;

    saveAndLoad();
    EXPECT_EQ(describe(), before);
    // The snapshot compares positions, so this checks that the loaded use holds the handle of the
    // stack in the new granary.
    EXPECT_EQ(food().mMenus[0].mUses[0].mhStack, db().getGranary()[0]->getHandle());
}

// Feeds the reader odd or damaged members, one case at a time, and checks the log line, the menus,
// the eaten dishes and the hunger after apply.
TEST_F(cBackupSpecFoodTest, ReadingDropsWhatNamesNothingAndSkipsWrongTypes) {
    // The only stack, so index 0 is the one valid index. Of the five uses in the second case just
    // the one with index 0 remains, hence "Soup_Miso:1".
    granary("Grain_Rice", 6);
    const std::string menu = R"({"UseFoods":[{"mIndex":"0","mUseCount":"2"}],"mDatabaseCode":"Soup_Miso"})";
    const struct {
        const char* mWhat;
        std::string mMembers;
        std::string mMenus;  // what the menus hold after apply, "dish:uses" per slot
        std::string mEaten;  // sorted
        float mHungry;
        const char* mLog;  // a line the read must log, or ""
    } cases[] = {
        {"an older save's members",
         R"("mFlags":"4","mbHungryPause":"1","mHungry":"0.5","mLastDinnerHour":"3")", "-:0 -:0 -:0 -:0 -:0 ",
         "", 0.5f, ""},
        {"a use past the granary, a negative and a bad index",
         R"("Menus":[{"UseFoods":[{"mIndex":"1","mUseCount":"1"},{"mIndex":"0","mUseCount":"3"},)"
         R"({"mIndex":"-1","mUseCount":"1"},{"mIndex":"0x100000000","mUseCount":"1"},{"mIndex":"x"}],)"
         R"("mDatabaseCode":"Soup_Miso"}])",
         "Soup_Miso:1 -:0 -:0 -:0 -:0 ", "", 1.0f, "cBackupSpecFood::readJson: Bad index (-1)"},
        {"menus past the fifth",
         R"("Menus":[)" + menu + "," + menu + "," + menu + "," + menu + "," + menu + "," + menu + "]",
         "Soup_Miso:1 Soup_Miso:1 Soup_Miso:1 Soup_Miso:1 Soup_Miso:1 ", "", 1.0f,
         "cBackupSpecFood::readJson: Menus past the fifth are ignored (6)"},
        {"a menu that is no object", R"("Menus":[5,)" + menu + "]", "-:0 Soup_Miso:1 -:0 -:0 -:0 ", "", 1.0f,
         "Menus[0] is not an object"},
        {"menus of the wrong type", R"("Menus":{"a":1},"mHungry":"0.25")", "-:0 -:0 -:0 -:0 -:0 ", "", 0.25f,
         "Json type error"},
        {"eaten dishes that are no whole 32-bit numbers",
         R"("EatCookings":[1,"2",-3,4.5,4294967296,4294967295,[7]])", "-:0 -:0 -:0 -:0 -:0 ", "1 4294967295",
         1.0f, "EatCookings[1] is not a whole 32-bit number"},
        {"eaten dishes of the wrong type", R"("EatCookings":"1 2")", "-:0 -:0 -:0 -:0 -:0 ", "", 1.0f,
         "Json type error"},
        {"a buff that is no array of an object", R"("Buff":{"ValueAdds":"1"},"mHungry":"nan")",
         "-:0 -:0 -:0 -:0 -:0 ", "", 1.0f, "Buff is not an array of one object"},
        {"a hunger past full", R"("mHungry":"3")", "-:0 -:0 -:0 -:0 -:0 ", "", 1.0f, ""},
    };
    // The cases share one game state, so apply must also reset what a block does not mention. The
    // second case leaves a soup in slot 0, and the wrong-type case later expects that slot empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        picojson::value root;
        ASSERT_TRUE(picojson::parse(root, R"({"SpecFood":[{)" + c.mMembers + "}]}").empty());
        cBackupSpecFood block;
        // The error level writes only a logger's first lines.
        restartLogger();
        block.readJson(root.get<picojson::object>());
        const std::string lines = logSinceMark();
        // An empty log text means that the case makes no demand on the log.
        if (*c.mLog) {
            EXPECT_NE(lines.find(c.mLog), std::string::npos) << lines;
        }
        block.apply();
        std::string menus;
        for (const cFoodMenu& m : food().mMenus)
            menus +=
                (m.mpDatabase ? m.mpDatabase->mCodeText : "-") + ":" + std::to_string(m.mUses.size()) + " ";
        EXPECT_EQ(menus, c.mMenus);
        // Of the mixed list 1, "2", -3, 4.5, 4294967296, 4294967295 and [7], two remain: 1 and
        // 4294967295. 4294967296 is one past the 32-bit range.
        std::vector<uint32_t> eaten(food().mEatCookings.begin(), food().mEatCookings.end());
        std::sort(eaten.begin(), eaten.end());
        std::string eatenText;
        for (uint32_t code : eaten) eatenText += (eatenText.empty() ? "" : " ") + std::to_string(code);
        EXPECT_EQ(eatenText, c.mEaten);
        // Hunger ends at 1 when it is absent, is "nan" or lies above 1, as "3" does. Exact
        // comparison works because 0.25, 0.5 and 1 have exact float values.
        EXPECT_EQ(food().mHungry, c.mHungry);
    }
}

// Runs the normal course of play instead of filling the state by hand: a day change prepares the
// menus, dinner is eaten, and the result goes through a save.
TEST_F(cBackupSpecFoodTest, ANewGameCooksAtTheDayChangeEatsAndKeepsItThroughASave) {
    picojson::value defaults;
    ASSERT_TRUE(picojson::parse(defaults, R"({"Basic":[{"Items":[]}]})").empty());
    db().initializeDefaultInventory(defaults, "Default.json");
    // The flag table must be in place before the event setup that reads it; the assertion below
    // confirms that FreePlay is on.
    resident("Param/Game/EventFlag.csv", flagTable({"FreePlay,bool,1,1,-"}));
    mSpec->getEvent()->setup();
    ASSERT_TRUE(mSpec->getEvent()->getFlagByName("FreePlay"));

    cSpecDate& date = *mSpec->getDate();
    setToday(20);
    granary("Grain_Koshihikari", 2);
    granary("Vegetable_Leek", 2);
    date.updateDay(true);
    cSpecFood& f = food();
    const uint32_t prepared = f.mPrepareCount;
    // Empties what the first day update may have prepared, so the dishes found below come from the
    // change to day 21. The count is taken beforehand to show exactly one more preparation.
    f.clearMenus();
    setToday(21);
    date.updateDay(false);
    ASSERT_EQ(f.mMenus[0].mpDatabase, find(2, "Staple_Shiromeshi"));
    ASSERT_EQ(f.mMenus[1].mpDatabase, find(2, "Soup_Miso"));
    EXPECT_EQ(f.mPrepareCount, prepared + 1) << "the day change prepared the meal";

    ASSERT_TRUE(f.eatDinner());
    // Dinner takes one unit of each ingredient: 2 in stock before, 1 after.
    EXPECT_EQ(db().getItemCount(find(1, "Grain_Koshihikari")), 1u);
    EXPECT_EQ(db().getItemCount(find(1, "Vegetable_Leek")), 1u);
    EXPECT_EQ(heroine().mFoodBonus[1], 4) << "the soup's WP reaches the heroine";
    EXPECT_EQ(heroine().calcWpMax(), 54u);
    const std::string before = describe();

    saveAndLoad();
    EXPECT_EQ(describe(), before);
    // The bonus is worked out again from the loaded state before it is compared, so the 4 must
    // come from the buff that was saved.
    heroine().updatePassiveEnchants();
    EXPECT_EQ(heroine().mFoodBonus[1], 4);
}

}  // namespace
}  // namespace yoha::test
