/*
 * Checks how a paddy crop's damage states gain and lose onset, the measure of how far each has
 * gone. Most tests build a frame, a snapshot of the paddy for one time step, pass it to a state's
 * update and compare the change in onset with a sum worked out by hand from the fixture's rows.
 * States can feed one another through the crop's shared States array, so a test that needs a
 * neighbour's onset has to set it before the update. Other tests cover how a frame is read from
 * the paddy, how the onset scales the crop's gains, and the one-off additions and random rolls
 * made outside update. Two derived fixtures swap in other rows to test exact rounding and a zero
 * temperature scale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "GrowthFixture.h"

namespace yoha::test {
namespace {

using State = cSpecTanboIneState;
using Phase = cSpecTanboIneGrow::PHASE;

// The damage states on a frame of 0.24 hours (d = 0.01), every row A = 1, B = 2, so that a
// term L(x) x d adds (1 + x) / 100; the salt-water selection's row is (0.1, 0.2) and the
// cracked grains' rows are (1, 2), (10, 20) and (100, 200) so that each shows.
class IneStateTest : public GrowthFixture {
protected:
    // A derived fixture overrides this again to supply its own rows, so every expected number in a
    // test belongs to the rows of that test's fixture.
    std::vector<std::vector<std::string>> stateRows() const override {
        return {{"Engai_Add_SenbetsuShio", "0.1", "0.2"}, {"Douwaremai_Add_Syukaku", "10", "20"},
                {"Douwaremai_Add_DayTime", "100", "200"}, {"Bakanae_Base", "0", "1"},
                {"Bakanae_Sub_Doro", "0.5", "1"},         {"Bakanae_Sub_Shio", "0.25", "1"},
                {"Bakanae_Temperature", "4", "0"}};
    }

    // A frame on the growing crop in the growing step, nothing in the paddy: sun all day,
    // planted on day 5 at a middle interval, tilled, no assist, normal difficulty.
    State::FRAME_T baseFrame() {
        // The cases rely on whatever is not assigned below, such as salt, wind, immunity and
        // manure, being neutral in a fresh frame.
        State::FRAME_T f;
        f.mpCrop = &crop();
        // Hours and days describe the same span, 0.24 / 24 = 0.01, and must be changed together.
        // Some terms scale with the hours, such as drainage and toxic manure, and others with the
        // days, so a mismatch would skew one kind only.
        f.mHours = 0.24f;
        f.mDays = 0.01;
        f.mStep = iSoilwork::TYPE_IKUSEI;
        // Season 1 is the summer that the blast and stripe cases need; the autumn cases switch to
        // 2.
        f.mSeason = 1;
        f.mDayOfSeason = 0;
        f.mSunshine = 1.0f;
        f.mHot = 0.0f;
        f.mDense = 0.0f;
        f.mEarly = 0.0f;
        f.mLate = 0.0f;
        // A little standing water, enough to keep the drainage state from rising; the drained
        // cases set it to 0.
        f.mVolume = 0.1f;
        return f;
    }
    // The change one update of a state makes from a start onset.
    double incrementOf(uint8_t type, const State::FRAME_T& f, double start = 0.5) {
        // The state is taken by reference from the crop, so the new onset and trend stay there for
        // later checks. The default start of 0.5 leaves room to move both ways, so a falling onset
        // shows its full step.
        State& state = crop().States[type];
        state.mOnset = start;
        state.update(f);
        return state.mOnset - start;
    }
};

// Runs one update per row of the table and checks both the size and the sign of the change. The
// expected sums keep one number per term, so that a failing case can be traced to the term that
// moved.
TEST_F(IneStateTest, EachRuleAddsItsTerms) {
    struct CASE_T {
        const char* mLabel;
        uint8_t mType;
        uint8_t mPhase;
        // Runs after the crop has been reset and the frame built, so it may alter either; the
        // lambdas that capture this change the crop itself.
        std::function<void(State::FRAME_T&)> mSetup;
        double mIncrement;
    };
    const auto none = [](State::FRAME_T&) {};
    const std::vector<CASE_T> cases = {
        {"drainage: drained in tillering 3", State::TYPE_NAKABOSHI, 5,
         [](State::FRAME_T& f) { f.mVolume = 0.0f; }, 0.24},
        {"drainage: water stands", State::TYPE_NAKABOSHI, 5, none, 0.0},
        {"drainage: another phase", State::TYPE_NAKABOSHI, 4, [](State::FRAME_T& f) { f.mVolume = 0.0f; },
         0.0},
        {"overgrowth", State::TYPE_TOCHOU, 3,
         [](State::FRAME_T& f) {
             // Three terms add up here: the excess gives 1 + 0.5, the density 1 + 0.25 and the
             // weak sun the last 1.5. With the plain base frame each of them would be 1, which is
             // the 0.03 in the next case.
             f.mNutorientExcess[0] = 0.5f;
             f.mDense = 0.25f;
             f.mSunshine = 0.25f;
         },
         (1.5 + 1.25 + 1.5) / 100.0},
        {"overgrowth: toxic manure with a tonic", State::TYPE_TOCHOU, 3,
         [](State::FRAME_T& f) {
             // The toxic share is charged by the hour, 0.5 x 0.24 = 0.12, while the flag bit takes
             // off a day-scaled 0.01. Starting from 0.03, the onset falls by 0.10.
             f.mbManuring = true;
             f.mToxic = 0.5f;
             f.mManureFlag = 1u << 3;
         },
         0.03 - 0.12 - 0.01},
        {"overgrowth: past the harvest step", State::TYPE_TOCHOU, 3,
         [](State::FRAME_T& f) { f.mStep = iSoilwork::TYPE_HASAGAKE; }, 0.0},
        {"stunting", State::TYPE_DESUKUMI, 5,
         [this](State::FRAME_T&) {
             // The overgrowth onset of 0.4 enters the stunting sum as 1.4, and the elapsed time
             // without nutrients gives the 1.5.
             crop().States[State::TYPE_TOCHOU].mOnset = 0.4;
             crop().mNoNutorientElapse = 4.0f;
         },
         (1.4 + 1.5) / 100.0},
        {"stunting: not while heading", State::TYPE_DESUKUMI, 6, none, 0.0},
        {"lodging: wind on weeds and overgrowth", State::TYPE_TOUFUKU, 3,
         [this](State::FRAME_T& f) {
             // The 6.7 is 1.2 from the overgrowth onset, 1.5 from the weeds and 4 from the wind.
             // That sum is doubled before the water's 1.5 is taken off, so (13.4 - 1.5) / 100 =
             // 0.119.
             crop().States[State::TYPE_TOCHOU].mOnset = 0.2;
             f.mPopulation[iSpecTanboLive::KIND_AOMIDORO] = 0.5f;
             f.mWind = 3.0f;
             f.mVolume = 0.3f;
         },
         (6.7 * 2.0 - 1.5) / 100.0},
        {"lodging: deep water holds it up, at least 0", State::TYPE_TOUFUKU, 3,
         [](State::FRAME_T& f) {
             // The onset starts at 0.5 and still does not drop, so the floor of 0 applies to the
             // change of this step and not merely to the onset.
             f.mWind = -3.0f;
             f.mVolume = 0.4f;
         },
         0.0},
        {"salt damage: salt", State::TYPE_ENGAI, 4, [](State::FRAME_T& f) { f.mSalt = 0.5f; }, 0.015},
        {"salt damage: washed out", State::TYPE_ENGAI, 4,
         [](State::FRAME_T& f) {
             // Salt adds 1.5 x 0.01, but the washing works by the hour and takes a whole 0.24, so
             // it outweighs the salt by far.
             f.mSalt = 0.5f;
             f.mbWet = true;
         },
         0.015 - 0.24},
        {"heat damage", State::TYPE_KOUONSHOGAI, 6, [](State::FRAME_T& f) { f.mSunshine = 0.25f; },
         (1.5 + 1.5) / 100.0},
        {"heat damage: not before heading", State::TYPE_KOUONSHOGAI, 5, none, 0.0},
        {"overgrowth by nutrients, undrained in tillering 3", State::TYPE_KAJYOSEIIKU, 5,
         [](State::FRAME_T& f) { f.mNutorientExcess[2] = 1.0f; }, (1 + 1 + 2 + 1) / 100.0},
        {"overgrowth by nutrients, drained", State::TYPE_KAJYOSEIIKU, 5,
         [this](State::FRAME_T&) { crop().States[State::TYPE_NAKABOSHI].mOnset = 0.5; }, (3.0 - 1.5) / 100.0},
        {"overgrowth by nutrients: conditioner", State::TYPE_KAJYOSEIIKU, 4,
         [](State::FRAME_T& f) {
             // The three nutrient terms give 0.03 even without any excess, and the conditioner's
             // bit takes 0.01 off.
             f.mbManuring = true;
             f.mManureFlag = 1u << 4;
         },
         0.02},
        {"white grains, planted early", State::TYPE_SHIRATAMAI, 6,
         [this](State::FRAME_T& f) {
             // With a phase rate of 0.6 the terms count, while the next case gets nothing at 0.4,
             // so the rule sets in somewhere between the two.
             crop().mPhaseRate = 0.6f;
             f.mEarly = 1.0f;
         },
         0.05},
        {"white grains: early heading", State::TYPE_SHIRATAMAI, 6,
         [this](State::FRAME_T&) { crop().mPhaseRate = 0.4f; }, 0.0},
        {"cracked grains: no time rule", State::TYPE_DOUWAREMAI, 6, none, 0.0},
        {"blast in summer", State::TYPE_IMOCHI, 4, none, 0.05},
        {"blast: salt-water selection, unploughed, immune soil", State::TYPE_IMOCHI, 4,
         [](State::FRAME_T& f) {
             // Five terms of 1 form the summer base of 0.05, and the deductions come off that sum.
             // The soil's 0.5 is the immunity times the row's value at the lodging onset, which is
             // 0 after the reset: 0.5 x 1.
             f.mSelectionTool = 3;
             f.mSelectionRate = 0.5f;
             f.mNoPlow = 1.0f;
             f.mImmunity = 0.5f;
         },
         (5.0 - 1.75 - 1.0 - 0.5) / 100.0},
        {"blast: toxic manure", State::TYPE_IMOCHI, 4,
         [](State::FRAME_T& f) {
             // The sign differs from overgrowth: there the same toxic share of 0.5 x 0.24 = 0.12
             // is subtracted, here it is added.
             f.mbManuring = true;
             f.mToxic = 0.5f;
         },
         0.05 + 0.12},
        {"blast: antibiotic", State::TYPE_IMOCHI, 4,
         [](State::FRAME_T& f) {
             f.mbManuring = true;
             f.mManureFlag = 1u << 2;
         },
         0.04},
        {"blast: not in autumn", State::TYPE_IMOCHI, 4, [](State::FRAME_T& f) { f.mSeason = 2; }, 0.0},
        {"stripe", State::TYPE_SHIMAHAGARE, 4, none, 0.05},
        {"stripe: plant hoppers", State::TYPE_SHIMAHAGARE, 4,
         [](State::FRAME_T& f) { f.mPopulation[iSpecTanboLive::KIND_UNKA] = 1.0f; }, 0.06},
        {"sooty mould, late summer", State::TYPE_SUSU, 6,
         [](State::FRAME_T& f) {
             f.mDayOfSeason = 2;
             f.mLate = 1.0f;
         },
         0.04},
        {"sooty mould: summer's first day", State::TYPE_SUSU, 6, none, 0.0},
        {"hopper burn, early autumn", State::TYPE_TSUBOGARE, 6,
         [](State::FRAME_T& f) {
             f.mSeason = 2;
             f.mDayOfSeason = 1;
             f.mVolume = 0.3f;
         },
         0.055},
        {"hopper burn: autumn's last day", State::TYPE_TSUBOGARE, 6,
         [](State::FRAME_T& f) {
             f.mSeason = 2;
             f.mDayOfSeason = 2;
         },
         0.0},
        {"spotted grains, no cure", State::TYPE_HANTENMAI, 7,
         [](State::FRAME_T& f) {
             f.mbManuring = true;
             f.mManureFlag = 1u << 2;
         },
         0.04},
        {"seedling disease: only its cure", State::TYPE_BAKANAE, 4,
         [](State::FRAME_T& f) {
             // Time alone does not raise this state, so the cure is the whole change and the onset
             // falls by 0.01.
             f.mbManuring = true;
             f.mManureFlag = 1u << 2;
         },
         -0.01},
        {"seedling disease: no manure", State::TYPE_BAKANAE, 4, none, 0.0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Must come before the setup. It clears the onsets and phase rate left by the previous
        // case, and run later it would wipe what the setup puts into the crop.
        crop().reset();
        crop().mPhase = c.mPhase;
        State::FRAME_T f = baseFrame();
        c.mSetup(f);
        EXPECT_NEAR(incrementOf(c.mType, f), c.mIncrement, 1e-6);
        // The trend must carry the sign of the change, including 0 when nothing moved.
        const int8_t trend = c.mIncrement > 0.0 ? 1 : c.mIncrement < 0.0 ? -1 : 0;
        EXPECT_EQ(crop().States[c.mType].mTrend, trend);
    }
}

TEST_F(IneStateTest, AssistDifficultyAndTimeShapeTheUpdate) {
    crop().mPhase = Phase::PHASE_BUNKETSU3;
    State::FRAME_T f = baseFrame();
    f.mVolume = 0.0f;

    // The assist bit holds every disorder and disease at 0 while drainage still rises.
    f.mAssistFlags = 0x04;
    // Onset and trend start away from 0, so that the zeros checked below can only come from the
    // update.
    for (State& state : crop().States) {
        state.mOnset = 0.5;
        state.mTrend = 1;
        state.update(f);
    }
    // State 0 is drainage, which gains its full 0.24 hours on top of 0.5 despite the assist bit.
    EXPECT_NEAR(crop().States[0].mOnset, 0.74, 1e-6);
    for (uint8_t t = 1; t < State::TYPE_COUNT; ++t) {
        EXPECT_EQ(crop().States[t].mOnset, 0.0) << int(t);
        EXPECT_EQ(crop().States[t].mTrend, 0) << int(t);
    }
    f.mAssistFlags = 0;

    // Before the growing step nothing moves, trends included.
    State::FRAME_T before = f;
    before.mStep = iSoilwork::TYPE_YOHA;
    // A value that a drained frame would not leave behind, since drainage would rise and set the
    // trend to 1.
    crop().States[0].mTrend = -1;
    EXPECT_EQ(incrementOf(State::TYPE_NAKABOSHI, before), 0.0);
    EXPECT_EQ(crop().States[0].mTrend, -1);

    // Easy halves a rising disorder, not a falling one, and never drainage.
    f.mbEasy = true;
    EXPECT_NEAR(incrementOf(State::TYPE_NAKABOSHI, f), 0.24, 1e-6);
    // Stripe gains 0.05 in this frame at normal difficulty, so half of it is 0.025.
    EXPECT_NEAR(incrementOf(State::TYPE_SHIMAHAGARE, f), 0.025, 1e-6);
    f.mbManuring = true;
    f.mManureFlag = 1u << 2;
    EXPECT_NEAR(incrementOf(State::TYPE_BAKANAE, f), -0.01, 1e-6);
    f = baseFrame();

    // A frame without time keeps the trend, even when the once-per-crop term moves the onset.
    crop().mPhase = Phase::PHASE_BUNKETSU2;
    // A cleared flag means that the selection has not been counted for this crop yet; the update
    // below marks it, and the following check relies on that.
    crop().States[State::TYPE_ENGAI].mFlag = 0;
    crop().States[State::TYPE_ENGAI].mTrend = -1;
    f.mHours = 0.0f;
    f.mDays = 0.0;
    f.mSelectionTool = 3;
    f.mSelectionRate = 1.0f;
    // A selection rate of 1 picks the second value of the row (0.1, 0.2). No time passes, so
    // nothing else contributes.
    EXPECT_NEAR(incrementOf(State::TYPE_ENGAI, f, 0.0), 0.2, 1e-6);
    EXPECT_EQ(crop().States[State::TYPE_ENGAI].mTrend, -1);
    // The salt-water selection counts once per crop.
    f = baseFrame();
    f.mSelectionTool = 3;
    f.mSelectionRate = 1.0f;
    // Only the ordinary day-scaled term is left, 1 x 0.01, although the frame still reports the
    // selection. After the reset both count, 0.2 + 0.01.
    EXPECT_NEAR(incrementOf(State::TYPE_ENGAI, f, 0.0), 0.01, 1e-6);
    crop().reset();
    crop().mPhase = Phase::PHASE_BUNKETSU2;
    EXPECT_NEAR(incrementOf(State::TYPE_ENGAI, f, 0.0), 0.21, 1e-6) << "a new crop counts it again";

    // No non-number reaches an onset.
    f = baseFrame();
    // A NaN in the sum would stick, because every later addition to it is NaN as well, so the
    // update has to leave the onset as it was.
    f.mDays = std::nan("");
    EXPECT_EQ(incrementOf(State::TYPE_SHIMAHAGARE, f), 0.0);
}

TEST_F(IneStateTest, TheFrameReadsThePaddy) {
    crop().setPhase(Phase::PHASE_NAE);
    State::FRAME_T f;
    setNutorients(1.0f, 0.75f, 0.8125f);
    result().mYoha_Day = 1;
    result().mYoha_Interval = -0.75f;
    result().mTaokoshi_PlowRate = 0.125f;
    spreadManure(0x1C, -50);
    ASSERT_TRUE(State::makeFrame(crop(), f));
    // The three results fit an excess that starts at 0.75 and is full at 1: 0.75 gives 0, and
    // 0.8125 gives 0.0625 / 0.25 = 0.25.
    EXPECT_FLOAT_EQ(f.mNutorientExcess[0], 1.0f);
    EXPECT_FLOAT_EQ(f.mNutorientExcess[1], 0.0f);
    EXPECT_FLOAT_EQ(f.mNutorientExcess[2], 0.25f);
    EXPECT_FLOAT_EQ(f.mEarly, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(f.mDense, 0.5f);
    EXPECT_FLOAT_EQ(f.mNoPlow, 0.25f) << "(1 - 0.5) squared";
    EXPECT_TRUE(f.mbManuring);
    EXPECT_EQ(f.mManureFlag, 0x1C);
    // The manure's -50 arrives as hundredths with its sign kept, so a negative share reaches the
    // frame.
    EXPECT_FLOAT_EQ(f.mToxic, -0.5f);
    EXPECT_NEAR(f.mSunshine, 0.5f, 1e-5);

    // Without a manure in effect there is no toxic share and no cure.
    manure().ManuringBegin = GAMEDATE_T{};
    ASSERT_TRUE(State::makeFrame(crop(), f));
    EXPECT_FALSE(f.mbManuring);
    EXPECT_EQ(f.mManureFlag, 0);
    EXPECT_EQ(f.mToxic, 0.0f);
    // Without a nutrient capacity there is no excess.
    tanbo().mNeedNutorient = 0.0f;
    ASSERT_TRUE(State::makeFrame(crop(), f));
    for (float excess : f.mNutorientExcess) EXPECT_EQ(excess, 0.0f);
}

TEST_F(IneStateTest, GroupsByType) {
    // The pairs sit on the edges of the groups: drainage stands alone, 1 to 8 and 9 to 14 belong
    // together, and the first number past the last type gives 255.
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {14, 2}, {15, 255}};
    for (const auto& [type, group] : cases) EXPECT_EQ(State(type).getGroup(), group) << int(type);
}

TEST_F(IneStateTest, TheStateBuffReachesImproveWhenAsked) {
    // Imochi's row (0.5, 0.5, 1, 1, 1, 1) at onset 0.5 makes yield and taste 0.75.
    crop().States[State::TYPE_IMOCHI].mOnset = 0.5;
    const double gains[6] = {1, 1, 1, 1, 1, 1};
    struct CASE_T {
        uint8_t mFlags;
        bool mbSwitch;
        double mYield;
    };
    // The onset weighs on the gain only if the call asks for it and the crop's switch is on; with
    // either missing, the full 100 is added.
    const CASE_T cases[] = {{cSpecTanboIneGrow::IMPROVE_STATE, true, 75.0},
                            {0, true, 100.0},
                            {cSpecTanboIneGrow::IMPROVE_STATE, false, 100.0}};
    for (const CASE_T& c : cases) {
        // Improve adds to the stored potential, so each case has to start from 1000 again.
        fillQualities(1000.0);
        crop().mbStateMultiplier = c.mbSwitch;
        crop().improve(gains, c.mFlags);
        EXPECT_NEAR(crop().Potential[0], 1000.0 + c.mYield, 1e-3) << int(c.mFlags) << c.mbSwitch;
        // The row holds 1 for this quality, so its full gain of 100 arrives whatever the flags
        // are.
        EXPECT_NEAR(crop().Potential[2], 1100.0, 1e-3);
    }
}

// --- cracked grains and the seedling disease ---

TEST_F(IneStateTest, CrackedGrainsOfThreshingAndHulling) {
    State& state = crop().States[State::TYPE_DOUWAREMAI];
    result().mHasahoshi_DryRate = 1.0f;
    result().mSyukaku_Day = 6;
    result().mDakkoku_Time = 14.0f;
    result().mMomisuri_Time = 10.0f;
    // Mode 0 counts drying, harvest day, threshing hour and hulling hour together, while mode 1
    // adds the hulling hour alone.
    state.addDouwaremai(0);
    // Dry A + harvest A + 14:00's B + 10:00's A.
    EXPECT_NEAR(state.mOnset, 1.0 + 10.0 + 200.0 + 100.0, 1e-4);
    state.addDouwaremai(1);
    EXPECT_NEAR(state.mOnset, 411.0, 1e-4) << "hulling adds its hour again";
    state.addDouwaremai(2);
    EXPECT_NEAR(state.mOnset, 411.0, 1e-4) << "no such mode";

    struct CASE_T {
        float mHour;
        double mTerm;
    };
    // The term peaks at 200 at 14:00 and falls evenly to 100 four hours to either side. 12:00 is
    // two hours off, so it gives 100 + 100 x (1 - 2/4) = 150. Hour 38 wraps round to 14, and an
    // hour that is no finite number gets the plain 100.
    const CASE_T hours[] = {
        {38.0f, 200.0},
        {12.0f, 150.0},
        {16.0f, 150.0},
        {18.0f, 100.0},
        {-3.0f, 100.0},
        {std::nanf(""), 100.0},
        {std::numeric_limits<float>::infinity(), 100.0},
    };
    for (const CASE_T& c : hours) {
        state.mOnset = 0.0;
        result().mMomisuri_Time = c.mHour;
        state.addDouwaremai(1);
        EXPECT_NEAR(state.mOnset, c.mTerm, 1e-3) << c.mHour;
    }
    // A far hour is reduced at once rather than 24 at a time.
    state.mOnset = 0.0;
    // At this size a float cannot resolve a step of 24, so repeated subtraction would leave the
    // value unchanged and never end. Only the range is checked, as the exact remainder does not
    // matter.
    result().mMomisuri_Time = 1e30f;
    state.addDouwaremai(1);
    EXPECT_GE(state.mOnset, 100.0);
    EXPECT_LE(state.mOnset, 200.0);
    // A late, damp harvest.
    state.mOnset = 0.0;
    result().mHasahoshi_DryRate = 0.5f;
    result().mSyukaku_Day = 8;
    result().mDakkoku_Time = 18.0f;
    result().mMomisuri_Time = 18.0f;
    state.addDouwaremai(0);
    // Day 6 above added no lateness, and day 8 counts as two thirds of the way from 10 to 20. Both
    // hours lie at the edge of the peak and give 100 each.
    EXPECT_NEAR(state.mOnset, 1.5 + (10.0 + 10.0 * 2.0 / 3.0) + 100.0 + 100.0, 1e-3);
}

TEST_F(IneStateTest, TheSeedlingDiseaseFollowsTheYearsWarmth) {
    State& state = crop().States[State::TYPE_BAKANAE];
    struct CASE_T {
        const char* mLabel;
        float mDeviation;
        uint8_t mTool;
        float mRate;
        double mLow;
        double mHigh;
    };
    // Bakanae_Base (0, 1), "Bakanae_Temperature" 4: a deviation of 2 rolls within [0, 0.5].
    const CASE_T cases[] = {
        {"warm", 2.0f, 255, 0.0f, 0.0, 0.5},
        {"hot", 8.0f, 255, 0.0f, 0.0, 1.0},
        {"mud selection", 2.0f, 2, 0.125f, 0.0, 0.5 * 0.75},
        {"thorough salt-water selection", 8.0f, 3, 0.25f, 0.0, 0.25},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        setDeviation(c.mDeviation);
        result().mSenbetsu_Tool = c.mTool;
        result().mSenbetsu_WeightRate = c.mRate;
        double low = 1.0;
        double high = 0.0;
        for (int i = 0; i < 200; ++i) {
            // An onset outside any possible roll, so a call that left it untouched would break the
            // upper limit.
            state.mOnset = 9.0;
            state.rollBakanae();
            low = std::min(low, state.mOnset);
            high = std::max(high, state.mOnset);
        }
        EXPECT_GE(low, c.mLow);
        EXPECT_LE(high, c.mHigh + 1e-6);
        // Random draws need not touch either end of the range, so only half of its width is
        // demanded.
        EXPECT_GT(high - low, (c.mHigh - c.mLow) * 0.5) << "rolled, not fixed";
    }
    // Without a clearly positive deviation there is no roll at all, and the earlier onset stays
    // instead of being set to 0.
    setDeviation(-1.0f);
    state.mOnset = 0.3;
    state.rollBakanae();
    EXPECT_EQ(state.mOnset, 0.3) << "a cold year";
    setDeviation(0.00001f);
    state.rollBakanae();
    EXPECT_EQ(state.mOnset, 0.3) << "hardly warm";
}

// Rows whose products are not exact in single precision.
class IneStatePrecisionTest : public IneStateTest {
protected:
    // Factors such as 0.1, 0.3 and 0.7 have no exact binary form, so rounding at a different step
    // shows up in the last bits.
    std::vector<std::vector<std::string>> stateRows() const override {
        return {{"Nakaboshi_Add_NoWater", "0.1", "0"},
                {"Tochou_Sub_Toxic", "0.3", "0"},
                {"Immunity_Add_Toxic", "0.7", "0"},
                {"Toufuku_Immunity_Sub", "0.3", "0.9"}};
    }
};

// A term is a single-precision product; only a factor of the days (a double) or the
// accumulation widens it. Saved onsets depend on it bit for bit, so the arithmetic is written
// out here step by step.
TEST_F(IneStatePrecisionTest, TermsAreSinglePrecisionProductsAccumulatedInDouble) {
    State::FRAME_T f = baseFrame();
    f.mHours = 0.7f;
    f.mDays = static_cast<double>(f.mHours) / 24.0;
    f.mToxic = 0.3f;
    f.mImmunity = 0.7f;
    const float h = f.mHours;
    const double d = f.mDays;
    // This feeds the leaf streak sum twice: as its fifth term, 1 + 0.25, and in the guard, where
    // the row gives 0.3 + 0.6 x 0.25 = 0.45.
    crop().States[State::TYPE_TOUFUKU].mOnset = 0.25;

    // The cast pins the product to single precision even where the compiler evaluates float
    // expressions more widely.
    const double drainage = static_cast<float>(0.1f * h);
    double overgrowth = 0.0;
    // Added one at a time on purpose: three rounded additions need not equal 3 x d in the last
    // bit.
    for (int term = 0; term < 3; ++term) overgrowth += 1.0f * d;
    overgrowth -= static_cast<float>(0.3f * f.mToxic * h);
    double streak = 0.0;
    for (const float l : {1.0f, 1.0f, 1.0f, 1.0f, 1.25f}) streak += l * d;
    streak += static_cast<float>(0.7f * f.mToxic * h);
    // The guard itself is worked out in single precision and widens only when it is multiplied by
    // the days.
    const float guard = f.mImmunity * (0.3f + (0.9f - 0.3f) * 0.25f);
    streak -= guard * d;
    // Makes sure the chosen numbers can tell the two ways of rounding apart; if they agreed, the
    // exact comparisons below would prove little.
    ASSERT_NE(drainage, static_cast<double>(0.1f) * static_cast<double>(h))
        << "the two precisions differ here";

    struct CASE_T {
        const char* mLabel;
        uint8_t mType;
        uint8_t mPhase;
        float mVolume;
        double mIncrement;
    };
    const CASE_T cases[] = {
        {"drainage: hours", State::TYPE_NAKABOSHI, 5, 0.0f, drainage},
        {"overgrowth: days, then toxic hours", State::TYPE_TOCHOU, 3, 0.1f, overgrowth},
        {"leaf streak: days, toxic hours and the immunity guard", State::TYPE_SHIMAHAGARE, 3, 0.1f, streak},
    };
    // The crop is not reset between cases, since that would clear the lodging onset the last case
    // depends on.
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        crop().mPhase = c.mPhase;
        f.mVolume = c.mVolume;
        State& state = crop().States[c.mType];
        state.mOnset = 0.5;
        state.update(f);
        // Compared exactly, because a tolerance would hide the very rounding under test. The
        // increment is summed on its own first and then added to 0.5, in the same order as the
        // update.
        EXPECT_EQ(state.mOnset, 0.5 + c.mIncrement);
    }
}

class IneStateNoScaleTest : public IneStateTest {
protected:
    // The second row sets the divisor of the deviation to 0.
    std::vector<std::vector<std::string>> stateRows() const override {
        return {{"Bakanae_Base", "0", "1"}, {"Bakanae_Temperature", "0", "0"}};
    }
};

TEST_F(IneStateNoScaleTest, WithoutATemperatureScaleTheOnsetStays) {
    State& state = crop().States[State::TYPE_BAKANAE];
    setDeviation(3.0f);
    // A warm year would normally roll a new onset, but with a scale of 0 there is no usable
    // quotient, so the old value has to survive unchanged.
    state.mOnset = 0.3;
    state.rollBakanae();
    EXPECT_EQ(state.mOnset, 0.3);
}

}  // namespace
}  // namespace yoha::test
