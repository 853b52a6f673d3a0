/*
 * Checks how the twelve kinds of living things in a paddy grow and decline, first through the
 * growth factor from calcGrowth and then through the population change that update makes of it.
 * LiveTermsTest fills the table with distinct coefficients, puts the paddy into a known state with
 * apply, and compares calcGrowth with each rule rewritten as a lambda. LiveUpdateTest leaves out
 * the rule coefficients, so the factor is a plain 1 or -1 and only the scaling in update shows.
 * Both fixtures first set a growing step and plant hills, because without them weeds or rice pests
 * sit at full decline whatever else is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "FarmingFixture.h"
#include "farming/iSpecTanboLive.h"
#include "state/cSpecPlayData.h"
#include "system/cRandomPool.h"
#include "table/GrowthCodeNames.h"
#include "village/cSpecNpc.h"

namespace yoha::test {
namespace {

using K = iSpecTanboLive::KIND;

// Every coefficient row a rule reads, each with its own values (pairs read at their ends), and
// two rows that no rule reads: a rule reading one of them by mistake shows.
const std::vector<std::string> kRows = [] {
    std::vector<std::string> rows = tools::liveRowNames();
    // Their place at the end still gives them values of their own, since editTables derives a
    // row's pair from its index.
    rows.insert(rows.end(), {"Unka_Sub_Manure", "Konagi_Sub_Manure"});
    return rows;
}();

// The paddy as a case sets it before the rules are read.
struct WORLD_T {
    float mVol = 0.05f;
    float mWaterTemp = 28.0f;
    bool mbStopperOut = false;
    float mDry = 0.4f;
    float mPlow = 0.8f;
    float mInterval = 0.1f;
    uint8_t mYohaDay = 2;
    uint8_t mWeather = cSpecDate::WEATHER_RAIN;
    bool mbDucks = true;
    bool mbManure = true;
    int8_t mPesticide = 40;
    int8_t mHerbicide = 60;
    bool mbOil = true;
    uint8_t mBalanceK = 50;
    uint8_t mPhase = cSpecTanboIneGrow::PHASE_SEIJYUKU;
    // Indexed by kind. The entries 0.35 and 0.45 lie on the crowding slope between 0.3 and 0.5,
    // while 0.2 stays below it, so both the flat and the sloping part are read.
    float mPop[12] = {0.35f, 0.2f, 0.45f, 0.1f, 0.15f, 0.25f, 0.05f, 0.3f, 0.12f, 0.22f, 0.18f, 0.08f};
    double mNutorientShare = 0.6;  // each nutrient, as a share of the capacity
};

// A fixture whose living-things table holds every coefficient row with distinct values.
class LiveTermsTest : public FarmingFixture {
protected:
    void editTables() override {
        // The index spaces the rows 0.004 apart and the second end lies 0.05 above the first. Row
        // 10 holds 0.051 and 0.101, or -0.051 and -0.001 if it is an addition.
        for (size_t i = 0; i < kRows.size(); ++i) {
            // Additions made negative keep every rule inside -1..1, so no term hides in a clamp.
            const float sign = kRows[i].find("_Add_") != std::string::npos ? -1.0f : 1.0f;
            const float a = sign * (0.011f + 0.004f * static_cast<float>(i));
            const float b = a + 0.05f;
            mValues[kRows[i]] = {a, b};
            // std::to_string keeps six decimals, so the table may hold slightly different floats
            // from mValues until SetUp reads them back.
            mLive.addCells({kRows[i], std::to_string(a), std::to_string(b)});
        }
    }
    // For terms that use only the first end of a pair and scale it themselves, or apply it whole.
    float V(const std::string& name) const { return row(name)[0]; }
    // For terms that run between the two ends. At t = 0 this still gives the first end, not zero,
    // so such a term never drops out of a rule.
    float L(const std::string& name, float t) const {
        const auto& v = row(name);
        return v[0] + (v[1] - v[0]) * t;
    }
    const std::array<float, 2>& row(const std::string& name) const {
        const auto it = mValues.find(name);
        EXPECT_NE(it, mValues.end()) << name;
        return it->second;
    }
    // The table's values as the reader stored them (text round trip), so expectations match.
    void SetUp() override {
        // The base set-up comes first: the loop below needs mValues filled by editTables and a
        // paddy whose table can be queried.
        FarmingFixture::SetUp();
        for (auto& [name, v] : mValues) {
            // Positions 0 and 1 return the two ends of the pair, which replace the values computed
            // in editTables.
            v[0] = tanbo().getLive().getInterpolated(Vx::hashString(name), 0.0f);
            v[1] = tanbo().getLive().getInterpolated(Vx::hashString(name), 1.0f);
        }
        // Weeds give -1 outside steps 1 to 5 and rice pests give -1 without hills, so both are set
        // here to let the rules themselves be reached.
        tanbo().mCurrentSoilwork = iSoilwork::TYPE_IKUSEI;
        plantHills(20);
    }

    // Writes every input that the rules read, so nothing carries over from the case before. Call
    // setDate first when the manure or the weather matters: both are written relative to the
    // current date.
    void apply(const WORLD_T& w) {
        cSpecTanboWater& water = *tanbo().getWater();
        water.mVolume = w.mVol;
        water.mTemperature = w.mWaterTemp;
        water.mbStopperOut = w.mbStopperOut;
        cSpecTanboSoil& soil = *tanbo().getSoil();
        soil.mDry = w.mDry;
        // With all nutrients at the same share, the rule's ratio is that share whichever nutrient
        // it looks at.
        for (double& n : soil.Nutorient) n = tanbo().getNutorientCapacity() * w.mNutorientShare;
        for (uint8_t k = 0; k < 12; ++k) soil.getLive(k)->mPopulation = w.mPop[k];
        soil.getIneGrow().mPhase = w.mPhase;
        cSpecTanboResult& result = *tanbo().getResult();
        result.mTaokoshi_PlowRate = w.mPlow;
        result.mYoha_Interval = w.mInterval;
        result.mYoha_Day = w.mYohaDay;
        date().mClimates[1].mWeather = w.mWeather;
        mSpec->getNpc()->mAigamoFlag = w.mbDucks ? 1 : 0;
        cSpecTanboManure& manure = *tanbo().getManure();
        // Starting the manure on the current date makes it act now; a default date leaves it
        // inactive, which the rule test asserts before it compares anything.
        manure.ManuringBegin = w.mbManure ? date().mDate : GAMEDATE_T{};
        // Cleared before the fields are filled, so parameters not set below hold their defaults
        // and not those of an earlier case.
        manure.ManuringParameter = cManureParameter{};
        // Stored as a whole percentage: 40 enters the rules as 0.4.
        manure.ManuringParameter.mValue[cManureParameter::kPesticideValue] = w.mPesticide;
        manure.ManuringParameter.mValue[cManureParameter::kHerbicideValue] = w.mHerbicide;
        manure.ManuringParameter.mFlag = w.mbOil ? cManureParameter::FLAG_ABURA : 0;
        manure.ManuringParameter.mNutorientBalance[2] = w.mBalanceK;
    }
    static float c(float x) { return std::clamp(x, 0.0f, 1.0f); }

    std::map<std::string, std::array<float, 2>> mValues;
};

// The rule of each kind, written out term by term from the conditions, checked in two
// paddies: a shallow, rainy one with ducks and a manure acting, and a deep, sunny one
// without them.
TEST_F(LiveTermsTest, EachKindsRuleReadsItsOwnRows) {
    WORLD_T wet;
    // Starts from the same defaults and flips the conditions: no manure, no ducks, sun for rain,
    // stopper out, and levels on the other side of most thresholds. Populations and nutrients stay
    // equal in both worlds.
    WORLD_T deep;
    deep.mVol = 0.35f;
    deep.mWaterTemp = 18.0f;
    deep.mbStopperOut = true;
    deep.mDry = 0.1f;
    deep.mPlow = 0.3f;
    deep.mInterval = 0.6f;
    deep.mYohaDay = 3;
    deep.mWeather = cSpecDate::WEATHER_SUN;
    deep.mbDucks = false;
    deep.mbManure = false;
    deep.mPhase = cSpecTanboIneGrow::PHASE_BUNKETSU2;

    struct CASE_T {
        uint8_t mKind;
        int8_t mSeason;
        int8_t mDay;
        // The arguments are the world, the water's excess over the day's temperature, and whether
        // manure is acting. The last two are computed in the loop, after the date is set.
        std::function<float(const WORLD_T&, float dev, bool manure)> mRule;
    };
    // Full growth up to a population of 0.3, falling to a quarter from 0.5 on. At 0.35 the slope
    // is a quarter done, giving 1 - 0.25 * 0.75 = 0.8125.
    auto crowd = [](float p) { return 1.0f - c((p - 0.3f) / 0.2f) * 0.75f; };
    // Share of missing water: 1 in a dry paddy, 0 from a volume of 0.1 up. The wet world's 0.05
    // gives 0.5.
    auto none = [](const WORLD_T& w) { return 1.0f - c(w.mVol / 0.1f); };
    const std::vector<CASE_T> cases = {
        {K::KIND_TANISHI, 1, 1,
         [&](const WORLD_T& w, float, bool m) {
             // Ploughing counts only above 0.5: a rate of 0.8 gives position 0.6, while 0.3 clamps
             // to 0 and still subtracts the row's first end.
             return crowd(w.mPop[0]) - L("Tanishi_Sub_TaokoshiHeavy", c((w.mPlow - 0.5f) * 2.0f)) -
                    L("Tanishi_Sub_WaterLow", c(w.mVol / 0.1f)) - V("Tanishi_Sub_Manure") * (m ? w.mPesticide / 100.0f : 0.0f);
         }},
        {K::KIND_KUMO, 1, 1,
         [&](const WORLD_T& w, float, bool m) {
             // The population of kind 2 is itself the position between the row's ends, so more
             // frogs mean a different deduction even when ducks and manure are absent.
             return crowd(w.mPop[1]) - L("Kumo_Sub_Kaeru", w.mPop[2]) - (w.mbDucks ? V("Kumo_Sub_Aigamo") : 0.0f) -
                    V("Kumo_Sub_Manure") * (m ? w.mPesticide / 100.0f : 0.0f);
         }},
        {K::KIND_KAERU, 1, 1,
         [&](const WORLD_T& w, float dev, bool m) {
             // The warmth term reaches its second end when the water is 4 degrees or more above
             // the day's temperature; colder water clamps to the first end.
             return crowd(w.mPop[2]) + L("Kaeru_Add_Hot", c(dev * 0.25f)) + L("Kaeru_Add_Dry", w.mDry) +
                    (w.mWeather == 2 ? V("Kaeru_Add_Rain") : 0.0f) - (w.mbDucks ? V("Kaeru_Sub_Aigamo") : 0.0f) -
                    V("Kaeru_Sub_Manure") * (m ? w.mPesticide / 100.0f : 0.0f);
         }},
        {K::KIND_INETSUTOMUSHI, 1, 1,
         [&](const WORLD_T& w, float, bool m) {
             // Three steps, not a slope: day 3 or later counts in full, day 2 as a third, earlier
             // days not at all. The two worlds use 2 and 3.
             const float late = w.mYohaDay >= 3 ? 1.0f : w.mYohaDay == 2 ? 1.0f / 3.0f : 0.0f;
             return 1.0f + V("Inetsutomushi_Add_Summer") +
                    V("Inetsutomushi_Add_YohaDense") * (1.0f - c((w.mInterval + 1.0f) / 0.7f)) -
                    V("Inetsutomushi_Sub_YohaPlant") * c((w.mInterval - 0.3f) / 0.7f) +
                    V("Inetsutomushi_Add_YohaLate") * late - V("Inetsutomushi_Sub_Kumo") * w.mPop[1] -
                    V("Inetsutomushi_Sub_Manure") * (m ? w.mPesticide / 100.0f : 0.0f);
         }},
        {K::KIND_KAMEMUSHI, 1, 1,
         [&](const WORLD_T& w, float, bool m) {
             // Phase 7 halves the base before any deduction, so the deductions weigh the same in
             // either phase.
             return (w.mPhase == 7 ? 0.5f : 1.0f) - V("Kamemushi_Sub_Tainubie") * w.mPop[8] -
                    V("Kamemushi_Sub_Kumo") * w.mPop[1] - (w.mbDucks ? V("Kamemushi_Sub_Aigamo") : 0.0f) -
                    V("Kamemushi_Sub_Manure") * (m ? w.mPesticide / 100.0f : 0.0f);
         }},
        {K::KIND_UNKA, 1, 2,
         [&](const WORLD_T& w, float dev, bool m) {
             float g = (w.mPhase == 7 ? 0.5f : 1.0f) + V("Unka_Add_Hot") * c(dev * 0.25f) +
                       (w.mWeather == 2 ? V("Unka_Add_Rain") : 0.0f) - V("Unka_Sub_Kumo") * w.mPop[1] -
                       V("Unka_Sub_Kaeru") * w.mPop[2];
             // The pesticide strength comes from the Kamemushi row, while Unka_Sub_Manure is one
             // of the rows no rule reads. The oil deduction also needs acting manure: the flag
             // alone does nothing.
             if (m) g -= V("Kamemushi_Sub_Manure") * w.mPesticide / 100.0f + (w.mbOil ? V("Unka_Sub_Manure_Abura") : 0.0f);
             return g;
         }},
        {K::KIND_INAGO, 2, 1,
         [&](const WORLD_T& w, float, bool m) {
             float g = 1.0f + V("Inago_Add_Autumn");
             // Adds up the populations of the five weed kinds, 7 to 11. With the default world
             // they come to 0.9 of the coefficient.
             for (int k = 7; k < 12; ++k) g += V("Inago_Add_Weed") * w.mPop[k];
             return g - (w.mbDucks ? V("Inago_Sub_Aigamo") : 0.0f) - V("Inago_Sub_Manure") * (m ? w.mPesticide / 100.0f : 0.0f);
         }},
        {K::KIND_AOMIDORO, 1, 1,
         [&](const WORLD_T& w, float, bool m) {
             // Bonuses are summed and then multiplied by how many apply, so two together count
             // double. In the wet world manure and temperature apply, giving 2 * (0.5 * K row +
             // 0.75 * temperature row); in the deep one only the sun does.
             float sum = 0.0f;
             float count = 0.0f;
             if (m) sum += V("Aomidoro_Add_ManuringK") * w.mBalanceK * 0.01f, count += 1.0f;
             if (w.mWaterTemp >= 25.0f && w.mWaterTemp <= 35.0f) {
                 // Peaks at 30 degrees and loses an eighth per degree: 28 gives 0.75. At the
                 // limits of 25 and 35 it is still 0.375, so the bonus ends in a jump there.
                 sum += V("Aomidoro_Add_Temperature") * (1.0f - std::min(std::fabs((w.mWaterTemp - 30.0f) * 0.125f), 1.0f));
                 count += 1.0f;
             }
             if (w.mWeather == 0) sum += V("Aomidoro_Add_Sun"), count += 1.0f;
             // The flow deduction applies while the stopper is in place, so only the wet world has
             // it.
             return count * sum + 1.0f - (w.mbStopperOut ? 0.0f : V("Aomidoro_Sub_WaterFlow")) -
                    L("Aomidoro_Sub_WaterNone", c(w.mVol / 0.1f)) - L("Aomidoro_Sub_Dry", w.mDry) -
                    L("Aomidoro_Sub_Tanishi", w.mPop[0]) - (w.mbDucks ? V("Aomidoro_Sub_Aigamo") : 0.0f) -
                    V("Aomidoro_Sub_Manure") * (m ? w.mHerbicide / 100.0f : 0.0f);
         }},
        {K::KIND_TAINUBIE, 1, 1,
         [&](const WORLD_T& w, float, bool m) {
             const float r = static_cast<float>(w.mNutorientShare);
             // The nutrient curve flattens towards the capacity: a share of 0.6 already gives 1 -
             // 0.4 * 0.4 = 0.84 of the coefficient.
             return 1.0f + V("Tainubie_Add_Nutorient") * (1.0f - (1.0f - r) * (1.0f - r)) -
                    V("Tainubie_Sub_Aomidoro") * w.mPop[7] - V("Tainubie_Sub_WaterNone") * none(w) -
                    V("Tainubie_Sub_Manure") * (m ? w.mHerbicide / 100.0f : 0.0f);
         }},
        {K::KIND_KONAGI, 1, 1,
         [&](const WORLD_T& w, float, bool m) {
             // Deep water starts to count at a volume of 0.25 and counts in full at 0.4, so 0.35
             // gives two thirds. The herbicide strength is read from the Tainubie row, as
             // Konagi_Sub_Manure is not read by any rule.
             return 1.0f - V("Konagi_Sub_Aomidoro") * w.mPop[7] +
                    V("Konagi_Add_YohaPlant") * (1.0f - c((w.mInterval + 1.0f) / 0.7f)) -
                    V("Konagi_Sub_YohaDense") * c((w.mInterval - 0.3f) / 0.7f) - V("Konagi_Sub_WaterNone") * none(w) -
                    V("Konagi_Sub_WaterDeep") * c((w.mVol - 0.25f) / 0.15f) -
                    (w.mbDucks ? V("Konagi_Sub_Aigamo") : 0.0f) -
                    V("Tainubie_Sub_Manure") * (m ? w.mHerbicide / 100.0f : 0.0f);
         }},
        {K::KIND_KUROGUWAI, 1, 1,
         [&](const WORLD_T& w, float, bool m) {
             // The ploughing rate is used directly as the position between the ends, without the
             // 0.5 threshold that the snails' rule has.
             return 1.0f - V("Kuroguwai_Sub_Aomidoro") * w.mPop[7] + L("Kuroguwai_Add_Taokoshi", w.mPlow) -
                    V("Kuroguwai_Sub_WaterNone") * none(w) - (w.mbDucks ? V("Kuroguwai_Sub_Aigamo") : 0.0f) -
                    V("Kuroguwai_Sub_Manure") * (m ? w.mHerbicide / 100.0f : 0.0f);
         }},
        {K::KIND_MIZUGAYATSURI, 1, 1,
         [&](const WORLD_T& w, float dev, bool m) {
             // The cold share is 0 while the water is at least as warm as the day and 1 from 0.4
             // degrees below it. At 0.1 below it is 0.25.
             return 1.0f - V("Mizugayatsuri_Sub_Aomidoro") * w.mPop[7] + (w.mWeather == 0 ? V("Mizugayatsuri_Add_Sun") : 0.0f) +
                    L("Mizugayatsuri_Add_Taokoshi", w.mPlow) - V("Mizugayatsuri_Sub_Cold") * (1.0f - c((dev + 0.4f) / 0.4f)) -
                    V("Mizugayatsuri_Sub_WaterNone") * none(w) - L("Mizugayatsuri_Sub_Dry", w.mDry) -
                    (w.mbDucks ? V("Mizugayatsuri_Sub_Aigamo") : 0.0f) -
                    V("Mizugayatsuri_Sub_Manure") * (m ? w.mHerbicide / 100.0f : 0.0f);
         }},
    };
    for (const CASE_T& k : cases) {
        for (const WORLD_T* w : {&wet, &deep}) {
            // The date is set before apply, which copies it into the manure and writes the weather
            // into it. Season and day must lie in the kind's active days, or calcGrowth returns -1
            // and no term is compared.
            setDate(2, k.mSeason, k.mDay, 12.0f);
            apply(*w);
            const bool manure = tanbo().getManure()->isManuring();
            ASSERT_EQ(manure, w->mbManure);
            const float dev = w->mWaterTemp - date().mDate.getTemperature();
            // calcGrowth keeps its result in -1..1, so the expected value is clamped likewise.
            const float expected = std::clamp(k.mRule(*w, dev, manure), -1.0f, 1.0f);
            const float got = tanbo().getSoil()->getLive(k.mKind)->calcGrowth(k.mSeason, k.mDay);
            // The small tolerance covers float rounding, as the terms may be added in another
            // order.
            EXPECT_NEAR(got, expected, 2e-6f) << cSpecTanbo::kLiveNames[k.mKind] << (w == &wet ? " wet" : " deep");
            // A clamped case would hide its terms.
            EXPECT_LT(std::fabs(expected), 1.0f) << cSpecTanbo::kLiveNames[k.mKind] << (w == &wet ? " wet" : " deep");
        }
    }
}

TEST_F(LiveTermsTest, ActiveDaysStepsHillsAndWaterGiveFullDecline) {
    WORLD_T w;
    // Enough water to avoid the shortage share, which ends at 0.1, and too little for the
    // deep-water share, which begins at 0.25.
    w.mVol = 0.2f;
    apply(w);
    // Each entry is a kind with its first and last active day, both inclusive. Days are numbered
    // season * 3 + day, so 5 is season 1, day 2.
    const struct {
        uint8_t mKind;
        uint8_t mFirst;
        uint8_t mLast;
    } days[] = {{0, 1, 6}, {1, 1, 6}, {2, 1, 6}, {3, 2, 5}, {4, 4, 7},  {5, 5, 7},
                {6, 5, 8}, {7, 3, 7}, {8, 2, 7}, {9, 2, 8}, {10, 1, 6}, {11, 3, 7}};
    for (const auto& d : days) {
        const iSpecTanboLive& live = *tanbo().getSoil()->getLive(d.mKind);
        const auto range = iSpecTanboLive::getActiveDays(d.mKind);
        EXPECT_EQ(range.mMin, d.mFirst);
        EXPECT_EQ(range.mMax, d.mLast);
        for (int day = 0; day < 12; ++day) {
            // Splits the day number back into season and day: 7 becomes season 2, day 1.
            const float g = live.calcGrowth(static_cast<uint8_t>(day / 3), static_cast<uint8_t>(day % 3));
            const bool active = day >= d.mFirst && day <= d.mLast;
            // The exact comparison is intended: outside the range the result is -1 itself, and
            // inside it the small coefficients keep every rule above that.
            EXPECT_EQ(g == -1.0f, !active) << live.getName() << " day " << day;
        }
    }
    // Weeds die away outside the steps from tilling to growing.
    for (uint8_t step : {0, 6, 9, 255}) {
        // 0 and 6 are the values just outside the accepted range of 1 to 5; 9 and 255 lie far
        // beyond it.
        tanbo().mCurrentSoilwork = step;
        for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < iSpecTanboLive::KIND_COUNT; ++kind)
            EXPECT_EQ(tanbo().getSoil()->getLive(kind)->calcGrowth(1, 1), -1.0f) << int(kind) << " step " << int(step);
        EXPECT_GT(tanbo().getSoil()->getLive(K::KIND_KUMO)->calcGrowth(1, 1), -1.0f) << "insects go on";
    }
    // The two ends of the range still let weeds grow, which fixes its limits together with 0 and 6
    // above.
    for (uint8_t step : {1, 5}) {
        tanbo().mCurrentSoilwork = step;
        EXPECT_GT(tanbo().getSoil()->getLive(K::KIND_KONAGI)->calcGrowth(1, 1), -1.0f) << int(step);
    }
    // No standing hills: the rice pests have nothing to eat.
    tanbo().mCurrentSoilwork = iSoilwork::TYPE_IKUSEI;
    plantHills(0);
    // Season 1, day 2 is day 5, the one day on which all four pests are active. The -1 therefore
    // comes from the missing hills, not from the date.
    for (uint8_t kind = K::KIND_INETSUTOMUSHI; kind <= K::KIND_INAGO; ++kind)
        EXPECT_EQ(tanbo().getSoil()->getLive(kind)->calcGrowth(1, 2), -1.0f) << int(kind);
    // A drained paddy: no snails.
    tanbo().getWater()->mVolume = 0.0f;
    EXPECT_EQ(tanbo().getSoil()->getLive(K::KIND_TANISHI)->calcGrowth(1, 1), -1.0f);
    // Even a trace of water lifts the snails off full decline, so the cut-off lies at practically
    // zero and not at the 0.1 where the shortage term ends.
    tanbo().getWater()->mVolume = 0.00002f;
    EXPECT_GT(tanbo().getSoil()->getLive(K::KIND_TANISHI)->calcGrowth(1, 1), -1.0f);
}

// A table with only the fecundity rows: every rule then gives 1 while active (the allies'
// crowding is 1 at population 0), -1 outside.
class LiveUpdateTest : public FarmingFixture {
protected:
    // Must stay equal to the text that editTables writes into the table, as the expected
    // populations are computed from these constants.
    static constexpr float kGrowth = 0.5f;   // "Fecundity_" A
    static constexpr float kDecline = 0.25f;  // "Fecundity_" B

    void editTables() override {
        for (const char* name : cSpecTanbo::kLiveNames)
            mLive.addCells({std::string("Fecundity_") + name, "0.5", "0.25"});
    }
    void SetUp() override {
        FarmingFixture::SetUp();
        tanbo().mCurrentSoilwork = iSoilwork::TYPE_IKUSEI;
        // Any volume clearly above zero serves here: it keeps the snails from the full decline of
        // a drained paddy.
        tanbo().getWater()->mVolume = 0.2f;
        plantHills(20);
        setDate(2, 1, 1, 12.0f);
    }
    iSpecTanboLive& live(uint8_t kind) { return *tanbo().getSoil()->getLive(kind); }
    // One update of a kind in summer (active) or winter (not), by day or at night.
    void step(uint8_t kind, bool active, float hours, bool night = false) {
        // Summer is day 4 and winter is day 10, past every kind's last active day. Kinds 5 and 6
        // start only on day 5, so they cannot be stepped as active with this helper.
        live(kind).update(active ? 1 : 3, 1, night ? 1 : 0, hours);
    }
};

TEST_F(LiveUpdateTest, FecundityNightEasyAndAssistShapeTheChange) {
    struct CASE_T {
        const char* mName;
        uint8_t mKind;
        bool mbActive;
        bool mbNight;
        bool mbEasy;
        bool mbAssist;
        // A growth case starts at 0.2 and ends at 0.2 + 0.5 * 0.5 = 0.45, at night at about 0.283
        // and on easy at 0.325. A decline from 0.5 ends at 0.375.
        double mStart;
        double mEnd;
        // Follows the direction of the change and not the size left after clamping: a population
        // stopped at 1 still reports 1. Held by the assist, it is 0.
        int8_t mTrend;
    };
    // 12 hours of factor +-1 make +-0.5 before the fecundity row.
    const CASE_T cases[] = {
        {"growth takes A", K::KIND_KONAGI, true, false, false, false, 0.2, 0.2 + 0.5 * kGrowth, 1},
        {"decline takes B", K::KIND_KONAGI, false, false, false, false, 0.5, 0.5 - 0.5 * kDecline, -1},
        {"a third at night", K::KIND_KONAGI, true, true, false, false, 0.2, 0.2 + 0.5 * kGrowth / 3.0, 1},
        {"night decline", K::KIND_UNKA, false, true, false, false, 0.5, 0.5 - 0.5 * kDecline / 3.0, -1},
        {"easy halves a weed's growth", K::KIND_KONAGI, true, false, true, false, 0.2, 0.2 + 0.25 * kGrowth, 1},
        {"easy halves a pest's growth", K::KIND_INETSUTOMUSHI, true, false, true, false, 0.2, 0.2 + 0.25 * kGrowth, 1},
        {"easy keeps a decline", K::KIND_KONAGI, false, false, true, false, 0.5, 0.5 - 0.5 * kDecline, -1},
        {"easy keeps an ally's growth", K::KIND_KUMO, true, false, true, false, 0.0, 0.5 * kGrowth, 1},
        {"assist holds a weed", K::KIND_KONAGI, true, false, false, true, 0.2, 0.2, 0},
        {"assist holds a pest", K::KIND_KAMEMUSHI, false, false, false, true, 0.2, 0.2, 0},
        {"assist leaves an ally", K::KIND_KAERU, true, false, false, true, 0.0, 0.5 * kGrowth, 1},
        {"clamped at 1", K::KIND_KONAGI, true, false, false, false, 0.9, 1.0, 1},
        {"clamped at 0", K::KIND_KONAGI, false, false, false, false, 0.05, 0.0, -1},
    };
    for (const CASE_T& c : cases) {
        // Difficulty 0 is the easy one. It is written for each case, as is the assist flag, so no
        // case inherits the setting of the one before.
        mSpec->getPlayData()->mSoilworkDiffic = c.mbEasy ? 0 : 1;
        tanbo().mbAssist = c.mbAssist;
        live(c.mKind).mPopulation = c.mStart;
        // No case expects 5, so a trend that update failed to write would show, even where the
        // answer is 0.
        live(c.mKind).mTrend = 5;
        step(c.mKind, c.mbActive, 12.0f, c.mbNight);
        EXPECT_NEAR(live(c.mKind).mPopulation, c.mEnd, 1e-6) << c.mName;
        EXPECT_EQ(live(c.mKind).mTrend, c.mTrend) << c.mName;
    }
    // A frame with no time keeps the trend as it was.
    live(K::KIND_KONAGI).mTrend = 1;
    // Winter would turn the trend to -1 if any time passed, so keeping 1 shows that zero hours
    // leave it alone.
    step(K::KIND_KONAGI, false, 0.0f);
    EXPECT_EQ(live(K::KIND_KONAGI).mTrend, 1);
}

TEST_F(LiveUpdateTest, WeedPlantsFollowThePopulation) {
    auto& konagi = static_cast<cSpecTanboLiveWeed&>(live(K::KIND_KONAGI));
    auto& algae = static_cast<cSpecTanboLiveWeed&>(live(K::KIND_AOMIDORO));
    // The old pool is destroyed before the new one is built. A plain assignment would construct
    // the new one first, with both alive at once, and randomFloat names no pool to draw from.
    mPool.reset();
    mPool = std::make_unique<Vx::cRandomPool>(1, 777);
    konagi.mPopulation = 0.5;
    algae.mPopulation = 1.0;
    // Zero hours leave the population as set but still bring the plants in line with it. Konagi
    // goes first so that its first plant takes the first numbers of the fresh pool.
    konagi.update(1, 1, 0, 0.0f);
    algae.update(1, 1, 0, 0.0f);
    ASSERT_EQ(konagi.Plants.size(), 8u);
    EXPECT_TRUE(algae.Plants.empty());

    // Drawn in the order scale, rotation, y, x from the pool.
    mPool.reset();
    // The same seed replays the sequence from its start, so the values drawn below can be compared
    // exactly.
    mPool = std::make_unique<Vx::cRandomPool>(1, 777);
    // Each draw is a statement of its own: as arguments of one call their order would be
    // unspecified.
    const float scale = Vx::randomFloat(0.75f, 1.0f);
    const float rotation = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
    const float y = Vx::randomFloat(-0.5f, 0.5f);
    const float x = Vx::randomFloat(-0.5f, 0.5f);
    EXPECT_EQ(konagi.Plants[0].mScale, scale);
    EXPECT_EQ(konagi.Plants[0].mRotation, rotation);
    EXPECT_EQ(konagi.Plants[0].mY, y);
    EXPECT_EQ(konagi.Plants[0].mX, x);
    for (const auto& plant : konagi.Plants) {
        EXPECT_GE(plant.mScale, 0.75f);
        EXPECT_LE(std::fabs(plant.mX), 0.5f);
        EXPECT_LE(std::fabs(plant.mY), 0.5f);
    }

    // Fewer: the first ones stay.
    const auto first = konagi.Plants;
    // 0.5 gave 8 plants, a rate of 16 for a full population; 0.26 * 16 = 4.16 leaves 4. The copy
    // taken before shows that the survivors were kept and not drawn anew.
    konagi.mPopulation = 0.26;
    konagi.updatePlants();
    ASSERT_EQ(konagi.Plants.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(konagi.Plants[i].mX, first[i].mX);
    konagi.mPopulation = 0.0;
    konagi.updatePlants();
    EXPECT_TRUE(konagi.Plants.empty());
}

// The soil's frame runs every kind: in a summer growing step with an empty table all grow.
TEST_F(LiveUpdateTest, TheSoilsFrameMovesEveryKind) {
    recipe(iSoilwork::TYPE_IKUSEI, {});
    // Replaces the step that SetUp wrote directly with a queued one, so the soil's own frame has
    // to make it current.
    tanbo().clearSoilworks();
    tanbo().addSoilwork(iSoilwork::TYPE_IKUSEI);
    // Day 5 is the only day in the active range of all twelve kinds; on any other, at least one
    // would decline.
    setDate(2, 1, 2, 12.0f);
    runClock(0.5f);
    // The first frame makes the queued step current, which is asserted before the second frame
    // runs with it.
    frame();
    ASSERT_EQ(tanbo().getCurrentSoilwork(), iSoilwork::TYPE_IKUSEI);
    frame();
    for (uint8_t kind = 0; kind < iSpecTanboLive::KIND_COUNT; ++kind) {
        // Populations start at 0, where the allies' crowding does not slow them, so any growth at
        // all shows as a value above zero.
        EXPECT_GT(live(kind).mPopulation, 0.0) << int(kind);
        EXPECT_EQ(live(kind).mTrend, 1) << int(kind);
    }
}

}  // namespace
}  // namespace yoha::test
