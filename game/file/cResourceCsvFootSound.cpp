/*
 * Fills the footstep table from rows that name an owner material, a ground material and then one
 * cell per kind of step. Names are turned into array indices by their place in the header's lists,
 * and each cell gives up to two sound keys. Cells without a sound leave their entries untouched.
 */
#include "file/cResourceCsvFootSound.h"

#include <string>

#include "file/GameTableCells.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

// N is deduced from the array, so the search follows the list's length by itself. The match is
// exact, and -1 means not found.
template <size_t N>
int32_t indexOf(const char* const (&names)[N], const std::string& text) {
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) return static_cast<int32_t>(i);
    }
    return -1;
}

// The key is the FNV hash of the full path, not of the bare name. The string is built first
// because the hash takes a C string and a string_view need not end in a null.
uint32_t soundKey(std::string_view name) {
    const std::string path = std::string(cResourceCsvFootSound::kSoundFolder) + std::string(name);
    return Vx::hashNameFnv(path.c_str());
}

}  // namespace

void cResourceCsvFootSound::initialize() {
    if (mHeader.empty() || mRows.empty()) return;
    for (const ROW_T& row : mRows) {
        const int32_t owner = indexOf(kOwnerNames, row.getCell(0));
        if (owner < 0) {
            VX_WARNING("cResourceCsvFootSound::initialize: Owner Material error (%s)",
                       row.getCell(0).c_str());
            continue;
        }
        const int32_t ground = indexOf(kGroundNames, row.getCell(1));
        if (ground < 0) {
            VX_WARNING("cResourceCsvFootSound::initialize: Bg Material error (%s)", row.getCell(1).c_str());
            break;
        }
        for (uint32_t kind = 0; kind < kKindCount; ++kind) {
            const std::string_view cell = row.getCell(static_cast<int32_t>(2 + kind));
            // An empty cell reads as a single space: no name, no sound.
            if (gametable::isNone(cell) || cell.empty() || cell == " ") continue;
            uint32_t* sounds = mSounds[owner][ground][kind];
            // "StepA StepB" gives both alternatives, split at the first space. A single name fills
            // only alternative 0.
            const size_t space = cell.find(' ');
            sounds[0] = soundKey(cell.substr(0, space));
            if (space != std::string_view::npos && space + 1 < cell.size())
                sounds[1] = soundKey(cell.substr(space + 1));
        }
    }
    clear();
}
