// The item-object file: the bytes as "Param/Item/ItemObject.json", read by a fresh pickup
// manager's set-up (kinds, sets, the sorted list), every kind looked up by key and by one of its
// item codes, the kinds written back and read again by a second manager to the same kinds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "combat/sItemObject.h"
#include "file/sFile.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"

namespace {

constexpr const char* kPath = "Param/Item/ItemObject.json";

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        mFile = std::make_unique<Vx::sFile>(1);
    }
    std::unique_ptr<Vx::sFile> mFile;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    if (!harness->mFile) return 0;

    yoha::fuzz::writeDataFile(kPath, data, size);
    std::string written;
    size_t kinds = 0;
    {
        sItemObject items;
        items.setup();
        kinds = items.getDatabaseCount();
        if (items.getSets().size() != kinds || items.getSortedDatabases().size() != kinds) __builtin_trap();
        for (const auto& set : items.getSets()) {
            const cItemObjectDatabase& kind = set->mDatabase;
            if (kind.mRotateAxis > 2) __builtin_trap();
            if (items.findDatabaseByKey({kind.mKey, {}, 0}) != &kind) __builtin_trap();
            if (!kind.mRelatedItems.empty() && !items.findDatabase(kind.mRelatedItems[0])) __builtin_trap();
        }
        written = items.writeJson();
    }

    // What the manager wrote reads back to as many kinds.
    yoha::fuzz::writeDataFile(kPath, reinterpret_cast<const uint8_t*>(written.data()), written.size());
    {
        sItemObject again;
        again.setup();
        if (again.getDatabaseCount() != kinds) __builtin_trap();
    }
    return 0;
}
