// Save files: the save layer's reader (header, identifier, version, checksum, LZ4 body and
// the size checks) on the bytes stored as the system file and as game slot 0, then, on what
// it accepts, every save block's JSON read and the blocks applied to a fresh game state (with
// the sample item tables set up, so the inventory block rebuilds item objects). The
// same bytes are also offered as an exported slot for the import check.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "sConfig.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "file/sSaveWindows.h"
#include "items/cSpecDb.h"
#include "state/cGameData.h"
#include "state/cSystemData.h"
#include "state/sSave.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"
#include "table/cCsvTableWriter.h"

namespace {

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        std::filesystem::create_directories("dataWin/Savedata");
        const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
        mTimer = std::make_unique<Vx::sTimer>(clock);
        mPool = std::make_unique<Vx::cRandomPool>(1, 12345);
        mFile = std::make_unique<Vx::sFile>(1);
        mConfig = std::make_unique<sConfig>();
        mSave = std::make_unique<sSave>();
        const auto texts = yoha::tools::writeSampleItemTables(2);
        for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
            const std::string& text = texts.at(cSpecDb::kTablePaths[category]);
            mTables[category] = std::make_unique<Vx::cResourceCsv>(
                text.data(), static_cast<uint32_t>(text.size()), Vx::cPath(cSpecDb::kTablePaths[category]));
            mTablePointers[category] = mTables[category].get();
        }
    }
    // The sample item tables, so that restored records reach item objects.
    void setupItems(sSpec& spec) const { spec.getDb()->setup(mTablePointers); }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<sSave> mSave;
    std::unique_ptr<Vx::cResourceCsv> mTables[cSpecDb::kCategoryCount];
    const Vx::cResourceCsv* mTablePointers[cSpecDb::kCategoryCount] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the whole run (the save thread is started once).
    static Harness* harness = new Harness;
    sSave& save = *harness->mSave;
    yoha::fuzz::writeDataFile("Savedata/system", data, size);
    yoha::fuzz::writeDataFile("Savedata/game00", data, size);
    yoha::fuzz::writeDataFile("Savedata/game00.json", data, size);

    // The system file, read on this thread as at start-up.
    save.readSystemData();
    const Vx::sSave::READINFO_T* system = save.getReadInfo(sSave::INFO_SYSTEM, 0);
    if (system && system->mStatus == Vx::sSave::STATUS_SUCCESS) {
        sSpec spec;
        cSystemData blocks(reinterpret_cast<const char*>(system->getBody()), system->getBodySize());
        blocks.apply(0);
        blocks.apply(1);
    }

    // Slot 0, read on the save thread.
    save.readGameSlots({0}, true);
    while (!save.isIdle()) std::this_thread::yield();
    if (save.getGameData(0)) {
        sSpec spec;
        harness->setupItems(spec);
        save.loadGame(0);
    }

    std::string text;
    Vx::sSaveWindows::readImportJson("game00", text);
    return 0;
}
