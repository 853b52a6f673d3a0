/*
 * Builds reward and trade tables from text, then checks the rows they hold and what they hand out
 * against a small game state. selecton and makeOffers depend on that state at the time of the
 * call: the items owned, the date, the event variables and the seeded random pool. Tests therefore
 * set up ownership and date before asking, and some ask again after a change. The codes and offers
 * helpers turn results into texts such as "Woodx2", so item, count and order are compared
 * together.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameTableSupport.h"
#include "file/cResourceCsvRandomReward.h"
#include "file/cResourceCsvTrade.h"
#include "file/sResource.h"
#include "game/state/SpecTestSupport.h"
#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "system/Hash.h"

namespace {

using yoha::test::buildTable;
using yoha::test::contains;
using yoha::test::csvTable;
using yoha::test::SpecFixture;

const std::vector<std::string> kRewardHeader = {"Category", "Code", "Count", "Rarity", "Flag"};
const std::vector<std::string> kTradeHeader = {"Category", "Code", "Season", "Stock", "Chance", "Need"};

// A game state with a few database entries and event variables; the random pool is
// seeded by the fixture.
class RewardTradeTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        // The third column is the value: 1 for Need_On, 0 for Need_Off, 256 for Need_Low and 1 for
        // Need_One. The table is put in place before setup runs.
        resident("Param/Game/EventFlag.csv", flagTable({"Need_On,bool,1,1,-", "Need_Off,bool,0,1,-",
                                                        "Need_Low,s32,256,0,-", "Need_One,s32,1,0,-"}));
        makeSpec().setup();
        mDb = mSpec->getDb();
        mWood = add(0, "Wood", 5, 2);
        mStone = add(0, "Stone", 2, 2);
        mFish = add(1, "Fish", 0, 3);
        mSword = add(3, "Sword", 1, 0);
        mOre = add(0, "Ore", 9, 2);
        mKey = add(6, "Key", 0, 0);
        mLinked = add(6, "LinkedKey", 1, 0);
        // LinkedKey contains Ore, an entry of category 0, so the trade test can own the content
        // without owning the key.
        const cItemData link = {0, Vx::hashString("Ore"), 1};
        mLinked->setContainer(&link, 1);
    }

    iDatabase* add(uint8_t category, const char* code, uint16_t row, uint8_t subCategory) {
        iDatabase* entry = mDb->registDatabase(makeDatabaseEntry(category, code, row));
        entry->mSubCategory = subCategory;
        return entry;
    }
    void own(const iDatabase* entry) { mDb->insertItem(std::make_unique<cDbItem>(entry, 1)); }
    // Seasons count from 0, which is spring, and day 0 is the first day of a season.
    void setDate(int8_t season, int8_t day, float hour) { mSpec->getDate()->mDate.set(0, season, day, hour); }

    static std::vector<std::string> codes(const std::vector<cResourceCsvRandomReward::REWARD_T>& rewards) {
        std::vector<std::string> out;
        for (const auto& reward : rewards)
            out.push_back(reward.mpDatabase->mCodeText + "x" + std::to_string(reward.mCount));
        return out;
    }
    std::vector<std::string> offers(const cResourceCsvTrade& trade) {
        std::vector<cResourceCsvTrade::TRADE_OFFER_T> list;
        trade.makeOffers(list);
        std::vector<std::string> out;
        for (const auto& offer : list) {
            EXPECT_EQ(offer.mReserved, 0);
            out.push_back(offer.mpDatabase->mCodeText + "x" + std::to_string(offer.mCount));
        }
        return out;
    }

    cSpecDb* mDb = nullptr;
    iDatabase* mWood = nullptr;
    iDatabase* mStone = nullptr;
    iDatabase* mFish = nullptr;
    iDatabase* mSword = nullptr;
    iDatabase* mOre = nullptr;
    iDatabase* mKey = nullptr;
    iDatabase* mLinked = nullptr;
};

// --- rewards -------------------------------------------------------------------------------

TEST_F(RewardTradeTest, RewardRowsAsTabled) {
    // Category, Code and Count are parallel lists split by line feeds, and the rarity is the
    // length of its text: aa is 2, abcd is 4. After one valid row come a bad category with a bad
    // flag, lists of unequal length, a zero count and a row cut short.
    const std::string text =
        csvTable(kRewardHeader, {{"Item\nFood", "Wood\nFish", "2\n1", "aa", "First"},
                                 {"Item\nBogus", "Wood\nX", "1\n1", "a", "OnlyOne\nWeird"},
                                 {"Item", "Wood\nStone", "1", "a", "-"},
                                 {"Item\nItem", "Stone\nWood", "0\n3", "abcd", "-"},
                                 {"Item", "Ghost", "1"}});
    mark();
    const auto table = buildTable<cResourceCsvRandomReward>(text);
    const std::vector<cRCRRW_Data>& rows = table->getDatas();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].mFlags, cRCRRW_Data::FLAG_FIRST);
    EXPECT_EQ(rows[0].mRarity, 2);
    ASSERT_EQ(rows[0].mItems.size(), 2u);
    EXPECT_EQ(rows[0].mItems[1].mCategory, 1);
    EXPECT_EQ(rows[0].mItems[1].mCode, Vx::hashString("Fish"));
    EXPECT_EQ(rows[0].mItems[0].mCount, 2);
    EXPECT_EQ(rows[1].mFlags, cRCRRW_Data::FLAG_ONLY_ONE);
    // The Bogus line costs only its own item, so Wood stays; the unknown flag likewise leaves
    // OnlyOne set.
    EXPECT_EQ(rows[1].mItems.size(), 1u);
    // One category, two codes and one count don't pair up, so the row loses all its items instead
    // of being cut to the shortest list.
    EXPECT_TRUE(rows[2].mItems.empty());
    ASSERT_EQ(rows[3].mItems.size(), 1u) << "a count of 0 drops its item";
    EXPECT_EQ(rows[3].mItems[0].mCode, Vx::hashString("Wood"));
    EXPECT_EQ(rows[3].mRarity, 4);
    EXPECT_EQ(rows[4].mRarity, 1) << "no rarity text counts as 1";
    EXPECT_EQ(rows[4].mItems.size(), 1u) << "not checked before the common resources are loaded";
    const std::string lines = logSinceMark();
    EXPECT_TRUE(contains(lines, "cRCRRW_Data: Item category error (Bogus:X)"));
    EXPECT_TRUE(contains(lines, "cRCRRW_Data: Flag not found (Weird)"));
    EXPECT_TRUE(
        contains(lines, "cRCRRW_Data: Item count error (Category:1, Code:2, Count:1) \"Wood\nStone\""));

    // Marking the common resources as loaded turns on the check of codes against the database. The
    // check runs during the build, so the same text is built a second time.
    sResource resource;
    resource.setLoaded(1);
    mark();
    const auto checked = buildTable<cResourceCsvRandomReward>(text);
    EXPECT_TRUE(checked->getDatas()[4].mItems.empty());
    EXPECT_TRUE(contains(logSinceMark(), "cRCRRW_Data: Item code error (Item:Ghost)"));
    EXPECT_FALSE(contains(logSinceMark(), "cSpecDb::getDatabase")) << "the check asks quietly";
}

// A First row is given in place of a draw while something in it isn't owned, and its owned items
// are left out: Sword and Wood, then Wood alone, then nothing. The row takes no part in the draw
// either, or Fish wouldn't be certain.
TEST_F(RewardTradeTest, FirstRowsUntilOwnedThenTheDraw) {
    const auto table = buildTable<cResourceCsvRandomReward>(
        csvTable(kRewardHeader,
                 {{"Weapon\nItem", "Sword\nWood", "1\n2", "a", "First"}, {"Food", "Fish", "4", "a", "-"}}));
    EXPECT_EQ(codes(table->selecton()), (std::vector<std::string>{"Swordx1", "Woodx2"}));
    own(mSword);
    EXPECT_EQ(codes(table->selecton()), (std::vector<std::string>{"Woodx2"}));
    own(mWood);
    EXPECT_EQ(codes(table->selecton()), (std::vector<std::string>{"Fishx4"})) << "falls through to the draw";

    // The common resources aren't loaded, so the unknown code passes the build and fails only in
    // selecton. The First row then gives nothing, and the draw supplies Stone.
    const auto missing = buildTable<cResourceCsvRandomReward>(
        csvTable(kRewardHeader, {{"Item", "Gone", "1", "a", "First"}, {"Item", "Stone", "1", "a", "-"}}));
    mark();
    EXPECT_EQ(codes(missing->selecton()), (std::vector<std::string>{"Stonex1"}));
    const std::string lines = logSinceMark();
    EXPECT_TRUE(contains(lines, "cResourceCsvRandomReward::selecton: Item database not found (0," +
                                    std::to_string(Vx::hashString("Gone")) + ")"));
    EXPECT_TRUE(contains(lines, "cSpecDb::getDatabase: Failed Category:0(Item)")) << "selecton asks aloud";
}

// The rarities 1, 2 and 4 give the weights 1, 0.5 and 0.25, which sum to 1.75. The expected shares
// are about 0.571, 0.286 and 0.143.
TEST_F(RewardTradeTest, DrawWeightsAreOneOverRarity) {
    const auto table =
        buildTable<cResourceCsvRandomReward>(csvTable(kRewardHeader, {{"Item", "Wood", "1", "a", "-"},
                                                                      {"Item", "Stone", "1", "ab", "-"},
                                                                      {"Food", "Fish", "1", "abcd", "-"}}));
    // With this many draws the standard deviation of a share is below 0.002, so a tolerance of
    // 0.01 allows for chance but not for wrong weights.
    constexpr int kDraws = 100000;
    std::map<std::string, int> counts;
    for (int i = 0; i < kDraws; ++i) ++counts[codes(table->selecton()).at(0)];
    const double first = static_cast<double>(counts["Woodx1"]) / kDraws;
    EXPECT_NEAR(first, 1.0 / 1.75, 0.01);
    EXPECT_NEAR(static_cast<double>(counts["Stonex1"]) / kDraws, 0.5 / 1.75, 0.01);
    EXPECT_NEAR(static_cast<double>(counts["Fishx1"]) / kDraws, 0.25 / 1.75, 0.01);
}

TEST_F(RewardTradeTest, OnlyOneRowsAndEmptyDraws) {
    const auto table = buildTable<cResourceCsvRandomReward>(
        csvTable(kRewardHeader, {{"Item", "Wood", "1", "a", "OnlyOne"}, {"Item", "Stone", "1", "a", "-"}}));
    own(mWood);
    // Once Wood is owned, its row leaves the pool. If it stayed, each call would give Wood half
    // the time, and 500 calls would show it.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(codes(table->selecton()), (std::vector<std::string>{"Stonex1"}));

    // There are two ways to an empty result: here the row is in the pool but has no items, and
    // below the only row is shut out because its item is owned.
    const auto zero =
        buildTable<cResourceCsvRandomReward>(csvTable(kRewardHeader, {{"Item", "Stone", "0", "a", "-"}}));
    EXPECT_TRUE(zero->selecton().empty()) << "the row is drawn and gives nothing";
    const auto owned = buildTable<cResourceCsvRandomReward>(
        csvTable(kRewardHeader, {{"Item", "Wood", "1", "a", "OnlyOne"}}));
    EXPECT_TRUE(owned->selecton().empty()) << "no row left to draw";
}

TEST_F(RewardTradeTest, DrawnItemsSortByDisplayKey) {
    // The cell lists Fish, Sword, Wood, Stone. The result runs by category and then by row: Stone
    // (0, row 2), Wood (0, row 5), Fish (1), Sword (3).
    const auto table = buildTable<cResourceCsvRandomReward>(csvTable(
        kRewardHeader, {{"Food\nWeapon\nItem\nItem", "Fish\nSword\nWood\nStone", "1\n1\n1\n1", "a", "-"}}));
    EXPECT_EQ(codes(table->selecton()), (std::vector<std::string>{"Stonex1", "Woodx1", "Fishx1", "Swordx1"}));
}

TEST_F(RewardTradeTest, TestSelectonPrintsGroupsByFrequency) {
    // The items of one draw form one group, so Wood and Fish are counted together. The weights 1
    // and 1/8 make about 178 and 22 of the 200 draws likely, so both groups should appear and in
    // this order.
    const auto table = buildTable<cResourceCsvRandomReward>(
        csvTable(kRewardHeader,
                 {{"Item\nFood", "Wood\nFish", "1\n1", "a", "-"}, {"Item", "Stone", "1", "abcdefgh", "-"}}));
    mark();
    table->testSelecton(200, "Floor:3");
    const std::string lines = logSinceMark();
    EXPECT_TRUE(contains(lines, "Reward Test (Count:200) Floor:3\n"));
    // A line holds the rank, a colon and the count, and the names start ten characters after the
    // match.
    const size_t first = lines.find("  1:");
    const size_t second = lines.find("  2:");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(lines.substr(first + 10, 10), "Wood, Fish") << lines;
    EXPECT_EQ(lines.substr(second + 10, 5), "Stone") << lines;
    int a = 0, b = 0;
    ASSERT_EQ(std::sscanf(lines.c_str() + first, " 1:%d", &a), 1);
    ASSERT_EQ(std::sscanf(lines.c_str() + second, " 2:%d", &b), 1);
    EXPECT_EQ(a + b, 200);
    EXPECT_GT(a, b);
}

// --- trade ---------------------------------------------------------------------------------

TEST_F(RewardTradeTest, TradeRowsAsTabled) {
    mark();
    // Unlike a reward item, a trade row with an unknown category isn't dropped: it is kept as
    // category 255 with code 0, and its other columns are still read.
    const auto table = buildTable<cResourceCsvTrade>(
        csvTable(kTradeHeader, {{"Item", "Wood", "ab-d", "1~3", "100", "-"},
                                {"Bogus", "X", "abc", "5", "5", "Need_On\nNeed_Off"},
                                {"Food", "Fish", "----", "0x2~0", "12.34", "-"}}));
    const std::vector<cRCTRD_Data>& rows = table->getDatas();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].mCategory, 0);
    EXPECT_EQ(rows[0].mCode, Vx::hashString("Wood"));
    EXPECT_EQ(rows[0].mSeason, 0b1011u);
    EXPECT_EQ(rows[0].mStock.mMin, 1);
    EXPECT_EQ(rows[0].mStock.mMax, 3);
    // Percent becomes per mille: 100 gives 1000, 5 gives 50, and 12.34 gives 123.4, cut to 123.
    EXPECT_EQ(rows[0].mChance, 1000);
    EXPECT_EQ(rows[1].mCategory, 255);
    EXPECT_EQ(rows[1].mCode, 0u);
    EXPECT_EQ(rows[1].mSeason, 0u);
    EXPECT_EQ(rows[1].mStock.mMax, 0);
    EXPECT_EQ(rows[1].mChance, 50);
    EXPECT_EQ(rows[1].mVariables,
              (std::vector<uint32_t>{Vx::hashString("Need_On"), Vx::hashString("Need_Off")}));
    EXPECT_EQ(rows[2].mStock.mMin, 2);
    EXPECT_EQ(rows[2].mChance, 123) << "truncated";
    const std::string lines = logSinceMark();
    EXPECT_TRUE(contains(lines, "cRCTRD_Data: Item category error (Bogus)"));
    EXPECT_TRUE(contains(lines, "cRCTRD_Data: Season error (Bogus:abc)"));
    EXPECT_TRUE(contains(lines, "cRCTRD_Data: Stock error (Bogus:5)"));
}

TEST_F(RewardTradeTest, OffersFollowSeasonChanceStockAndNeeds) {
    // Day 1 is used because on day 0 the previous season may still count.
    setDate(1, 1, 12.0f);  // summer
    // The differing stocks tell which Ore rows came through: 3 and 7. Need_Low fails although its
    // value isn't zero, because 256 is 0x100 and its low byte is 0. Need_Missing names a variable
    // the event table lacks, and Nothing an item the database lacks.
    const auto table = buildTable<cResourceCsvTrade>(csvTable(
        kTradeHeader, {{"Item", "Wood", "-b--", "2~2", "100", "-"},       // always
                       {"Item", "Stone", "a---", "1~1", "100", "-"},      // another season
                       {"Food", "Fish", "abcd", "0~0", "100", "-"},       // a stock of 0
                       {"Bogus", "Fish", "abcd", "1~1", "100", "-"},      // category 255
                       {"Item", "Ore", "abcd", "3~3", "100", "Need_On"},  // its variable is set
                       {"Item", "Ore", "abcd", "4~4", "100", "Need_Off"},
                       {"Item", "Ore", "abcd", "5~5", "100", "Need_Missing"},
                       {"Item", "Ore", "abcd", "6~6", "100", "Need_Low"},  // 256: its first byte is 0
                       {"Item", "Ore", "abcd", "7~7", "100", "Need_One"},
                       {"Weapon", "Nothing", "abcd", "1~1", "100", "-"}}));
    // A chance of 1000 beats a draw of at most 999, so repeated calls must give the same list. Ore
    // appears twice, so offers of the same item aren't merged.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(offers(*table), (std::vector<std::string>{"Woodx2", "Orex3", "Orex7"}));
    }
}

TEST_F(RewardTradeTest, ChanceIsPerMilleAgainstADraw) {
    setDate(0, 1, 12.0f);
    const auto table =
        buildTable<cResourceCsvTrade>(csvTable(kTradeHeader, {{"Item", "Wood", "abcd", "1~1", "5", "-"}}));
    constexpr int kRounds = 4000;
    int offered = 0;
    for (int i = 0; i < kRounds; ++i) offered += offers(*table).empty() ? 0 : 1;
    // Offered when the draw in [0, 999] is at most 50: 51 in 1000.
    EXPECT_NEAR(static_cast<double>(offered) / kRounds, 0.051, 0.015);
}

TEST_F(RewardTradeTest, BeforeTheFirstSunriseOfASeasonThePreviousOneCounts) {
    // One table serves all the cases, since the season is worked out on each makeOffers call and
    // not when the table is built.
    const auto table =
        buildTable<cResourceCsvTrade>(csvTable(kTradeHeader, {{"Item", "Wood", "a---", "1~1", "100", "-"},
                                                              {"Item", "Stone", "-b--", "1~1", "100", "-"},
                                                              {"Food", "Fish", "---d", "1~1", "100", "-"}}));
    // Only day 0 is affected. Summer has begun by 5:00, but spring not until some time after 5:00
    // and by 6:00, so the hour of sunrise depends on the season. Before spring's first sunrise the
    // season wraps from 0 back to winter, which offers Fish.
    const struct {
        int8_t mSeason, mDay;
        float mHour;
        const char* mWant;
    } cases[] = {{1, 0, 4.0f, "Woodx1"},
                 {1, 0, 5.0f, "Stonex1"},
                 {1, 1, 4.0f, "Stonex1"},
                 {0, 0, 5.0f, "Fishx1"},
                 {0, 0, 6.0f, "Woodx1"}};
    for (const auto& c : cases) {
        setDate(c.mSeason, c.mDay, c.mHour);
        EXPECT_EQ(offers(*table), (std::vector<std::string>{c.mWant}))
            << int(c.mSeason) << "/" << int(c.mDay) << " " << c.mHour;
    }
}

TEST_F(RewardTradeTest, OwnedKeyItemsAndTheirLinkedEntriesAreNotOffered) {
    setDate(0, 1, 12.0f);
    const auto table = buildTable<cResourceCsvTrade>(
        csvTable(kTradeHeader, {{"KeyItem", "Key", "abcd", "1~1", "100", "-"},
                                {"KeyItem", "LinkedKey", "abcd", "1~1", "100", "-"},
                                {"Item", "Wood", "abcd", "1~1", "100", "-"}}));
    EXPECT_EQ(offers(*table), (std::vector<std::string>{"Keyx1", "LinkedKeyx1", "Woodx1"}));
    own(mKey);
    own(mWood);
    EXPECT_EQ(offers(*table), (std::vector<std::string>{"LinkedKeyx1", "Woodx1"}))
        << "only key items go once owned";
    // LinkedKey itself is still not owned; owning the Ore it contains is enough to withdraw it.
    own(mOre);
    EXPECT_EQ(offers(*table), (std::vector<std::string>{"Woodx1"}));
}

}  // namespace
