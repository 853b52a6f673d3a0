/*
 * Turns the parsed rows of a travel table into owned groups of tickets. Each row's first cell
 * picks its group, and the whole row goes to iRTTicket::create. A row that gives no ticket is
 * logged and passed over, but its group stays. clear() comes last because the loop reads the raw
 * rows.
 */
#include "quest/cResourceCsvTravel.h"

#include <unordered_map>

#include "file/cPath.h"
#include "system/Hash.h"
#include "system/sLogger.h"

cResourceCsvTravel::cResourceCsvTravel(const char* text, uint32_t size, const Vx::cPath& path)
    : Vx::cResourceCsv(text, size, path), mName(path.getNameWithoutExt()), mNameHash(Vx::hashString(mName)) {}

void cResourceCsvTravel::initialize() {
    if (mHeader.empty()) return;
    std::unordered_map<uint32_t, cTravelTableBg*> byHash;
    for (size_t i = 0; i < mRows.size(); ++i) {
        const ROW_T& row = mRows[i];
        const std::string& bgName = row.getCell(0);
        const uint32_t hash = Vx::hashString(bgName);
        // A new hash inserts null here, and writing through the reference registers the group for
        // later rows.
        cTravelTableBg*& group = byHash[hash];
        if (!group) {
            mGroups.push_back(std::make_unique<cTravelTableBg>());
            group = mGroups.back().get();
            group->mName = bgName;
            group->mHash = hash;
        }
        std::unique_ptr<iRTTicket> ticket = iRTTicket::create(row.mCells);
        if (ticket) {
            group->mRows.push_back(std::move(ticket));
        } else {
            VX_ERROR("cResourceCsvTravel::initialize: Ticket can't create (Stage:%s, Bg:%s - %d rows)",
                     mName.c_str(), bgName.c_str(), static_cast<int>(i));
        }
    }
    clear();
}
