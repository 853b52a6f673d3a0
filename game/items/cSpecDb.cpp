#include "items/cSpecDb.h"

#include <algorithm>

#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

const char* const cSpecDb::kCategoryNames[kCategoryCount] = {
    "Item", "Food", "Cooking", "Weapon", "Armor", "Enchant", "KeyItem", "SkillAttack", "SkillSoilwork"};

cSpecDb::~cSpecDb() {
    // Objects refer to entries: they go first, one at a time from the back, so that a worn
    // item leaving its wearer's slots finds only live objects here.
    while (!mItems.empty()) {
        std::unique_ptr<cDbItem> item = std::move(mItems.back());
        mItems.pop_back();
        item.reset();
    }
    while (!mSkills.empty()) {
        std::unique_ptr<cDbItem> skill = std::move(mSkills.back());
        mSkills.pop_back();
        skill.reset();
    }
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

cDbItem* cSpecDb::findItemByHandle(uint32_t handle) const {
    std::unique_ptr<Vx::cScopedLock> lock;
    if (const sSpec* spec = sSpec::get()) lock = std::make_unique<Vx::cScopedLock>(*spec);
    for (const auto& item : mItems) {
        if (item && item->getHandle() == handle) return item.get();
    }
    return nullptr;
}

uint32_t cSpecDb::getItemCount(const iDatabase* entry) const {
    if (!entry) return 0;
    uint32_t count = 0;
    for (const auto& item : mItems) {
        if (item && item->getDatabase() == entry) count += item->getCount();
    }
    return count;
}

cDbItem* cSpecDb::findSkill(uint8_t category, uint32_t code) const {
    for (const auto& skill : mSkills) {
        const iDatabase* entry = skill ? skill->getDatabase() : nullptr;
        if (entry && entry->getCategory() == category && entry->mCode == code) return skill.get();
    }
    return nullptr;
}
