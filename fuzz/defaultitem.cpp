// A new game's contents ("Param/Game/DefaultItem.json"): the input is the file's text, read
// against databases set up from the sample item tables; the items go into the inventory, the
// skills into the heroine's slots, the equipment onto her, and the first meal is eaten. The
// text is parsed as the program reads the file (a JSON resource: a damaged document is logged
// and whatever was read of it is used).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "file/cResourceJson.h"
#include "items/cSpecDb.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"
#include "table/cCsvTableWriter.h"

namespace {

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        mSpec = std::make_unique<sSpec>();
        const auto texts = yoha::tools::writeSampleItemTables(2);
        const Vx::cResourceCsv* tables[cSpecDb::kCategoryCount] = {};
        for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
            const std::string& text = texts.at(cSpecDb::kTablePaths[category]);
            mTables[category] = std::make_unique<Vx::cResourceCsv>(
                text.data(), static_cast<uint32_t>(text.size()), Vx::cPath(cSpecDb::kTablePaths[category]));
            tables[category] = mTables[category].get();
        }
        mSpec->getDb()->setup(tables);
    }
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<Vx::cResourceCsv> mTables[cSpecDb::kCategoryCount];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    const Vx::cResourceJson json(nullptr, reinterpret_cast<const char*>(data), size);
    cSpecDb& db = *harness->mSpec->getDb();
    db.clearItems();
    db.clearGranary();
    db.initializeDefaultInventory(json.getRoot(), "DefaultItem.json");
    volatile size_t sink = db.getItemSize();  // keep the reads
    (void)sink;
    return 0;
}
