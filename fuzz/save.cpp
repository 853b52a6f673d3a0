// Save files: the save layer's reader (header, identifier, version, checksum, LZ4 body and
// the size checks) on the bytes stored as the system file and as game slot 0, then, on what
// it accepts, every save block's JSON read and the blocks applied to a fresh game state. The
// same bytes are also offered as an exported slot for the import check.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "sConfig.h"
#include "file/sFile.h"
#include "file/sSaveWindows.h"
#include "state/cGameData.h"
#include "state/cSystemData.h"
#include "state/sSave.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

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
    }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<sSave> mSave;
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
        save.loadGame(0);
    }

    std::string text;
    Vx::sSaveWindows::readImportJson("game00", text);
    return 0;
}
