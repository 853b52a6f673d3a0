// CSV tables: the table reader on the bytes (as a release and as a development build, which
// also checks column counts), then every column reader on every row: cells by name, vectors
// and colours from suffixed columns, and the space-separated colour cells. The same bytes are
// then read as a ".csv" file through the file manager's table callback, and as the foot sound
// table, which the footing's set-up turns into sound indices.
#include <cstddef>
#include <cstdint>
#include <string>

#include "character/cChrLand.h"
#include "file/GameReadCallbacks.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"

namespace {

constexpr const char* kPath = "Param/Fuzz.csv";

// The name a vector or colour reader takes for a column "<name>_X" and the like.
std::string stem(const std::string& column) {
    const size_t underscore = column.rfind('_');
    return underscore == std::string::npos ? column : column.substr(0, underscore);
}

void readEverything(const Vx::cResourceCsv& table) {
    for (const Vx::cResourceCsv::ROW_T& row : table.getRows()) {
        for (int32_t column = -1; column <= static_cast<int32_t>(row.mCells.size()); ++column) {
            Vx::cResourceCsv::getColor(row.getCell(column));
        }
        for (const std::string& name : table.getHeader()) {
            table.getCell(row, Vx::hashString(name));
            const std::string base = stem(name);
            table.getVec3(row, base);
            table.getColorF(row, base);
            table.getColorFA(row, base);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    static Vx::sFile* file = [] {
        auto* made = new Vx::sFile(1);
        registerGameReadCallbacks(*made);
        return made;
    }();
    const char* text = reinterpret_cast<const char*>(data);
    const uint32_t length = static_cast<uint32_t>(size);

    for (const bool develop : {false, true}) {
        Vx::gAppSetup.mbDevelop = develop;
        Vx::cResourceCsv table(text, length, Vx::cPath(kPath));
        readEverything(table);
        table.clear();
    }
    Vx::gAppSetup.mbDevelop = false;

    yoha::fuzz::writeDataFile(kPath, data, size);
    Vx::sFile::READ_PARAM_T sync;
    sync.mSync = 1;
    const int32_t handle = file->read(Vx::cPath(kPath), sync);
    if (handle >= 0) {
        if (const Vx::cFileContents* entry = file->findByHandle(handle)) {
            if (const auto* table = entry->getResource<Vx::cResourceCsv>()) readEverything(*table);
        }
        file->release(handle);
    }

    yoha::fuzz::writeDataFile(cChrLand::kPath, data, size);
    const int32_t feet = file->read(Vx::cPath(cChrLand::kPath), sync);
    cChrLand::setupStaticData();
    if (feet >= 0) file->release(feet);
    return 0;
}
