/*
 * Checks how a paddy gets its state and how it loses it again. The first tests look at what set-up
 * leaves behind: codes, tables, deadlines, soil nutrients and the heroine's figures. Later ones
 * change that state by hand, then call setup(), setDeadlines() or reset() and compare what was
 * cleared with what was kept. The level table, the code lists and the deadlines are reached
 * through the class and not through one paddy, so repeated calls must replace them rather than add
 * to them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FarmingFixture.h"
#include "farming/cSoilworkNone.h"

namespace yoha::test {
namespace {

class TanboSetupTest : public FarmingFixture {};

// No setup() is called here; the checks read the state that the fixture's own set-up left.
TEST_F(TanboSetupTest, GameStateSetupBuildsThePaddyFromItsTables) {
    cSpecTanbo& paddy = tanbo();

    // The 27 living-thing codes in list order, handed to the growth buffs.
    const auto& live = cSpecTanbo::getLiveCodes();
    const auto& states = cSpecTanbo::getStateCodes();
    // These stop the test on a wrong size, because the checks below index up to live[11] and
    // states[14].
    ASSERT_EQ(live.size(), 12u);
    ASSERT_EQ(states.size(), 15u);
    EXPECT_EQ(live[0], Vx::hashString("Live_Tanishi"));
    EXPECT_EQ(live[7], Vx::hashString("Live_Aomidoro"));
    EXPECT_EQ(live[11], Vx::hashString("Live_Mizugayatsuri"));
    EXPECT_EQ(states[0], Vx::hashString("State_Nakaboshi"));
    EXPECT_EQ(states[9], Vx::hashString("State_Imochi"));
    EXPECT_EQ(states[14], Vx::hashString("State_Bakanae"));
    EXPECT_EQ(paddy.getGrowBuff().getLiveCodes(), live);
    EXPECT_EQ(paddy.getGrowBuff().getStateCodes(), states);
    // So the buffs find their rows by index: Kaeru is living thing 2, Imochi state 9.
    float values[6] = {1, 1, 1, 1, 1, 1};
    // Both calls change the same array, so their effects add up. Index 0 ends where it began,
    // which alone could not be told from no effect at all; index 1 at 0.5 shows that the rows were
    // really found.
    paddy.getGrowBuff().apply(values, cSwPrmGrowBuff::BUFF_LIVE, 2, 1.0f);
    paddy.getGrowBuff().apply(values, cSwPrmGrowBuff::BUFF_STATE, 9, 1.0f);
    EXPECT_FLOAT_EQ(values[0], 1.0f);  // 1 + 0.5 - 0.5
    EXPECT_FLOAT_EQ(values[1], 0.5f);

    // The five tables, each loaded from its CSV.
    EXPECT_FLOAT_EQ(paddy.getVarious().getFloat(Vx::hashString("Soil_Nutorient_Capacity")),
                    kNutorientCapacity);
    EXPECT_NE(paddy.getGrow().find(Vx::hashString("Taokoshi_Plow_Enough")), nullptr);
    EXPECT_FLOAT_EQ(paddy.getLive().getFirst(Vx::hashString("NutorientDrain_Konagi")), 2.0f);
    EXPECT_FLOAT_EQ(paddy.getState().getInterpolated(Vx::hashString("Toufuku_Immunity_Sub"), 0.25f), 0.25f);
    for (uint8_t kind = 0; kind < iSoilworkParameter::KIND_COUNT; ++kind) {
        EXPECT_EQ(paddy.getParameter(kind)->getKind(), kind);
        EXPECT_GT(paddy.getParameter(kind)->getCount(), 0u);
    }
    // KIND_COUNT is the first index past the last kind, and asking for it must give null rather
    // than read beyond the tables.
    EXPECT_EQ(paddy.getParameter(iSoilworkParameter::KIND_COUNT), nullptr);

    // The nutrient need of level 1, the capacity it gives, the soil at half of it.
    EXPECT_FLOAT_EQ(paddy.mNeedNutorient, kLevelNutorient0);
    EXPECT_FLOAT_EQ(paddy.getNutorientCapacity(), kNutorientCapacity * kLevelNutorient0);
    // The capacity checked above is therefore 2000 for level 1.
    for (double nutorient : paddy.getSoil()->Nutorient) EXPECT_DOUBLE_EQ(nutorient, 1000.0);

    // The calendar starts in spring of year 1: this year's three deadlines.
    EXPECT_FLOAT_EQ(cSpecTanbo::getDeadline(0), hoursOf(1, 0, 1));
    EXPECT_FLOAT_EQ(cSpecTanbo::getDeadline(1), hoursOf(1, 1, 1));
    EXPECT_FLOAT_EQ(cSpecTanbo::getDeadline(2), hoursOf(1, 3, 2));
    // Index 3 follows the three deadlines in use, and its negative value cannot be taken for a
    // time in the calendar.
    EXPECT_LT(cSpecTanbo::getDeadline(3), 0.0f);

    // The paddy starts with its waiting step.
    ASSERT_EQ(paddy.getSoilworkCount(), 1u);
    EXPECT_NE(dynamic_cast<cSoilworkNone*>(paddy.getSoilwork(0)), nullptr);

    // The base crop, 150 in every quality, set the heroine: 87 + 912 x 150 / 9999.
    for (double quality : paddy.StatusIne->Potential) EXPECT_DOUBLE_EQ(quality, 150.0);
    cSpecCharacter& heroine = *mSpec->getCharacter();
    // 912 x 150 / 9999 is 13.68, so the sum is 100.68; the expected 100 means the fraction is
    // dropped, as rounding would give 101.
    EXPECT_EQ(heroine.mHpMax, 100u);
    const auto parameters = heroine.mParameters;
    // With the parameters zeroed, a second application must restore the same values. This shows
    // that set-up had already applied the crop, and that the result depends on the qualities and
    // not on what the heroine had before.
    heroine.mParameters.fill(0);
    paddy.StatusIne->applyToCharacter();
    EXPECT_EQ(heroine.mParameters, parameters);
}

// Every field is given a value other than its starting one first, so that a set-up that skipped it
// would show. The level table and the codes are shared by the class: appending on the second run
// would give 6 levels and 24 codes.
TEST_F(TanboSetupTest, SetupAgainStartsTheExperienceOverAndKeepsOneLevelTable) {
    cSpecTanbo& paddy = tanbo();
    paddy.SoilworkXp[3] = 500.0f;
    paddy.mSuishaBeginTime = 40.0f;
    paddy.getResult()->mMomisuri_SeimaiBuai = 7;
    paddy.setup();
    for (float xp : paddy.SoilworkXp) EXPECT_EQ(xp, 0.0f);
    EXPECT_EQ(paddy.mSuishaBeginTime, 0.0f);
    EXPECT_EQ(paddy.getResult()->mMomisuri_SeimaiBuai, 0);
    EXPECT_EQ(cSpecTanbo::getLevelTable().size(), 3u);
    EXPECT_EQ(cSpecTanbo::getLiveCodes().size(), 12u);
}

// The range 0 to 9999 holds for the soil's nutrients only. The need itself is kept as read, so 10
// and -1 come back unchanged while the soil gets 9999 and 0.
TEST_F(TanboSetupTest, NutrientsAtHalfTheCapacityWithinTheirRange) {
    struct CASE_T {
        const char* mLabel;
        const char* mLevelJson;
        float mNeed;
        double mNutorient;
    };
    // Order matters: the empty table runs right after a need of -1, so its 0 shows that the
    // earlier need is not carried over.
    const CASE_T cases[] = {
        {"a large need is clamped", R"({"LevelData":[{"mParameter":100,"mNutorient":10}]})", 10.0f, 9999.0},
        {"a negative need gives none", R"({"LevelData":[{"mParameter":100,"mNutorient":-1}]})", -1.0f, 0.0},
        {"no level rows: no need", R"({"LevelData":[]})", 0.0f, 0.0},
        {"no level file", nullptr, 0.0f, 0.0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        if (c.mLevelJson) {
            writeData("Param/Game/XpTable.json", c.mLevelJson);
        } else {
            std::filesystem::remove(mDir / "dataWin/Param/Game/XpTable.json");
        }
        // The level file is read anew by each setup(), which is why rewriting or removing it
        // between rounds takes effect.
        tanbo().setup();
        EXPECT_FLOAT_EQ(tanbo().mNeedNutorient, c.mNeed);
        for (double nutorient : tanbo().getSoil()->Nutorient) EXPECT_DOUBLE_EQ(nutorient, c.mNutorient);
    }
}

// Seasons and days count from 0, so 3/2 is winter's third day, the day of deadline 2 itself. At
// 3/1 23.9 the year is still 5; at 3/2 0.0 it is already 6.
TEST_F(TanboSetupTest, DeadlinesOfTheRiceYearTheCalendarStandsIn) {
    struct CASE_T {
        int8_t mSeason, mDay;
        float mHour;
        int32_t mYear;  // the rice year the deadlines belong to
    };
    const CASE_T cases[] = {
        {0, 0, 0.0f, 5},
        {1, 2, 12.0f, 5},
        {3, 1, 23.9f, 5},
        // From winter's third day on, next year's.
        {3, 2, 0.0f, 6},
        {3, 2, 23.5f, 6},
    };
    for (const CASE_T& c : cases) {
        setDate(5, c.mSeason, c.mDay, c.mHour);
        // Set again in each round, since the first call would otherwise leave 0 and the later
        // rounds would prove nothing.
        tanbo().mSuishaBeginTime = 12.0f;
        tanbo().setDeadlines();
        SCOPED_TRACE(std::to_string(c.mSeason) + "/" + std::to_string(c.mDay));
        EXPECT_FLOAT_EQ(cSpecTanbo::getDeadline(0), hoursOf(c.mYear, 0, 1));
        EXPECT_FLOAT_EQ(cSpecTanbo::getDeadline(1), hoursOf(c.mYear, 1, 1));
        EXPECT_FLOAT_EQ(cSpecTanbo::getDeadline(2), hoursOf(c.mYear, 3, 2));
        EXPECT_EQ(tanbo().mSuishaBeginTime, 0.0f);
    }
}

TEST_F(TanboSetupTest, ANewPaddyAndAResetRemoveEverySeedling) {
    giveSeedlings(30);
    ASSERT_EQ(seedlingStacks(), 1);
    {
        // A new paddy of a game state whose databases are set up.
        cSpecTanbo fresh;
        // The constructor alone empties the seedlings out of the shared item database, and it also
        // adds the waiting step.
        EXPECT_EQ(seedlingStacks(), 0);
        EXPECT_EQ(fresh.getSoilworkCount(), 1u);
    }

    cSpecTanbo& paddy = tanbo();
    paddy.addSoilwork(0);
    paddy.mCurrentSoilwork = 5;
    paddy.mPrevSoilwork = 4;
    paddy.mSuishaBeginTime = 30.0f;
    paddy.getSoil()->mSalt = 0.5f;
    paddy.getSoil()->mDry = 0.25f;
    plantHills(40);
    paddy.getSoil()->getIneGrow().mPhase = 6;
    paddy.getSoil()->getIneGrow().Potential[0] = 700.0;
    giveSeedlings(20);
    // The argument decides whether a step is put back: false leaves the list empty, true, further
    // down, leaves exactly one.
    paddy.reset(false);
    EXPECT_EQ(seedlingStacks(), 0);
    EXPECT_EQ(paddy.getSoilworkCount(), 0u);
    EXPECT_EQ(paddy.getCurrentSoilwork(), 0);
    EXPECT_EQ(paddy.getPrevSoilwork(), 0);
    EXPECT_EQ(paddy.mSuishaBeginTime, 0.0f);
    // A new year for the soil: the dryness and the crop's qualities stay.
    EXPECT_EQ(paddy.getSoil()->mSalt, 0.0f);
    EXPECT_EQ(paddy.getSoil()->mDry, 0.25f);
    EXPECT_EQ(paddy.getSoil()->getInakabuCount(), 0);
    EXPECT_EQ(paddy.getSoil()->getIneGrow().mPhase, 0);
    EXPECT_EQ(paddy.getSoil()->getIneGrow().Potential[0], 700.0);

    paddy.reset(true);
    ASSERT_EQ(paddy.getSoilworkCount(), 1u);
    EXPECT_NE(paddy.getSoilwork(0), nullptr);
}

// As the cases show, bit 1 needs no harvest yet and no free play. Bit 2 comes with those same
// conditions, or with either switch. Bit 4 needs at most one harvest without free play, or the
// assist switch. So one harvest with fixed nutrients gives 4 + 2 = 6, and free play takes away
// only what the harvest count gave.
TEST_F(TanboSetupTest, AssistFlagsByHarvestCountFreePlayAndSwitches) {
    struct CASE_T {
        uint16_t mHarvests;
        bool mbFreePlay, mbAssist, mbFixed;
        uint8_t mFlags;
    };
    const CASE_T cases[] = {
        {0, false, false, false, 7}, {1, false, false, false, 4}, {2, false, false, false, 0},
        {0, true, false, false, 0},  {1, true, false, false, 0},  {2, false, true, false, 6},
        {2, false, false, true, 2},  {1, false, false, true, 6},  {0, true, false, true, 2},
        {9, true, true, true, 6},    {0, false, true, true, 7},
    };
    for (const CASE_T& c : cases) {
        // All four inputs are written in every round because the cases share one paddy; the
        // fixed-nutrient switch sits on its soil.
        tanbo().mHarvestCount = c.mHarvests;
        tanbo().mbAssist = c.mbAssist;
        tanbo().getSoil()->mbFixedNutorient = c.mbFixed;
        setFlag("FreePlay", c.mbFreePlay);
        EXPECT_EQ(tanbo().getAssistFlags(), c.mFlags) << c.mHarvests << " free play " << c.mbFreePlay
                                                      << " assist " << c.mbAssist << " fixed " << c.mbFixed;
    }
}

// Needs no fixture, as the crop stands alone here.
TEST(TanboCropResetTest, ResetClearsTheYearButKeepsTheQualities) {
    cSpecTanboIneGrow crop;
    EXPECT_TRUE(crop.mbStateMultiplier);
    crop.mbStart = true;
    crop.mbIkubyo = true;
    crop.mBirthYear = 3;
    crop.mBirth = 0.25f;
    crop.mPhase = 7;
    crop.mPhaseRate = 0.5f;
    crop.mDryRate = 0.2f;
    crop.mSunshineHours = 10.0f;
    crop.mTotalTemperature = 1.0;
    crop.mNightStandardTemperature = 2.0;
    crop.mNoNutorientTotal = 3.0f;
    crop.mProgress = 1.1f;
    crop.mOverrideProgress = 0.6f;
    crop.ParameterRecords[1][4] = 55;
    crop.mRecordIndex = 1;
    crop.mRecordDay = 40;
    crop.mBoostYear = 3;
    crop.Potential[2] = 1234.0;
    crop.reset();
    EXPECT_FALSE(crop.mbStart);
    EXPECT_FALSE(crop.mbIkubyo);
    EXPECT_EQ(crop.mBirthYear, 0u);
    // The birth and the override progress go back to -1, not 0, so code that tests for their
    // cleared state must not compare with 0.
    EXPECT_EQ(crop.mBirth, -1.0f);
    EXPECT_EQ(crop.mPhase, 0);
    EXPECT_EQ(crop.mPhaseRate, 0.0f);
    EXPECT_EQ(crop.mDryRate, 0.0f);
    EXPECT_EQ(crop.mSunshineHours, 0.0f);
    EXPECT_EQ(crop.mTotalTemperature, 0.0);
    EXPECT_EQ(crop.mNightStandardTemperature, 0.0);
    EXPECT_EQ(crop.mNoNutorientTotal, 0.0f);
    EXPECT_EQ(crop.mProgress, 0.0f);
    EXPECT_EQ(crop.mOverrideProgress, -1.0f);
    EXPECT_EQ(crop.ParameterRecords[1][4], 0);
    EXPECT_EQ(crop.mRecordDay, 0u);
    // The boost year outlives the reset along with the qualities.
    EXPECT_EQ(crop.mBoostYear, 3);
    EXPECT_EQ(crop.Potential[2], 1234.0);
    // The array starts at 0, so each 1 must have been written by the call; 1 is the factor that
    // changes nothing.
    float buff[6] = {};
    crop.getStateBuff(buff);
    for (float factor : buff) EXPECT_EQ(factor, 1.0f);
}

}  // namespace
}  // namespace yoha::test
