/*
 * Moves a growing crop through time on a fixture paddy and checks what one update leaves behind.
 * An update derives the progress from the calendar, or from an override, and the phase with its
 * rate from the progress; the rate gained in the frame then weighs the growth codes, whose sum is
 * scaled by nutrients, creatures, damage states and manure before it reaches the qualities. Most
 * tests therefore set phase, rate and override by hand and advance by zero hours, which isolates
 * one step of that chain. Drying, the yearly boost, the catch-up help, the daily record and the
 * debug print are checked beside it, and a run from planting to ripening closes the suite.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GrowthFixture.h"
#include "graphics/sPrint.h"

namespace yoha::test {
namespace {

using Phase = cSpecTanboIneGrow::PHASE;
// Progress runs at 2 a year and a year has 288 hours, so an hour adds 1/144, about 0.0069.
constexpr double kPerHour = 2.0 / 288.0;

// Adds nothing to the fixture; the name just groups the tests that need no special tables.
class IneGrowUpdateTest : public GrowthFixture {};

// --- progress and phase ---

TEST_F(IneGrowUpdateTest, ProgressFollowsTheCalendarAndHoldsAtNight) {
    struct CASE_T {
        const char* mLabel;
        std::function<void()> mRun;
        uint8_t mPhase;
        double mProgress;
        double mRate;
    };
    // Born at noon of summer's first day: a phase-2 crop starts with 0.2 of progress.
    const float sunset0 = cSpecDate::kSunsetHours[3];
    const float sunrise1 = cSpecDate::kSunriseHours[4];
    const float sunset1 = cSpecDate::kSunsetHours[4];
    // Hours from the noon start to hour h of the next day.
    const auto nextDay = [](float h) { return 12.0f + h; };
    // The value the crop is held at through the first night: the start's 0.2 plus the hours from
    // noon to sunset.
    const double atSunset0 = 0.2 + kPerHour * (sunset0 - 12.0f);
    // Where the calendar alone would put the crop at sunrise + 1.7; the catch-up case mixes it
    // with the sunset's value.
    const double nextMorning = 0.2 + kPerHour * nextDay(sunrise1 + 1.7f);
    // The expected rates divide by the width of the phase: 0.175 for phase 2 (0.2 to 0.375), then
    // 0.09375, 0.1875 and 0.25 for the later ones used here.
    const std::vector<CASE_T> cases = {
        {"the seedbed never passes 0.19999",
         [this] {
             start(Phase::PHASE_IKUBYO);
             // 40 days would add about 6.7 of progress, far beyond the seedbed's end at 0.2.
             // Leaving it takes a call to setPhase, not time.
             for (int i = 0; i < 40; ++i) advance(24.0f);
         },
         Phase::PHASE_IKUBYO, 0.19999, 0.19999 / 0.2},
        {"the first rice year grows at night",
         [this] {
             start(Phase::PHASE_NAE);
             // From noon to 23:00, well after sunset: the full 11 hours count, giving 0.2 + 11 /
             // 144 = 0.276.
             advance(11.0f);
         },
         Phase::PHASE_NAE, 0.2 + kPerHour * 11.0, kPerHour * 11.0 / 0.175},
        {"from the second year the night keeps the sunset's progress",
         [this] {
             // One harvest done means the second rice year, the first in which nights hold the
             // progress.
             tanbo().mHarvestCount = 1;
             start(Phase::PHASE_NAE);
             advance(11.0f);
         },
         Phase::PHASE_NAE, atSunset0, (atSunset0 - 0.2) / 0.175},
        {"FreePlay holds the first year's nights too",
         [this] {
             setFlag("FreePlay");
             start(Phase::PHASE_NAE);
             advance(11.0f);
         },
         Phase::PHASE_NAE, atSunset0, (atSunset0 - 0.2) / 0.175},
        {"before sunrise + 1.2 still yesterday's sunset",
         [&, this] {
             tanbo().mHarvestCount = 1;
             start(Phase::PHASE_NAE);
             // The hold does not end at sunrise but 1.2 hours later, so at + 1.1 the crop still
             // shows the evening's value.
             advance(nextDay(sunrise1 + 1.1f));
         },
         Phase::PHASE_NAE, atSunset0, (atSunset0 - 0.2) / 0.175},
        {"half caught up at sunrise + 1.7",
         [&, this] {
             tanbo().mHarvestCount = 1;
             start(Phase::PHASE_NAE);
             // The catch-up runs from sunrise + 1.2 to + 2.2. At + 1.7 half of it is done, so the
             // progress is the mean of the held value and the calendar's.
             advance(nextDay(sunrise1 + 1.7f));
         },
         Phase::PHASE_NAE, (atSunset0 + nextMorning) / 2.0, ((atSunset0 + nextMorning) / 2.0 - 0.2) / 0.175},
        {"caught up at sunrise + 2.2",
         [&, this] {
             tanbo().mHarvestCount = 1;
             start(Phase::PHASE_NAE);
             advance(nextDay(sunrise1 + 2.2f));
         },
         Phase::PHASE_NAE, 0.2 + kPerHour * nextDay(sunrise1 + 2.2f),
         kPerHour * nextDay(sunrise1 + 2.2f) / 0.175},
        {"the next evening holds at its own sunset",
         [&, this] {
             tanbo().mHarvestCount = 1;
             start(Phase::PHASE_NAE);
             advance(nextDay(sunset1 + 2.0f));
         },
         Phase::PHASE_BUNKETSU1, 0.2 + kPerHour * nextDay(sunset1),
         (0.2 + kPerHour * nextDay(sunset1) - 0.375) / 0.09375},
        {"one frame across two thresholds",
         [this] {
             start(Phase::PHASE_BUNKETSU1);
             // 30 hours add 0.208 to 0.375 and reach 0.583, past both 0.46875 and 0.5625. The
             // phase has to move on twice in one update, and the rate counts from the second
             // threshold.
             advance(30.0f);
         },
         Phase::PHASE_BUNKETSU3, 0.375 + kPerHour * 30.0, (0.375 + kPerHour * 30.0 - 0.5625) / 0.1875},
        {"a phase ahead of the progress stays, full",
         [this] {
             start(Phase::PHASE_NAE);
             // The progress of 0.207 belongs to phase 2, but a phase is not taken back; its rate
             // reads 1 until the progress catches up.
             crop().mPhase = Phase::PHASE_BUNKETSU1;
             advance(1.0f);
         },
         Phase::PHASE_BUNKETSU1, 0.2 + kPerHour, 1.0},
        {"the override replaces the calendar",
         [this] {
             start(Phase::PHASE_NAE);
             // Noon plus one hour would give 0.207; the override's 0.8 wins and lands a fifth of
             // the way into the phase from 0.75 to 1.
             crop().mOverrideProgress = 0.8f;
             advance(1.0f);
         },
         Phase::PHASE_SYUSSUI, 0.8, 0.05 / 0.25},
        {"the ripe crop's last phase is full",
         [this] {
             start(Phase::PHASE_KAJYUKU);
             advance(2.0f);
         },
         Phase::PHASE_KAJYUKU, 1.25 + kPerHour * 2.0, 1.0},
        {"after the harvest step the progress stands",
         [this] {
             start(Phase::PHASE_NAE);
             // With the harvest step as the current one the calendar no longer moves the crop, so
             // ten hours leave both progress and rate where they were.
             steps(iSoilwork::TYPE_HASAGAKE, iSoilwork::TYPE_HASAGAKE);
             advance(10.0f);
         },
         Phase::PHASE_NAE, 0.2, 0.0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // The date has to be set before the case runs, since starting a crop takes its birth from
        // the current time. The harvest count and the FreePlay flag are put back too, because
        // several cases change them.
        setDate(1, 1, 0, 12.0f);
        tanbo().mHarvestCount = 0;
        setFlag("FreePlay", false);
        crop().reset();
        // The crop must count as not started; a started one would keep its old birth date when
        // placed in phase 2.
        crop().mbStart = false;
        c.mRun();
        EXPECT_EQ(crop().mPhase, c.mPhase);
        EXPECT_NEAR(crop().mProgress, c.mProgress, 2e-4);
        // The wider tolerance follows from the division: an error of 2e-4 in the progress over a
        // phase 0.09375 wide is already about 2e-3 in the rate.
        EXPECT_NEAR(crop().mPhaseRate, c.mRate, 2e-3);
    }
}

TEST_F(IneGrowUpdateTest, SetPhaseStartsOrBackDatesTheCrop) {
    setDate(1, 1, 0, 12.5f);
    // A leftover that must not survive: starting the crop writes the sunshine hours anew.
    crop().mSunshineHours = 99.0f;
    start(Phase::PHASE_BUNKETSU2);
    // Born at 12:00 less a quarter year x 0.9375 (67.5 hours), half of that time in the sun.
    EXPECT_TRUE(crop().mbStart);
    EXPECT_FALSE(crop().mbIkubyo);
    // The 67.5 hours of back-dating plus the half hour from 12:00 to 12:30 make 68.
    EXPECT_NEAR(crop().getYearsSinceBirth() * 288.0, 68.0, 1e-3);
    EXPECT_NEAR(crop().mSunshineHours, 34.0f, 1e-3);
    // The progress is set to the phase's own threshold, not to the 68 / 144 = 0.472 that the age
    // would give.
    EXPECT_FLOAT_EQ(crop().mProgress, 0.46875f);
    EXPECT_NEAR(crop().getSunshineRatio(), 0.5, 1e-4);

    // A started crop keeps its birth when placed in a later phase; phase 1 is born anew.
    advance(2.0f);
    start(Phase::PHASE_BUNKETSU3);
    // 68 hours plus the 2 advanced. A new back-dating to phase 5 would have given 81 or more.
    EXPECT_NEAR(crop().getYearsSinceBirth() * 288.0, 70.0, 1e-3);
    start(Phase::PHASE_IKUBYO);
    EXPECT_TRUE(crop().mbIkubyo);
    // Phase 1 is born at the present moment, so nothing of the earlier 70 hours remains.
    EXPECT_NEAR(crop().getYearsSinceBirth(), 0.0, 1e-6);
    // The ratio divides by the hours since birth, so an age of 0 needs its own answer, which is 0.
    EXPECT_FLOAT_EQ(crop().getSunshineRatio(), 0.0f) << "no hours since birth";

    start(Phase::PHASE_COUNT);
    EXPECT_EQ(crop().mPhase, Phase::PHASE_IKUBYO) << "a phase past the last is refused";
}

TEST_F(IneGrowUpdateTest, TheYearlyBoostComesOncePerRoundedYear) {
    // 5 is a marker no boost could produce: a boosted quality is rebuilt from the base crop and
    // not added to the 5.
    fillQualities(5.0);
    start(Phase::PHASE_IKUBYO);
    // The base crop's 150 plus 100 x (1 +- 0.1).
    for (double q : crop().Potential) EXPECT_NEAR(q, 250.0, 10.0);
    fillQualities(5.0);
    // reset() ends the started crop but leaves the qualities at 5 and the memory of this year's
    // boost, so the next start cannot repeat it.
    crop().reset();
    advance(24.0f);
    start(Phase::PHASE_IKUBYO);
    for (double q : crop().Potential) EXPECT_EQ(q, 5.0) << "boosted already this year";
    start(Phase::PHASE_NAE);
    for (double q : crop().Potential) EXPECT_EQ(q, 5.0) << "a started crop is not boosted";
    crop().reset();
    // The reset above makes the crop startable again and the new date supplies the new year; the
    // boost needs both.
    setDate(2, 1, 0, 12.0f);
    start(Phase::PHASE_IKUBYO);
    for (double q : crop().Potential) EXPECT_NEAR(q, 250.0, 10.0) << "a new year";
}

// --- the catch-up help ---

TEST_F(IneGrowUpdateTest, PassingAPhaseHelpsTheFirstYearsTowardsALevel) {
    // Levels 150, 300, 1000; the base crop at 150 is level 0. The crop passes phase 2 at
    // progress 0.4 before the growing season has begun (no growth codes act).
    struct CASE_T {
        const char* mLabel;
        uint16_t mHarvests;
        bool mbFreePlay;
        uint8_t mDifficulty;
        double mStart;
        double mExpected;
    };
    // The help moves a quality towards its target by the share times the progress of 0.4. Year 0
    // aims at 300: 150 + 150 x 0.77 x 0.4 = 196.2. Year 1 aims at 1000: 150 + 850 x 0.33 x 0.4 =
    // 262.2. The easy help gives 180 in year 2, and in year 0 the larger 196.2 stands alone
    // instead of being added to it. A quality of 500 is already above the target and stays.
    const CASE_T cases[] = {
        {"year 0: 0.77 towards level 1", 0, false, 1, 150.0, 150.0 + 150.0 * 0.77 * 0.4},
        {"year 1: 0.33 towards level 2", 1, false, 1, 150.0, 150.0 + 850.0 * 0.33 * 0.4},
        {"year 2: none", 2, false, 1, 150.0, 150.0},
        {"FreePlay: none", 0, true, 1, 150.0, 150.0},
        {"easy, year 2: 0.5 towards the base's level + 1", 2, false, 0, 150.0, 150.0 + 150.0 * 0.5 * 0.4},
        {"easy, FreePlay: 0.5 as well", 0, true, 0, 150.0, 150.0 + 150.0 * 0.5 * 0.4},
        {"easy keeps the larger help", 0, false, 0, 150.0, 150.0 + 150.0 * 0.77 * 0.4},
        {"never lowers a quality", 0, false, 1, 500.0, 500.0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        tanbo().mHarvestCount = c.mHarvests;
        setFlag("FreePlay", c.mbFreePlay);
        // Difficulty 0 is the easy one and 1 gives no help of its own.
        play().mSoilworkDiffic = c.mDifficulty;
        steps(iSoilwork::TYPE_IKUSEI, iSoilwork::TYPE_YOHA);
        crop().reset();
        crop().setPhase(Phase::PHASE_NAE);
        // Filled after setPhase, because starting a crop can boost the qualities and would
        // overwrite the start value.
        fillQualities(c.mStart);
        // 0.4 lies past the threshold of 0.375, so a frame of zero hours is enough to pass phase
        // 2.
        crop().mOverrideProgress = 0.4f;
        advance(0.0f);
        // The help is tied to passing a phase; without the passage, the cases that expect no
        // change would pass for the wrong reason.
        ASSERT_EQ(crop().mPhase, Phase::PHASE_BUNKETSU1);
        for (double q : crop().Potential) EXPECT_NEAR(q, c.mExpected, 1e-3);
    }
}

// The same paddy with an empty list of levels, so there is no level for the catch-up to aim at.
class IneGrowNoLevelTest : public GrowthFixture {
protected:
    void editTables() override {
        GrowthFixture::editTables();
        mLevelJson = R"({"LevelData":[]})";
    }
    // Without levels there is no nutrient capacity either; the catch-up needs neither.
    void SetUp() override {
        // Goes straight to FarmingFixture and past GrowthFixture's own set-up, so the date and the
        // steps have to be set here.
        FarmingFixture::SetUp();
        setDate(1, 1, 0, 12.0f);
        steps(iSoilwork::TYPE_IKUSEI, iSoilwork::TYPE_YOHA);
    }
};

TEST_F(IneGrowNoLevelTest, TheCatchUpNeedsALevelTable) {
    ASSERT_TRUE(cSpecTanbo::getLevelTable().empty());
    // Both difficulties are tried because the easy help finds its target another way, from the
    // base crop's level, and must cope with the empty table as well.
    for (uint8_t difficulty : {0, 1}) {
        play().mSoilworkDiffic = difficulty;
        crop().reset();
        crop().setPhase(Phase::PHASE_NAE);
        fillQualities(150.0);
        crop().mOverrideProgress = 0.4f;
        advance(0.0f);
        EXPECT_EQ(crop().mPhase, Phase::PHASE_BUNKETSU1);
        // Exact equality: with no target, not even a rounding error may reach the qualities.
        for (double q : crop().Potential) EXPECT_EQ(q, 150.0);
    }
}

// --- dry rate and the nutrient factor ---

TEST_F(IneGrowUpdateTest, TheCutRiceDriesInTwelveDryHours) {
    struct CASE_T {
        const char* mLabel;
        uint8_t mStep;
        float mStart;
        float mHours;
        float mVolume;
        uint8_t mWeather;
        float mHangingEndAgo;  // hours before the frame's end
        float mExpected;
    };
    // Everything moves by hours / 12, so 1.2 hours change the rate by 0.1. The rate stops at 0.25
    // until the drying step and at 1 during it. In that step the time since the hanging ended
    // counts, at most the frame itself: 2.4 of 6 hours give 0.5 + 0.2 = 0.7, and an end still an
    // hour ahead gives nothing.
    const CASE_T cases[] = {
        {"an hour dries 1/12", iSoilwork::TYPE_IKUSEI, 0.1f, 1.0f, 0.0f, 0, 0.0f, 0.1f + 1.0f / 12.0f},
        {"at most 0.25 before drying", iSoilwork::TYPE_HASAGAKE, 0.1f, 6.0f, 0.0f, 0, 0.0f, 0.25f},
        {"water wets at the same rate", iSoilwork::TYPE_IKUSEI, 0.2f, 1.2f, 0.3f, 0, 0.0f, 0.1f},
        {"rain wets", iSoilwork::TYPE_SYUKAKU, 0.2f, 1.2f, 0.0f, cSpecDate::WEATHER_RAIN, 0.0f, 0.1f},
        {"snow does not", iSoilwork::TYPE_SYUKAKU, 0.0f, 1.2f, 0.0f, cSpecDate::WEATHER_SNOW, 0.0f, 0.1f},
        {"never below 0", iSoilwork::TYPE_IKUSEI, 0.05f, 6.0f, 0.3f, 0, 0.0f, 0.0f},
        {"drying counts only after the hanging", iSoilwork::TYPE_HASAHOSHI, 0.5f, 6.0f, 0.0f, 0, 2.4f, 0.7f},
        {"drying before the hanging ended", iSoilwork::TYPE_HASAHOSHI, 0.5f, 6.0f, 0.0f, 0, -1.0f, 0.5f},
        {"drying up to 1", iSoilwork::TYPE_HASAHOSHI, 0.9f, 6.0f, 0.0f, 0, 24.0f, 1.0f},
        {"no drying after the drying step", iSoilwork::TYPE_DAKKOKU, 0.5f, 6.0f, 0.0f, 0, 24.0f, 0.5f},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        crop().reset();
        // The crop is placed in the phase that follows ripening, so the frames here test the
        // drying and pass no earlier growth phase.
        crop().setPhase(Phase::PHASE_SEIJYUKU);
        steps(c.mStep, c.mStep);
        crop().mDryRate = c.mStart;
        water().mVolume = c.mVolume;
        date().mClimates[1].mWeather = c.mWeather;
        // The clock still stands at the frame's start, so the frame's hours are added to measure
        // from its end. With -1 the hanging ends an hour after the frame.
        result().mHasagakeEndTime = static_cast<float>(date().getGameHours() + c.mHours - c.mHangingEndAgo);
        advance(c.mHours);
        EXPECT_NEAR(crop().mDryRate, c.mExpected, 1e-5);
    }
}

TEST_F(IneGrowUpdateTest, ANutrientShortageStopsGrowthWithinFiveHours) {
    // Nae_Base alone (no water) at weight 0.5 each frame; its row scaled by the NPK factor.
    const auto base = growRowOf("Nae_Base");
    // Puts the rate back to 0 and the target at the middle of phase 2, so every call gains the
    // same weight of 0.5 whatever its hours. The hours then act through the shortage alone.
    const auto gained = [&](float hours) {
        crop().mPhaseRate = 0.0f;
        crop().mOverrideProgress = 0.2f + 0.5f * 0.175f;
        fillQualities(1000.0);
        advance(hours);
        return crop().Potential[0] - 1000.0;
    };
    crop().setPhase(Phase::PHASE_NAE);
    // Without water Nae_Water does not act, which leaves a single row to compare with.
    water().mVolume = 0.0f;
    EXPECT_NEAR(gained(2.5f), base[0] * 0.5, 1e-3) << "all three present";
    // One nutrient at 0 is enough for a shortage, even with the two others at half.
    setNutorients(0.5f, 0.0f, 0.5f);
    // The factor falls evenly to 0 over five hours: 1 - 2.5 / 5 = 0.5. Beyond five it stays at 0
    // and does not turn negative.
    EXPECT_NEAR(gained(2.5f), base[0] * 0.5 * 0.5, 1e-3) << "2.5 hours without phosphorus";
    EXPECT_NEAR(crop().mNoNutorientElapse, 2.5f, 1e-5);
    EXPECT_NEAR(gained(2.5f), 0.0, 1e-3) << "5 hours";
    EXPECT_NEAR(gained(2.5f), 0.0, 1e-3) << "and beyond";
    setNutorients(0.5f, 0.5f, 0.5f);
    EXPECT_NEAR(gained(1.0f), base[0] * 0.5, 1e-3) << "back in the soil";
    // The running time of the shortage ends with the first frame that has all three nutrients,
    // while the total keeps the three frames of 2.5 hours.
    EXPECT_EQ(crop().mNoNutorientElapse, 0.0f);
    EXPECT_NEAR(crop().mNoNutorientTotal, 7.5f, 1e-5);
}

// --- growth codes ---

struct PADDY_T {
    // Goes to the water volume; below it are the three nutrients, then the crop's temperature
    // total and its night total.
    float mW = 0.0f;
    float mN = 0.5f;
    float mP = 0.5f;
    float mK = 0.5f;
    float mT = 0.0f;
    float mTn = 0.0f;
    uint8_t mWeather = 0;
    bool mbDucks = false;
    bool mbManure = false;
    // Moves the frame from noon to shortly after sunrise and makes it a second rice year.
    bool mbMorning = false;
    // Takes both stoppers out, so water can run through.
    bool mbThrough = false;
    float mKamemushi = 0.0f;
};

TEST_F(IneGrowUpdateTest, EachPhaseAddsItsGrowthCodes) {
    struct CASE_T {
        const char* mLabel;
        uint8_t mPhase;
        float mRate;  // reached from 0 in the frame, so the weight P
        PADDY_T mPaddy;
        std::vector<std::pair<const char*, double>> mWeights;
    };
    // Builds a paddy from the defaults and one edit, which keeps the table to the values that
    // matter.
    auto paddy = [](auto edit) {
        PADDY_T p;
        edit(p);
        return p;
    };
    // g1 = |Pn - e / 2| / (e / 2) with e = 0.5625 at half the nitrogen.
    const double much = 1.0 - 0.08125 / 0.28125;
    // Nitrogen of 0.3 measured on the way from 0.00001 up to 0.5, where the shortage ends: about
    // 0.4 of the weight.
    const double few = 1.0 - (0.3 - 0.00001) / 0.49999;
    // P is the rate reached in the frame. In phase 6 the first half is heading and the second
    // ripening, and there most codes weigh twice P: the base gets 0.5 at rate 0.25 and 1.5 at
    // 0.75, while the temperature codes stay at P. Rows named Temperature_Much lose a quarter for
    // each unit the temperature total is away from 0: 0.5 at 0, 0.375 at 1 or -1 and 0.125 at 3,
    // for P = 0.5.
    const std::vector<CASE_T> cases = {
        {"seedbed, shallow water",
         1,
         0.5f,
         paddy([](PADDY_T& p) { p.mW = 0.05f; }),
         {{"Nae_Base", 0.5}, {"Nae_Water", 0.25}}},
        {"planted, deep water",
         2,
         0.4f,
         paddy([](PADDY_T& p) { p.mW = 0.5f; }),
         {{"Nae_Base", 0.4}, {"Nae_Water", 0.4}}},
        {"tillering: deep, poor, sunny, warm, ducks",
         3,
         0.5f,
         paddy([](PADDY_T& p) {
             p.mW = 0.3f;
             // The sum of the three, 0.35, gives a mean of 0.117. Four times that is 0.467, and
             // with P = 0.5 the nutrient code weighs 0.233.
             p.mN = 0.1f;
             p.mP = 0.05f;
             p.mK = 0.2f;
             p.mT = 2.0f;
             p.mbDucks = true;
         }),
         {{"Bunketsu1_Base", 0.5},
          {"Bunketsu1_Water", 0.5},
          {"Bunketsu1_Water_Deep", 0.5 / 3.0},
          {"Bunketsu1_Nutorient", 0.5 * 4.0 * 0.35 / 3.0},
          {"Bunketsu1_NutorientP_Shortage", 0.4},
          {"Bunketsu1_Sun", 0.5},
          {"Bunketsu1_Aigamo", 0.5}}},
        {"tillering: manured, shallow, cloudy, cold",
         3,
         0.5f,
         paddy([](PADDY_T& p) {
             p.mW = 0.1f;
             // At the default nutrients four times the mean would be 2, but the nutrient code
             // stops at 1 and weighs P. The manure's doubling is not in the weights; it is applied
             // to the sum at the end.
             p.mbManure = true;
             // Under cloud the sun code is absent, while the clear default weather gives it the
             // full P.
             p.mWeather = cSpecDate::WEATHER_CLOUD;
             p.mT = -2.0f;
         }),
         {{"Bunketsu1_Base", 0.5},
          {"Bunketsu1_Water", 0.5},
          {"Bunketsu1_Nutorient", 0.5},
          {"Bunketsu1_Temperature_Cold", 0.125}}},
        {"tillering 2: some phosphorus, warm",
         4,
         0.5f,
         paddy([](PADDY_T& p) {
             p.mP = 0.6f;
             p.mW = 0.1f;
             p.mT = 1.0f;
         }),
         {{"Bunketsu2_Base", 0.5},
          {"Bunketsu2_NutorientP_Much", 0.3},
          {"Bunketsu2_Water_Sharrow", 1.0 / 3.0},
          {"Bunketsu2_Temperature_Hot", 0.075},
          {"Bunketsu2_Temperature_Much", 0.375}}},
        {"tillering 2: much phosphorus, dry, ducks",
         4,
         0.5f,
         paddy([](PADDY_T& p) {
             p.mP = 0.8f;
             // Ducks add their own code at full weight; the dry field adds no water code in this
             // phase.
             p.mbDucks = true;
         }),
         {{"Bunketsu2_Base", 0.5},
          {"Bunketsu2_NutorientP_Over", 0.1},
          {"Bunketsu2_Temperature_Much", 0.5},
          {"Bunketsu2_Aigamo", 0.5}}},
        {"tillering 3: drained, the morning after a cold night",
         5,
         0.5f,
         paddy([](PADDY_T& p) {
             p.mbMorning = true;
             // The cold of the night has a total of its own: -2 gives half of P to the night code,
             // while the ordinary total of -1 lowers Temperature_Much.
             p.mTn = -2.0f;
             p.mT = -1.0f;
         }),
         {{"Bunketsu3_Base", 0.5},
          {"Bunketsu3_Water_None", 0.5},
          {"Bunketsu3_Temperature_Much", 0.375},
          {"Bunketsu3_Temperature_NightCold", 0.25}}},
        {"tillering 3: deep on a hot day",
         5,
         0.5f,
         paddy([](PADDY_T& p) {
             p.mW = 0.3f;
             // A total of 3 leaves Temperature_Much a quarter of P and gives the hot day the other
             // three quarters.
             p.mT = 3.0f;
         }),
         {{"Bunketsu3_Base", 0.5},
          {"Bunketsu3_Water_Deep", 0.25},
          {"Bunketsu3_Temperature_Much", 0.125},
          {"Bunketsu3_Temperature_DayHot", 0.375}}},
        {"heading: little phosphorus, overflowing, ducks",
         6,
         0.25f,
         paddy([](PADDY_T& p) {
             p.mP = 0.2f;
             // A depth of 0.5 brings two codes at once, the full deep one and a third of P for
             // overflowing.
             p.mW = 0.5f;
             p.mbDucks = true;
         }),
         {{"Syussui_Base", 0.5},
          {"Syussui_NutorientP_Much", much * 0.5},
          {"Syussui_Water_Over", 0.5 / 3.0},
          {"Syussui_Water_Deep", 0.5},
          {"Syussui_Temperature_Much", 0.25},
          {"Syussui_Aigamo", 0.5}}},
        {"heading: rich phosphorus, dry, the morning",
         6,
         0.25f,
         paddy([](PADDY_T& p) {
             p.mN = 0.0f;
             // With no nitrogen at all, phosphorus of 0.9 counts as too much and no longer as
             // plenty, so the Over code replaces the Much code.
             p.mP = 0.9f;
             p.mT = 2.0f;
             p.mbMorning = true;
         }),
         {{"Syussui_Base", 0.5},
          {"Syussui_NutorientP_Over", 0.6 * 0.5},
          {"Syussui_Water_None", 0.5},
          {"Syussui_Temperature_Hot", 0.125},
          {"Syussui_Temperature_Much", 0.125}}},
        {"heading: shallow",
         6,
         0.25f,
         paddy([](PADDY_T& p) { p.mW = 0.1f; }),
         {{"Syussui_Base", 0.5},
          {"Syussui_NutorientP_Much", (1.0 - 0.21875 / 0.28125) * 0.5},
          {"Syussui_Water_Much", 0.5 * 2.0 / 3.0},
          {"Syussui_Temperature_Much", 0.25}}},
        {"ripening: much nitrogen, water through, a few stink bugs",
         6,
         0.75f,
         paddy([](PADDY_T& p) {
             // Nitrogen above 0.5 counts by its share of the upper half: (0.8 - 0.5) / 0.5 = 0.6.
             p.mN = 0.8f;
             p.mbThrough = true;
             // Stink bugs weigh from -1 upwards: an empty field gives -1, a population of 0.1
             // gives -0.6 and 0.55 gives 0.4, each times P. The code therefore acts with no bugs
             // present as well.
             p.mKamemushi = 0.1f;
         }),
         {{"Toujyuku_Base", 1.5},
          {"Toujyuku_NutorientN_Many", 0.6 * 1.5},
          {"Toujyuku_Water_None", 1.5},
          {"Toujyuku_Water_Through", 1.5},
          {"Toujyuku_Water_ThroughHot", 0.5 * 0.75},
          {"Toujyuku_Temperature_Much", 0.75},
          {"Toujyuku_Kamemushi", -0.6 * 0.75}}},
        {"ripening: little nitrogen, deep, cool, many stink bugs",
         6,
         0.75f,
         paddy([](PADDY_T& p) {
             p.mN = 0.3f;
             p.mW = 0.3f;
             p.mT = -1.0f;
             p.mKamemushi = 0.55f;
         }),
         {{"Toujyuku_Base", 1.5},
          {"Toujyuku_NutorientN_Few", few * 1.5},
          {"Toujyuku_Water_Deep", 0.5},
          {"Toujyuku_Temperature_Cold", 0.25 * 0.75},
          {"Toujyuku_Temperature_Much", 0.75 * 0.75},
          {"Toujyuku_Kamemushi", 0.4 * 0.75}}},
        {"ripening: no nitrogen, stoppers in",
         6,
         0.75f,
         paddy([](PADDY_T& p) { p.mN = 0.0f; }),
         {{"Toujyuku_Base", 1.5},
          {"Toujyuku_NutorientN_None", 1.5},
          {"Toujyuku_Water_None", 1.5},
          {"Toujyuku_Temperature_Much", 0.75},
          {"Toujyuku_Kamemushi", -0.75}}},
        {"ripe: no codes", 7, 0.5f, PADDY_T{}, {}},
    };
    setDeviation(2.0f);
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        const PADDY_T& p = c.mPaddy;
        // The hour after sunrise matters only once nights hold the progress, so a morning case
        // needs a harvest behind it. 1.7 hours lies inside the catch-up time.
        tanbo().mHarvestCount = p.mbMorning ? 1 : 0;
        setDate(1, 1, 0, p.mbMorning ? cSpecDate::kSunriseHours[3] + 1.7f : 12.0f);
        setDeviation(2.0f);
        crop().reset();
        // Started and placed by hand instead of through setPhase, so neither a new birth nor the
        // yearly boost touches the crop.
        crop().mbStart = true;
        crop().mPhase = c.mPhase;
        const float low = cSpecTanboIneGrow::kPhaseThresholds[c.mPhase];
        // The threshold after phase 8 is not read; a width of 1 is used there.
        const float high = c.mPhase < 8 ? cSpecTanboIneGrow::kPhaseThresholds[c.mPhase + 1] : low + 1.0f;
        // Turns the wanted rate back into a progress: phase 6 at 0.25 is 0.75 + 0.25 x 0.25 =
        // 0.8125.
        crop().mOverrideProgress = low + c.mRate * (high - low);
        crop().mTotalTemperature = p.mT;
        crop().mNightTotalTemperature = p.mTn;
        fillQualities(1000.0);
        water().mVolume = p.mW;
        water().mbStopperIn = water().mbStopperOut = !p.mbThrough;
        setNutorients(p.mN, p.mP, p.mK);
        date().mClimates[1].mWeather = p.mWeather;
        mSpec->getNpc()->mAigamoFlag = p.mbDucks ? 1 : 0;
        // Cleared first, as the manured case would otherwise double the cases after it.
        manure().ManuringBegin = GAMEDATE_T{};
        if (p.mbManure) spreadManure(0, 0);
        soil().Lives[iSpecTanboLive::KIND_KAMEMUSHI]->mPopulation = p.mKamemushi;

        // Zero hours still grow the crop, because the weight comes from the change in rate and not
        // from time. Water, nutrients and temperature have no time to drift from the values set
        // above.
        advance(0.0f);
        // If the phase had moved on, the codes of two phases would mix and the sums below would
        // mean nothing.
        ASSERT_EQ(crop().mPhase, c.mPhase);
        for (uint8_t i = 0; i < 6; ++i) {
            double expected = 0.0;
            for (const auto& [code, weight] : c.mWeights) expected += growRowOf(code)[i] * weight;
            // The manure doubles what it acts on; improve adds no negative gain.
            expected = std::max(0.0, expected * (p.mbManure ? 2.0 : 1.0));
            // The tolerance grows with the gain, because the larger sums carry larger rounding
            // errors.
            EXPECT_NEAR(crop().Potential[i] - 1000.0, expected, 1e-3 * (1.0 + expected))
                << "quality " << int(i);
        }
    }
}

TEST_F(IneGrowUpdateTest, RipeningMarksTheSeasonResultOnce) {
    const auto ripen = [&](float n) {
        crop().mbStart = true;
        crop().mPhase = Phase::PHASE_SYUSSUI;
        crop().mPhaseRate = 0.0f;
        // Rate 0.6 of phase 6, in its ripening half. Putting the rate back to 0 lets the same crop
        // ripen again on the next call.
        crop().mOverrideProgress = 0.75f + 0.6f * 0.25f;
        setNutorients(n, 0.5f, 0.5f);
        advance(0.0f);
    };
    // NaN marks a season whose ripening temperature has not been taken yet.
    ASSERT_TRUE(std::isnan(result().mSeijyuku_TemperatureDiff));
    setDeviation(1.5f);
    ripen(0.8f);
    EXPECT_NEAR(result().mSeijyuku_TemperatureDiff, 1.5f, 1e-4);
    EXPECT_EQ(result().mFlag & cSpecTanboResult::FLAG_EXCESS_NITROGEN, 0u) << "n = 0.6";
    setDeviation(3.0f);
    // Nitrogen counts as its share above 0.5, so 0.875 gives 0.375 / 0.5 = 0.75, and the mark's
    // limit lies between 0.6 and 0.75. The nitrogen is looked at again in this second frame
    // although the temperature is already taken.
    ripen(0.875f);
    EXPECT_NEAR(result().mSeijyuku_TemperatureDiff, 1.5f, 1e-4) << "taken once";
    EXPECT_NE(result().mFlag & cSpecTanboResult::FLAG_EXCESS_NITROGEN, 0u) << "n = 0.75";

    // Heading does not ripen.
    result().reset();
    crop().mbStart = true;
    crop().mPhase = Phase::PHASE_SYUSSUI;
    crop().mPhaseRate = 0.0f;
    crop().mOverrideProgress = 0.8f;
    // Full nitrogen would surely set the mark if this frame counted as ripening, but a progress of
    // 0.8 is rate 0.2, still heading.
    setNutorients(1.0f, 0.5f, 0.5f);
    advance(0.0f);
    EXPECT_TRUE(std::isnan(result().mSeijyuku_TemperatureDiff));
    EXPECT_EQ(result().mFlag, 0u);
}

class IneGrowMissingCodeTest : public GrowthFixture {
protected:
    // The fixture leaves this code out of the growth table.
    std::vector<std::string> missingCodes() const override { return {"Nae_Water"}; }
};

TEST_F(IneGrowMissingCodeTest, AMissingCodeIsLoggedAndAddsNothing) {
    crop().setPhase(Phase::PHASE_NAE);
    crop().mOverrideProgress = 0.2f + 0.5f * 0.175f;
    // Deep water makes the phase ask for Nae_Water; on a dry field the absent code would not come
    // up.
    water().mVolume = 0.5f;
    fillQualities(1000.0);
    mark();
    advance(0.0f);
    EXPECT_TRUE(contains(logSinceMark(), "cSwPrmGrow::apply: Code not found"));
    const auto base = growRowOf("Nae_Base");
    // The other code of the same frame still counts, so the failed lookup skips its own row alone.
    for (uint8_t i = 0; i < 6; ++i) EXPECT_NEAR(crop().Potential[i], 1000.0 + base[i] * 0.5, 1e-3);
}

TEST_F(IneGrowUpdateTest, LiveAndStateBuffsScaleTheGains) {
    // Imochi's row halves yield and taste; a Kaeru population multiplies yield by up to 1.5.
    const auto base = growRowOf("Nae_Base");
    const auto grow = [&] {
        crop().mbStart = true;
        crop().mPhase = Phase::PHASE_NAE;
        crop().mPhaseRate = 0.0f;
        crop().mOverrideProgress = 0.2f + 0.5f * 0.175f;
        fillQualities(1000.0);
        advance(0.0f);
    };
    setFlag("FreePlay");
    tanbo().mHarvestCount = 2;  // no assist: the damage states keep their onsets
    // Half the onset gives half of the row's effect: a halving becomes a factor of 0.75.
    crop().States[cSpecTanboIneState::TYPE_IMOCHI].mOnset = 0.5;
    soil().Lives[iSpecTanboLive::KIND_KAERU]->mPopulation = 1.0;
    grow();
    // The two factors multiply, 0.75 x 1.5 = 1.125 for yield. Taste gets the 0.75 alone, and
    // hardness neither.
    EXPECT_NEAR(crop().Potential[0] - 1000.0, base[0] * 0.5 * 0.75 * 1.5, 1e-3);
    EXPECT_NEAR(crop().Potential[1] - 1000.0, base[1] * 0.5 * 0.75, 1e-3);
    EXPECT_NEAR(crop().Potential[2] - 1000.0, base[2] * 0.5, 1e-3);
}

// A 0 population or onset under a negative power is infinite, and 0 x infinity is NaN.
class IneGrowNegativePowerTest : public GrowthFixture {
protected:
    void editTables() override {
        GrowthFixture::editTables();
        mVarious = tools::cCsvTableWriter({"Code", "Type", "Values"});
        various("Soil_Nutorient_Capacity", "float", "4000");
        // A rate of 100 per unit of gain, so even a small gain that slipped through would be plain
        // to see.
        various("Ine_ImprovePotential_Base", "float", "100");
        various("Ine_ImprovePotential_Soilwork", "float", "1");
        various("LiveState_Power", "float", "-1");
    }
};

TEST_F(IneGrowNegativePowerTest, AnInfiniteBuffCountsZero) {
    float buff[6];
    // Fills one factor per quality. A factor that is not finite has to come out as 0, which stops
    // growth instead of spoiling the quality for good.
    crop().getStateBuff(buff);
    // Imochi's row at an infinite weight: -infinity for yield and taste, NaN for the rest.
    for (float factor : buff) EXPECT_EQ(factor, 0.0f);
    crop().getLiveBuff(buff);
    for (float factor : buff) EXPECT_EQ(factor, 0.0f);
    crop().setPhase(Phase::PHASE_NAE);
    crop().mOverrideProgress = 0.3f;
    fillQualities(1000.0);
    advance(1.0f);
    for (double q : crop().Potential) EXPECT_EQ(q, 1000.0);
    double gains[6] = {1, 1, 1, 1, 1, 1};
    // The same guard by the direct route: without it the gain of 1 would add 100 or leave
    // something that is not a number.
    crop().improve(gains, cSpecTanboIneGrow::IMPROVE_STATE);
    EXPECT_EQ(crop().Potential[0], 1000.0);
    for (double q : crop().Potential) EXPECT_TRUE(std::isfinite(q));
}

// --- the daily record ---

TEST_F(IneGrowUpdateTest, TheDailyRecordFollowsSunrise) {
    // Needed for the daily report; the record itself is made without it, as the last steps show.
    mWorld.mbActionProcess = true;
    crop().setPhase(Phase::PHASE_NAE);
    const float xp = tanbo().SoilworkXp[3];
    // The fraction shows how a record is stored: 123.7 is cut to 123 and not rounded.
    fillQualities(123.7);
    advance(0.5f);  // 12:30 of the first day: the crop's first record
    // The two records take turns. The first goes to index 1, the next to 0, so the previous day
    // stays readable beside the new one.
    EXPECT_EQ(crop().mRecordIndex, 1);
    EXPECT_EQ(crop().ParameterRecords[1][0], 123);
    EXPECT_EQ(crop().mRecordDay, static_cast<uint32_t>(date().getDayIndex()));
    EXPECT_EQ(mWorld.mDailyReports, 0) << "no report for the first record";
    // Every new record also earns 60 points for the work at index 3, even the first, which brings
    // no report.
    EXPECT_FLOAT_EQ(tanbo().SoilworkXp[3], xp + 60.0f);

    fillQualities(200.0);
    // The calendar day has changed, but a record's day begins at sunrise, so nothing new is
    // written yet.
    advance(12.0f);  // 00:30, before sunrise
    EXPECT_EQ(crop().mRecordIndex, 1);
    advance(6.0f);  // 06:30, past sunrise
    EXPECT_EQ(crop().mRecordIndex, 0);
    EXPECT_EQ(crop().ParameterRecords[0][0], 200);
    EXPECT_EQ(crop().ParameterRecords[1][0], 123) << "yesterday's";
    EXPECT_EQ(mWorld.mDailyReports, 1);
    EXPECT_FLOAT_EQ(tanbo().SoilworkXp[3], xp + 120.0f);
    advance(1.0f);
    EXPECT_EQ(mWorld.mDailyReports, 1) << "once a day";

    // Bit 10 of the action flags holds the report back. The record must go on, or the two days
    // kept would no longer follow each other.
    mWorld.mActionFlags = 1u << 10;
    advance(24.0f);
    EXPECT_EQ(mWorld.mDailyReports, 1) << "held back by the action process";
    EXPECT_EQ(crop().mRecordIndex, 1) << "recorded all the same";
    mWorld.mActionFlags = 0;
    mWorld.mbActionProcess = false;
    advance(24.0f);
    EXPECT_EQ(mWorld.mDailyReports, 1) << "no action process";
    mWorld.mbActionProcess = true;
    // The report process is on again here, so the harvest step alone has to be the reason for
    // silence.
    steps(iSoilwork::TYPE_HASAGAKE, iSoilwork::TYPE_HASAGAKE);
    advance(24.0f);
    EXPECT_EQ(mWorld.mDailyReports, 1) << "not after the harvest step";
}

// --- the debug print ---

TEST_F(IneGrowUpdateTest, DebugPrintShowsTheCropAndItsBuffs) {
    Vx::sPrint print;
    // The print keeps text in pieces, so they are joined until a newline ends a line. Ending the
    // frame empties the print, and the next call then sees new text alone.
    const auto lines = [&print] {
        std::vector<std::string> texts;
        std::string line;
        for (const auto& command : print.getCommands()) {
            line += command.mText;
            if (!line.empty() && line.back() == '\n') {
                texts.push_back(line);
                line.clear();
            }
        }
        print.endFrame();
        return texts;
    };
    crop().setPhase(Phase::PHASE_NAE);
    fillQualities(321.0);
    crop().mPhaseRate = 0.5f;
    crop().mDryRate = 0.125f;
    // Two onsets from different groups: one has to show under Good as 80%, the other under Sick as
    // 30%, with the rest at 0.
    crop().States[cSpecTanboIneState::TYPE_NAKABOSHI].mOnset = 0.8;
    crop().States[cSpecTanboIneState::TYPE_BAKANAE].mOnset = 0.3;
    crop().debugPrint();
    const auto text = lines();
    ASSERT_EQ(text.size(), 13u);
    EXPECT_EQ(text[0], "[Ine]      Yiel Tast Hard Visc Appe Frag\n");
    EXPECT_EQ(text[1], "Potential:  321  321  321  321  321  321\n");
    EXPECT_EQ(text[2], "Progress : 0.200\n");
    EXPECT_EQ(text[3], "Phase    : Nae(2)  50.0%\n");
    EXPECT_EQ(text[4], "DryRate  : 0.125\n");
    // Placing a crop in phase 2 back-dates it by 0.1 of a year, 28.8 hours, half of them in the
    // sun: 14.40. The rest of the line is left open.
    EXPECT_EQ(text[5].rfind("Sunshine : 14.40(50%)  Temperature: 0.00(Std:0.00)", 0), 0u) << text[5];
    EXPECT_EQ(text[6], "NoNutorient: 0.00,0.00\n");
    EXPECT_EQ(text[7], "  Good : Naka \n");
    EXPECT_EQ(text[8], " 80% \n");
    EXPECT_EQ(text[9], "   Bad : Toch Desu Touf Enga Kouo Kajy Shir Douw \n");
    EXPECT_EQ(text[10], "  0%   0%   0%   0%   0%   0%   0%   0% \n");
    EXPECT_EQ(text[11], "  Sick : Imoc Shim Susu Tsub Hant Baka \n");
    EXPECT_EQ(text[12], "  0%   0%   0%   0%   0%  30% \n");

    // A phase past the named ones prints its number in place of the name instead of reading beyond
    // the list of names.
    crop().mPhase = 12;
    crop().debugPrint();
    EXPECT_EQ(lines()[3], "Phase    : 12(12)  50.0%\n") << "a damaged save's phase";

    // The buff table each frame of the growing season.
    crop().mPhase = Phase::PHASE_NAE;
    // The buff table is printed by the update itself, not by debugPrint(), so it takes this switch
    // and a frame.
    crop().mbDebug = true;
    advance(0.0f);
    const auto buffs = lines();
    // A lower bound, since other parts may print in the same frame; the table has to come first.
    ASSERT_GE(buffs.size(), 5u);
    EXPECT_EQ(buffs[0], "[Buff] Yield     Taste     Hardness  Viscose   Appearanc Fragrance\n");
    EXPECT_EQ(buffs[1].rfind("Live   100.00%   ", 0), 0u) << buffs[1];
    EXPECT_EQ(buffs[2].rfind("State  100.00%   ", 0), 0u) << buffs[2];
    EXPECT_EQ(buffs[3].rfind("NPK    100.00%   ", 0), 0u) << buffs[3];
    EXPECT_EQ(buffs[4].rfind("Total  100.00%   ", 0), 0u) << buffs[4];
}

// --- a whole summer through the paddy's own frames ---

TEST_F(IneGrowUpdateTest, ACropGrowsFromPlantingToRipening) {
    recipe(iSoilwork::TYPE_IKUSEI, {});
    tanbo().clearSoilworks();
    // The work list is emptied first, so growing is the one step and no harvest step can stop the
    // progress.
    tanbo().addSoilwork(iSoilwork::TYPE_IKUSEI);
    setDate(1, 0, 2, 12.0f);
    water().mVolume = 0.2f;
    // Holds the water level, so the crop does not fall dry during the run.
    water().mbHold = true;
    crop().reset();
    crop().setPhase(Phase::PHASE_NAE);
    // The qualities at planting, for the comparison at the end.
    std::array<double, 6> planted;
    std::copy(std::begin(crop().Potential), std::end(crop().Potential), planted.begin());
    runClock(0.5f);
    uint8_t lastPhase = crop().mPhase;
    int frames = 0;
    // At half an hour a frame about 230 frames are needed. The limit of 1000 makes a crop that
    // stopped growing fail the checks below instead of looping forever.
    while (crop().mPhase < Phase::PHASE_SEIJYUKU && frames < 1000) {
        std::array<double, 6> before;
        std::copy(std::begin(crop().Potential), std::end(crop().Potential), before.begin());
        frame();
        ++frames;
        ASSERT_GE(crop().mPhase, lastPhase);
        lastPhase = crop().mPhase;
        for (uint8_t i = 0; i < 6; ++i) {
            ASSERT_TRUE(std::isfinite(crop().Potential[i])) << "frame " << frames;
            // improve() drops negative gains, so no frame may lower a quality, whatever the codes
            // and buffs give.
            ASSERT_GE(crop().Potential[i], before[i]) << "frame " << frames;
        }
        // Onsets feed the next frame's factors, so a value that is not finite is caught in the
        // frame where it arises.
        for (const cSpecTanboIneState& state : crop().States) ASSERT_TRUE(std::isfinite(state.mOnset));
        ASSERT_TRUE(std::isfinite(crop().mPhaseRate) && std::isfinite(crop().mDryRate));
        ASSERT_TRUE(std::isfinite(crop().mTotalTemperature) && std::isfinite(crop().mSunshineHours));
    }
    EXPECT_EQ(crop().mPhase, Phase::PHASE_SEIJYUKU);
    // 0.8 of progress at 2 a year: 115.2 hours.
    EXPECT_NEAR(frames * 0.5, 115.2, 2.0);
    // The margin of 10 asks for real growth in each quality and not a trace of it.
    for (uint8_t i = 0; i < 6; ++i) EXPECT_GT(crop().Potential[i], planted[i] + 10.0) << "quality " << int(i);
    EXPECT_GT(crop().mSunshineHours, 0.0f);
    EXPECT_GT(crop().mTotalTemperature, 0.0);
    EXPECT_GT(result().IkuseiInfoes[3].mTotalTime, 0.0) << "heading's growth record";
    EXPECT_NE(crop().mRecordDay, 0u);
}

}  // namespace
}  // namespace yoha::test
