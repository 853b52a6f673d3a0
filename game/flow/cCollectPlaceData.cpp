#include "flow/cCollectPlaceData.h"

#include <algorithm>

#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

constexpr uint8_t kGroupCount = 4;
// The boost of each group: food, minerals, fibre and dye, and the fourth group.
const char* const kBoostNames[kGroupCount] = {"Collector_Food", "Collector_Mine", "Collector_FiberDye",
                                              "Collector_Mine"};

void heroineFactors(float (&factors)[kGroupCount]) {
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter(0) : nullptr;
    if (!heroine) return;
    for (uint8_t k = 0; k < kGroupCount; ++k) {
        const std::string down = std::string(kBoostNames[k]) + "_Down";
        factors[k] *= 1.0f + static_cast<float>(heroine->getEnchantLevel(kBoostNames[k])) / 100.0f;
        factors[k] *= 1.0f - static_cast<float>(heroine->getEnchantLevel(down.c_str())) / 100.0f;
    }
}

// The largest factor of the entry's groups; 1 for an entry of no group.
float factorOf(const iDatabase& entry, const float (&factors)[kGroupCount]) {
    bool any = false;
    float best = 0.0f;
    auto take = [&](uint8_t group) {
        best = any ? std::max(best, factors[group]) : factors[group];
        any = true;
    };
    if (entry.getCategory() == 1) take(0);
    if (const auto* material = dynamic_cast<const cMaterialDatabase*>(&entry)) {
        if (material->mFlags & cMaterialDatabase::FLAG_MINE) take(1);
        if (material->mFlags & cMaterialDatabase::FLAG_FIBER_DYE) take(2);
        if (material->mFlags & cMaterialDatabase::FLAG_MANURE) take(3);
    }
    return any ? best : 1.0f;
}

}  // namespace

void cCollectPlaceData::collect(std::vector<cItemData>& results, uint8_t mode, uint8_t collector) const {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db || mode >= kModeCount) return;
    float factors[kGroupCount] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (collector == kHeroine) {
        heroineFactors(factors);
    } else if (collector >= 1 && collector <= kGroupCount) {
        for (uint8_t k = 0; k < kGroupCount; ++k) factors[k] *= k == collector - 1 ? 1.3f : 0.7f;
    }
    static const uint32_t kOil = Vx::hashStringConst("Seasoning_Syokubutsuyu");
    static const uint32_t kOilBall = Vx::hashStringConst("Aburadama");
    for (const ITEM_T& item : mItems[mode]) {
        const uint32_t code = static_cast<uint32_t>(item.mHash);
        const iDatabase* entry = db->getDatabase(item.mCategory, code);
        if (!entry) continue;
        const int32_t draw = Vx::randomInt(0, kChanceScale - 1);
        const float threshold = static_cast<float>(item.mChance) * factorOf(*entry, factors);
        if (!(static_cast<float>(draw) < threshold)) continue;
        if (item.mCategory == 1 && code == kOil && !db->isOwned(db->getDatabase(6, kOilBall, true))) continue;
        const auto found = std::find_if(results.begin(), results.end(), [&](const cItemData& result) {
            return result.mCategory == item.mCategory && result.mCode == code;
        });
        if (found != results.end()) {
            if (found->mCount < 0xFF) ++found->mCount;
        } else {
            results.push_back({item.mCategory, code, 1});
        }
    }
    if (cSpecPlayData* play = spec->getPlayData()) play->addCollecting(mHash);
}
