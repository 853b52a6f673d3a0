// The paddy's soilwork experience, seedlings and harvest.
#include <algorithm>
#include <cmath>
#include <string>

#include "farming/cSoilworkMomisuri.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmVarious.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sAchieve.h"
#include "system/sLogger.h"

const cSpecTanbo::XP_CATEGORY_T cSpecTanbo::kXpCategories[kXpCount] = {
    {1, 0},    // Taokoshi
    {2, 0},    // Senbetsu
    {4, 0},    // Yoha
    {5, 0},    // Ikusei
    {6, 0},    // Syukaku
    {7, 0},    // Hasagake
    {9, 6},    // Dakkoku with Kokibashi
    {9, 7},    // Dakkoku with Senbakoki
    {10, 9},   // Momisuri with KineUsu
    {10, 10},  // Momisuri with KaraUsu
};

namespace {

constexpr uint32_t kSeedling = Vx::hashStringConst("Nae");
constexpr uint8_t kSeedlingCategory = 0;
// A quality gain from one year to the next that earns its achievement.
constexpr double kGainAchievement = 450.0;
// The rice level number that earns "IneLevel".
constexpr uint8_t kLevelAchievement = 50;
// The achievement of the mean gain of Taste, Hardness and Viscose; its name is not kept.
constexpr uint32_t kTasteAchievement = 0x4FB2F162u;

void unlockAchievement(uint32_t id) {
    Vx::sAchieve* achieve = Vx::sAchieve::get();
    if (!achieve) return;
    Vx::cScopedLock lock(*achieve);
    if (Vx::iAchieveData* data = achieve->findData(id)) data->unlock();
}

}  // namespace

void cSpecTanbo::addSoilworkXp(uint8_t category, float amount) {
    if (category >= kXpCount) {
        VX_WARNING("cSpecTanbo::addSoilworkXp: Category out of range (%u)", static_cast<unsigned>(category));
        return;
    }
    // A NaN amount would make the stored experience NaN for good.
    if (std::isnan(amount)) return;
    sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
    if (heroine) {
        static const uint32_t kXpPlus = Vx::hashString("SoilworkXpPlus");
        amount *= 1.0f + static_cast<float>(heroine->getEnchantLevel(kXpPlus)) / 100.0f;
    }
    const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    if (play && play->mSoilworkDiffic == 0) {
        amount *= getVarious().getFloat(Vx::hashStringConst("Diffic_Easy_XpRate"));
    }
    float& xp = SoilworkXp[category];
    const float total = xp + amount;
    xp = std::isnan(total) ? xp : std::clamp(total, 0.0f, kSoilworkXpMax);

    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return;
    const XP_CATEGORY_T& learns = kXpCategories[category];
    for (const auto& item : db->mSkills) {
        auto* skill = dynamic_cast<cSkillSoilwork*>(item.get());
        const auto* entry =
            skill ? dynamic_cast<const cSkillSoilworkDatabase*>(skill->getDatabase()) : nullptr;
        if (!entry || skill->isLearned()) continue;
        if (entry->mStepType != learns.mStep) continue;
        if (learns.mTool != 0 && entry->mTool != learns.mTool) continue;
        // A required experience of -1 is reached by any total.
        if (static_cast<float>(entry->mLearnXp) <= xp) skill->learn(true);
    }
}

uint32_t cSpecTanbo::countSeedlings() const {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* entry = db ? db->getDatabase(kSeedlingCategory, kSeedling, true) : nullptr;
    if (!entry) return 0;
    // Held across the lookup and the read, so the stack cannot go in between.
    cSpecLock lock;
    const int32_t index = db->findItemIndex(entry);
    const cDbItem* stack = index >= 0 ? db->getItem(static_cast<size_t>(index)) : nullptr;
    return stack ? static_cast<uint32_t>(std::max(0, stack->getCount())) : 0u;
}

uint8_t cSpecTanbo::getSeedlingLoad() const {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const int32_t load = db ? db->getSoilworkSkillParamInt(Vx::hashStringConst("Yoha_Ammo1"), 0) : 0;
    // Saturated at the byte's width: a load of 256 must not come out as 0.
    return static_cast<uint8_t>(std::clamp<int32_t>(load, kMinSeedlingLoad, UINT8_MAX));
}

