// The growing crop's start, improvement, multipliers, debug print and the hulling's style.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrowBuff.h"
#include "farming/cSwPrmVarious.h"
#include "graphics/sPrint.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// Null without a game state; the callers then leave the crop as it is or fall back to neutral
// values.
cSpecTanbo* currentTanbo() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// Onsets by how far they have come: red from 0.75, orange from 0.5, yellow from 0.25, white
// once begun, else grey.
uint32_t onsetColor(double onset) {
    // Tested from the highest bound down, so the first match is the right band. A NaN fails each
    // comparison and ends up grey.
    if (onset >= 0.75) return 0xFFFF4040u;
    if (onset >= 0.5) return 0xFFFF9020u;
    if (onset >= 0.25) return 0xFFFFFF40u;
    if (onset >= 0.00001) return 0xFFFFFFFFu;
    return 0xFF808080u;
}

// The year fraction of a date: season / 4 + day / 12 + hour / 288.
float yearFraction(const GAMEDATE_T& date) {
    // Season 2, day 1, hour 12 gives 0.5 + 0.083 + 0.042 = 0.625.
    return static_cast<float>(date.mMonth) / 4.0f + static_cast<float>(date.mDay) / 12.0f +
           date.mTime / GAMEDATE_T::kHoursPerYear;
}

// 1 + the sum of (row multiplier - 1) x weight ^ power over the rows of a kind, each factor at
// least 0 and 0 when it is no finite number (a 0 raised to a negative power).
template <typename WEIGHT>
void buildBuff(float (&values)[cSpecTanboIne::kQualityCount], uint8_t kind, uint8_t count, WEIGHT weightOf) {
    // The neutral 1 is set before the lookup, so without a paddy the caller gets multipliers that
    // change nothing.
    std::fill(std::begin(values), std::end(values), 1.0f);
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    const cSwPrmGrowBuff& buffs = tanbo->getGrowBuff();
    const float power = tanbo->getVarious().getFloat(Vx::hashStringConst("LiveState_Power"));
    for (uint8_t i = 0; i < count; ++i) {
        // The power bends the response: at power 2 an onset of 0.5 weighs 0.25, so a row
        // multiplier of 0.6 lowers the factor by 0.1 to 0.9.
        const float weight = std::pow(weightOf(i), power);
        // A zero weight adds nothing; the row is not even looked up.
        if (weight != 0.0f) buffs.apply(values, kind, i, weight);
    }
    // std::max alone would let positive infinity through, hence the test for a finite value first.
    for (float& value : values) value = std::isfinite(value) ? std::max(0.0f, value) : 0.0f;
}

}  // namespace

void cSpecTanboIneGrow::getStateBuff(float (&values)[kQualityCount]) const {
    buildBuff(values, cSwPrmGrowBuff::BUFF_STATE, kStateCount,
              [this](uint8_t i) { return static_cast<float>(States[i].mOnset); });
}

void cSpecTanboIneGrow::getLiveBuff(float (&values)[kQualityCount]) const {
    const cSpecTanbo* tanbo = currentTanbo();
    const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;
    // Without a soil each population counts 0.
    buildBuff(values, cSwPrmGrowBuff::BUFF_LIVE, cSpecTanboSoil::kLiveCount,
              [soil](uint8_t i) { return soil ? static_cast<float>(soil->getPopulation(i)) : 0.0f; });
}

double cSpecTanboIneGrow::getYearsSinceBirth() const {
    const sSpec* spec = sSpec::get();
    if (!spec) return 0.0;
    const GAMEDATE_T& date = spec->getDate()->mDate;
    // Years and fractions are subtracted apart and then added: born in year 3 at 0.75, a crop in
    // year 4 at 0.25 is 1 - 0.5 = 0.5 years old. The conversion to double comes first because
    // mBirthYear is unsigned and a date before the birth would wrap around.
    return (static_cast<double>(date.mYear) - static_cast<double>(mBirthYear)) +
           (static_cast<double>(yearFraction(date)) - static_cast<double>(mBirth));
}

float cSpecTanboIneGrow::getSunshineRatio() const {
    const double hours = getYearsSinceBirth() * GAMEDATE_T::kHoursPerYear;
    // Written as a negated comparison so that a NaN age also returns 0. It keeps the division
    // below from meeting a zero or negative age.
    if (!(hours >= 0.00001)) return 0.0f;
    return static_cast<float>(mSunshineHours / hours);
}

