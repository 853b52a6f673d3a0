/*
 * Reads a trader's list into compact rows and draws the current offers from them. initialize
 * converts each row's cells to numbers and hashes once and then clears the table text, so it has
 * to run before makeOffers. makeOffers filters the rows by item, event variables, ownership and
 * season, and only then draws the chance and the stock, looking up game state anew on each call.
 */
#include "file/cResourceCsvTrade.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "file/GameTableCells.h"
#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/iEventFlag.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// The first byte of a variable's value: a boolean's value, an integer's low byte.
uint8_t valueByte(const iEventFlag& flag) {
    // makeOffers only asks whether this byte is 0: an integer of 256 has the low byte 0 and counts
    // as unset, while 1 and 257 count as set.
    switch (flag.getType()) {
        case iEventFlag::TYPE_BOOL:
            return static_cast<const cEventFlag<bool>&>(flag).mValue;
        case iEventFlag::TYPE_INT:
            return static_cast<uint8_t>(static_cast<const cEventFlag<int>&>(flag).mValue & 0xFF);
        case iEventFlag::TYPE_FLOAT: {
            const float value = static_cast<const cEventFlag<float>&>(flag).mValue;
            uint8_t bytes[sizeof(float)];
            // Copies the stored bytes as they are, where a cast to an integer would convert the
            // value.
            std::memcpy(bytes, &value, sizeof(float));
            return bytes[0];
        }
        default:
            return flag.isTrue() ? 1 : 0;
    }
}

}  // namespace

void cResourceCsvTrade::initialize() {
    if (mHeader.empty() || mRows.empty()) return;
    mDatas.reserve(mRows.size());
    for (const ROW_T& row : mRows) {
        cRCTRD_Data data;
        const std::string& name = row.getCell(0);
        data.mCategory = gametable::categoryOfName(name);
        // A row with a bad category is still stored, so mDatas keeps one entry per table row in
        // the same order; makeOffers passes over it.
        if (data.mCategory == gametable::kNoCategory) {
            VX_ERROR("cRCTRD_Data: Item category error (%s)", name.c_str());
        } else {
            data.mCode = Vx::hashString(row.getCell(1));
        }
        const std::string& season = row.getCell(2);
        if (!gametable::readSeasonMask(season, data.mSeason)) {
            VX_WARNING("cRCTRD_Data: Season error (%s:%s)", name.c_str(), season.c_str());
        }
        const std::string& stock = row.getCell(3);
        if (!gametable::readTildeRange(stock, data.mStock.mMin, data.mStock.mMax)) {
            VX_WARNING("cRCTRD_Data: Stock error (%s:%s)", name.c_str(), stock.c_str());
        }
        data.mChance = static_cast<uint16_t>(gametable::perMille(row.getCell(4), 0, UINT16_MAX));
        const std::string& variables = row.getCell(5);
        if (!gametable::isNone(variables)) {
            for (const std::string_view line : gametable::linesOf(variables)) {
                // Only the hash is kept, as the key for findEventFlag. An empty list means the row
                // has no such condition.
                data.mVariables.push_back(gametable::hashOf(line));
            }
        }
        mDatas.push_back(std::move(data));
    }
    // This has to come last, since the loop reads mRows. By now mDatas holds only numbers and
    // hashes, with no reference into the cells.
    clear();
}

uint8_t cResourceCsvTrade::getOfferSeason() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return 0;
    const GAMEDATE_T& now = date->mDate;
    // The low two bits of the month give the season, so month 5 is season 1.
    const uint8_t season = static_cast<uint8_t>(now.mMonth & 3);
    // mDay counts from 0, and the sunrise table is read at three entries per season. On the first
    // day of month 4 before sunrise, season 0 becomes (0 + 3) & 3 = 3.
    if (now.mDay == 0 && now.mTime < cSpecDate::kSunriseHours[season * 3])
        return static_cast<uint8_t>((season + 3) & 3);
    return season;
}

void cResourceCsvTrade::makeOffers(std::vector<TRADE_OFFER_T>& offers) const {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return;
    const cSpecEvent* event = spec->getEvent();
    // Taken once, so the rows of one call are judged by the same season.
    const uint32_t seasonBit = 1u << getOfferSeason();
    for (const cRCTRD_Data& data : mDatas) {
        if (data.mCategory == gametable::kNoCategory) continue;
        const iDatabase* entry = db->getDatabase(data.mCategory, data.mCode);
        if (!entry) continue;
        bool variablesSet = true;
        for (const uint32_t key : data.mVariables) {
            // Without event data, or with an unknown key, the variable counts as unset and the row
            // is withheld.
            const iEventFlag* flag = event ? event->findEventFlag(key) : nullptr;
            if (!flag || valueByte(*flag) == 0) {
                variablesSet = false;
                break;
            }
        }
        if (!variablesSet) continue;
        if (data.mCategory == 6) {
            // A category 6 entry is offered only while neither it nor an entry linked in its
            // container is owned. The loop ends at the first owned link.
            if (db->isOwned(entry)) continue;
            bool linkedOwned = false;
            for (uint8_t i = 0; i < entry->getContainerCount() && !linkedOwned; ++i) {
                const cItemData& link = entry->getContainer()[i];
                const iDatabase* linked = db->getDatabase(link.mCategory, link.mCode);
                linkedOwned = linked && db->isOwned(linked);
            }
            if (linkedOwned) continue;
        }
        // Season 2 tests the value 4, so a mask of 5 covers seasons 0 and 2.
        if (!(data.mSeason & seasonBit)) continue;
        // The draws follow the fixed conditions, so a row rejected earlier takes nothing from the
        // random pool; moving them would change what later rows draw. A chance of 1000 or more
        // skips this draw.
        if (data.mChance < cRCTRD_Data::kChanceAlways && data.mChance < Vx::randomInt(0, 999)) continue;
        // A range written backwards is drawn between the same two ends.
        const int32_t lo = std::min(data.mStock.mMin, data.mStock.mMax);
        const int32_t hi = std::max(data.mStock.mMin, data.mStock.mMax);
        const int32_t count = Vx::randomInt(lo, hi);
        // A drawn stock of 0 leaves the item out this time. Both ends are 16-bit values, so the
        // cast below loses nothing.
        if (count <= 0) continue;
        offers.push_back({entry, static_cast<uint16_t>(count), 0});
    }
}
