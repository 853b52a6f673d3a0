#include "items/cSpecDb.h"

#include <algorithm>

#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

const char* const cSpecDb::kCategoryNames[kCategoryCount] = {
    "Item", "Food", "Cooking", "Weapon", "Armor", "Enchant", "KeyItem", "SkillAttack", "SkillSoilwork"};

cSpecDb::~cSpecDb() {
    // Objects refer to entries: they go first.
    mItems.clear();
}

iDatabase* cSpecDb::getDatabase(uint8_t category, uint32_t code, bool quiet) const {
    if (category >= kCategoryCount) return nullptr;
    const auto it = mDatabases[category].find(code);
    if (it != mDatabases[category].end()) return it->second.get();
    if (!quiet) {
        VX_WARNING("cSpecDb::getDatabase: Failed Category:%d(%s) Hash:0x%x", category,
                   kCategoryNames[category], code);
    }
    return nullptr;
}

iDatabase* cSpecDb::getDatabase(uint8_t category, const std::string& code) const {
    if (category >= kCategoryCount) return nullptr;
    const auto it = mDatabases[category].find(Vx::hashString(code));
    if (it != mDatabases[category].end()) return it->second.get();
    VX_WARNING("cSpecDb::getDatabase: Failed Category:%d(%s) Code:%s", category, kCategoryNames[category],
               code.c_str());
    return nullptr;
}

void cSpecDb::addKohaku(int32_t amount, bool count) {
    std::unique_ptr<Vx::cScopedLock> lock;
    if (const sSpec* spec = sSpec::get()) lock = std::make_unique<Vx::cScopedLock>(*spec);
    const int64_t total = static_cast<int64_t>(mKohaku) + amount;
    mKohaku = static_cast<int32_t>(std::clamp<int64_t>(total, 0, kKohakuMax));
    mAddedKohaku.push_back({amount, count});
}

int32_t cSpecDb::findItemIndex(const iDatabase* entry) const {
    if (!entry) return -1;
    std::unique_ptr<Vx::cScopedLock> lock;
    if (const sSpec* spec = sSpec::get()) lock = std::make_unique<Vx::cScopedLock>(*spec);
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (mItems[i] && mItems[i]->getDatabase() == entry) return static_cast<int32_t>(i);
    }
    return -1;
}

bool cSpecDb::isOwned(const iDatabase* entry) const {
    const int32_t index = findItemIndex(entry);
    return index >= 0 && static_cast<size_t>(index) < mItems.size() && mItems[static_cast<size_t>(index)];
}

iDatabase* cSpecDb::registDatabase(std::unique_ptr<iDatabase> entry) {
    if (!entry) return nullptr;
    const uint8_t category = entry->getCategory();
    if (category >= kCategoryCount) return nullptr;
    std::unique_ptr<iDatabase>& slot = mDatabases[category][entry->mCode];
    slot = std::move(entry);
    return slot.get();
}
