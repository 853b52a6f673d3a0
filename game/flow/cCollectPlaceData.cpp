/*
 * Turns a row of the collecting table into a place with one yield list per mode, and rolls such a
 * list when a trip is made. Parsing stores chances in tenths of a percent; collect scales them by
 * the collector's group factors and compares them with a random draw. Malformed lines are dropped
 * while parsing, but a code the database does not know is passed over only at the roll.
 */
#include "flow/cCollectPlaceData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"

namespace {

constexpr uint8_t kGroupCount = 4;
// The boost of each group: food, minerals, fibre and dye, and the fourth group.
const char* const kBoostNames[kGroupCount] = {"Collector_Food", "Collector_Mine", "Collector_FiberDye",
                                              "Collector_Mine"};

// Boost and "_Down" levels are percentages that multiply in turn: a boost of 20 and a down of 10
// give 1.2 x 0.9 = 1.08. Without the heroine's data the factors stay as passed in.
void heroineFactors(float (&factors)[kGroupCount]) {
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter(0) : nullptr;
    if (!heroine) return;
    for (uint8_t k = 0; k < kGroupCount; ++k) {
        const std::string down = std::string(kBoostNames[k]) + "_Down";
        factors[k] *= 1.0f + static_cast<float>(heroine->getEnchantLevel(kBoostNames[k])) / 100.0f;
        factors[k] *= 1.0f - static_cast<float>(heroine->getEnchantLevel(down.c_str())) / 100.0f;
    }
}

// The largest factor of the entry's groups; 1 for an entry of no group.
float factorOf(const iDatabase& entry, const float (&factors)[kGroupCount]) {
    bool any = false;
    float best = 0.0f;
    auto take = [&](uint8_t group) {
        // The first group sets best outright; a material whose one group has factor 0.7 gets 0.7,
        // not the 1 of an entry without a group.
        best = any ? std::max(best, factors[group]) : factors[group];
        any = true;
    };
    if (entry.getCategory() == 1) take(0);
    if (const auto* material = dynamic_cast<const cMaterialDatabase*>(&entry)) {
        if (material->mFlags & cMaterialDatabase::FLAG_MINE) take(1);
        if (material->mFlags & cMaterialDatabase::FLAG_FIBER_DYE) take(2);
        if (material->mFlags & cMaterialDatabase::FLAG_MANURE) take(3);
    }
    return any ? best : 1.0f;
}

// A letter's index is its category number, so the order is data: 'F' is 1 and 'K' is 6, the
// categories collect tests by number. Case matters too: 'A' is 4 and 'a' is 7.
constexpr char kCategoryLetters[] = {'M', 'F', 'C', 'W', 'A', 'E', 'K', 'a', 's'};
constexpr int32_t kBaseColumn = 3;

// "-", or a cell with nothing in it (an empty cell reads as a single space).
bool isBlank(const std::string& cell) {
    return cell.empty() || cell == "-" || cell == Vx::cResourceCsv::kEmptyCell;
}

// A percentage kept to tenths, truncated; what cannot be read counts 0 and the result stays
// within the 16 bits of the chance.
uint16_t tenthsOfPercent(const std::string& text) {
    const double percent = std::strtod(text.c_str(), nullptr);
    // The negated test also turns a NaN into 0.
    if (!(percent > 0.0)) return 0;
    // The small bias keeps one decimal exact where the double lies just below it (2.3 x 10).
    const double tenths = std::floor(percent * 10.0 + 1e-6);
    // The limit is checked before the cast, because converting a double that does not fit the 16
    // bits is undefined.
    return tenths >= 65535.0 ? uint16_t{65535} : static_cast<uint16_t>(tenths);
}

}  // namespace

int32_t cCollectPlaceData::categoryOfLetter(char letter) {
    for (size_t i = 0; i < sizeof(kCategoryLetters); ++i) {
        if (kCategoryLetters[i] == letter) return static_cast<int32_t>(i);
    }
    return -1;
}

