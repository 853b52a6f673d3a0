// The paddy's save block: a save body's "SpecTanbo" read into a fresh block, applied to a fresh
// paddy (on the sample item tables, so supplements resolve), captured and written again; that
// text read once more must write the same text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "farming/cBackupSpecTanbo.h"
#include "farming/cSpecTanbo.h"
#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "state/iBackupData.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"
#include "table/cCsvTableWriter.h"

namespace {

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
        mTimer = std::make_unique<Vx::sTimer>(clock);
        mPool = std::make_unique<Vx::cRandomPool>(1, 12345);
        mFile = std::make_unique<Vx::sFile>(1);
        mSpec = std::make_unique<sSpec>();
        const auto texts = yoha::tools::writeSampleItemTables(2);
        const Vx::cResourceCsv* pointers[cSpecDb::kCategoryCount] = {};
        for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
            const std::string& text = texts.at(cSpecDb::kTablePaths[category]);
            mTables[category] = std::make_unique<Vx::cResourceCsv>(
                text.data(), static_cast<uint32_t>(text.size()), Vx::cPath(cSpecDb::kTablePaths[category]));
            pointers[category] = mTables[category].get();
        }
        mSpec->getDb()->setup(pointers);
    }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sFile> mFile;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<Vx::cResourceCsv> mTables[cSpecDb::kCategoryCount];
};

std::string textOf(cBackupSpecTanbo& block) {
    std::vector<cBackupSpecTanbo*> blocks = {&block};
    return iBackupData::toBody(blocks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the whole run (the item databases are set up once).
    static Harness* harness = new Harness;
    if (!harness->mSpec) return 0;

    cBackupSpecTanbo read;
    std::vector<cBackupSpecTanbo*> blocks = {&read};
    iBackupData::fromBody(blocks, "paddy_save", reinterpret_cast<const char*>(data), size);

    cSpecTanbo paddy;
    read.applyTo(paddy);
    cBackupSpecTanbo captured;
    captured.captureFrom(paddy);
    const std::string written = textOf(captured);

    cBackupSpecTanbo again;
    std::vector<cBackupSpecTanbo*> second = {&again};
    iBackupData::fromBody(second, "paddy_save", written.data(), written.size());
    if (textOf(again) != written) __builtin_trap();
    return 0;
}
