/*
 * Works out how well each living thing in the paddy thrives and moves its population accordingly
 * over the game hours that pass. An update asks for the growth factor, which rules out inactive
 * days and unsuitable work steps, gathers a snapshot of soil, water, weather and manure, and
 * passes it to the rule of the kind. The snapshot holds the populations of all kinds, so they act
 * on one another through the soil. The factor is then scaled for time, difficulty, fecundity and
 * night. Weeds fit their visible plants to the population last, since the plant count depends on
 * it.
 */
#include "farming/iSpecTanboLive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmLive.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "village/cSpecNpc.h"

namespace {

using H = uint32_t;
// Being consteval, this hashes each coefficient name while compiling, so a lookup costs no string
// work. The result has to equal hashString of the same text, because the table is keyed by that; a
// misspelt name still compiles and simply reads as 0.
consteval H h(const char* name) { return Vx::hashStringConst(name); }

// Volumes and capacities below this count as zero, which also keeps the nutrient ratio from
// dividing by nothing.
constexpr float kTiny = 0.00001f;
// The smallest normal float: a change below it in size counts as none for the trend.
constexpr float kLeast = 1.1754944e-38f;
// The manure's values that act on pests and weeds, and its oil flag.
constexpr uint8_t kPesticideValue = 7;
constexpr uint8_t kHerbicideValue = 8;
constexpr uint8_t kManureOil = 1u << 5;
constexpr uint8_t kPhaseRipe = cSpecTanboIneGrow::PHASE_SEIJYUKU;

// First and last active day of the year per kind.
constexpr uint8_t kActiveDays[iSpecTanboLive::KIND_COUNT][2] = {
    {1, 6}, {1, 6}, {1, 6}, {2, 5}, {4, 7}, {5, 7}, {5, 8}, {3, 7}, {2, 7}, {2, 8}, {1, 6}, {3, 7},
};

// 0..1; a non-number counts 0.
float c(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// What the rules read of the paddy, gathered once per call.
struct INPUT_T {
    // Must be set before V or L is called, as neither checks it; gather does so. It points at the
    // paddy's own table, so the snapshot should not outlive the call it was made for.
    const cSwPrmLive* mpLive = nullptr;
    float mPop[iSpecTanboLive::KIND_COUNT] = {};
    float mDev = 0.0f;          // the water's temperature less the calendar's base temperature
    float mWaterTemp = 0.0f;    // the water's own temperature
    float mVol = 0.0f;
    bool mbStopperOut = true;
    float mDry = 0.0f;
    float mNutorientRatio = 0.0f;  // mean of the three nutrients over the capacity
    float mPlow = 0.0f;
    float mInterval = 0.0f;
    float mLate = 0.0f;
    uint8_t mPhase = 0;
    uint16_t mHills = 0;
    uint8_t mStep = 0;
    bool mbDucks = false;
    bool mbRain = false;
    bool mbFine = false;
    bool mbManuring = false;
    float mPest = 0.0f;
    float mHerb = 0.0f;
    bool mbOil = false;
    float mManureK = 0.0f;  // the third nutrient balance of the manure in effect, 0-100

    float V(H code) const { return mpLive->getFirst(code); }
    // At t = 0 this gives the row's first value, not 0, so a term can still count when its cause
    // is absent. With a row of 0.1 and 0.5, t = 0.5 gives 0.3.
    float L(H code, float t) const { return mpLive->getInterpolated(code, t); }
    // Crowding slows a kind's own growth: the full 1 up to a population of 0.3, falling to 0.25
    // from 0.5 up. At 0.4 the ramp is half way, so 1 - 0.5 x 0.75 = 0.625.
    float crowd(uint8_t kind) const { return 1.0f - c((mPop[kind] - 0.3f) / 0.2f) * 0.75f; }
    // The share of an empty paddy: 1 dry, 0 from a volume of 0.1 up.
    float waterNone() const { return 1.0f - c(mVol / 0.1f); }
};

// Fills the snapshot, or returns false and leaves it untouched when there is no date. The paddy's
// soil, water, result and manure are used unchecked, so they must exist.
bool gather(const sSpec& spec, const cSpecTanbo& tanbo, INPUT_T& in) {
    const cSpecDate* date = spec.getDate();
    if (!date) return false;
    const cSpecTanboSoil& soil = *tanbo.getSoil();
    const cSpecTanboWater& water = *tanbo.getWater();
    const cSpecTanboResult& result = *tanbo.getResult();
    const cSpecTanboManure& manure = *tanbo.getManure();
    in.mpLive = &tanbo.getLive();
    for (uint8_t kind = 0; kind < iSpecTanboLive::KIND_COUNT; ++kind)
        in.mPop[kind] = static_cast<float>(soil.getPopulation(kind));
    in.mWaterTemp = water.mTemperature;
    in.mDev = water.mTemperature - date->mDate.getTemperature();
    in.mVol = water.mVolume;
    in.mbStopperOut = water.mbStopperOut;
    in.mDry = soil.mDry;
    const double capacity = tanbo.getNutorientCapacity();
    // Without a usable capacity the ratio stays 0, as if the soil held no nutrients. Otherwise,
    // amounts of 50, 100 and 150 with a capacity of 200 give (0.25 + 0.5 + 0.75) / 3 = 0.5.
    if (capacity >= kTiny) {
        double sum = 0.0;
        for (double n : soil.Nutorient) sum += n / capacity;
        in.mNutorientRatio = static_cast<float>(sum / static_cast<double>(cSpecTanboSoil::NUTORIENT_COUNT));
    }
    in.mPlow = result.mTaokoshi_PlowRate;
    in.mInterval = result.mYoha_Interval;
    const uint8_t day = result.mYoha_Day;
    in.mLate = day >= 3 ? 1.0f : day == 2 ? 1.0f / 3.0f : 0.0f;
    in.mPhase = soil.getIneGrow().mPhase;
    in.mHills = soil.mInakabuStandCount;
    in.mStep = tanbo.getCurrentSoilwork();
    const cSpecNpc* npc = spec.getNpc();
    in.mbDucks = npc && (npc->mAigamoFlag & 1u);
    const uint8_t weather = date->getWeather();
    in.mbRain = weather == cSpecDate::WEATHER_RAIN;
    in.mbFine = weather == cSpecDate::WEATHER_SUN;
    in.mbManuring = manure.isManuring();
    // With no manure in effect these fields keep their zero defaults, so the rules can subtract
    // their manure terms without testing for it.
    if (in.mbManuring) {
        const cManureParameter& p = manure.ManuringParameter;
        in.mPest = p.mValue[kPesticideValue] / 100.0f;
        in.mHerb = p.mValue[kHerbicideValue] / 100.0f;
        in.mbOil = (p.mFlag & kManureOil) != 0;
        in.mManureK = p.mNutorientBalance[2];
    }
    return true;
}

// The rule of each kind, before the clamp to -1..1.
float rule(uint8_t kind, uint8_t season, uint8_t dayOfSeason, const INPUT_T& in) {
    const float* pop = in.mPop;
    // Most rules start from a base and add or subtract weighted terms. The sum is left unclamped
    // here so that a surplus can absorb a loss: 1 + 0.5 - 0.3 is 1.2 and still ends as full
    // growth. An early -1 is the fastest decline, used where a kind cannot live at all.
    switch (kind) {
    case iSpecTanboLive::KIND_TANISHI: {
        if (in.mVol < kTiny) return -1.0f;
        float g = in.crowd(kind);
        // Plowing counts from a rate of 0.5 up: 0.75 gives a ramp of 0.5, and 1 gives the row's
        // second value in full.
        g -= in.L(h("Tanishi_Sub_TaokoshiHeavy"), c((in.mPlow - 0.5f) * 2.0f));
        // The ramp rises with the water, so the row's first value belongs to a nearly empty paddy
        // and its second to a volume of 0.1 or more.
        g -= in.L(h("Tanishi_Sub_WaterLow"), c(in.mVol / 0.1f));
        g -= in.V(h("Tanishi_Sub_Manure")) * in.mPest;
        return g;
    }
    case iSpecTanboLive::KIND_KUMO: {
        float g = in.crowd(kind) - in.L(h("Kumo_Sub_Kaeru"), pop[iSpecTanboLive::KIND_KAERU]);
        if (in.mbDucks) g -= in.V(h("Kumo_Sub_Aigamo"));
        g -= in.V(h("Kumo_Sub_Manure")) * in.mPest;
        return g;
    }
    case iSpecTanboLive::KIND_KAERU: {
        // The warmth term reaches its full value when the water is 4 above the calendar's base
        // temperature; water at or below the base gives the row's first value.
        float g = in.crowd(kind) + in.L(h("Kaeru_Add_Hot"), c(in.mDev * 0.25f)) + in.L(h("Kaeru_Add_Dry"), in.mDry);
        if (in.mbRain) g += in.V(h("Kaeru_Add_Rain"));
        if (in.mbDucks) g -= in.V(h("Kaeru_Sub_Aigamo"));
        g -= in.V(h("Kaeru_Sub_Manure")) * in.mPest;
        return g;
    }
    case iSpecTanboLive::KIND_INETSUTOMUSHI: {
        if (in.mHills == 0) return -1.0f;
        float g = 1.0f;
        // The middle day of the season gets the whole bonus, the days on either side half of it.
        if (season == 1) g += in.V(h("Inetsutomushi_Add_Summer")) * (dayOfSeason == 1 ? 1.0f : 0.5f);
        // The two interval terms never overlap: this one is full at -1 and gone from -0.3 up,
        // while the next starts at 0.3 and is full at 1. In between, the interval has no effect.
        g += in.V(h("Inetsutomushi_Add_YohaDense")) * (1.0f - c((in.mInterval + 1.0f) / 0.7f));
        g -= in.V(h("Inetsutomushi_Sub_YohaPlant")) * c((in.mInterval - 0.3f) / 0.7f);
        g += in.V(h("Inetsutomushi_Add_YohaLate")) * in.mLate;
        g -= in.V(h("Inetsutomushi_Sub_Kumo")) * pop[iSpecTanboLive::KIND_KUMO];
        g -= in.V(h("Inetsutomushi_Sub_Manure")) * in.mPest;
        return g;
    }
    case iSpecTanboLive::KIND_KAMEMUSHI: {
        if (in.mHills == 0) return -1.0f;
        float g = in.mPhase == kPhaseRipe ? 0.5f : 1.0f;
        g -= in.V(h("Kamemushi_Sub_Tainubie")) * pop[iSpecTanboLive::KIND_TAINUBIE];
        g -= in.V(h("Kamemushi_Sub_Kumo")) * pop[iSpecTanboLive::KIND_KUMO];
        if (in.mbDucks) g -= in.V(h("Kamemushi_Sub_Aigamo"));
        g -= in.V(h("Kamemushi_Sub_Manure")) * in.mPest;
        return g;
    }
    case iSpecTanboLive::KIND_UNKA: {
        if (in.mHills == 0) return -1.0f;
        float g = in.mPhase == kPhaseRipe ? 0.5f : 1.0f;
        // These are days 5 and 6 of the year, the first two of this kind's three active days; on
        // the last one neither heat nor rain helps it.
        if ((season == 1 && dayOfSeason == 2) || (season == 2 && dayOfSeason == 0)) {
            g += in.V(h("Unka_Add_Hot")) * c(in.mDev * 0.25f);
            if (in.mbRain) g += in.V(h("Unka_Add_Rain"));
        }
        g -= in.V(h("Unka_Sub_Kumo")) * pop[iSpecTanboLive::KIND_KUMO];
        g -= in.V(h("Unka_Sub_Kaeru")) * pop[iSpecTanboLive::KIND_KAERU];
        if (in.mbManuring) {
            // The planthopper shares the stink bug's manure row.
            g -= in.V(h("Kamemushi_Sub_Manure")) * in.mPest;
            if (in.mbOil) g -= in.V(h("Unka_Sub_Manure_Abura"));
        }
        return g;
    }
    case iSpecTanboLive::KIND_INAGO: {
        if (in.mHills == 0) return -1.0f;
        float g = 1.0f;
        if (season == 2) g += in.V(h("Inago_Add_Autumn")) * (dayOfSeason == 1 ? 1.0f : 0.5f);
        const float perWeed = in.V(h("Inago_Add_Weed"));
        // Relies on the weeds being the last kinds in the enum, so a kind added after them would
        // be counted as a weed here.
        for (uint8_t weed = iSpecTanboLive::kFirstWeed; weed < iSpecTanboLive::KIND_COUNT; ++weed)
            g += perWeed * pop[weed];
        if (in.mbDucks) g -= in.V(h("Inago_Sub_Aigamo"));
        g -= in.V(h("Inago_Sub_Manure")) * in.mPest;
        return g;
    }
    case iSpecTanboLive::KIND_AOMIDORO: {
        // The favourable conditions reinforce each other, because their sum is multiplied by how
        // many hold. Two of them worth 0.1 and 0.2 add 2 x 0.3 = 0.6, not 0.3.
        float sum = 0.0f;
        float count = 0.0f;
        if (in.mbManuring) {
            sum += in.V(h("Aomidoro_Add_ManuringK")) * in.mManureK * 0.01f;
            count += 1.0f;
        }
        const float t = in.mWaterTemp;
        if (t >= 25.0f && t <= 35.0f) {
            // Peaks at 30 and falls by an eighth per degree, so the edges of the band still give 1
            // - 5 x 0.125 = 0.375 of the row; outside the band it drops straight to nothing.
            sum += in.V(h("Aomidoro_Add_Temperature")) * (1.0f - std::min(std::fabs((t - 30.0f) * 0.125f), 1.0f));
            count += 1.0f;
        }
        if (in.mbFine) {
            sum += in.V(h("Aomidoro_Add_Sun"));
            count += 1.0f;
        }
        float g = count * sum + 1.0f;
        if (!in.mbStopperOut) g -= in.V(h("Aomidoro_Sub_WaterFlow"));
        g -= in.L(h("Aomidoro_Sub_WaterNone"), c(in.mVol / 0.1f));
        g -= in.L(h("Aomidoro_Sub_Dry"), in.mDry);
        g -= in.L(h("Aomidoro_Sub_Tanishi"), pop[iSpecTanboLive::KIND_TANISHI]);
        if (in.mbDucks) g -= in.V(h("Aomidoro_Sub_Aigamo"));
        g -= in.V(h("Aomidoro_Sub_Manure")) * in.mHerb;
        return g;
    }
    case iSpecTanboLive::KIND_TAINUBIE: {
        const float r = in.mNutorientRatio;
        // Nutrients help with diminishing returns: a ratio of 0.5 already brings 1 - 0.25 = 0.75
        // of the bonus.
        float g = 1.0f + in.V(h("Tainubie_Add_Nutorient")) * (1.0f - (1.0f - r) * (1.0f - r));
        g -= in.V(h("Tainubie_Sub_Aomidoro")) * pop[iSpecTanboLive::KIND_AOMIDORO];
        g -= in.V(h("Tainubie_Sub_WaterNone")) * in.waterNone();
        g -= in.V(h("Tainubie_Sub_Manure")) * in.mHerb;
        return g;
    }
    case iSpecTanboLive::KIND_KONAGI: {
        float g = 1.0f - in.V(h("Konagi_Sub_Aomidoro")) * pop[iSpecTanboLive::KIND_AOMIDORO];
        g += in.V(h("Konagi_Add_YohaPlant")) * (1.0f - c((in.mInterval + 1.0f) / 0.7f));
        g -= in.V(h("Konagi_Sub_YohaDense")) * c((in.mInterval - 0.3f) / 0.7f);
        g -= in.V(h("Konagi_Sub_WaterNone")) * in.waterNone();
        // Depth starts to hurt at a volume of 0.25 and does so in full from 0.4 up.
        g -= in.V(h("Konagi_Sub_WaterDeep")) * c((in.mVol - 0.25f) / 0.15f);
        if (in.mbDucks) g -= in.V(h("Konagi_Sub_Aigamo"));
        // Konagi shares the barnyard grass's manure row.
        g -= in.V(h("Tainubie_Sub_Manure")) * in.mHerb;
        return g;
    }
    case iSpecTanboLive::KIND_KUROGUWAI: {
        float g = 1.0f - in.V(h("Kuroguwai_Sub_Aomidoro")) * pop[iSpecTanboLive::KIND_AOMIDORO];
        g += in.L(h("Kuroguwai_Add_Taokoshi"), in.mPlow);
        g -= in.V(h("Kuroguwai_Sub_WaterNone")) * in.waterNone();
        if (in.mbDucks) g -= in.V(h("Kuroguwai_Sub_Aigamo"));
        g -= in.V(h("Kuroguwai_Sub_Manure")) * in.mHerb;
        return g;
    }
    case iSpecTanboLive::KIND_MIZUGAYATSURI: {
        float g = 1.0f - in.V(h("Mizugayatsuri_Sub_Aomidoro")) * pop[iSpecTanboLive::KIND_AOMIDORO];
        if (in.mbFine) g += in.V(h("Mizugayatsuri_Add_Sun"));
        g += in.L(h("Mizugayatsuri_Add_Taokoshi"), in.mPlow);
        // Full once the water is 0.4 or more below the base temperature, gone when it is at the
        // base or warmer.
        g -= in.V(h("Mizugayatsuri_Sub_Cold")) * (1.0f - c((in.mDev + 0.4f) / 0.4f));
        g -= in.V(h("Mizugayatsuri_Sub_WaterNone")) * in.waterNone();
        g -= in.L(h("Mizugayatsuri_Sub_Dry"), in.mDry);
        if (in.mbDucks) g -= in.V(h("Mizugayatsuri_Sub_Aigamo"));
        g -= in.V(h("Mizugayatsuri_Sub_Manure")) * in.mHerb;
        return g;
    }
    default:
        return 0.0f;
    }
}

// The names come from an array, so these codes are hashed at run time, once, on the first call.
// The kind indexes the table unchecked and must be below KIND_COUNT.
H fecundityCode(uint8_t kind) {
    static const auto codes = [] {
        std::array<H, iSpecTanboLive::KIND_COUNT> out{};
        for (uint8_t i = 0; i < iSpecTanboLive::KIND_COUNT; ++i)
            out[i] = Vx::hashString(std::string("Fecundity_") + cSpecTanbo::kLiveNames[i]);
        return out;
    }();
    return codes[kind];
}

}  // namespace

std::unique_ptr<iSpecTanboLive> iSpecTanboLive::create(uint8_t kind) {
    if (kind < kFirstWeed) return std::make_unique<cSpecTanboLiveInsect>(kind);
    if (kind < KIND_COUNT) return std::make_unique<cSpecTanboLiveWeed>(kind);
    return nullptr;
}

Vx::cRangeValue<uint8_t> iSpecTanboLive::getActiveDays(uint8_t kind) {
    if (kind >= KIND_COUNT) return {};
    return {kActiveDays[kind][0], kActiveDays[kind][1]};
}

float iSpecTanboLive::calcGrowth(uint8_t season, uint8_t day) const {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo || mKind >= KIND_COUNT) return 0.0f;
    const int32_t dayOfYear = season * 3 + day;
    // Days count from 0, so season 1, day 2 is day 5. Outside its span a kind dies back at the
    // full rate instead of holding still.
    if (dayOfYear < kActiveDays[mKind][0] || dayOfYear > kActiveDays[mKind][1]) return -1.0f;
    if (mKind >= kFirstWeed) {
        const uint8_t step = tanbo->getCurrentSoilwork();
        if (step < iSoilwork::TYPE_TAOKOSHI || step > iSoilwork::TYPE_IKUSEI) return -1.0f;
    }
    INPUT_T in;
    if (!gather(*spec, *tanbo, in)) return 0.0f;
    const float g = rule(mKind, season, day, in);
    // A damaged table must not carry a non-number into the population.
    if (std::isnan(g)) return 0.0f;
    // Infinities end up at the limits here. A non-number had to be caught before, since its
    // comparisons all fail and the clamp would let it through.
    return std::clamp(g, -1.0f, 1.0f);
}

