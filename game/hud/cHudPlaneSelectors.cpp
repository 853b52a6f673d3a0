/*
 * Collects the entry lists behind the plane selectors and hands single entries to the HudScreen
 * row fillers. The base selector's setup calls collectEntries after it has stored the list code,
 * filter and parameter and put in the empty entry where there is one, so the collectors only
 * append to mEntries. Entries are untyped pointers: each fillPlane casts back to the type its own
 * collector stored, and the two must change together. When the game state a collector reads is not
 * there, it adds nothing.
 */
#include "hud/cHudPlaneSelectors.h"

#include <algorithm>

#include "hud/HudScreenAction.h"
#include "hud/HudScreenEquip.h"
#include "hud/HudScreenVillage.h"
#include "items/cCookingDatabase.h"
#include "items/cDbItem.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "quest/cQuest.h"
#include "quest/cResourceCsvQuest.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "village/cFoodMenu.h"
#include "village/cSpecFood.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace {

cSpecDb* inventory() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

const cSpecEvent* eventState() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getEvent() : nullptr;
}

// Filter 0 keeps quests of kind 0, filter 1 the others, any other filter all.
bool passesQuestFilter(uint8_t filter, const cResourceQuest& quest) {
    if (filter == 0) return quest.mOwner == 0;
    if (filter == 1) return quest.mOwner != 0;
    return true;
}

// Sorts by kind, then by number: kind 0 number 9 comes before kind 1 number 2. The arguments are
// untyped to match the entry lists and must point to quest rows.
bool questOrder(const void* a, const void* b) {
    const auto* qa = static_cast<const cResourceQuest*>(a);
    const auto* qb = static_cast<const cResourceQuest*>(b);
    if (qa->mOwner != qb->mOwner) return qa->mOwner < qb->mOwner;
    return qa->mIndex < qb->mIndex;
}

}  // namespace

// --- equipment

void cHudPlaneSelectorEquip::collectEntries() {
    const cSpecDb* db = inventory();
    if (!db) return;
    for (const cDbItem* item : db->getItems()) {
        const iDatabase* entry = item ? item->getDatabase() : nullptr;
        if (!entry || entry->getCategory() != mListCode) continue;
        if (mFilter != 255 && entry->mSubCategory != mFilter) continue;
        mEntries.push_back(item);
    }
}

void cHudPlaneSelectorEquip::fillPlane(Vx::cHudGroup& group, int32_t index) {
    HudScreen::fillEquipRow(group, mParam, static_cast<const cDbItem*>(getEntry(index)), false);
}

// --- enchantments

void cHudPlaneSelectorEnchant::collectEntries() {
    const cSpecDb* db = inventory();
    if (!db) return;
    for (const cDbItem* item : db->getItems()) {
        const iDatabase* entry = item ? item->getDatabase() : nullptr;
        if (!entry || entry->getCategory() != mListCode) continue;
        const auto* enchant = dynamic_cast<const cEnchantDatabase*>(entry);
        // Shifting a 32-bit value by 32 or more is undefined, so such a parameter is turned away
        // before the mask is built. Parameter 2 tests mask 4.
        if (!enchant || mParam >= 32 || (enchant->mPlace & (1u << mParam)) == 0) continue;
        mEntries.push_back(item);
    }
}

void cHudPlaneSelectorEnchant::fillPlane(Vx::cHudGroup& group, int32_t index) {
    HudScreen::fillEnchantRow(group, mParam, static_cast<const cDbItem*>(getEntry(index)), false);
}

// --- skills

void cHudPlaneSelectorSkill::collectEntries() {
    const cSpecDb* db = inventory();
    if (!db) return;
    // Sorted in a list of its own, so that the empty entry already in mEntries stays at index 0.
    std::vector<const cSkillAttack*> skills;
    for (const auto& object : db->mSkills) {
        const auto* skill = dynamic_cast<const cSkillAttack*>(object.get());
        const iDatabase* entry = skill ? skill->getDatabase() : nullptr;
        if (!entry || !skill->isLearned() || entry->mSubCategory != mFilter) continue;
        skills.push_back(skill);
    }
    std::stable_sort(skills.begin(), skills.end(), [](const cSkillAttack* a, const cSkillAttack* b) {
        return a->getDatabase()->mRow < b->getDatabase()->mRow;
    });
    mEntries.insert(mEntries.end(), skills.begin(), skills.end());
}

void cHudPlaneSelectorSkill::fillPlane(Vx::cHudGroup& group, int32_t index) {
    HudScreen::fillSkillRow(group, mParam, static_cast<const cSkillAttack*>(getEntry(index)));
}

// --- cooking