void cSpecTanboIneGrow::setPhase(uint8_t phase) {
    if (phase >= PHASE_COUNT) {
        VX_WARNING("cSpecTanboIneGrow::setPhase: Phase %u out of range", static_cast<unsigned>(phase));
        return;
    }
    const sSpec* spec = sSpec::get();
    // Only an unstarted crop is cleared and perhaps boosted. A crop already started keeps its
    // sums, damage states and qualities when it is moved to another phase.
    if (!mbStart) {
        reset();
        if (calcBoostYear() != mBoostYear) boost();
    }
    if (spec) {
        const GAMEDATE_T& now = spec->getDate()->mDate;
        if (phase <= PHASE_IKUBYO) {
            mBirthYear = now.mYear;
            mBirth = yearFraction(now);
        } else if (mBirth == -1.0f) {
            // Progress runs at 2 per year, so half the threshold is the age in years. For
            // PHASE_SYUSSUI the threshold 0.75 means 0.375 years, or 108 of the year's 288 hours,
            // and about 54 hours of sunshine. That puts getSunshineRatio near 0.5 instead of 0 for
            // a crop that never lived through those hours.
            GAMEDATE_T birth = now;
            birth.mTime = std::floor(birth.mTime);
            birth.addYears(-kPhaseThresholds[phase] * 0.5f);
            mBirthYear = birth.mYear;
            mBirth = yearFraction(birth);
            mSunshineHours = static_cast<float>((now.getGameHours() - birth.getGameHours()) * 0.5);
        }
    }
    mbIkubyo = phase <= PHASE_IKUBYO;
    mPhase = phase;
    mbStart = true;
    // Progress jumps to the start of the phase, which is -1 for phase 0, and a previous override
    // is dropped.
    mProgress = kPhaseThresholds[phase];
    mOverrideProgress = -1.0f;
}

void cSpecTanboIneGrow::debugPrint() const {
    cSpecTanboIne::debugPrint();
    Vx::sPrint* print = Vx::sPrint::get();
    if (!print) return;
    // A damaged save's phase has no name; its number stands in.
    char number[8];
    const char* name = number;
    if (mPhase < PHASE_COUNT) {
        name = kPhaseNames[mPhase];
    } else {
        // An 8-bit phase has at most three digits, so the buffer holds it with its terminator.
        std::snprintf(number, sizeof(number), "%u", static_cast<unsigned>(mPhase));
    }
    print->print("Phase    : %s(%d) %5.1f%%\n", name, static_cast<int>(mPhase), mPhaseRate * 100.0);
    print->print("DryRate  : %0.3f\n", static_cast<double>(mDryRate));
    print->print("Sunshine : %0.2f(%d%%)  Temperature: %0.2f(Std:%0.2f)\n",
                 static_cast<double>(mSunshineHours), static_cast<int>(getSunshineRatio() * 100.0f),
                 mTotalTemperature, mStandardTemperature);
    print->print("NoNutorient: %0.2f,%0.2f\n", static_cast<double>(mNoNutorientElapse),
                 static_cast<double>(mNoNutorientTotal));
    for (uint8_t g = 0; g < cSpecTanboIneState::GROUP_COUNT; ++g) {
        const uint8_t first = cSpecTanboIneState::kGroupFirst[g];
        const uint8_t end = cSpecTanboIneState::kGroupEnd[g];
        print->print("%6s : ", cSpecTanboIneState::kGroupNames[g]);
        // Names and percentages are both printed five characters wide, so each onset stands under
        // its name as long as it has no more than three digits.
        for (uint8_t t = first; t < end; ++t) print->print("%-4.4s ", cSpecTanbo::kStateNames[t]);
        print->print("\n");
        for (uint8_t t = first; t < end; ++t) {
            const double onset = States[t].mOnset;
            // Converting a NaN or an infinity to int is undefined, so such an onset prints as 0.
            print->printColor(onsetColor(onset), "%3d%% ",
                              std::isfinite(onset) ? static_cast<int>(onset * 100.0) : 0);
        }
        print->print("\n");
    }
}

