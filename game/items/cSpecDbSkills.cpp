// The skill queries of cSpecDb: learning by the rice, the near list and the soilwork
// groups.
#include <algorithm>

#include "farming/cSpecTanbo.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/sSpec.h"

namespace {

// The five rice parameters in the order of the learn thresholds.
void riceParameters(const cSpecTanboIne& crop, int32_t (&out)[cSkillAttackDatabase::kLearnCount]) {
    out[0] = crop.getStrength();
    out[1] = crop.getVital();
    out[2] = crop.getMagic();
    out[3] = crop.getEat();
    out[4] = crop.getLuck();
}

// Null while no game state exists; the callers treat that as nothing to do.
const cSpecTanbo* currentTanbo() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// A non-null result only means that the soil exists. Callers must still test mPhase, where 0 means
// that there is no growing crop to read.
const cSpecTanboIneGrow* growingCrop() {
    const cSpecTanbo* tanbo = currentTanbo();
    const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;
    return soil ? &soil->getIneGrow() : nullptr;
}

const cSkillSoilworkDatabase* soilworkEntry(const cSkillSoilwork* skill) {
    return skill ? dynamic_cast<const cSkillSoilworkDatabase*>(skill->getDatabase()) : nullptr;
}

// Decides whether a skill contributes its values: it must be learned, and either switched on or
// passive. A passive skill therefore counts even with mbActive false. Null is accepted and gives
// false.
bool countsInGroup(const cSkillSoilwork* skill) {
    const cSkillSoilworkDatabase* entry = soilworkEntry(skill);
    return entry && skill->isLearned() &&
           (skill->mbActive || (entry->mFlags & cSkillSoilworkDatabase::FLAG_PASSIVE));
}

}  // namespace

void cSpecDb::learnSkillsByRice(bool withMessages) {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    const cSpecTanboIneGrow* grow = growingCrop();
    // A crop in a non-zero phase takes precedence; otherwise the rice held in StatusIne is
    // measured. With neither, nothing is learned.
    const cSpecTanboIne* rice = grow && grow->mPhase != 0 ? grow : tanbo->StatusIne.get();
    if (!rice) return;
    int32_t parameters[cSkillAttackDatabase::kLearnCount];
    riceParameters(*rice, parameters);
    for (const auto& item : mSkills) {
        auto* skill = dynamic_cast<cSkillAttack*>(item.get());
        const auto* entry = skill ? dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase()) : nullptr;
        if (!entry || skill->isLearned()) continue;
        // All five thresholds must be reached together. With thresholds 10, 10, 0, 0, 0,
        // parameters 50, 9, 0, 0, 0 fail on the second, since a surplus never makes up for a lack.
        bool met = true;
        for (uint8_t i = 0; i < cSkillAttackDatabase::kLearnCount; ++i)
            met = met && parameters[i] >= entry->mLearn[i];
        // This runs inside the loop over mSkills, so learn must not add or remove skills there.
        if (met) skill->learn(withMessages);
    }
}

// Finds unlearned attack skills whose thresholds the growing crop misses by at most kNearShortfall
// in total. With a null out it only answers whether there is one. Unlike learnSkillsByRice it does
// not fall back to StatusIne.
bool cSpecDb::collectNearSkills(std::vector<const iDatabase*>* out) const {
    const cSpecTanboIneGrow* grow = growingCrop();
    if (!grow || grow->mPhase == 0) return false;
    int32_t parameters[cSkillAttackDatabase::kLearnCount];
    riceParameters(*grow, parameters);
    struct NEAR_T {
        int32_t mShortfall;
        const iDatabase* mpEntry;
    };
    std::vector<NEAR_T> near;
    for (const auto& item : mSkills) {
        const auto* skill = dynamic_cast<const cSkillAttack*>(item.get());
        const auto* entry = skill ? dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase()) : nullptr;
        if (!entry || skill->isLearned()) continue;
        int32_t shortfall = 0;
        // Only missing points are summed: thresholds 30, 20, 0, 0, 0 against parameters 25, 40, 0,
        // 0, 0 give 5 + 0 = 5, as the extra 20 is cut to 0 by max.
        for (uint8_t i = 0; i < cSkillAttackDatabase::kLearnCount; ++i)
            shortfall += std::max(0, static_cast<int32_t>(entry->mLearn[i]) - parameters[i]);
        if (shortfall > kNearShortfall) continue;
        if (!out) return true;
        near.push_back({shortfall, entry});
    }
    // On false the caller's list keeps its old contents; it is replaced only once there is
    // something to put in it.
    if (near.empty()) return false;
    std::stable_sort(near.begin(), near.end(), [](const NEAR_T& a, const NEAR_T& b) {
        // The largest shortfall comes first, and equal ones follow the order key.
        if (a.mShortfall != b.mShortfall) return a.mShortfall > b.mShortfall;
        return a.mpEntry->getOrderKey() < b.mpEntry->getOrderKey();
    });
    out->clear();
    for (const NEAR_T& entry : near) out->push_back(entry.mpEntry);
    return true;
}

