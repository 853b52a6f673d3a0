/*
 * Converts each table row into a natural resource record and indexes the records by name hash. Bad
 * season, spawn or item cells are logged but do not drop the row; the affected fields stay at 0.
 * Lookups go through a multimap of positions in the record list, since names may repeat.
 */
#include "file/cResourceCsvNaturalResource.h"

#include <algorithm>

#include "file/GameTableCells.h"
#include "graphics/sTexture.h"
#include "system/sLogger.h"

void cResourceCsvNaturalResource::initialize() {
    if (mHeader.empty() || mRows.empty()) return;
    mDatas.reserve(mRows.size());
    for (const ROW_T& row : mRows) {
        cRCNR_Data data;
        data.mName = row.getCell(0);
        data.mNameHash = Vx::hashString(data.mName);
        const std::string& season = row.getCell(1);
        // "S-A-" sets spring and autumn and gives 5. A cell of another length leaves the mask 0,
        // so no season is set.
        if (!gametable::readSeasonMask(season, data.mSeason)) {
            VX_WARNING("cRCNR_Data: Season error (%s:%s)", data.mName.c_str(), season.c_str());
        }
        for (const std::string_view zone : gametable::linesOf(row.getCell(2))) {
            data.mZones.push_back(gametable::hashOf(zone));
        }
        const std::string& spawn = row.getCell(3);
        // "2~5" gives a minimum of 2 and a maximum of 5, while a plain "3" has no '~' and leaves
        // both at 0.
        if (!gametable::readTildeRange(spawn, data.mSpawn.mMin, data.mSpawn.mMax)) {
            VX_WARNING("cRCNR_Data: Spawn count error (%s:%s)", data.mName.c_str(), spawn.c_str());
        }
        data.mMax = static_cast<uint8_t>(gametable::readInteger(row.getCell(4)));
        const std::string& item = row.getCell(5);
        // With '-' or an unknown letter, category and code both keep their 0 defaults, the pair
        // that means no item.
        if (!gametable::isNone(item)) {
            const uint8_t category =
                item.empty() ? gametable::kNoCategory : gametable::categoryOfLetter(item[0]);
            if (category == gametable::kNoCategory) {
                VX_ERROR("cRCNR_Data: Item category error (%s:%s)", data.mName.c_str(), item.c_str());
            } else {
                data.mItemCategory = category;
                data.mItemCode = gametable::hashOf(item.size() > 2 ? std::string_view(item).substr(2) : "");
            }
        }
        data.mIcon = Vx::sTexture::nameToId(row.getCell(6));
        // The size before push_back is the position the new record will get, so these two steps
        // must stay in this order.
        mByName.emplace(data.mNameHash, mDatas.size());
        mDatas.push_back(std::move(data));
    }
    clear();
}

std::vector<const cRCNR_Data*> cResourceCsvNaturalResource::find(uint32_t nameHash) const {
    std::vector<size_t> indices;
    const auto [first, last] = mByName.equal_range(nameHash);
    for (auto it = first; it != last; ++it) indices.push_back(it->second);
    // An unordered multimap does not promise insertion order among equal keys, so sorting the
    // positions restores file order. The returned pointers lead into mDatas and hold only as long
    // as that vector is unchanged.
    std::sort(indices.begin(), indices.end());
    std::vector<const cRCNR_Data*> rows;
    rows.reserve(indices.size());
    for (const size_t index : indices) rows.push_back(&mDatas[index]);
    return rows;
}