void cSpecTanboIneGrow::improve(const double (&gains)[QUALITY_COUNT], uint8_t flags) {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    const cSwPrmVarious& various = tanbo->getVarious();
    const double a = static_cast<double>(various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_Base"))) *
                     various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_Soilwork"));
    const cSpecTanboManure* manure = tanbo->getManure();
    // Dropping the flag here also guards the pointer: the loop below reads the manure only while
    // the flag is set.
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
        // With v = 10 and a bonus of 50 percent the result is 10 x 1.5 + 10 = 25; a bonus of 0
        // still doubles the gain.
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
    // The second half of a year already counts as the next: year 3 at 0.625 gives 3 + int(1.125) =
    // 4, while year 3 at 0.4 stays 3.
    return static_cast<uint16_t>(date.mYear + static_cast<int32_t>(fraction + 0.5f));
}

void cSpecTanboIneGrow::boost() {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    // Recorded only once a paddy is there, so a boost that could not happen is tried again at the
    // next start.
    mBoostYear = calcBoostYear();
    const cSwPrmVarious& various = tanbo->getVarious();
    const double base = various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_Base"));
    const float r = various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_BaseRandom"));
    for (uint8_t i = 0; i < QUALITY_COUNT; ++i) {
        // Built on the base crop's quality, not on this crop's own, so whatever the growing crop
        // held before is replaced. With a base of 100 and r = 0.1 it lies 90 to 110 above the base
        // crop.
        const double v = tanbo->StatusIne->Potential[i] + base * (1.0 + Vx::randomFloat(-r, r));
        // The NaN test is needed because std::min(kMaxQuality, NaN) returns kMaxQuality, which
        // would hand out the top quality.
        Potential[i] = std::isnan(v) ? tanbo->StatusIne->Potential[i] : std::min(kMaxQuality, v);
    }
}

void cSpecTanboIneGrow::applyStyle(cSpecTanboIne& crop) {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    const cSpecTanboIne& base = *tanbo->StatusIne;
    const cSpecTanboResult& result = *tanbo->getResult();
    const cSwPrmVarious& various = tanbo->getVarious();

    // The gains are taken before anything is written, since spread overwrites the crop's qualities
    // from which they are computed.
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
    // This inverts the sorted order, from group by rank to rank by group. Values of 30, 50, 40 and
    // 0 sort to the groups 1, 2, 0, 3, so place becomes 2, 0, 1, 3. The fixed 0 of the last group
    // makes a group that lost quality rank behind it.
    for (uint8_t rank = 0; rank < kGroupCount; ++rank) place[order[rank]] = rank;

    static constexpr float kUnselected = 0.00001f;
    int conditions = 0;
    if (result.mSenbetsu_WeightRate < kUnselected) ++conditions;
    // A weight rate below 0.00001 with this tool meets both this test and the one above, which is
    // enough for "HpStyle" by itself.
    if (result.mSenbetsu_Tool == kToolShioTsubo && result.mSenbetsu_WeightRate < 0.25f) ++conditions;
    if (result.mIkubyo_Tool == kToolAtsumaki) ++conditions;
    if (result.mFlag & cSpecTanboResult::FLAG_EXCESS_NITROGEN) ++conditions;

    // The factor scales only the gain: 200 gained over a base of 1000 becomes 1300 at a factor of
    // 1.5.
    const auto spread = [&](uint8_t i, float factor) {
        crop.Potential[i] = static_cast<double>(factor * gain[i]) + base.Potential[i];
    };
    if (conditions < 2) {
        // "Style": each quality by the rank of its group.
        static constexpr uint32_t kStyle = Vx::hashStringConst("Ine_ImprovePotential_Style");
        static constexpr std::pair<uint8_t, uint8_t> kGroups[] = {
            {QUALITY_TASTE, 0}, {QUALITY_HARDNESS, 0}, {QUALITY_APPEARANCE, 2}, {QUALITY_FRAGRANCE, 1}};
        // Yield and viscose are not in the list and keep the crop's own values, although viscose
        // counts in the mean that ranks the eating group.
        for (const auto& [quality, group] : kGroups)
            spread(quality, various.getFloatElement(kStyle, place[group]));
    } else {
        // "HpStyle": yield and hardness before the rest.
        spread(QUALITY_YIELD, various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_HpStyle_Hp")));
        spread(QUALITY_HARDNESS, various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_HpStyle_Vital")));
        const float other = various.getFloat(Vx::hashStringConst("Ine_ImprovePotential_HpStyle_Other"));
        for (uint8_t quality : {QUALITY_TASTE, QUALITY_APPEARANCE, QUALITY_FRAGRANCE}) spread(quality, other);
    }
    // A negative gain, or a factor below 0, could leave a quality under the base. With the base as
    // first argument, std::max also replaces a NaN quality by the base's value.
    for (uint8_t i = 0; i < QUALITY_COUNT; ++i)
        crop.Potential[i] = std::max(base.Potential[i], crop.Potential[i]);
}
