/*
 * Reads a key item's sub-category and group from its table row, and leaves both untouched without
 * a row.
 */
#include "items/cKeyItemDatabase.h"

#include "items/DatabaseCells.h"
#include "system/Hash.h"

const char* const cKeyItemDatabase::kSubCategoryNames[4] = {"None", "Heisho", "Nousho", "Recipe"};

cKeyItemDatabase::cKeyItemDatabase(const CREATE_T& record) : iDatabase(record) {
    if (!record.hasRow()) return;
    mSubCategory = dbcell::nameIndex(record.cell(Vx::hashStringConst("SubCategory")), kSubCategoryNames);
    const std::string& group = record.cell(Vx::hashStringConst("Group"));
    // Without a group name mGroup stays 0.
    if (!dbcell::isNone(group) && !dbcell::isBlank(group)) mGroup = Vx::hashString(group);
}
