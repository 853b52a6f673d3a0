#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "items/cBackupSpecDatabase_Item.h"
#include "state/iBackupData.h"

class cSpecDb;

// The save block "SpecDatabase": the inventory, the granary, the gathering and trade
// state, kohaku, the obtained-item sets and the skills, as plain records. The databases,
// the rolled mining results and the kohaku display are not kept.
class cBackupSpecDatabase : public iBackupData {
public:
    static constexpr const char* kName = "SpecDatabase";

    struct TIME_MINING_T {
        uint32_t mBgHash = 0;
        float mTime = 0.0f;
    };
    struct TRADE_T {
        std::string mGoods;  // the goods' item code without a count
        uint16_t mStock = 0;
        uint16_t mBuy = 0;
    };

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    // Members and elements of the wrong JSON type are logged and skipped; the rest is read.
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecDb& spec);
    void applyTo(cSpecDb& spec) const;

    uint32_t mItemHandle = 0;
    std::vector<std::unique_ptr<cBackupSpecDatabase_Item>> mItems;
    std::vector<std::unique_ptr<cBackupSpecDatabase_ReserveFood>> mGranary;
    int32_t mCollectingDay = -1;
    uint8_t mCollectingMember = 0;
    std::vector<std::string> mCollectingItems;
    std::vector<TIME_MINING_T> mTimeMining;
    std::vector<TRADE_T> mTrade;
    int32_t mTradeDay = -1;
    uint32_t mKohaku = 0;
    std::vector<uint32_t> mAlreadyItems;
    std::vector<uint32_t> mAlreadyGrowShikons;
    std::vector<uint32_t> mNewItems;
    std::vector<std::unique_ptr<cBackupSpecDatabase_Item>> mSkills;

    // The record class of an item code's category letter, or null for a code that is no
    // letter and ':'. Whether the code names an entry is the apply's concern: a record of a
    // removed entry is read and then skipped there with its log line.
    static std::unique_ptr<cBackupSpecDatabase_Item> createRecord(const std::string& code);
};