void iSpecTanboLive::update(uint8_t season, uint8_t day, uint8_t night, float hours) {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;
    float e = 0.0f;
    if (!tanbo->mbAssist || isAlly()) {
        // A factor of 0.6 over 2 hours gives 0.05. On easy difficulty a pest's gain is halved to
        // 0.025, while its losses stay whole.
        e = calcGrowth(season, day) * hours / 24.0f;
        const cSpecPlayData* play = spec->getPlayData();
        if (play && play->mSoilworkDiffic == 0 && !isAlly() && e > 0.0f) e *= 0.5f;
        // The row's first value scales growth and its second scales decline. Unlike the
        // coefficient lookups, a missing row leaves the change as it is instead of making it 0.
        if (const iSoilworkParameter::ROW_T* row = tanbo->getLive().find(fecundityCode(mKind)))
            e *= e >= 0.0f ? row->getFloat(0) : row->getFloat(1);
        if (night) e *= 1.0f / 3.0f;
        if (!std::isfinite(e)) e = 0.0f;
    }
    // Summed in double because the change of a single frame can be too small to register in a
    // float near 1. The comparisons below also turn a non-number into 0.
    const double population = mPopulation + static_cast<double>(e);
    mPopulation = population > 0.0 ? (population < 1.0 ? population : 1.0) : 0.0;
    // With practically no time passed, the last trend stays, so a stopped clock does not blank it.
    // The trend follows the change asked for, so a population already at 1 can still show +1.
    if (hours >= 1e-7f) mTrend = e > kLeast ? 1 : e < -kLeast ? -1 : 0;
}

