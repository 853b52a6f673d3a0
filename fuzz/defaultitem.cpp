// A new game's contents ("Param/Game/DefaultItem.json"): the input is the file's text, read
// against databases set up from the sample item tables; the items go into the inventory, the
// skills into the heroine's slots, the equipment onto her, and the first meal is eaten.
#include <picojson.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "file/cPath.h"
#include "file/cResourceCsv.h"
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
    picojson::value root;
    std::string error;
    const char* text = reinterpret_cast<const char*>(data);
    picojson::parse(root, text, text + size, &error);
    if (!error.empty()) return 0;
    cSpecDb& db = *harness->mSpec->getDb();
    db.clearItems();
    db.clearGranary();
    db.initializeDefaultInventory(root, "DefaultItem.json");
    volatile size_t sink = db.getItemSize();  // keep the reads
    (void)sink;
    return 0;
}
