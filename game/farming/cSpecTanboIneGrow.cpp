// The growing crop's improvement and the hulling's style.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmVarious.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

cSpecTanbo* currentTanbo() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

}  // namespace

void cSpecTanboIneGrow::improve(const double (&gains)[QUALITY_COUNT], uint8_t flags) {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    const cSwPrmVarious& various = tanbo->getVarious();
    const double a = static_cast<double>(various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_Base"))) *
                     various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_Soilwork"));
    const cSpecTanboManure* manure = tanbo->getManure();
    if (!manure || !manure->isManuring()) flags &= static_cast<uint8_t>(~IMPROVE_MANURE);
    std::array<double, QUALITY_COUNT> multipliers;
    multipliers.fill(1.0);
    if ((flags & IMPROVE_STATE) && mbStateMultiplier) {
        float buff[QUALITY_COUNT];
        getStateBuff(buff);
        for (uint8_t i = 0; i < QUALITY_COUNT; ++i) multipliers[i] = buff[i];
    }
    for (uint8_t i = 0; i < QUALITY_COUNT; ++i) {
        // A NaN gain is no gain.
        const double gain = gains[i] > 0.0 ? gains[i] : 0.0;
        double v = a * gain * multipliers[i];
        if (flags & IMPROVE_MANURE) {
            // The bonus enlarges a doubled gain.
            v = v * (1.0 + manure->ManuringParameter.mValue[i] / 100.0) + v;
        }
        Potential[i] = std::min(kMaxQuality, Potential[i] + (v > 0.0 ? v : 0.0));
    }
}

uint16_t cSpecTanboIneGrow::calcBoostYear() {
    const sSpec* spec = sSpec::get();
    if (!spec) return 0;
    const GAMEDATE_T& date = spec->getDate()->mDate;
    const float fraction = static_cast<float>(date.mMonth) / 4.0f + static_cast<float>(date.mDay) / 12.0f +
                           date.mTime / GAMEDATE_T::kHoursPerYear;
    return static_cast<uint16_t>(date.mYear + static_cast<int32_t>(fraction + 0.5f));
}

void cSpecTanboIneGrow::boost() {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    mBoostYear = calcBoostYear();
    const cSwPrmVarious& various = tanbo->getVarious();
    const double base = various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_Base"));
    const float r = various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_BaseRandom"));
    for (uint8_t i = 0; i < QUALITY_COUNT; ++i) {
        const double v = tanbo->StatusIne->Potential[i] + base * (1.0 + Vx::randomFloat(-r, r));
        Potential[i] = std::isnan(v) ? tanbo->StatusIne->Potential[i] : std::min(kMaxQuality, v);
    }
}

void cSpecTanboIneGrow::applyStyle(cSpecTanboIne& crop) {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    const cSpecTanboIne& base = *tanbo->StatusIne;
    const cSpecTanboResult& result = *tanbo->getResult();
    const cSwPrmVarious& various = tanbo->getVarious();

    float gain[QUALITY_COUNT];
    for (uint8_t i = 0; i < QUALITY_COUNT; ++i)
        gain[i] = static_cast<float>(crop.Potential[i] - base.Potential[i]);
    // Four style groups: the eating qualities, fragrance, appearance and none; place[g] is
    // the rank of group g, the largest value first (equal values keep the group order).
    static constexpr uint8_t kGroupCount = 4;
    const float values[kGroupCount] = {
        (gain[QUALITY_TASTE] + gain[QUALITY_HARDNESS] + gain[QUALITY_VISCOSE]) / 3.0f,
        gain[QUALITY_FRAGRANCE], gain[QUALITY_APPEARANCE], 0.0f};
    std::array<uint8_t, kGroupCount> order = {0, 1, 2, 3};
    // A NaN value sorts as the smallest, so the comparison stays a strict weak order.
    const auto key = [&](uint8_t g) {
        return std::isnan(values[g]) ? -std::numeric_limits<float>::infinity() : values[g];
    };
    std::stable_sort(order.begin(), order.end(), [&](uint8_t l, uint8_t r) { return key(l) > key(r); });
    uint8_t place[kGroupCount] = {};
    for (uint8_t rank = 0; rank < kGroupCount; ++rank) place[order[rank]] = rank;

    static constexpr float kUnselected = 0.00001f;
    int conditions = 0;
    if (result.mSenbetsu_WeightRate < kUnselected) ++conditions;
    if (result.mSenbetsu_Tool == kToolShioTsubo && result.mSenbetsu_WeightRate < 0.25f) ++conditions;
    if (result.mIkubyo_Tool == kToolAtsumaki) ++conditions;
    if (result.mFlag & cSpecTanboResult::FLAG_EXCESS_NITROGEN) ++conditions;

    const auto spread = [&](uint8_t i, float factor) {
        crop.Potential[i] = static_cast<double>(factor * gain[i]) + base.Potential[i];
    };
    if (conditions < 2) {
        // "Style": each quality by the rank of its group.
        static constexpr uint32_t kStyle = Vx::hashStringConst("Ine_ImprovePotential_Style");
        static constexpr std::pair<uint8_t, uint8_t> kGroups[] = {
            {QUALITY_TASTE, 0}, {QUALITY_HARDNESS, 0}, {QUALITY_APPEARANCE, 2}, {QUALITY_FRAGRANCE, 1}};
        for (const auto& [quality, group] : kGroups)
            spread(quality, various.getFloatElement(kStyle, place[group]));
    } else {
        // "HpStyle": yield and hardness before the rest.
        spread(QUALITY_YIELD, various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_HpStyle_Hp")));
        spread(QUALITY_HARDNESS, various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_HpStyle_Vital")));
        const float other = various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_HpStyle_Other"));
        for (uint8_t quality : {QUALITY_TASTE, QUALITY_APPEARANCE, QUALITY_FRAGRANCE}) spread(quality, other);
    }
    for (uint8_t i = 0; i < QUALITY_COUNT; ++i)
        crop.Potential[i] = std::max(base.Potential[i], crop.Potential[i]);
}
