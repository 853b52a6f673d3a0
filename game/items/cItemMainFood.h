#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "items/cDbItem.h"

// A food or a dish, with the food it was made from (the main food), when there is one.
class cItemMainFood : public cDbItem {
public:
    using cDbItem::cDbItem;
    // The entry's name in the text language with the first "~SourceMain~" replaced by the
    // main food's name, or by "?" without a main food.
    std::string makeName() const;
    std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const override;
    // The main food from the record's code hash (0: none; a missing entry is logged).
    void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) override;
    const iDatabase* mpMainFood = nullptr;
};

// A stack of the granary: one unit per counted unit, each with the day it was stored.
class cReserveFood : public cItemMainFood {
public:
    static constexpr uint8_t kNeverSpoils = 255;
    struct UNIT_T {
        int32_t mStored = 0;    // date index of the day it was stored
        uint8_t mDaysLeft = 0;  // 255 never spoils
    };

    using cItemMainFood::cItemMainFood;
    // The count follows the units: missing units are stored today; surplus units go,
    // those that would spoil soonest first (units that never spoil last).
    int32_t setCount(int32_t count) override;
    // The days a new unit of the entry keeps: its storage days, 255 when it never spoils.
    uint8_t getStorageDays() const;
    std::unique_ptr<cBackupSpecDatabase_Item> createBackupRecord() const override;
    // The main food as a dish's, and one unit per stored day of the record: it keeps the
    // days its storage days leave from then to today (never spoiling units keep 255). The
    // count stays as the caller set it.
    void readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) override;
    std::vector<UNIT_T> mUnits;
};