void cHudPlaneSelectorCooking::collectEntries() {
    const sSpec* spec = sSpec::get();
    const cSpecFood* food = spec ? spec->getFood() : nullptr;
    if (!food) return;
    std::vector<const cFoodMenu*> menus;
    for (const cFoodMenu& menu : food->mChoices) {
        // The sort below reads mpDatabase without a check, so menus without a dish must be dropped
        // here.
        if (!menu.mpDatabase) continue;
        if (mFilter != 255 && menu.mpDatabase->mSubCategory != mFilter) continue;
        // Keeps the address of the element in mChoices, so the entry holds only as long as that
        // element stays in place.
        menus.push_back(&menu);
    }
    std::stable_sort(menus.begin(), menus.end(), [](const cFoodMenu* a, const cFoodMenu* b) {
        return a->mpDatabase->mRow < b->mpDatabase->mRow;
    });
    mEntries.insert(mEntries.end(), menus.begin(), menus.end());
}

// Compares what the menus hold, not their addresses, so a copy of a listed menu is found too. Null
// gives -1, which setup turns into index 0, where the empty entry is.
int32_t cHudPlaneSelectorCooking::findEntry(const void* value) const {
    const auto* wanted = static_cast<const cFoodMenu*>(value);
    if (!wanted) return -1;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const auto* menu = static_cast<const cFoodMenu*>(mEntries[i]);
        if (menu && menu->mpDatabase == wanted->mpDatabase && menu->mpMainFood == wanted->mpMainFood)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void cHudPlaneSelectorCooking::fillPlane(Vx::cHudGroup& group, int32_t index) {
    HudScreen::setupCookingItemHud(group, mParam, static_cast<const cFoodMenu*>(getEntry(index)), false);
}

void cHudPlaneSelectorCooking::showName(bool isCurrent) {
    if (!isCurrent || getNameHash() == 0) return;
    Vx::sHud* hud = Vx::sHud::get();
    auto* font = hud ? dynamic_cast<Vx::tHudFont*>(hud->findHudByHash(getNameHash())) : nullptr;
    if (!font) return;
    const auto* menu = static_cast<const cFoodMenu*>(getCurrentEntry());
    const auto* dish = menu ? dynamic_cast<const cCookingDatabase*>(menu->mpDatabase) : nullptr;
    // The empty entry, or a dish that is not a cCookingDatabase, clears the text, so the comment
    // of the menu shown before does not stay.
    font->setText(dish ? dish->getDisplayComment(*menu) : std::string());
}

// --- quests

void cHudPlaneSelectorQuest::collectEntries() {
    const cSpecEvent* event = eventState();
    if (!event) return;
    std::vector<const void*> active;
    for (const auto& quest : event->getQuests()) {
        if (quest && quest->mpRow && passesQuestFilter(mFilter, *quest->mpRow)) active.push_back(quest->mpRow);
    }
    std::stable_sort(active.begin(), active.end(), questOrder);
    // Sorted apart from the active quests, so a finished quest of kind 0 still comes after an
    // active one of kind 1.
    std::vector<const void*> finished;
    for (const cSpecEvent::COMPLETE_QUEST_T& record : event->getCompleteQuests()) {
        if (record.mCategory >= cSpecEvent::kQuestCategoryCount) continue;
        const cResourceQuest* row = event->findCompleteQuestRow(record);
        if (row && passesQuestFilter(mFilter, *row)) finished.push_back(row);
    }
    std::stable_sort(finished.begin(), finished.end(), questOrder);
    // This count splits the list: with 3 active and 5 finished quests, indices 0 to 2 are active
    // and 3 to 7 finished. The cap keeps a larger size from wrapping in 16 bits.
    mActiveCount = static_cast<uint16_t>(std::min<size_t>(active.size(), 0xFFFF));
    mEntries.insert(mEntries.end(), active.begin(), active.end());
    mEntries.insert(mEntries.end(), finished.begin(), finished.end());
}

// Rows are matched by address. A current quest that the filter left out gives -1, and setup then
// starts at index 0.
int32_t cHudPlaneSelectorQuest::findEntry(const void* value) const {
    (void)value;
    const cSpecEvent* event = eventState();
    if (!event) return -1;
    const cQuest* current = event->getQuestInfo().getQuest();
    if (!current || !current->mpRow) return -1;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i] == current->mpRow) return static_cast<int32_t>(i);
    }
    return -1;
}

void cHudPlaneSelectorQuest::fillPlane(Vx::cHudGroup& group, int32_t index) {
    HudScreen::fillQuestRow(group, static_cast<const cResourceQuest*>(getEntry(index)), index >= mActiveCount);
}

void cHudPlaneSelectorQuest::showName(bool isCurrent) {
    if (!isCurrent || getNameHash() == 0) return;
    Vx::sHud* hud = Vx::sHud::get();
    auto* font = hud ? dynamic_cast<Vx::tHudFont*>(hud->findHudByHash(getNameHash())) : nullptr;
    if (!font) return;
    const auto* quest = static_cast<const cResourceQuest*>(getCurrentEntry());
    const uint8_t language = iDatabase::currentLanguage();
    // The language is checked against the table size before it indexes mNames; one out of range
    // gives an empty text, as does a missing quest.
    font->setText(quest && language < cResourceQuest::kLanguageCount ? quest->mNames[language] : std::string());
}