void cCollectPlaceData::readItemCell(const std::string& place, const std::string& cell, std::vector<ITEM_T>& list) {
    if (isBlank(cell)) return;
    for (const std::string& line : Vx::splitString(cell, '\n')) {
        if (line.empty()) continue;
        const size_t space = line.rfind(' ');
        if (space == std::string::npos) {
            VX_WARNING("cCollectPlaceData: Item percent error (%s, %s)", place.c_str(), line.c_str());
            continue;
        }
        const int32_t category = categoryOfLetter(line[0]);
        if (category < 0) {
            VX_WARNING("cCollectPlaceData: Item category error (%s, %s)", place.c_str(), line.c_str());
            continue;
        }
        ITEM_T item;
        item.mCategory = static_cast<uint8_t>(category);
        // "F Apple 12.5" has its last space at 7, so the code is the 5 characters from index 2,
        // "Apple", and the chance becomes 125. With the last space at 1 or 2, as in "F 12", the
        // code is empty; at 1, space - 2 would wrap round.
        item.mHash = static_cast<int32_t>(Vx::hashString(space > 2 ? line.substr(2, space - 2) : std::string()));
        item.mChance = tenthsOfPercent(line.substr(space + 1));
        list.push_back(item);
    }
}

std::unique_ptr<cCollectPlaceData> cCollectPlaceData::fromRow(const Vx::cResourceCsv::ROW_T& row) {
    auto place = std::make_unique<cCollectPlaceData>();
    place->mName = row.getCell(0);
    place->mHash = Vx::hashString(place->mName);
    if (!isBlank(row.getCell(1))) place->mValue1 = Vx::parseIntBase0<uint16_t>(row.getCell(1));
    if (!isBlank(row.getCell(2))) place->mValue2 = Vx::parseIntBase0<uint16_t>(row.getCell(2));
    std::vector<ITEM_T> base;
    readItemCell(place->mName, row.getCell(kBaseColumn), base);
    for (uint8_t mode = 0; mode < kModeCount; ++mode) {
        // The base list is copied, not merged: an entry in both the base and the mode's own cell
        // is rolled twice, and two hits give a count of 2.
        place->mItems[mode] = base;
        readItemCell(place->mName, row.getCell(kBaseColumn + 1 + mode), place->mItems[mode]);
    }
    return place;
}

void cCollectPlaceData::collect(std::vector<cItemData>& results, uint8_t mode, uint8_t collector) const {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    // Leaving here also skips the play data record at the end.
    if (!db || mode >= kModeCount) return;
    float factors[kGroupCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (collector == kHeroine) {
        heroineFactors(factors);
    } else if (collector >= 1 && collector <= kGroupCount) {
        // Types count from 1 and groups from 0: collector 2 gives 0.7, 1.3, 0.7, 0.7. A collector
        // outside 1-4 that is not kHeroine keeps every factor at 1.
        for (uint8_t k = 0; k < kGroupCount; ++k) factors[k] *= k == collector - 1 ? 1.3f : 0.7f;
    }
    static const uint32_t kOil = Vx::hashStringConst("Seasoning_Syokubutsuyu");
    static const uint32_t kOilBall = Vx::hashStringConst("Aburadama");
    for (const ITEM_T& item : mItems[mode]) {
        const uint32_t code = static_cast<uint32_t>(item.mHash);
        const iDatabase* entry = db->getDatabase(item.mCategory, code);
        if (!entry) continue;
        const int32_t draw = Vx::randomInt(0, kChanceScale - 1);
        const float threshold = static_cast<float>(item.mChance) * factorOf(*entry, factors);
        // A chance of 125 at factor 1.3 gives a threshold of 162.5, so draws up to 162 hit.
        if (!(static_cast<float>(draw) < threshold)) continue;
        // A hit on this code is discarded unless the category 6 entry is owned.
        if (item.mCategory == 1 && code == kOil && !db->isOwned(db->getDatabase(6, kOilBall, true))) continue;
        const auto found = std::find_if(results.begin(), results.end(), [&](const cItemData& result) {
            return result.mCategory == item.mCategory && result.mCode == code;
        });
        if (found != results.end()) {
            // The count stops at 255 instead of wrapping to 0.
            if (found->mCount < 0xFF) ++found->mCount;
        } else {
            results.push_back({item.mCategory, code, 1});
        }
    }
    // The visit is recorded even when no roll hit. spec cannot be null here, since db came from
    // it.
    if (cSpecPlayData* play = spec->getPlayData()) play->addCollecting(mHash);
}
