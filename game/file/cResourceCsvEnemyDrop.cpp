/*
 * Turns each table row into one drop rule and files it under the hash of the character name, so a
 * character with several rows gets several rules in file order. Some columns become the conditions
 * of the rule; four multi-line cells for item, count, chance and tries become its item list,
 * paired by line position. A bad item line is logged and left out while the rest of the rule
 * stays.
 */
#include "file/cResourceCsvEnemyDrop.h"

#include <string>

#include "file/GameTableCells.h"
#include "system/sLogger.h"

namespace {

// The match is exact, and any other text gives TIME_OTHER without a log message.
uint8_t timeOf(std::string_view cell) {
    if (cell == "Always") return cResourceCsvEnemyDropData::TIME_ALWAYS;
    if (cell == "Day") return cResourceCsvEnemyDropData::TIME_DAY;
    if (cell == "Night") return cResourceCsvEnemyDropData::TIME_NIGHT;
    return cResourceCsvEnemyDropData::TIME_OTHER;
}

}  // namespace

void cResourceCsvEnemyDrop::initialize() {
    if (mHeader.empty() || mRows.empty()) return;
    for (const ROW_T& row : mRows) {
        cResourceCsvEnemyDropData data;
        data.mKey = gametable::hashOf(row.getCell(0));
        // "0,2" sets bits 0 and 2 and gives 5, while '-' sets every bit, so the rule fits all body
        // types.
        data.mBody = gametable::readBitMask(row.getCell(5));
        data.mColor = gametable::readBitMask(row.getCell(6));
        data.mLevel.mMin = static_cast<uint16_t>(gametable::readInteger(row.getCell(1)));
        data.mLevel.mMax = static_cast<uint16_t>(gametable::readInteger(row.getCell(2)));
        // A maximum of 0, which a cell without a number also reads as, means no upper limit.
        if (data.mLevel.mMax == 0) data.mLevel.mMax = 65535;
        data.mTime = timeOf(row.getCell(3));
        const std::string& stage = row.getCell(4);
        data.mBgName = gametable::isNone(stage) ? 0 : gametable::hashOf(stage);

        const auto items = gametable::linesOf(row.getCell(7));
        const auto counts = gametable::linesOf(row.getCell(8));
        const auto chances = gametable::linesOf(row.getCell(9));
        const auto tries = gametable::linesOf(row.getCell(10));
        data.mItems.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string_view line = items[i];
            const uint8_t category =
                line.empty() ? gametable::kNoCategory : gametable::categoryOfLetter(line[0]);
            if (category == gametable::kNoCategory) {
                VX_ERROR("cResourceCsvEnemyDropData: %d: Item category error (%s)", row.mIndex,
                         std::string(line).c_str());
                continue;
            }
            // With three items but only two counts, the third item is skipped and the first two
            // are kept.
            if (i >= counts.size() || i >= chances.size() || i >= tries.size()) {
                VX_WARNING("cResourceCsvEnemyDropData: %d: Item line without count, chance or tries (%s)",
                           row.mIndex, std::string(line).c_str());
                continue;
            }
            cResourceCsvEnemyDropData::ITEM_T item;
            item.mCategory = category;
            // The code starts after the category letter and one separator character, so "W_Sword"
            // hashes "Sword".
            item.mCode = gametable::hashOf(line.size() > 2 ? line.substr(2) : std::string_view());
            item.mCount = static_cast<uint16_t>(gametable::readInteger(counts[i]));
            // 12.5 becomes 125. The limits are those of the 16-bit field, so an oversized chance
            // stops at 32767 and does not wrap to a negative one in the cast.
            item.mPermill = static_cast<int16_t>(gametable::perMille(chances[i], INT16_MIN, INT16_MAX));
            item.mTry = static_cast<uint8_t>(gametable::readInteger(tries[i]));
            data.mItems.push_back(item);
        }
        mDatas[data.mKey].push_back(std::move(data));
    }
    clear();
}

const std::vector<cResourceCsvEnemyDropData>* cResourceCsvEnemyDrop::find(uint32_t key) const {
    const auto it = mDatas.find(key);
    return it == mDatas.end() ? nullptr : &it->second;
}
