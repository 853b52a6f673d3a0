#pragma once
#include <cstdint>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"
#include "math/cRangeValue.h"

class iDatabase;

// One row of a trader's list: the item, the seasons it is offered in, the stock range,
// the chance of appearing and the event variables it needs.
class cRCTRD_Data {
public:
    static constexpr uint16_t kChanceAlways = 1000;

    virtual ~cRCTRD_Data() = default;

    uint8_t mCategory = 255;  // 255: never offered
    uint32_t mCode = 0;
    uint32_t mSeason = 0;
    Vx::cRangeValue<uint16_t> mStock;
    uint16_t mChance = 0;  // per mille
    std::vector<uint32_t> mVariables;
};

// A trader's list ("Param/Game/Trade/TradeCommon.csvtrd", "Param/Game/Trade/TradeC%d.csvtrd").
class cResourceCsvTrade : public Vx::cResourceCsv {
public:
    struct TRADE_OFFER_T {
        const iDatabase* mpDatabase = nullptr;
        uint16_t mCount = 0;
        uint16_t mReserved = 0;
    };

    using Vx::cResourceCsv::cResourceCsv;

    virtual void initialize();

    // Appends this season's offers, drawn from the random pool.
    void makeOffers(std::vector<TRADE_OFFER_T>& offers) const;
    // The season whose rows are offered now: the calendar's, or before the first sunrise of
    // a season the previous one.
    static uint8_t getOfferSeason();

    const std::vector<cRCTRD_Data>& getDatas() const { return mDatas; }

private:
    std::vector<cRCTRD_Data> mDatas;
};

using cFileReadCbCsvTrade = cFileReadCbCsvTable<cResourceCsvTrade, Vx::hashStringConst("csvtrd")>;
