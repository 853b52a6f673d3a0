// sSpec::prepareScenarioItems: the numbers of play a scenario index stands for. It belongs to
// the game flow (a game started at a chosen scenario), so it lives here beside it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "farming/cSpecTanboSoil.h"
#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "items/iEquipDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

// One code per scenario stage, compared with each equipment entry's mAppear. The codes ascend, so
// a later stage admits everything an earlier one did: stage 3 gives 303, which takes an entry of
// 303 and leaves out one of 304.
constexpr uint16_t kScenarioCodes[sSpec::kScenarioStageCount] = {0,   201, 204, 303, 304, 403, 404,
                                                                 502, 504, 607, 703, 706, 801, 899};
constexpr uint16_t kQualityMax = 9999;
constexpr uint8_t kWeaponCategory = 3;
constexpr uint8_t kArmorCategory = 4;
constexpr uint8_t kAttackSkillCategory = 7;
constexpr int kAnyKind = -1;

struct EQUIP_GROUP_T {
    uint8_t mCategory;
    int mKind;
};
// The weapon group has to stay first, because prepareEquipment equips the heroine from group 0
// alone.
constexpr EQUIP_GROUP_T kEquipGroups[] = {
    {kWeaponCategory, kAnyKind}, {kArmorCategory, 0}, {kArmorCategory, 1}, {kArmorCategory, 2}};

constexpr const char* kAttackSkills[cSpecCharacter::kSkillSlotCount] = {
    "Arataokoshi", "Dounukiuchi", "Takanamigaeshi", "Sharindan",
    "Hisyoutsui",  "Hikitsunagi", "Hanentou",       "Kazaguruma"};

// Sorting is put off with ADD_NO_SORT, so the caller must run sortItems once after the last add.
void addOne(cSpecDb& db, const iDatabase* entry) {
    cSpecDb::ITEM_ADD_T request;
    request.mpDatabase = entry;
    request.mCount = 1;
    request.mFlags = cSpecDb::ADD_NO_LOG | cSpecDb::ADD_NO_SORT;
    db.addItem(request);
}

// The index arrives unclamped and is held to the level table's own size: with 10 rows, index 12
// reads row 9. An empty table gives a base of 0.
void prepareTanbo(cSpecTanbo& tanbo, uint8_t index, uint32_t& harvest) {
    tanbo.mIneLevel = tanbo.calcIneLevel();
    const auto& table = cSpecTanbo::getLevelTable();
    const uint16_t base = table.empty() ? 0 : table[std::min<size_t>(index, table.size() - 1)].mParameter;
    cSpecTanboIneGrow& grow = tanbo.getSoil()->getIneGrow();
    for (uint8_t q = 0; q < cSpecTanboIne::QUALITY_COUNT; ++q) {
        // Quality 0 ends a hair above the rest: a base of 5000 gives 5000.05 against 5000. At 9999
        // the cap makes them equal again.
        const double factor = q == 0 ? 1.00001 : 1.0;
        grow.Potential[q] = std::min<double>(kQualityMax, base * factor);
    }
    // The amount is worked out after the potentials are set and before applyHarvest runs;
    // prepareScenarioItems turns it into mKohaku.
    harvest = tanbo.calcHarvestRice();
    tanbo.applyHarvest();
}

void prepareEquipment(sSpec& spec, cSpecDb& db, uint16_t code) {
    cSpecCharacter* heroine = spec.getCharacter(0);
    for (size_t g = 0; g < std::size(kEquipGroups); ++g) {
        const EQUIP_GROUP_T& group = kEquipGroups[g];
        std::vector<const iDatabase*> collected;
        for (const auto& [hash, entry] : db.getDatabases(group.mCategory)) {
            const auto* equip = dynamic_cast<const iEquipDatabase*>(entry.get());
            if (!equip || equip->mAppear > code) continue;
            if (group.mKind != kAnyKind && equip->mSubCategory != group.mKind) continue;
            // Owned entries are not added twice, but they are still collected so that they can be
            // equipped below.
            if (!db.isOwned(equip)) addOne(db, equip);
            collected.push_back(equip);
        }
        if (g != 0 || !heroine) continue;
        // Ascending order lets the search from the back find the highest key of each kind. With
        // keys 3, 7 and 12 of kinds 0, 1 and 0, kind 0 gets 12 and kind 1 gets 7.
        std::sort(collected.begin(), collected.end(),
                  [](const iDatabase* a, const iDatabase* b) { return a->getOrderKey() < b->getOrderKey(); });
        for (uint8_t kind = 0; kind < 2; ++kind) {
            const auto last = std::find_if(collected.rbegin(), collected.rend(),
                                           [kind](const iDatabase* e) { return e->mSubCategory == kind; });
            if (last == collected.rend()) continue;
            const int32_t at = db.findItemIndex(*last);
            if (cDbItem* item = at >= 0 ? db.getItem(static_cast<size_t>(at)) : nullptr)
                heroine->equipItem(kind, item, true);
        }
    }
}

void prepareRequirementItems(cSpecDb& db, const cSpecTanbo& tanbo) {
    const cSpecTanboIne& crop = *tanbo.StatusIne;
    for (const cSpecDb::REQUIREMENT_ITEM_T& row : db.mRequirementList) {
        if (!row.mpDatabase || db.isOwned(row.mpDatabase)) continue;
        // A row without a single requirement would pass as met, so any keeps it from being handed
        // out.
        bool any = false;
        bool met = true;
        for (uint8_t q = 0; q < 6; ++q) {
            if (row.mRequirements[q] == cSpecDb::kNoRequirement) continue;
            any = true;
            met = met && crop.Potential[q] >= row.mRequirements[q];
        }
        if (any && met) addOne(db, row.mpDatabase);
    }
}

void prepareSkillSlots(sSpec& spec, cSpecDb& db) {
    cSpecCharacter* heroine = spec.getCharacter(0);
    if (!heroine) return;
    for (uint8_t slot = 0; slot < cSpecCharacter::kSkillSlotCount; ++slot) {
        // Only empty slots are filled, so a skill already set stays. isLearned is tested too,
        // which is why learnSkillsByRice runs first.
        if (heroine->mSkillAttacks[slot]) continue;
        auto* skill = dynamic_cast<cSkillAttack*>(
            db.findSkill(kAttackSkillCategory, Vx::hashString(kAttackSkills[slot])));
        if (skill && skill->isLearned()) heroine->setSkillSlot(slot, skill);
    }
}

}  // namespace

void sSpec::prepareScenarioItems(uint8_t index) {
    const uint8_t i = std::min<uint8_t>(index, kScenarioStageCount - 1);
    uint32_t harvest = 0;
    if (mpTanbo) prepareTanbo(*mpTanbo, index, harvest);
    if (!mpDb) return;
    prepareEquipment(*this, *mpDb, kScenarioCodes[i]);
    if (mpTanbo) prepareRequirementItems(*mpDb, *mpTanbo);
    mpDb->sortItems();
    // The doubling is done in 64 bits: a harvest of 3000000000 would wrap in 32. The cap then
    // applies before the value is narrowed.
    const int64_t wanted = std::min<int64_t>(int64_t{2} * harvest, cSpecDb::kKohakuMax);
    const int32_t now = mpDb->mKohaku.load();
    // The amount is raised and never lowered: holding 5000 with a harvest of 1200 keeps 5000,
    // since 2400 is less.
    mpDb->mKohaku.store(static_cast<int32_t>(std::max<int64_t>(now, wanted)));
    mpDb->learnSkillsByRice(false);
    prepareSkillSlots(*this, *mpDb);
}
