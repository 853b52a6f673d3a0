/*
 * Fills a material from its table row; the manure parameter gets the row itself and the position
 * of its column.
 */
#include "items/cMaterialDatabase.h"

#include "items/DatabaseCells.h"
#include "system/Hash.h"

const char* const cMaterialDatabase::kSubCategoryNames[3] = {"Soilwork", "ManureBase", "Material"};
// The order follows the bits of FLAG: "Mine" at index 1 belongs to FLAG_MINE, 1 << 1.
const char* const cMaterialDatabase::kFlagNames[4] = {"Herb", "Mine", "FiberDye", "Manure"};

uint8_t databaseColumnByte(const iDatabase::CREATE_T& record, uint32_t nameHash) {
    const int32_t column = record.column(nameHash);
    // 254 is the last usable position, since 255 means no column.
    return column >= 0 && column < 255 ? static_cast<uint8_t>(column) : uint8_t{255};
}

cMaterialDatabase::cMaterialDatabase(const CREATE_T& record) : iDatabase(record) {
    if (!record.hasRow()) return;
    mSubCategory = dbcell::nameIndex(record.cell(Vx::hashStringConst("SubCategory")), kSubCategoryNames);
    mRespawn = dbcell::number<uint8_t>(record.cell(Vx::hashStringConst("Respawn")));
    mFlags =
        static_cast<uint8_t>(dbcell::bitsUnlessNone(record.cell(Vx::hashStringConst("Flag")), kFlagNames));
    // Compared as int32_t, so 256 still hides instead of being cut to 0.
    mMenuHidden = dbcell::number<int32_t>(record.cell(Vx::hashStringConst("Hidden"))) != 0 ? 1 : 0;
    mManure.initialize(*record.mpRow, databaseColumnByte(record, Vx::hashStringConst("Mnr_Ha")));
}
