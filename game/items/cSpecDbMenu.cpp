/*
 * Fills hud menus from the held items, the learned skills or the granary, and grades a database
 * entry by whether it is owned or can be made. fillMenuList picks its source by category number,
 * filters the entries and hands each survivor to a row helper, which ties the row to the held
 * object. The two grading methods share one pattern: a null entry is answered first, then
 * ownership, and only then are the materials of an equipment entry checked.
 */
#include <algorithm>
#include <array>
#include <atomic>

#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "state/cSpecLock.h"
#include "system/sLogger.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace {

constexpr const char* kNoneText = "----";

void addNoneRow(Vx::tHudMenu& menu) {
    sHud::MENU_ROW_T row;
    row.mText = kNoneText;
    sHud::addMenuRow(menu, row);
}

// A row of an object: its name, its icon and, for a stacking kind, its count.
void addObjectRow(Vx::tHudMenu& menu, const cDbItem& item, const std::string& text, bool withCount) {
    sHud::MENU_ROW_T row;
    row.mText = text;
    // The row keeps the object's bare address as a number, so it is usable only while that object
    // stays alive in the database.
    row.mUserValue = reinterpret_cast<uintptr_t>(&item);
    row.mIcon = static_cast<int32_t>(item.getDatabase()->mIconTexture);
    Vx::cHudMenuRowData* added = sHud::addMenuRow(menu, row);
    if (!withCount) return;
    auto* count = added->addColumn<Vx::cHudMenuColumnI>();
    count->mValue.setNow(item.getCount());
}

bool keeps(const iDatabase& entry, uint8_t key, uint32_t flags) {
    // A key of 0xFF accepts every sub-category. The hidden test below applies to categories 0 and
    // 1 alone, so a category 2 entry passes it whatever the flags say.
    if (key != 0xFF && entry.mSubCategory != key) return false;
    const bool hideable = entry.getCategory() <= 1;
    return !(hideable && (flags & cSpecDb::MENU_SKIP_HIDDEN) && cSpecDb::isMenuHidden(entry));
}

std::string rowName(const cDbItem& item) {
    if (item.getDatabase()->getCategory() == 1) {
        // Held food builds its own name, which may differ from the entry's; other objects, and a
        // category 1 object of another class, use the entry's name.
        if (const auto* food = dynamic_cast<const cItemMainFood*>(&item)) return food->makeName();
    }
    return item.getDatabase()->getName();
}

// Scripts may ask every frame; each unknown category is reported once.
void logUnknownCategory(uint8_t category) {
    static std::array<std::atomic<bool>, 256> reported{};
    // exchange returns the old value, so just the first caller for a category sees false and logs,
    // even when several threads ask at once. A uint8_t index cannot leave the 256 slots.
    if (!reported[category].exchange(true))
        VX_WARNING("cSpecDb::fillMenuList: category %d names no list, only \"----\"",
                   static_cast<int>(category));
}

}  // namespace

bool cSpecDb::isMenuHidden(const iDatabase& entry) {
    if (const auto* material = dynamic_cast<const cMaterialDatabase*>(&entry))
        return material->mMenuHidden != 0;
    if (const auto* food = dynamic_cast<const cFoodDatabase*>(&entry)) return food->mMenuHidden != 0;
    return false;
}

void cSpecDb::fillMenuList(Vx::tHudMenu& menu, uint8_t category, uint8_t key, uint32_t flags) const {
    if (flags & MENU_NONE_ROW_FIRST) addNoneRow(menu);
    // Held to the end of the method, across the walks over items, skills and granary.
    cSpecLock lock;
    if (category <= 6) {
        for (const cDbItem* item : mItems) {
            const iDatabase* entry = item ? item->getDatabase() : nullptr;
            if (!entry || entry->getCategory() != category || !keeps(*entry, key, flags)) continue;
            addObjectRow(menu, *item, rowName(*item), entry->isStackable());
        }
    } else if (category <= 8) {
        std::vector<const iSkill*> learned;
        for (const auto& held : mSkills) {
            const auto* skill = dynamic_cast<const iSkill*>(held.get());
            const iDatabase* entry = skill ? skill->getDatabase() : nullptr;
            if (!entry || entry->getCategory() != category || !skill->isLearned()) continue;
            if (key != 0xFF) {
                const auto* soilwork = dynamic_cast<const cSkillSoilworkDatabase*>(entry);
                // For soilwork skills the key is matched against the step type instead of the
                // sub-category.
                const uint8_t group = soilwork ? soilwork->mStepType : entry->mSubCategory;
                if (group != key) continue;
            }
            learned.push_back(skill);
        }
        const auto sortKey = [](const iSkill* skill) {
            const iDatabase* entry = skill->getDatabase();
            return (static_cast<uint64_t>(entry->getCategory()) << 24) +
                   (static_cast<uint64_t>(entry->mSubCategory) << 16) + entry->mCode;
        };
        std::stable_sort(learned.begin(), learned.end(),
                         [&sortKey](const iSkill* a, const iSkill* b) { return sortKey(a) < sortKey(b); });
        for (const iSkill* skill : learned)
            addObjectRow(menu, *skill, skill->getDatabase()->getName(), false);
    } else if (category == kGranaryMenu) {
        // The granary branch is reached only because kGranaryMenu lies above 8; a lower value
        // would be taken by one of the branches before it.
        for (const auto& stack : mGranary) {
            const iDatabase* entry = stack ? stack->getDatabase() : nullptr;
            if (!entry || entry->getCategory() != 1 || !keeps(*entry, key, flags)) continue;
            addObjectRow(menu, *stack, entry->getName(), true);
        }
    } else {
        logUnknownCategory(category);
    }
    // Covers an empty source, a filter that rejects everything and an unknown category. Rows the
    // menu already showed before the call count too.
    if (menu.countShownRows() == 0) addNoneRow(menu);
}

int32_t cSpecDb::getItemAvailability(const iDatabase* entry, std::vector<cItemData>* owned) const {
    if (!entry) return AVAILABLE_NO_ENTRY;
    if (isOwned(entry)) return AVAILABLE_OWNED;
    const auto* equipment = dynamic_cast<const iEquipDatabase*>(entry);
    if (!equipment) return AVAILABLE_NONE;
    const uint8_t check = equipment->checkMaterials(owned);
    // Short is tested before worn, so a check with both bits set reports short. A recipe that is
    // merely not craftable is not singled out here, unlike in getCraftState.
    if (check & iEquipDatabase::MATERIAL_SHORT) return AVAILABLE_SHORT;
    if (check & iEquipDatabase::MATERIAL_WORN) return AVAILABLE_WORN;
    return AVAILABLE_NONE;
}

int32_t cSpecDb::getCraftState(const iDatabase* entry, std::vector<cItemData>* materials) const {
    // Cleared before the early returns, so a null, owned or non-equipment entry leaves an empty
    // list instead of the previous entry's materials.
    if (materials) materials->clear();
    if (!entry) return AVAILABLE_NO_ENTRY;
    if (isOwned(entry)) return AVAILABLE_OWNED;
    // Only equipment has a recipe; anything else is never made from materials.
    const auto* equipment = dynamic_cast<const iEquipDatabase*>(entry);
    if (!equipment) return AVAILABLE_SHORT;
    const uint8_t check = equipment->checkMaterials(materials);
    if (check & (iEquipDatabase::MATERIAL_SHORT | iEquipDatabase::MATERIAL_NOT_CRAFTABLE))
        return AVAILABLE_SHORT;
    if (check & iEquipDatabase::MATERIAL_WORN) return AVAILABLE_WORN;
    return AVAILABLE_NONE;
}
