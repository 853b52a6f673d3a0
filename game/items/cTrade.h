#pragma once
#include <cstdint>
#include <vector>

#include "file/cResourceCsvTrade.h"

class cSpecDb;

// The trader's offer of the current trade day and the goods ordered from it, paid in rice
// and delivered at the next day change.
class cTrade {
public:
    // A goods line: the entry (null lines are ignored), mCount the units on offer, mReserved
    // the units ordered.
    using GOODS_T = cResourceCsvTrade::TRADE_OFFER_T;
    static constexpr uint8_t kRiceCount = 3;
    // The rice kinds of a payment, in pay-count order (Food entries).
    static constexpr const char* kRiceCodes[kRiceCount] = {"Grain_Genmai", "Grain_Buzukimai",
                                                           "Grain_Hakumai"};
    static constexpr const char* kCommonTablePath = "Param/Game/Trade/TradeCommon.csvtrd";
    static constexpr const char* kStageTablePath = "Param/Game/Trade/TradeC%d.csvtrd";
    static constexpr uint32_t kCompleteColour = 0xFF40FF40;
    static constexpr uint8_t kSoundPool = 0;
    static constexpr uint16_t kSound = 839;
    static constexpr const char* kMoneyStatistic = "Stat_TradeMoney";

    // What the trade screen fills: one buy count per goods line, the value of the payment
    // and the units paid of each rice kind.
    struct TRADE_ORDER_T {
        const std::vector<GOODS_T>* mpGoods = nullptr;
        std::vector<uint16_t> mBuyCounts;
        uint32_t mMoney = 0;
        uint16_t mPayCounts[kRiceCount] = {};
    };

    explicit cTrade(cSpecDb& db) : mDb(db) {}
    virtual ~cTrade() = default;
    cTrade(const cTrade&) = delete;
    cTrade& operator=(const cTrade&) = delete;

    // The calendar's day index, one less before that day's sunrise.
    static int32_t computeTradeDay();
    // The stage of the story's table, 4-9 (TradeC4..TradeC9).
    static int32_t getStageTable();

    // Reloads the offer when the trade day has changed; missing tables leave it as it was.
    void update();
    // The trade screen's name for update.
    void refresh() { update(); }
    // The value of the payment: each rice kind's price times its pay count.
    uint32_t getPayTotal(const TRADE_ORDER_T& order) const;
    // Takes the buy counts and the rice (inventory first, then the first granary stack); what
    // cannot be paid stays in the pay count. The money goes to the statistic and becomes 0.
    void pay(TRADE_ORDER_T& order);
    // Delivers the ordered goods, then empties the offer so the next screen reloads it.
    // Nothing happens while nothing is ordered.
    void complete();
    // The calendar's name for complete.
    void completeTrades() { complete(); }

    std::vector<GOODS_T>& getGoods() { return mGoods; }
    const std::vector<GOODS_T>& getGoods() const { return mGoods; }
    int32_t getTradeDay() const { return mTradeDay; }
    void setTradeDay(int32_t day) { mTradeDay = day; }

private:
    cSpecDb& mDb;
    std::vector<GOODS_T> mGoods;
    int32_t mTradeDay = -1;
};
