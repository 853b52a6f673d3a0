#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"
#include "math/cRangeValue.h"

// One drop rule of an enemy character: which of its variants, levels, times of day and
// stages it applies to, and the items it tries to drop.
class cResourceCsvEnemyDropData {
public:
    enum TIME : uint8_t { TIME_ALWAYS = 0, TIME_DAY = 1, TIME_NIGHT = 2, TIME_OTHER = 255 };

    struct ITEM_T {
        uint8_t mCategory = 0;
        uint32_t mCode = 0;
        uint16_t mCount = 0;   // items per drop
        int16_t mPermill = 0;  // chance per try, per mille
        uint8_t mTry = 0;
    };

    virtual ~cResourceCsvEnemyDropData() = default;

    uint32_t mKey = 0;
    uint32_t mBody = 0;   // bit n: body type n
    uint32_t mColor = 0;  // bit n: colour variant n
    Vx::cRangeValue<uint16_t> mLevel;
    uint8_t mTime = TIME_ALWAYS;
    uint32_t mBgName = 0;  // 0: any stage
    std::vector<ITEM_T> mItems;
};

// The drop rules ("Param/Game/EnemyDrop.csved") by the hashString of the character name,
// each character's rules in file order.
class cResourceCsvEnemyDrop : public Vx::cResourceCsv {
public:
    using Vx::cResourceCsv::cResourceCsv;

    virtual void initialize();

    // The rules of a character key, or null.
    const std::vector<cResourceCsvEnemyDropData>* find(uint32_t key) const;
    const std::unordered_map<uint32_t, std::vector<cResourceCsvEnemyDropData>>& getDatas() const {
        return mDatas;
    }

private:
    std::unordered_map<uint32_t, std::vector<cResourceCsvEnemyDropData>> mDatas;
};

using cFileReadCbCsvEnemyDrop = cFileReadCbCsvTable<cResourceCsvEnemyDrop, Vx::hashStringConst("csved")>;
