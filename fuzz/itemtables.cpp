// The item and skill tables: the first byte picks the category (0-8), the rest is the table's
// text. The rows become database entries as the set-up makes them (template rows expanded);
// then every entry prints its item code, which is parsed back, and looks up its icon variants;
// the unlock conditions the equipment and enchant rows made are asked everything they answer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "file/cPath.h"
#include "file/cResourceCsv.h"
#include "items/cEnchantDatabase.h"
#include "items/cNeedFoodstuffList.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "state/sSpec.h"
#include "support/FuzzSupport.h"

namespace {

size_t askConditions(const cItemDataEnchantDb& definition) {
    size_t sum = 0;
    cItemDataEnchantSend slot;
    slot.mProgress = {1, 2, 3, 4};
    for (const ENCHANT_LEVEL_T& level : definition.mLevels) {
        for (const auto& unlock : level.mUnlocks) {
            sum += unlock->isSatisfied(slot) + unlock->getIcon() + unlock->getText().size() +
                   unlock->getProgressText(slot).size() + unlock->isSame(*level.mUnlocks.front());
        }
    }
    return sum + cItemDataEnchantDb::checkNextLevel(&definition, slot);
}

struct Harness {
    Harness() {
        yoha::fuzz::enterTempFolder();
        mSpec = std::make_unique<sSpec>();
    }
    std::unique_ptr<sSpec> mSpec;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* harness = new Harness;
    if (size == 0 || size > UINT32_MAX) return 0;
    const uint8_t category = data[0] % cSpecDb::kCategoryCount;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const Vx::cResourceCsv table(text.data(), static_cast<uint32_t>(text.size()),
                                 Vx::cPath(cSpecDb::kTablePaths[category]));
    // The game state's own databases, so that item codes parse back through them.
    cSpecDb& db = *harness->mSpec->getDb();
    db.createDatabases(category, table);
    cNeedFoodstuffList::analyzePending();
    size_t sum = 0;
    const iDatabase* previous = nullptr;
    for (const auto& [hash, entry] : db.getDatabases(category)) {
        const auto [parsed, count] = iDatabase::parseItemCode(entry->getItemCode(3));
        sum += (parsed == entry.get() ? 1 : 0) + count + entry->getContainerCount();
        sum += entry->getIconTexture(previous);
        previous = entry.get();
        if (const auto* equip = dynamic_cast<const iEquipDatabase*>(entry.get())) {
            for (const auto& slot : equip->mSlots) sum += askConditions(slot);
        }
        if (const auto* enchant = dynamic_cast<const cEnchantDatabase*>(entry.get())) {
            sum += askConditions(enchant->mDefinition);
            sum += enchant->makeComment(&enchant->mDefinition, 0, 0, false).size();
        }
    }
    // Each input starts from empty databases.
    db.clearDatabases();
    volatile auto sink = sum;  // keep the reads
    (void)sink;
    return 0;
}
