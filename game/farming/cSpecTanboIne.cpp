/*
 * Turns a crop's six qualities into the heroine's HP, parameters and style grades, and clears a
 * growing crop for a new start. The parameter getters share one interpolation and differ only in
 * the quality and the range they pass. Applying a crop writes HP and parameters whenever there is
 * a character, but the grades need the skill tables and so are written only once the resources are
 * loaded.
 */
#include "farming/cSpecTanboIne.h"

#include <algorithm>
#include <cmath>

#include "file/sResource.h"
#include "graphics/sPrint.h"
#include "items/iSkill.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/sLogger.h"

namespace {

int32_t riceParameter(double quality, float low, float high) {
    // A NaN quality (a damaged save) is no quality at all.
    const float t = std::isnan(quality) ? 0.0f : std::clamp(static_cast<float>(quality / 9999.0), 0.0f, 1.0f);
    // The default quality 150 gives a fraction of about 0.015: over 1..999 that is 1 + 998 x 0.015
    // = 15.97, cut to 15, and over 87..999 it is 100.68, cut to 100.
    return static_cast<int32_t>(low + (high - low) * t);
}

}  // namespace

void cSpecTanboIne::copy(const cSpecTanboIne& other) {
    mProgress = other.mProgress;
    mOverrideProgress = other.mOverrideProgress;
    std::copy(std::begin(other.Potential), std::end(other.Potential), std::begin(Potential));
}

void cSpecTanboIne::debugPrint() const {
    Vx::sPrint* print = Vx::sPrint::get();
    if (!print) return;
    print->print("[Ine]      Yiel Tast Hard Visc Appe Frag\n");
    print->print("Potential: %4d %4d %4d %4d %4d %4d\n", static_cast<int>(Potential[0]),
                 static_cast<int>(Potential[1]), static_cast<int>(Potential[2]),
                 static_cast<int>(Potential[3]), static_cast<int>(Potential[4]),
                 static_cast<int>(Potential[5]));
    print->print("Progress : %0.3f\n", static_cast<double>(mProgress));
}

void cSpecTanboIne::applyToCharacter() {
    sSpec* spec = sSpec::get();
    cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
    if (!heroine) return;
    heroine->mHpMax = static_cast<uint32_t>(getHpMax());
    // The order here is the index order of mParameters. The getters yield 1..999 at the widest, so
    // the narrowing casts below lose nothing.
    const int32_t parameters[cSpecCharacter::kParameterCount] = {getStrength(), getVital(), getMagic(),
                                                                 getEat(), getLuck()};
    for (uint8_t i = 0; i < cSpecCharacter::kParameterCount; ++i)
        heroine->mParameters[i] = static_cast<uint16_t>(parameters[i]);
    // The HP maximum is derived from mHpMax whenever calcHpMax asks, so it follows at once.
    if (!sResource::isLoaded()) return;
    // The style grades: how far each quality stands above the four's mean.
    static constexpr uint8_t kStyleQualities[cSpecCharacter::kStyleRankCount] = {
        QUALITY_TASTE, QUALITY_FRAGRANCE, QUALITY_APPEARANCE, QUALITY_YIELD};
    double mean = 0.0;
    for (uint8_t quality : kStyleQualities) mean += Potential[quality];
    mean /= cSpecCharacter::kStyleRankCount;
    const float* thresholds = iSkill::getTables().mStyleRankThreshold;
    for (uint8_t r = 0; r < cSpecCharacter::kStyleRankCount; ++r) {
        // No mean to compare with (all four 0, or a damaged crop): no grade is reached.
        const double ratio = mean > 0.0 ? Potential[kStyleQualities[r]] / mean : std::nan("");
        uint8_t grade = iSkill::TABLES_T::kRankCount;
        // The first threshold at or below the ratio wins, so a lower index takes precedence. With
        // qualities 200, 100, 100 and 100 the mean is 125 and the first ratio 1.6. A NaN ratio
        // fails each comparison and leaves the grade at kRankCount.
        for (uint8_t j = 0; j < iSkill::TABLES_T::kRankCount; ++j) {
            if (static_cast<double>(thresholds[j]) <= ratio) {
                grade = j;
                break;
            }
        }
        heroine->mStyleRanks[r] = grade;
    }
}

int32_t cSpecTanboIne::getHpMax() const {
    return riceParameter(Potential[QUALITY_YIELD], 87.0f, 999.0f);
}

int32_t cSpecTanboIne::getStrength() const {
    return riceParameter(Potential[QUALITY_TASTE], 1.0f, 999.0f);
}
int32_t cSpecTanboIne::getVital() const {
    return riceParameter(Potential[QUALITY_HARDNESS], 1.0f, 999.0f);
}
int32_t cSpecTanboIne::getMagic() const {
    return riceParameter(Potential[QUALITY_FRAGRANCE], 1.0f, 999.0f);
}
int32_t cSpecTanboIne::getEat() const {
    return riceParameter(Potential[QUALITY_VISCOSE], 99.0f, 200.0f);
}
int32_t cSpecTanboIne::getLuck() const {
    return riceParameter(Potential[QUALITY_APPEARANCE], 1.0f, 999.0f);
}

float cSpecTanboIne::getMeanQuality() const {
    float sum = 0.0f;
    for (double quality : Potential) sum += static_cast<float>(quality);
    return sum / 6.0f;
}

// Indexed by the phase value, so the order must follow the PHASE enum.
const char* const cSpecTanboIneGrow::kPhaseNames[PHASE_COUNT] = {
    "None", "Ikubyo", "Nae", "Bunketsu1", "Bunketsu2", "Bunketsu3", "Syussui", "Seijyuku", "Kajyuku",
};

// mBoostYear is left alone because setPhase compares it right after this call; clearing it would
// boost the crop again at each restart within the same rounded year.
void cSpecTanboIneGrow::reset() {
    mbStart = false;
    mbIkubyo = false;
    mBirthYear = 0;
    // Exactly -1 is what setPhase looks for when it decides whether a later phase still needs a
    // birth worked out.
    mBirth = -1.0f;
    mPhase = 0;
    mPhaseRate = 0.0f;
    mDryRate = 0.0f;
    mSunshineHours = 0.0f;
    mTotalTemperature = 0.0;
    mStandardTemperature = 0.0;
    mNightTotalTemperature = 0.0;
    mNightStandardTemperature = 0.0;
    mNoNutorientElapse = 0.0f;
    mNoNutorientTotal = 0.0f;
    mProgress = 0.0f;
    mOverrideProgress = -1.0f;
    for (auto& record : ParameterRecords) std::fill(std::begin(record), std::end(record), int16_t{0});
    mRecordIndex = 0;
    mRecordDay = 0;
    for (cSpecTanboIneState& state : States) state.reset();
}
