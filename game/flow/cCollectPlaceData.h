#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "file/cResourceCsv.h"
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

    // The place a row of the collecting table describes: name (column 0), the two values
    // (columns 1 and 2, kept at their defaults for "-"), the base list (column 3) and the
    // four modes' own entries (columns 4-7), each mode's list being the base list followed by
    // its own. An item line is "<letter> <code> <percent>": the category letter, the code up
    // to the last space, and the chance in percent kept to tenths ("12.5" is 125). A line
    // without a space or with an unknown letter is logged and skipped; "-" is an empty cell.
    static std::unique_ptr<cCollectPlaceData> fromRow(const Vx::cResourceCsv::ROW_T& row);
    // Appends the entries of an item cell to list; place names the place in the log lines.
    static void readItemCell(const std::string& place, const std::string& cell, std::vector<ITEM_T>& list);
    // The category of an item letter (M F C W A E K a s), or -1.
    static int32_t categoryOfLetter(char letter);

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
