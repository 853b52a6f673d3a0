#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"

class iDatabase;

// One reward row: its items, its rarity (the draw weight is 1 / rarity) and its flags.
class cRCRRW_Data {
public:
    enum FLAG : uint8_t { FLAG_FIRST = 1u << 0, FLAG_ONLY_ONE = 1u << 1 };

    struct ITEM_T {
        uint8_t mCategory = 0;  // 0-6
        uint32_t mCode = 0;
        uint8_t mCount = 0;
    };

    virtual ~cRCRRW_Data() = default;

    uint8_t mFlags = 0;
    uint8_t mRarity = 1;
    std::vector<ITEM_T> mItems;
};

// The rewards of one side-mode stage ("Param/Game/Amagaeshi/Reward%03d.csvrw",
// "Param/Game/Hanasaka/Reward%03d.csvrw"): "First" rows while the player lacks their items,
// otherwise one row drawn by weight.
class cResourceCsvRandomReward : public Vx::cResourceCsv {
public:
    // One reward item: its database entry and count.
    struct REWARD_T {
        const iDatabase* mpDatabase = nullptr;
        uint8_t mCount = 0;
    };

    using Vx::cResourceCsv::cResourceCsv;

    virtual void initialize();

    // The items of one reward, drawn from the random pool.
    std::vector<REWARD_T> selecton() const;
    // Draws count rewards and prints how often each came, most frequent first.
    void testSelecton(int32_t count, const std::string& label) const;

    const std::vector<cRCRRW_Data>& getDatas() const { return mDatas; }

private:
    std::vector<cRCRRW_Data> mDatas;
};

using cFileReadCbCsvRandomReward =
    cFileReadCbCsvTable<cResourceCsvRandomReward, Vx::hashStringConst("csvrw")>;
