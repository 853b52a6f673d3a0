/*
 * Checks the trader: which goods are offered, how an order is paid in rice, and how the ordered
 * goods arrive. An offer is a list of goods, each with a stock and a reserved count. Refreshing
 * builds the list from the common table plus one chosen by story flags, paying writes the reserved
 * counts, and completing delivers them and clears the list. The trade day ties an offer to the
 * calendar, with sunrise as the day's border.
 */
#include <gtest/gtest.h>

#include "DatabaseBackupTestSupport.h"
#include "state/cSpecEvent.h"

namespace yoha::test {
namespace {

// The row cells in SetUp() follow this column order.
const std::vector<std::string> kTradeHeader = {"Category", "Code", "Season", "Stock", "Chance", "Need"};

std::string tradeTable(const std::vector<std::vector<std::string>>& rows) {
    return csvTable(kTradeHeader, rows);
}

// The inventory fixture with the trade tables (no TradeC5 and no TradeC7), the story flags
// and the sound engine.
class cTradeTest : public DatabaseBackupFixture {
protected:
    void SetUp() override {
        DatabaseBackupFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvTrade());
        resident("Param/Game/EventFlag.csv",
                 flagTable({"205_Dinner,bool,0,1,-", "507_DenaoshiDango,bool,0,1,-",
                            "607_UraOnamazu_Win,bool,0,1,-", "708_DoMain2_Complete,bool,0,1,-",
                            "806_GameClear,bool,0,1,-"}));
        // The common table lists a material before a food: the goods put foods first.
        resident(cTrade::kCommonTablePath, tradeTable({{"Item", "Wood", "abcd", "3~3", "100", "-"},
                                                       {"Food", "Meat_Boar", "abcd", "2~2", "100", "-"}}));
        // Each of these tables adds one line of its own, so the last item of an offer tells which
        // table was used. Equal range ends such as "1~1" and a chance of 100 keep the result free
        // of randomness.
        resident("Param/Game/Trade/TradeC4.csvtrd",
                 tradeTable({{"Item", "Bone", "abcd", "1~1", "100", "-"}}));
        resident("Param/Game/Trade/TradeC6.csvtrd",
                 tradeTable({{"Item", "Stone", "abcd", "1~1", "100", "-"}}));
        resident("Param/Game/Trade/TradeC8.csvtrd",
                 tradeTable({{"KeyItem", "Heisho_A", "abcd", "1~1", "100", "-"}}));
        resident("Param/Game/Trade/TradeC9.csvtrd",
                 tradeTable({{"Armor", "Hat", "abcd", "1~1", "100", "-"}}));
        freshState();
        mSpec->getEvent()->setup();
        startAudio(cTrade::kSound);
    }

