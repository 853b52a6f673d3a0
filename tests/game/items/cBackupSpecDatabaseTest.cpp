/*
 * Checks how the inventory block of a game save turns into text, back into records and into a live
 * database. Hand-filled records are compared with their exact text, a live inventory goes through
 * saving, a restart and a load, and hand-written bodies show what a load keeps, repairs or drops.
 * The live state is compared as the text describe() returns, so the wanted strings are fragments
 * of that text. Where the log matters, mark() is set first and only lines after it are counted.
 */
#include <gtest/gtest.h>

#include "DatabaseBackupTestSupport.h"

namespace yoha::test {
namespace {

class cBackupSpecDatabaseTest : public DatabaseBackupFixture {};

// Lines of text with the tabs written as "|" so that a mismatch reads.
std::string shown(std::string text) {
    std::replace(text.begin(), text.end(), '\t', '|');
    return text;
}

// Fills one record of each shape by hand and compares the whole text, so the order of the members,
// the tabs and the number formats are all fixed here. Fields left unset show their defaults in the
// text, such as 4294967295 for an unset handle.
TEST_F(cBackupSpecDatabaseTest, SmallBlockIsWrittenInItsLayout) {
    cBackupSpecDatabase block;
    block.mItemHandle = 9;
    auto weapon = std::make_unique<cBackupSpecDatabase_Weapon>();
    weapon->mEnemyDestroy = 3;
    weapon->mCode = "W:Sword_1H:1";
    weapon->mHandle = 2;
    // emplace_back returns the record inside the list, so the lines below fill it in place.
    // mhSendItem and mOwnerSlot stay unset and come out as 4294967295 and 0.
    cBackupSpecDatabase_EnchantReceive& slot = weapon->mEnchants.emplace_back();
    // Hashes of enchants are written in lower-case hex, so this gives "0xab", while handles and
    // levels are written in decimal.
    slot.mDbHash = 0xAB;
    slot.mhOwnerItem = 2;
    slot.mUnlockLevel = 1;
    slot.mUnlockXp = {1, 2, 3, 4};
    // The block takes ownership and the local pointer is null from here on, so every field has to
    // be set before this line.
    block.mItems.push_back(std::move(weapon));
    // This kind has a single record under "Enchant" instead of a list under "Enchants". Its
    // members differ as well: mhEquipItem and mEquipSlot are written, and mDbHash is not.
    auto shikon = std::make_unique<cBackupSpecDatabase_Shikon>();
    shikon->mCode = "E:Shikon_A:1";
    shikon->mHandle = 4;
    shikon->mEnchant.mhOwnerItem = 4;
    shikon->mEnchant.mUnlockLevel = 0;
    block.mItems.push_back(std::move(shikon));
    auto deer = std::make_unique<cBackupSpecDatabase_ReserveFood>();
    // The days are joined by commas, "3,4,5", whereas the four values of UnlockXp are joined by
    // spaces.
    deer->mStoreDays = {3, 4, 5};
    deer->mCode = "F:Meat_Deer:3";
    deer->mHandle = 5;
    block.mGranary.push_back(std::move(deer));
    // An entry with count 0 and no stored days: the StoreDays member is still written, as an empty
    // text. Its main food hash is written in decimal, unlike the enchant's hash.
    auto empty = std::make_unique<cBackupSpecDatabase_ReserveFood>();
    empty->mCode = "F:Grain_Rice:0";
    empty->mMainFoodDbHash = 17;
    empty->mHandle = 6;
    block.mGranary.push_back(std::move(empty));
    block.mCollectingItems = {"M:Wood:2"};
    block.mTimeMining = {{0x1F, 2.5f}};
    block.mTrade = {{"F:Meat_Boar", 5, 1}};
    // These lists hold bare numbers without quotes. The AlreadyGrowShikons list is never filled
    // here and is still written, with nothing between its brackets.
    block.mAlreadyItems = {7, 8};
    block.mNewItems = {2};
    auto skill = std::make_unique<cBackupSpecDatabase_SkillAttack>();
    skill->mSettingLevel = 1;
    skill->mXp = 20;
    skill->mLevel = 2;
    skill->mCode = "a:Spin:1";
    skill->mHandle = 6;
    block.mSkills.push_back(std::move(skill));
    // The two skill kinds write different members before the shared mLevel, mCode and mHandle:
    // mSettingLevel and mXp for the first, mbActive for this one.
    auto soil = std::make_unique<cBackupSpecDatabase_SkillSoilwork>();
    soil->mbActive = 1;
    soil->mLevel = 0;
    soil->mCode = "s:Taokoshi_A:1";
    soil->mHandle = 7;
    block.mSkills.push_back(std::move(soil));
    // Written in hex as "0x5". The collecting day is left alone and shows its default of -1.
    block.mCollectingMember = 0x5;
    block.mTradeDay = 3;
    block.mKohaku = 10;

    std::string text;
    block.writeJson(text, 1);
    // The 1 passed above is the depth of the block, hence one leading tab. Entries of a list are
    // separated by commas with none after the last, but the block itself ends in a comma because
    // another member follows it in a save.
    const std::string expected =
        "\t\"SpecDatabase\":[{\n"
        "\t\t\"Items\":[\n"
        "\t\t\t{\n"
        "\t\t\t\t\"mEnemyDestroy\"\t: \"3\",\n"
        "\t\t\t\t\"Enchants\":[\n"
        "\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\"mDbHash\"\t: \"0xab\",\n"
        "\t\t\t\t\t\t\"mhOwnerItem\"\t: \"2\",\n"
        "\t\t\t\t\t\t\"mOwnerSlot\"\t: \"0\",\n"
        "\t\t\t\t\t\t\"mhSendItem\"\t: \"4294967295\",\n"
        "\t\t\t\t\t\t\"mUnlockLevel\"\t: \"1\",\n"
        "\t\t\t\t\t\t\"UnlockXp\"\t: \"1 2 3 4\"\n"
        "\t\t\t\t\t}\n"
        "\t\t\t\t],\n"
        "\t\t\t\t\"mCode\"\t: \"W:Sword_1H:1\",\n"
        "\t\t\t\t\"mHandle\"\t: \"2\"\n"
        "\t\t\t},\n"
        "\t\t\t{\n"
        "\t\t\t\t\"Enchant\":[{\n"
        "\t\t\t\t\t\"mhOwnerItem\"\t: \"4\",\n"
        "\t\t\t\t\t\"mhEquipItem\"\t: \"4294967295\",\n"
        "\t\t\t\t\t\"mEquipSlot\"\t: \"0\",\n"
        "\t\t\t\t\t\"mUnlockLevel\"\t: \"0\",\n"
        "\t\t\t\t\t\"UnlockXp\"\t: \"0 0 0 0\"\n"
        "\t\t\t\t}],\n"
        "\t\t\t\t\"mCode\"\t: \"E:Shikon_A:1\",\n"
        "\t\t\t\t\"mHandle\"\t: \"4\"\n"
        "\t\t\t}\n"
        "\t\t],\n"
        "\t\t\"Granary\":[\n"
        "\t\t\t{\n"
        "\t\t\t\t\"StoreDays\"\t: \"3,4,5\",\n"
        "\t\t\t\t\"mMainFoodDbHash\"\t: \"0\",\n"
        "\t\t\t\t\"mCode\"\t: \"F:Meat_Deer:3\",\n"
        "\t\t\t\t\"mHandle\"\t: \"5\"\n"
        "\t\t\t},\n"
        "\t\t\t{\n"
        "\t\t\t\t\"StoreDays\"\t: \"\",\n"
        "\t\t\t\t\"mMainFoodDbHash\"\t: \"17\",\n"
        "\t\t\t\t\"mCode\"\t: \"F:Grain_Rice:0\",\n"
        "\t\t\t\t\"mHandle\"\t: \"6\"\n"
        "\t\t\t}\n"
        "\t\t],\n"
        "\t\t\"CollectingItems\":[\n"
        "\t\t\t\"M:Wood:2\"\n"
        "\t\t],\n"
        "\t\t\"TimeMining\":[\n"
        "\t\t\t{\n"
        "\t\t\t\t\"mBgHash\"\t: \"0x1f\",\n"
        "\t\t\t\t\"mTime\"\t: \"2.5\"\n"
        "\t\t\t}\n"
        "\t\t],\n"
        "\t\t\"Trade\":[\n"
        "\t\t\t{\n"
        "\t\t\t\t\"mGoods\"\t: \"F:Meat_Boar\",\n"
        "\t\t\t\t\"mStock\"\t: \"5\",\n"
        "\t\t\t\t\"mBuy\"\t: \"1\"\n"
        "\t\t\t}\n"
        "\t\t],\n"
        "\t\t\"AlreadyItems\":[\n"
        "\t\t\t7,\n"
        "\t\t\t8\n"
        "\t\t],\n"
        "\t\t\"AlreadyGrowShikons\":[\n"
        "\t\t],\n"
        "\t\t\"NewItems\":[\n"
        "\t\t\t2\n"
        "\t\t],\n"
        "\t\t\"Skills\":[\n"
        "\t\t\t{\n"
        "\t\t\t\t\"mSettingLevel\"\t: \"1\",\n"
        "\t\t\t\t\"mXp\"\t: \"20\",\n"
        "\t\t\t\t\"mLevel\"\t: \"2\",\n"
        "\t\t\t\t\"mCode\"\t: \"a:Spin:1\",\n"
        "\t\t\t\t\"mHandle\"\t: \"6\"\n"
        "\t\t\t},\n"
        "\t\t\t{\n"
        "\t\t\t\t\"mbActive\"\t: \"1\",\n"
        "\t\t\t\t\"mLevel\"\t: \"0\",\n"
        "\t\t\t\t\"mCode\"\t: \"s:Taokoshi_A:1\",\n"
        "\t\t\t\t\"mHandle\"\t: \"7\"\n"
        "\t\t\t}\n"
        "\t\t],\n"
        "\t\t\"mItemHandle\"\t: \"9\",\n"
        "\t\t\"mCollectingDay\"\t: \"-1\",\n"
        "\t\t\"mCollectingMember\"\t: \"0x5\",\n"
        "\t\t\"mTradeDay\"\t: \"3\",\n"
        "\t\t\"mKohaku\"\t: \"10\"\n"
        "\t}],\n";
    EXPECT_EQ(shown(text), shown(expected));

    // The text reads back into the same records.
    picojson::value root;
    // The trailing comma of the block needs a member after it, so "_f" closes the object. picojson
    // returns an error text, which is empty when parsing worked.
    ASSERT_TRUE(picojson::parse(root, "{" + text + "\"_f\":0}").empty());
    cBackupSpecDatabase read;
    read.readJson(root.get<picojson::object>());
    std::string again;
    read.writeJson(again, 1);
    // Comparing the second text with the same expectation shows any field that the reader loses or
    // changes, without checking each one by hand.
    EXPECT_EQ(shown(again), shown(expected));
    ASSERT_EQ(read.mItems.size(), 2u);
    // The text names no record class, so the reader has to find it again from the entry itself,
    // where mCode begins with W:, E: or s:. The lists hold base pointers, and a wrong class gives
    // null here.
    EXPECT_NE(dynamic_cast<cBackupSpecDatabase_Weapon*>(read.mItems[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<cBackupSpecDatabase_Shikon*>(read.mItems[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<cBackupSpecDatabase_SkillSoilwork*>(read.mSkills[1].get()), nullptr);
}

TEST_F(cBackupSpecDatabaseTest, InventoryComesBackThroughAGameSave) {
    fillInventory();
    // An ASSERT inside a helper only leaves that helper, so the test has to stop itself when the
    // set-up failed.
    ASSERT_FALSE(HasFatalFailure());
    const std::string before = describe();
    // The fixture's state is what the test means it to be.
    const std::string weapon = std::to_string(mWeapon->getHandle());
    // Without these checks, a field missing from describe() would be missing on both sides of the
    // later comparison and its loss would go unseen.
    EXPECT_NE(before.find("item W:Sword_1H:1 #" + weapon + " destroy 321"), std::string::npos) << before;
    EXPECT_NE(before.find(" e" + weapon + "/1]"), std::string::npos) << "the shikon sits in slot 1\n"
                                                                     << before;
    EXPECT_NE(before.find("equipment " + weapon + " -1 " + std::to_string(mArmor->getHandle())),
              std::string::npos)
        << before;
    EXPECT_NE(before.find("granary F:Meat_Deer:3 #"), std::string::npos) << before;
    EXPECT_NE(before.find("skill Dash L3 S2 X345"), std::string::npos) << before;
    EXPECT_NE(before.find("skill Taokoshi_A L0 A1"), std::string::npos) << before;

    const uint32_t hpMax = heroine().calcHpMax();

    // Each request is followed by drain() before its result is used. The restart in between means
    // that the slot has to be read again before getGameData(1) can return it.
    mSave->saveGame(1, false, 0.0f);
    drain();
    restartSave();
    mSave->readGameSlots({1}, true);
    drain();
    ASSERT_NE(mSave->getGameData(1), nullptr);

    // The database has to be empty before the load, otherwise the comparison could pass on items
    // that never left.
    freshState();
    setToday(20);
    ASSERT_EQ(db().getItemSize(), 0u);
    ASSERT_TRUE(mSave->loadGame(1));
    EXPECT_EQ(describe(), before);
    // Derived values follow the restored equipment.
    ASSERT_NE(heroine().mEquipment[0], nullptr);
    // The restored item has to point back to the living heroine, not just sit in her equipment.
    EXPECT_EQ(heroine().mEquipment[0]->getOwner(), &heroine());
    EXPECT_EQ(heroine().calcHpMax(), hpMax);

    // The open order is delivered at the next day change.
    db().getTrade().completeTrades();
    EXPECT_EQ(db().getItemCount(find(1, "Meat_Boar")), 2u);
    // A delivered order leaves the list, so nothing is left open afterwards.
    EXPECT_TRUE(db().getTrade().getGoods().empty());
}

TEST_F(cBackupSpecDatabaseTest, ReadingKeepsWhatLoadsAndMendsTheRest) {
    // Five slot records for one weapon. In the wanted state, slots 0 and 1 keep their saved
    // values, slots 2 and 3 are reset to hash ffffffff and level 255 although level 0 was saved,
    // and the record for slot 4 is gone. Slot 1 has no UnlockXp and gets four zeros.
    const std::string sword =
        R"("mCode":"W:Twin_1H:1","mHandle":"3","Enchants":[)"
        R"({"mDbHash":"0x9","mhOwnerItem":"3","mOwnerSlot":"0","mUnlockLevel":"0","UnlockXp":"1 2 3 4"},)"
        R"({"mDbHash":"0","mhOwnerItem":"3","mOwnerSlot":"1","mUnlockLevel":"255"},)"
        R"({"mDbHash":"0","mhOwnerItem":"3","mOwnerSlot":"2","mUnlockLevel":"0"},)"
        R"({"mDbHash":"0","mhOwnerItem":"3","mOwnerSlot":"3","mUnlockLevel":"0"},)"
        R"({"mDbHash":"0","mhOwnerItem":"3","mOwnerSlot":"4","mUnlockLevel":"0"}])";
    // All cases load on day 20. A granary count of 3 with the single day 19 gives 19/2 20/3 20/3,
    // as the two units without a day take today's. A count of 1 with the days 18,20,19 keeps one
    // unit, that of day 20. A saved counter of 2 beside the handles 40 and 41 is raised to 41, so
    // that new handles cannot repeat a restored one.
    const struct {
        const char* name;
        std::string members;
        std::string wanted;  // in describe(); empty: none
        std::string log;     // in the log; empty: none
    } cases[] = {
        {"older progress and next handle",
         R"("mItemHandle":"57","Items":[{"mCode":"M:Wood:2","mHandle":"4"}],)"
         R"("Skills":[{"mCode":"a:Dash:1","mLevel":"2","mSettingLevel":"1","mXp":"50"}])",
         "counter 57 kohaku 0\nitem M:Wood:2 #4\n", ""},
        {"removed item entry",
         R"("Items":[{"mCode":"M:Gone:1","mHandle":"2"},{"mCode":"M:Wood:2","mHandle":"4"}])",
         "item M:Wood:2 #4\n", "cSpecDb::readBackup: Item error (M:Gone:1)"},
        {"removed granary entry",
         R"("Granary":[{"mCode":"F:Gone:1","StoreDays":"1"},{"mCode":"F:Meat_Boar:1","StoreDays":"20","mHandle":"8"}])",
         "granary F:Meat_Boar:1 #8 main - 20/3\n", "cSpecDb::readBackup: Granary error (F:Gone:1)"},
        {"removed skill entry",
         R"("Skills":[{"mCode":"a:Gone:1","mLevel":"2"},{"mCode":"a:Dash:1","mLevel":"2"}])",
         "skill Dash L2 S0 X0\n", "cSpecDb::readBackup: Skill error (a:Gone:1)"},
        {"four slot records on a two-slot weapon", "\"Items\":[{" + sword + "}]",
         " [9 L0 P1,2,3,4 o3/0 s4294967295] [0 L255 P0,0,0,0 o3/1 s4294967295]"
         " [ffffffff L255 P0,0,0,0 o3/2 s4294967295] [ffffffff L255 P0,0,0,0 o3/3 s4294967295]\n",
         ""},
        {"older single progress replaces the first",
         R"("Items":[{"mCode":"W:Twin_1H:1","mHandle":"3","Enchants":[{"mDbHash":"0x9","mUnlockLevel":"0","mUnlockXp":"6","UnlockXp":"1 2 3 4"}]}])",
         " [9 L0 P6,2,3,4 o4294967295/0 s4294967295]", ""},
        {"short goods and five mining pairs",
         R"("Trade":[{"mGoods":"M:","mStock":"1"},{"mGoods":"M:Wood","mStock":"4","mBuy":"1"}],"mTradeDay":"7",)"
         R"("TimeMining":[{"mBgHash":"1","mTime":"1"},{"mBgHash":"2","mTime":"2"},{"mBgHash":"3","mTime":"3"},)"
         R"({"mBgHash":"4","mTime":"4"},{"mBgHash":"5","mTime":"5"}])",
         "trade day 7 Wood 4/1\ncollecting day -1 members 0\nmining 1@1 2@2 3@3 4@4\n", ""},
        {"absent days", R"("mKohaku":"3")", "trade day -1\ncollecting day -1", ""},
        {"count 0 restores nothing",
         R"("Items":[{"mCode":"M:Wood:0","mHandle":"4"},{"mCode":"M:Stone","mHandle":"5"}])",
         "counter 0 kohaku 0\nalready", ""},
        {"granary units follow the count",
         R"("Granary":[{"mCode":"F:Meat_Boar:3","StoreDays":"19","mHandle":"8"},)"
         R"({"mCode":"F:Meat_Deer:1","StoreDays":"18,20,19","mHandle":"9"}])",
         "granary F:Meat_Boar:3 #8 main - 19/2 20/3 20/3\ngranary F:Meat_Deer:1 #9 main - 20/2\n", ""},
        {"counter below a restored handle",
         R"("mItemHandle":"2","Items":[{"mCode":"M:Wood:2","mHandle":"40"}],"Granary":[{"mCode":"F:Meat_Boar:1","mHandle":"41"}])",
         "counter 41 kohaku 0\n", ""},
        {"members of the wrong type",
         R"("Items":"broken","Granary":[3,{"mCode":"F:Meat_Boar:1","mHandle":[],"StoreDays":"20"}],"NewItems":["x",5],)"
         R"("Skills":[{"mCode":"a:Dash:1","mLevel":{"a":1}}],"mKohaku":"12")",
         "counter 1 kohaku 12\ngranary F:Meat_Boar:1 #1 main - 20/3\nalready\ngrow\nnew 5\n",
         "cBackupSpecDatabase::readJson: Json type error : Items is not an array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second number of a granary unit depends on today: boar stored on day 20 shows 3,
        // boar stored on day 19 shows 2.
        setToday(20);
        // Something to lose: a load replaces the whole state.
        add(0, "Bone", 1);
        // Has to vanish as well: cases without mKohaku want "kohaku 0" or do not look at it.
        db().addKohaku(99, false);
        // Set after the set-up, so that lines logged by it are not counted for the case.
        mark();
        load(c.members);
        ASSERT_FALSE(HasFatalFailure());
        const std::string state = describe();
        EXPECT_EQ(state.find("Bone"), std::string::npos) << state;
        if (!c.wanted.empty()) {
            EXPECT_NE(state.find(c.wanted), std::string::npos) << c.wanted << "\n---\n" << state;
        }
        if (!c.log.empty()) {
            // Exactly one line is wanted, so an error reported twice fails too.
            EXPECT_EQ(countSinceMark(c.log), 1u) << logSinceMark();
        }
    }
    // The first case's counter goes on from the saved one.
    load(R"("mItemHandle":"57")");
    // The counter holds the last handle given out, so 57 is followed by 58.
    EXPECT_EQ(db().newHandle(), 58u);
}

// Both bodies empty the inventory. They differ only in the log: a missing block is reported once,
// an empty one is not.
TEST_F(cBackupSpecDatabaseTest, OlderSavesLoadAnEmptyInventory) {
    const struct {
        const char* name;
        const char* body;
        bool logsMissing;
    } cases[] = {
        {"no block", "{\"_f\":0}", true},
        {"the empty block of earlier builds", "{\n\t\"SpecDatabase\":[{\n\t}],\n\t\"_f\":0\n}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled again in each round, so the empty state below can only come from applyTo().
        fillInventory();
        ASSERT_FALSE(HasFatalFailure());
        mark();
        cBackupSpecDatabase block;
        std::vector<cBackupSpecDatabase*> blocks = {&block};
        // Neither body has members for the block, so it keeps its defaults, and applying those
        // replaces the filled state.
        iBackupData::fromBody(blocks, "cGameData", c.body, std::strlen(c.body));
        block.applyTo(db());
        EXPECT_EQ(db().getItemSize(), 0u);
        EXPECT_TRUE(db().getGranary().empty());
        EXPECT_EQ(db().getKohaku(), 0);
        // Unlike items, a skill stays in the database and only its level goes back. Category 7 is
        // that of the "a:" codes.
        EXPECT_EQ(static_cast<iSkill*>(db().findSkill(7, Vx::hashString("Dash")))->mLevel,
                  iSkill::kNotLearned);
        // The sword is gone from the database, so a pointer left here would refer to a removed
        // item.
        EXPECT_EQ(heroine().mEquipment[0], nullptr);
        EXPECT_EQ(countSinceMark("iBackupData::findObject: Object not found (SpecDatabase)"),
                  c.logsMissing ? 1u : 0u)
            << logSinceMark();
        // A body that failed to parse would also leave everything empty, so this is checked apart.
        EXPECT_EQ(countSinceMark("Json parse error"), 0u);
    }
}

}  // namespace
}  // namespace yoha::test