const char* iSpecTanboLive::getName() const {
    return mKind < KIND_COUNT ? cSpecTanbo::kLiveNames[mKind] : "";
}

void cSpecTanboLiveWeed::update(uint8_t season, uint8_t day, uint8_t night, float hours) {
    iSpecTanboLive::update(season, day, night, hours);
    updatePlants();
}

void cSpecTanboLiveWeed::updatePlants() {
    const double wanted = static_cast<double>(getMostPlants()) * mPopulation;
    // The fraction is dropped: 16 x 0.4 = 6.4 shows 6 plants, and a population below 1/16 shows
    // none. The limit of 255 keeps the cast within range.
    const size_t n = wanted > 0.0 ? static_cast<uint8_t>(std::min(wanted, 255.0)) : 0u;
    while (Plants.size() < n) {
        PLANT_T plant;
        // Each draw is its own statement, which fixes their order; swapping them would hand the
        // values of the random sequence to other fields.
        plant.mScale = Vx::randomFloat(0.75f, 1.0f);
        plant.mRotation = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
        plant.mY = Vx::randomFloat(-0.5f, 0.5f);
        plant.mX = Vx::randomFloat(-0.5f, 0.5f);
        Plants.push_back(plant);
    }
    // Plants that remain keep their place and look, so the field thins out without being
    // reshuffled.
    if (Plants.size() > n) Plants.resize(n);
}
