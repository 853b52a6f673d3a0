/*
 * Loads a CSV resource into rows keyed by the hash of their first cell and answers lookups by that
 * code. The subclass supplies the path and, through createRow, the form of a row.
 */
#include "farming/iSoilworkParameter.h"

#include <cstdlib>

#include "file/cFileContents.h"
#include "file/sFile.h"
#include "system/Hash.h"
#include "system/sLogger.h"

void iSoilworkParameter::load() {
    // A failed load leaves mRows empty, so a later call tries again.
    if (!mRows.empty()) return;
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find(getPath()) : nullptr;
    const Vx::cResourceCsv* table = entry ? entry->getResource<Vx::cResourceCsv>() : nullptr;
    if (!table) {
        VX_WARNING("iSoilworkParameter::load: Resource Not Found %s", getPath());
        return;
    }
    for (const Vx::cResourceCsv::ROW_T& row : table->getRows()) {
        const std::string& name = row.getCell(0);
        const uint32_t code = Vx::hashString(name);
        // The first row of a name wins, even when createRow gave null for it.
        if (mRows.contains(code)) continue;
        mRows.emplace(code, createRow(name, code, row));
    }
}

const iSoilworkParameter::ROW_T* iSoilworkParameter::find(uint32_t code) const {
    const auto it = mRows.find(code);
    return it == mRows.end() ? nullptr : it->second.get();
}

float iSoilworkParameter::getFirst(uint32_t code) const {
    const ROW_T* row = find(code);
    return row ? row->getFloat(0) : 0.0f;
}

float iSoilworkParameter::getInterpolated(uint32_t code, float x) const {
    const ROW_T* row = find(code);
    if (!row) return 0.0f;
    const float low = row->getFloat(0);
    // Low 2 and high 6 give 3 at x = 0.25; x is not clamped, so 1.5 gives 8.
    return low + (row->getFloat(1) - low) * x;
}

float iSoilworkParameter::readFloat(const std::string& cell) {
    // A cell that does not start with a number reads as 0.
    return std::strtof(cell.c_str(), nullptr);
}