bool cSpecDb::isSoilworkSkillActive(uint32_t code) const {
    return countsInGroup(dynamic_cast<const cSkillSoilwork*>(findSkill(8, code)));
}

// Returns the skills that share this one's sub-category and group number, sorted by order key and
// whether learned or not. An unknown code gives an empty list. The pointers are borrowed from
// mSkills.
std::vector<cSkillSoilwork*> cSpecDb::collectSoilworkSkillGroup(uint32_t code) const {
    std::vector<cSkillSoilwork*> group;
    auto* skill = dynamic_cast<cSkillSoilwork*>(findSkill(8, code));
    const cSkillSoilworkDatabase* entry = soilworkEntry(skill);
    if (!entry) return group;
    // Group 255 stands for no group: the skill is alone, even if others carry 255 too.
    if (entry->mGroup == 255) {
        group.push_back(skill);
        return group;
    }
    for (const auto& item : mSkills) {
        auto* member = dynamic_cast<cSkillSoilwork*>(item.get());
        const cSkillSoilworkDatabase* memberEntry = soilworkEntry(member);
        if (memberEntry && memberEntry->mSubCategory == entry->mSubCategory &&
            memberEntry->mGroup == entry->mGroup)
            group.push_back(member);
    }
    std::stable_sort(group.begin(), group.end(), [](const cSkillSoilwork* a, const cSkillSoilwork* b) {
        return a->getDatabase()->getOrderKey() < b->getDatabase()->getOrderKey();
    });
    return group;
}

// Switching a skill on switches the rest of its group off, so one member at most is left on.
// Switching it off leaves the others alone, and an unknown code does nothing.
void cSpecDb::setSoilworkSkillActive(uint32_t code, bool active) {
    auto* skill = dynamic_cast<cSkillSoilwork*>(findSkill(8, code));
    if (!skill) return;
    skill->mbActive = active;
    if (!active) return;
    for (cSkillSoilwork* member : collectSoilworkSkillGroup(code)) {
        if (member != skill) member->mbActive = false;
    }
}

// Gives the highest value in the column among the group members that count, not their sum.
// Starting at 0 means a negative value never comes out, and a group with no counting member gives
// 0.
int32_t cSpecDb::getSoilworkSkillParamInt(uint32_t code, uint8_t column) const {
    int32_t best = 0;
    for (const cSkillSoilwork* member : collectSoilworkSkillGroup(code)) {
        if (!countsInGroup(member)) continue;
        const std::vector<int32_t>& values = soilworkEntry(member)->mIntValues;
        // A row too short for the column counts as 0: for column 1, rows {5} and {3, 8} give 0 and
        // 8, so the result is 8.
        best = std::max(best, column < values.size() ? values[column] : 0);
    }
    return best;
}

// Same rules as getSoilworkSkillParamInt, read from the float columns.
float cSpecDb::getSoilworkSkillParamFloat(uint32_t code, uint8_t column) const {
    float best = 0.0f;
    for (const cSkillSoilwork* member : collectSoilworkSkillGroup(code)) {
        if (!countsInGroup(member)) continue;
        const std::vector<float>& values = soilworkEntry(member)->mFloatValues;
        best = std::max(best, column < values.size() ? values[column] : 0.0f);
    }
    return best;
}
