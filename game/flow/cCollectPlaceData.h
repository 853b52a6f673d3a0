#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "items/iDatabase.h"

// One collecting place of the world map, from a row of "Param/Game/WorldmapCollect.csv":
// what a trip there yields in each of the four collecting modes. sBg keeps the places by
// name hash (findCollectPlace).
class cCollectPlaceData {
public:
    static constexpr uint8_t kModeCount = 4;
    // The collector of a trip the heroine makes herself: her collector boosts apply.
    static constexpr uint8_t kHeroine = 255;
    static constexpr uint16_t kChanceScale = 1000;

    // One possible yield: the entry and its chance in tenths of a percent.
    struct ITEM_T {
        uint8_t mCategory = 0;
        int32_t mHash = 0;
        uint16_t mChance = 0;
    };

    virtual ~cCollectPlaceData() = default;

    // Rolls each yield of the mode's list once and appends the hits to the results (a hit
    // of an entry already there raises its count), then records the place in the play
    // data. The collector scales the chances: the heroine's boosts (kHeroine), or a
    // villager's collect type 1-4 (its group x1.3, the others x0.7). Nothing is added to
    // the inventory.
    void collect(std::vector<cItemData>& results, uint8_t mode, uint8_t collector) const;

    std::string mName;
    uint32_t mHash = 0;
    uint16_t mValue1 = 60;  // section length of a villager's trip, in minutes
    uint16_t mValue2 = 6;   // rolls of a time-pass mining visit
    std::vector<ITEM_T> mItems[kModeCount];
};