uint32_t cSpecTanbo::calcHarvestRice() const {
    const cSwPrmVarious& various = getVarious();
    double grain = static_cast<double>(mpSoil->getInakabuCount()) * getTanboCount(kCountNow) *
                   mpSoil->getIneGrow().Potential[cSpecTanboIne::QUALITY_YIELD] / 100000.0;
    static constexpr uint32_t kPenalties[] = {0, Vx::hashStringConst("SkipPenalty_Syukaku"),
                                              Vx::hashStringConst("SkipPenalty_Dakkoku")};
    for (uint8_t k = cSpecTanboResult::SKIP_SYUKAKU; k <= cSpecTanboResult::SKIP_DAKKOKU; ++k) {
        const double value = various.getFloat(kPenalties[k]);
        grain *= (value - 1.0) * Result->SkipPenalty[k] + 1.0;
    }
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    const bool yohauta = event && event->getFlagByName("203_Yohauta_End");
    const int32_t minimum = various.getInt(yohauta ? Vx::hashStringConst("GetRice_Min_Yohauta")
                                                   : Vx::hashStringConst("GetRice_Min_Default"));
    static constexpr uint32_t kMax = 999;
    // Checked before converting: a NaN or huge amount has no integer part to take.
    const double whole = std::isnan(grain) ? 0.0 : std::trunc(std::clamp(grain, 0.0, 1000.0));
    const uint32_t amount =
        std::max(static_cast<uint32_t>(whole), static_cast<uint32_t>(std::max(0, minimum)));
    return amount > kMax ? kMax : amount;
}

void cSpecTanbo::applyHarvest() {
    cSpecTanboIneGrow& grow = mpSoil->getIneGrow();
    double gain[cSpecTanboIne::QUALITY_COUNT];
    for (uint8_t i = 0; i < cSpecTanboIne::QUALITY_COUNT; ++i)
        gain[i] = grow.Potential[i] - StatusIne->Potential[i];
    if (gain[cSpecTanboIne::QUALITY_YIELD] >= kGainAchievement)
        unlockAchievement(Vx::hashStringConst("IneYield"));
    const double taste = (gain[cSpecTanboIne::QUALITY_TASTE] + gain[cSpecTanboIne::QUALITY_HARDNESS] +
                          gain[cSpecTanboIne::QUALITY_VISCOSE]) /
                         3.0;
    if (taste >= kGainAchievement) unlockAchievement(kTasteAchievement);
    if (gain[cSpecTanboIne::QUALITY_APPEARANCE] >= kGainAchievement)
        unlockAchievement(Vx::hashStringConst("IneAesthetic"));
    if (gain[cSpecTanboIne::QUALITY_FRAGRANCE] >= kGainAchievement)
        unlockAchievement(Vx::hashStringConst("IneAroma"));

    StatusIne->copy(grow);
    StatusIne->applyToCharacter();
    mIneLevel = calcIneLevel(*StatusIne, &mNeedNutorient);
    grow.reset();
    if (getIneLevelNumber(*StatusIne) >= kLevelAchievement)
        unlockAchievement(Vx::hashStringConst("IneLevel"));
}

void cSpecTanbo::addSeimaiBuai(cSoilworkMomisuri& step) {
    const uint8_t tool = step.mTool;
    if (tool < cSoilworkMomisuri::kToolKineUsu || tool > cSoilworkMomisuri::kToolSuisha) {
        VX_WARNING("cSpecTanbo::addSeimaiBuai: Invalid Tool %d", static_cast<int>(tool));
        return;
    }
    const std::string key = std::string("Work_Momisuri_SeimaiBuai_") + iSoilwork::kToolNames[tool];
    const uint32_t code = Vx::hashString(key);
    const cSwPrmVarious::VARIOUS_T* list = getVarious().findVarious(code);
    const float polish = step.mPolish;
    // A polish that is no number or out of any grade's range counts as grade 0.
    const size_t k = polish >= 0.0f && polish < 1e9f ? std::min<size_t>(static_cast<size_t>(polish), 10) : 0;
    // A short list or a stroke count that is not positive would read past the list or divide
    // by zero: such a list counts as missing.
    const float strokes = list && k < list->size() ? getVarious().getFloatElement(code, k) : 0.0f;
    const float firstStrokes = list && list->size() > 0 ? getVarious().getFloatElement(code, 0) : 0.0f;
    if (!(strokes > 0.0f) || !(firstStrokes > 0.0f)) {
        VX_WARNING("cSpecTanbo::addSeimaiBuai: Data not found (%s)", key.c_str());
        return;
    }
    float s = 1.0f / strokes;
    float power = 0.0f;
    if (tool != cSoilworkMomisuri::kToolSuisha) {
        const sSpec* spec = sSpec::get();
        const uint32_t skill = tool == cSoilworkMomisuri::kToolKineUsu
                                   ? Vx::hashStringConst("Momisuri_Kineusu_Power1")
                                   : Vx::hashStringConst("Momisuri_Karausu_Power1");
        power = spec ? spec->getDb()->getSoilworkSkillParamFloat(skill, 0) : 0.0f;
        if (std::isnan(power)) power = 0.0f;
    }
    s += (1.0f / firstStrokes - s) * power;
    step.mPolish = std::min(cSoilworkMomisuri::kMaxPolish, step.mPolish + s);
    if (tool == cSoilworkMomisuri::kToolKineUsu) addSoilworkXp(8, s / 11.0f * 1000.0f);
    if (tool == cSoilworkMomisuri::kToolKaraUsu) addSoilworkXp(9, s / 11.0f * 1000.0f);
}