    cTrade& trade() { return db().getTrade(); }
    // Writes the date directly without running the calendar's update, so jumping past a sunrise
    // does not deliver anything by itself.
    void at(uint16_t year, int8_t season, int8_t day, float hour) {
        mSpec->getDate()->mDate.set(year, season, day, hour);
    }
    // Lists the offer in order as "code stock/reserved": 5 wood with 3 ordered reads "Wood 5/3".
    std::string goods() {
        std::string text;
        for (const cTrade::GOODS_T& line : trade().getGoods()) {
            if (!text.empty()) text += " ";
            text += line.mpDatabase->mCodeText + " " + std::to_string(line.mCount) + "/" +
                    std::to_string(line.mReserved);
        }
        return text;
    }
};

TEST_F(cTradeTest, OfferFollowsTheStoryAndTheTradeDay) {
    // When several flags are set the later story stage decides: 806_GameClear gives the Hat table
    // even with 708_DoMain2_Complete set.
    const struct {
        std::vector<const char*> flags;
        const char* wanted;  // "kept": the offer stays as it was
    } cases[] = {
        {{}, "Meat_Boar 2/0 Wood 3/0 Bone 1/0"},
        {{"205_Dinner"}, "Meat_Boar 2/0 Wood 3/0 Bone 1/0"},
        {{"205_Dinner", "507_DenaoshiDango"}, "Meat_Boar 2/0 Wood 3/0 Stone 1/0"},
        {{"607_UraOnamazu_Win"}, "kept"},
        {{"205_Dinner", "708_DoMain2_Complete"}, "Meat_Boar 2/0 Wood 3/0 Heisho_A 1/0"},
        {{"507_DenaoshiDango", "708_DoMain2_Complete", "806_GameClear"}, "Meat_Boar 2/0 Wood 3/0 Hat 1/0"},
    };
    at(0, 1, 1, 12.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        for (const char* name : {"205_Dinner", "507_DenaoshiDango", "607_UraOnamazu_Win",
                                 "708_DoMain2_Complete", "806_GameClear"}) {
            // The cases share one event state, so flags left by the case before would otherwise
            // change the choice of table.
            mSpec->getEvent()->setFlagByName(name, false);
        }
        for (const char* name : c.flags) mSpec->getEvent()->setFlagByName(name, true);
        // A recognisable old offer and day -1 let the test tell a kept offer from a rebuilt one.
        trade().getGoods() = {{find(0, "Stone"), 8, 1}};
        trade().setTradeDay(-1);
        trade().refresh();
        if (std::string(c.wanted) == "kept") {
            EXPECT_EQ(goods(), "Stone 8/1");
            EXPECT_EQ(trade().getTradeDay(), -1);
        } else {
            EXPECT_EQ(goods(), c.wanted);
            // The expected days fit year * 12 + season * 3 + day, less one before sunrise. Here
            // that is 0 + 3 + 1 = 4; below, year 0, season 3, day 2 gives 11.
            EXPECT_EQ(trade().getTradeDay(), 4);
        }
    }

    // An offer of the evening before the first day of a season stays until that day's sunrise
    // (5:50).
    at(0, 3, 2, 20.0f);
    trade().setTradeDay(-1);
    trade().update();
    ASSERT_EQ(trade().getTradeDay(), 11);
    // The 7 serves as a marker: a rebuilt offer starts with nothing reserved, so the marker
    // survives only while the offer is kept.
    trade().getGoods()[0].mReserved = 7;
    at(1, 0, 0, 5.0f);
    // Year 1, season 0, day 0 would be day 12, but 5:00 is before sunrise and still counts as day
    // 11.
    EXPECT_EQ(cTrade::computeTradeDay(), 11);
    trade().update();
    EXPECT_EQ(trade().getGoods()[0].mReserved, 7);
    at(1, 0, 0, 5.9f);
    trade().update();
    EXPECT_EQ(trade().getTradeDay(), 12);
    EXPECT_EQ(trade().getGoods()[0].mReserved, 0);
}

TEST_F(cTradeTest, PayTakesRiceFromTheInventoryThenTheGranary) {
    // ADD_NO_GRANARY keeps these 4 in the inventory, apart from the 20 placed in the granary
    // below.
    add(1, "Grain_Hakumai", 4, cSpecDb::ADD_NO_GRANARY);
    auto stack = std::make_unique<cReserveFood>(find(1, "Grain_Hakumai"), db().newHandle());
    stack->setCount(20);
    db().insertGranary(std::move(stack));
    trade().getGoods() = {{find(0, "Wood"), 5, 0}, {find(0, "Stone"), 2, 0}};

    cTrade::TRADE_ORDER_T order;
    // The order points at the trader's own list, so paying writes the reserved counts straight
    // into the offer.
    order.mpGoods = &trade().getGoods();
    order.mBuyCounts = {3, 1, 9};  // a count past the goods is ignored
    order.mPayCounts[0] = 1;
    order.mPayCounts[2] = 10;
    // One unit of slot 0 is worth 2 and ten of slot 2 are worth 50, that is 5 apiece.
    EXPECT_EQ(trade().getPayTotal(order), 2u + 50u);
    order.mMoney = 52;
    // Drops item lines left by the stocking above, so the check below concerns the payment alone.
    mWorld.mGetItems.clear();
    trade().pay(order);
    EXPECT_EQ(db().findItemIndex(find(1, "Grain_Hakumai")), -1);
    ASSERT_EQ(db().getGranary().size(), 1u);
    // Of the 10 Hakumai due, 4 come from the inventory and the other 6 from the granary, leaving
    // 14 of 20.
    EXPECT_EQ(db().getGranary()[0]->getCount(), 14);
    EXPECT_EQ(order.mPayCounts[2], 0);
    EXPECT_EQ(order.mPayCounts[0], 1) << "no Genmai owned: left unpaid";
    EXPECT_EQ(order.mMoney, 0);
    EXPECT_EQ(mWorld.mStatistics, std::vector<std::string>{"Stat_TradeMoney=52"});
    EXPECT_EQ(goods(), "Wood 5/3 Stone 2/1");
    EXPECT_TRUE(mWorld.mGetItems.empty()) << "paying shows no item lines";

    // More than what is owned: the rest stays in the pay count.
    order.mPayCounts[2] = 30;
    trade().pay(order);
    EXPECT_EQ(order.mPayCounts[2], 16);
    EXPECT_TRUE(db().getGranary().empty());
    EXPECT_EQ(goods(), "Wood 5/3 Stone 2/1") << "a short payment keeps the order; the shortfall is the pay count";
}

TEST_F(cTradeTest, CompleteDeliversOrdersOnly) {
    trade().getGoods() = {{find(0, "Wood"), 5, 0}};
    trade().setTradeDay(9);
    // With nothing reserved, completing changes neither the offer nor the trade day, and gives no
    // message or sound.
    trade().complete();
    EXPECT_EQ(goods(), "Wood 5/0");
    EXPECT_EQ(trade().getTradeDay(), 9);
    EXPECT_TRUE(mWorld.mMsgLog.empty());
    EXPECT_TRUE(played().empty());

    setStage("Home");
    // One below the 16-bit limit: the first delivery reaches 0xFFFF and the second has to stay
    // there instead of wrapping to 0.
    mSpec->getPlayData()->mTradeCount = 0xFFFE;
    for (uint16_t wanted : {uint16_t{0xFFFF}, uint16_t{0xFFFF}}) {
        // Two deliveries add up to 3 + 3 = 6 wood and 2 + 2 = 4 meat. The stone has no reservation
        // and is not delivered.
        trade().getGoods() = {
            {find(0, "Stone"), 4, 0}, {find(1, "Meat_Boar"), 5, 2}, {find(0, "Wood"), 9, 3}};
        trade().complete();
        EXPECT_EQ(mSpec->getPlayData()->mTradeCount, wanted);
        passFrames();
    }
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Wood:6"}));
    ASSERT_EQ(db().getGranary().size(), 1u) << "food ordered at home goes to the granary";
    EXPECT_EQ(db().getGranary()[0]->getCount(), 4);
    ASSERT_EQ(mWorld.mMsgLog.size(), 2u);
    EXPECT_EQ(mWorld.mMsgLog[0].mColour, cTrade::kCompleteColour);
    EXPECT_EQ(played(), (std::vector<uint16_t>{839, 839}));
    EXPECT_TRUE(trade().getGoods().empty());
    EXPECT_EQ(trade().getTradeDay(), -1);

    // The calendar delivers at sunrise.
    trade().getGoods() = {{find(0, "Bone"), 4, 1}};
    mWorld.mbGameProcess = true;
    // The clock has to run here, because this delivery must come from the calendar's update and
    // not from a direct call to complete().
    mSpec->getDate()->mFlags &= ~cSpecDate::FLAG_STOP;
    mSpec->getDate()->mDayLength = 0.01f;
    at(1, 0, 0, 4.5f);
    // 5.17, 5.83, then 6.5: the third frame passes the sunrise (5.8334).
    for (int frame = 0; frame < 3; ++frame) mSpec->update();
    EXPECT_GT(mSpec->getDate()->mDate.mTime, 5.9f);
    EXPECT_EQ(inventory(), (std::vector<std::string>{"Wood:6", "Bone:1"}));
    EXPECT_TRUE(trade().getGoods().empty());
}

// Without the rice entries a payment is worth nothing and takes nothing.
class cTradeWithoutRiceTest : public InventoryFixture {};

// Both pay counts are non-zero, so the total and the payment each have to cope with rice that has
// no entry. The count of 3 stays as it was.
TEST_F(cTradeWithoutRiceTest, MissingRiceIsSkipped) {
    cTrade::TRADE_ORDER_T order;
    order.mPayCounts[0] = 2;
    order.mPayCounts[2] = 3;
    EXPECT_EQ(db().getTrade().getPayTotal(order), 0u);
    db().getTrade().pay(order);
    EXPECT_EQ(order.mPayCounts[2], 3);
}

}  // namespace
}  // namespace yoha::test
