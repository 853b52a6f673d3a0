/*
 * Tests planting seedlings by hand and in bulk, and the rating of the result. plant() works from
 * the heroine's place and facing, lets a learned technique decide the pattern and adds hills to
 * the field; plantRemaining() plants what is left of the inventory and the hand, in a grid or at
 * random. evaluate() then scores the spacing of the hills and weighs it with the date, water, wind
 * and warmth. The hills, the inventory and the hand are shared state, so rows set up afresh the
 * ones they count.
 */
#include "farming/cSoilworkYoha.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "SeedlingFixture.h"
#include "farming/cSpecTanboWater.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

struct POINT_T {
    float x;
    float z;
};

// A live planting step; the heroine (planting, normal state) stands at the field's centre
// facing -x (yaw 90), so her spot 50 ahead is (-50, 0).
class SoilworkYohaTest : public SeedlingFixture {
protected:
    void SetUp() override {
        SeedlingFixture::SetUp();
        tanbo().clearSoilworks();
        mStep = static_cast<cSoilworkYoha*>(tanbo().addSoilwork(iSoilwork::TYPE_YOHA));
        soil().clearRiceHills();
        mHeroine.mAct = 3;
        mHeroine.mAngle.y = 90.0f;
    }

    std::vector<POINT_T> hills() {
        std::vector<POINT_T> out;
        for (const auto& hill : soil().Inakabus) {
            const Vec3 at = hill.mMatrix.getTranslation();
            out.push_back({at.x, at.z});
        }
        return out;
    }
    // Whether the hills stand at the points, in any order.
    void expectHillsAt(std::vector<POINT_T> expected, const std::string& what) {
        std::vector<POINT_T> actual = hills();
        ASSERT_EQ(actual.size(), expected.size()) << what;
        // Hills whose x differs just by float noise must sort by z, or the two lists would pair up
        // differently. The x values are therefore compared rounded: -21.716 and its near copies
        // all become -22 and go on to z.
        const auto order = [](const POINT_T& a, const POINT_T& b) {
            return std::lround(a.x) != std::lround(b.x) ? a.x < b.x : a.z < b.z;
        };
        std::sort(actual.begin(), actual.end(), order);
        std::sort(expected.begin(), expected.end(), order);
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << what << " hill " << i;
            EXPECT_NEAR(actual[i].z, expected[i].z, 1e-3f) << what << " hill " << i;
        }
    }
    void putHills(const std::vector<POINT_T>& points) {
        soil().Inakabus.clear();
        for (const POINT_T& p : points) soil().Inakabus.emplace_back(p.x, 0.0f, p.z);
        soil().refreshInakabuCount();
    }

    cSoilworkYoha* mStep = nullptr;
};

TEST_F(SoilworkYohaTest, PlantingNeedsTheHeroineAndAFieldUnderHerSpot) {
    mStep->mNaeHand = 3;
    // Planting takes the marker down, so a marker still there after the refused calls shows that
    // they stopped before changing the field.
    soil().mbPlantMarker = true;
    mHeroine.mPlayerMode = 2;
    EXPECT_EQ(mStep->plant(), 0u) << "not in a normal state";
    mHeroine.mPlayerMode = 1;
    mHeroine.mPaddy = nullptr;
    EXPECT_EQ(mStep->plant(), 0u) << "outside the field: her spot is no number";
    EXPECT_TRUE(soil().Inakabus.empty());
    EXPECT_TRUE(soil().mbPlantMarker);

    mHeroine.mPaddy = paddy();
    EXPECT_EQ(mStep->plant(), 1u) << "no technique: one hill";
    expectHillsAt({{-50.0f, 0.0f}}, "at her spot");
    EXPECT_FALSE(soil().mbPlantMarker);
    EXPECT_EQ(mStep->mNaeHand, 3u) << "the hand is the script's to count";
    EXPECT_EQ(mStep->mPlantCount, 1u);
    EXPECT_EQ(soil().getInakabuCount(), 1);
}

TEST_F(SoilworkYohaTest, TechniquesPlantTheirPatternsFromHerFacing) {
    // Her spot is (-50, 0). The rings lie 40 around it, with the diagonal hills 40 x sqrt(0.5),
    // about 28.3, off on each axis. The row of three is measured from her own place in steps of 40
    // ahead, and the pair stands 100 ahead of her with 25 to each side.
    const float r = 40.0f;
    const float d = r * std::sqrt(0.5f);
    const struct {
        uint8_t mTechnique;
        std::vector<POINT_T> mHills;
    } cases[] = {
        {cSoilworkYoha::TECH_RING8,
         {{-10, 0}, {-90, 0}, {-50, r}, {-50, -r}, {-50 + d, d}, {-50 + d, -d}, {-50 - d, d}, {-50 - d, -d}}},
        {cSoilworkYoha::TECH_RING4, {{-50 + d, d}, {-50 + d, -d}, {-50 - d, d}, {-50 - d, -d}}},
        {cSoilworkYoha::TECH_ROW3, {{-40, 0}, {-80, 0}, {-120, 0}}},
        {cSoilworkYoha::TECH_PAIR, {{-100, 25}, {-100, -25}}},
    };
    for (const auto& c : cases) {
        db().mSkills.clear();
        learnSkillHash(cSoilworkYoha::kTechniques[c.mTechnique].mSkill);
        soil().clearRiceHills();
        // Eight seedlings are enough for the largest pattern here, so none falls back to a single
        // hill. The skills are cleared for each row because an earlier technique could win over
        // the one under test.
        mStep->mNaeHand = 8;
        const float xp = tanbo().SoilworkXp[cSoilworkYoha::kXpCategory];
        const uint32_t planted = mStep->plant();
        EXPECT_EQ(planted, c.mHills.size());
        expectHillsAt(c.mHills, "technique " + std::to_string(c.mTechnique));
        EXPECT_NEAR(tanbo().SoilworkXp[cSoilworkYoha::kXpCategory] - xp, 2.0f * planted, 1e-3f)
            << "two per hill";
    }
}

TEST_F(SoilworkYohaTest, TheFirstUsableTechniqueDecidesAndTooFewSeedlingsPlantOne) {
    learnSkillHash(cSoilworkYoha::kTechniques[cSoilworkYoha::TECH_RING8].mSkill);
    learnSkillHash(cSoilworkYoha::kTechniques[cSoilworkYoha::TECH_PAIR].mSkill);
    const struct {
        uint32_t mHand;
        uint32_t mCount;
    } cases[] = {{5, 1}, {8, 8}, {20, 8}};
    for (const auto& c : cases) {
        soil().clearRiceHills();
        mStep->mNaeHand = c.mHand;
        EXPECT_EQ(mStep->getPlantCount(), c.mCount) << c.mHand;
        EXPECT_EQ(mStep->plant(), c.mCount) << c.mHand << " in hand: the pair that would fit is not tried";
    }
    // An inactive skill is not used; a passive one is.
    db().mSkills.clear();
    learnSkill("Inactive", {}, false);
    // Techniques are found by the code of the skill's database entry, so the code of the row
    // technique is written into an inactive test skill. Without the passive flag it is ignored and
    // the count is 1; with the flag the same skill gives 3.
    const_cast<iDatabase*>(db().mSkills.back()->getDatabase())->mCode =
        cSoilworkYoha::kTechniques[cSoilworkYoha::TECH_ROW3].mSkill;
    mStep->mNaeHand = 3;
    EXPECT_EQ(mStep->getPlantCount(), 1u);
    static_cast<cSkillSoilworkDatabase*>(const_cast<iDatabase*>(db().mSkills.back()->getDatabase()))->mFlags =
        cSkillSoilworkDatabase::FLAG_PASSIVE;
    EXPECT_EQ(mStep->getPlantCount(), 3u);
    EXPECT_EQ(cSoilworkYoha::findTechnique(), cSoilworkYoha::TECH_ROW3);
}

// The radius follows 10 + 90 x n / 32 and stops growing at 32 seedlings: one gives 12.8125, 16
// give 55, and 32 or 200 give 100.
TEST_F(SoilworkYohaTest, ScatterPlantsEverySeedlingInHandWithinItsRadius) {
    learnSkillHash(cSoilworkYoha::kTechniques[cSoilworkYoha::TECH_SCATTER].mSkill);
    const struct {
        uint32_t mHand;
        float mRadius;
    } cases[] = {{1, 12.8125f}, {16, 55.0f}, {32, 100.0f}, {200, 100.0f}};
    for (const auto& c : cases) {
        soil().clearRiceHills();
        mStep->mNaeHand = c.mHand;
        EXPECT_EQ(mStep->getPlantCount(), c.mHand);
        EXPECT_EQ(mStep->plant(), c.mHand);
        float farthest = 0.0f;
        for (const POINT_T& p : hills()) farthest = std::max(farthest, std::hypot(p.x + 50.0f, p.z));
        EXPECT_LE(farthest, c.mRadius + 1e-3f) << c.mHand;
        if (c.mHand >= 32) {
            EXPECT_GT(farthest, c.mRadius * 0.8f) << "the scatter uses its radius";
        }
    }
    // At the field's edge the scatter is held inside it.
    mHeroine.setPosition({-480.0f, 0.0f, 0.0f});
    soil().clearRiceHills();
    mStep->mNaeHand = 64;
    mStep->plant();
    // Standing at x -480 she faces a spot at -530, already past the edge at -500, so the hills
    // have to be held at the edge or inside.
    for (const POINT_T& p : hills()) EXPECT_GE(p.x, -500.0f);
    mStep->mNaeHand = 0;
    EXPECT_EQ(mStep->getPlantCount(), 1u) << "an empty hand still plants one";
}

// Progress is 1 minus the seedlings left, inventory and hand together, over the year's number,
// held at 0 or above: 1 - (20 + 5) / 50 = 0.5. Being finished depends on the seedlings left alone,
// so the year of 0 with 10 in the inventory has full progress and is not finished.
TEST_F(SoilworkYohaTest, ProgressAndTheEndOfTheSeedlings) {
    const struct {
        uint16_t mYear;
        uint16_t mInventory;
        uint32_t mHand;
        float mProgress;
    } cases[] = {
        {50, 20, 5, 0.5f}, {50, 0, 0, 1.0f},
        {50, 50, 0, 0.0f}, {50, 80, 0, 0.0f},  // more seedlings than the year had: no negative progress
        {0, 10, 0, 1.0f},                      // a year of no seedlings is done
    };
    for (const auto& c : cases) {
        cSpecTanbo::removeSeedlings();
        if (c.mInventory) giveSeedlings(c.mInventory);
        tanbo().mNaeSourceCount = c.mYear;
        mStep->mNaeHand = c.mHand;
        EXPECT_FLOAT_EQ(mStep->getProgress(), c.mProgress)
            << c.mYear << " " << c.mInventory << " " << c.mHand;
        EXPECT_EQ(mStep->isFinished(), c.mInventory + c.mHand == 0);
    }
}

// The rows are the root of the count rounded down, and the columns are the count over the rows
// rounded up. For 10 that is 3 rows and 4 columns, with 10 - 3 x 3 = 1 hill in the last column.
// The side is 665 for the small counts, 807.5 for 300 and 950 for 500.
TEST_F(SoilworkYohaTest, GridPlantingFillsRowsAndColumnsWithExactlyTheCount) {
    const struct {
        uint16_t mCount;
        uint32_t mRows;
        uint32_t mColumns;
        uint32_t mLast;
        float mSide;
    } cases[] = {
        {10, 3, 4, 1, 665.0f}, {500, 22, 23, 16, 950.0f}, {8, 2, 4, 2, 665.0f},
        {9, 3, 3, 3, 665.0f},  {1, 1, 1, 1, 665.0f},      {300, 17, 18, 11, 807.5f},
    };
    for (const auto& c : cases) {
        soil().Inakabus.emplace_back(400.0f, 0.0f, 400.0f);
        giveSeedlings(3);
        cSpecTanboSoil::PLANT_REQUEST_T request;
        request.mForcedCount = c.mCount;
        soil().plantRemaining(request);
        ASSERT_EQ(soil().Inakabus.size(), c.mCount) << "the hills there are replaced";
        EXPECT_EQ(seedlingCount(), 0);
        const float columnPitch = c.mSide / c.mColumns;
        const float rowPitch = c.mSide / c.mRows;
        std::map<long, uint32_t> perColumn;
        std::map<long, uint32_t> perRow;
        for (const POINT_T& p : hills()) {
            // Turns a position back into its index in a grid centred on 0. With 4 columns on a
            // side of 665 the pitch is 166.25, so x -249.375 gives -1.5 + 1.5 = column 0.
            ++perColumn[std::lround(p.x / columnPitch + (c.mColumns - 1) * 0.5f)];
            ++perRow[std::lround(p.z / rowPitch + (c.mRows - 1) * 0.5f)];
        }
        ASSERT_EQ(perColumn.size(), c.mColumns) << c.mCount;
        EXPECT_EQ(perRow.size(), c.mRows) << c.mCount;
        for (const auto& [column, hillsIn] : perColumn)
            EXPECT_EQ(hillsIn, column == long(c.mColumns) - 1 ? c.mLast : c.mRows)
                << c.mCount << " column " << column;
        if (c.mColumns > 1) {
            EXPECT_EQ(perRow.begin()->second, c.mColumns) << "the last column fills from the first row";
        }
    }
}

// The number planted is the inventory plus the hand minus the keep: 30 + 5 - 10 = 25. What is kept
// ends up in the inventory even if it came from the hand: with 9 in hand and a keep of 4, five are
// planted and four go back.
TEST_F(SoilworkYohaTest, PlantingTheRestKeepsWhatItIsAskedToKeep) {
    const struct {
        uint8_t mMode;
        uint16_t mKeep;
        uint16_t mInventory;
        uint32_t mHand;
        size_t mHills;
        int32_t mLeft;
    } cases[] = {
        {0, 0, 30, 5, 35, 0},
        {0, 10, 30, 5, 25, 10},
        {1, 0, 12, 0, 12, 0},
        {1, 4, 0, 9, 5, 4},
    };
    for (const auto& c : cases) {
        soil().clearRiceHills();
        cSpecTanbo::removeSeedlings();
        if (c.mInventory) giveSeedlings(c.mInventory);
        mStep->mNaeHand = c.mHand;
        soil().mbPlantMarker = true;
        cSpecTanboSoil::PLANT_REQUEST_T request;
        request.mMode = c.mMode;
        request.mKeep = c.mKeep;
        EXPECT_EQ(soil().plantRemaining(request), 0);
        EXPECT_EQ(soil().Inakabus.size(), c.mHills);
        EXPECT_EQ(seedlingCount(), c.mLeft);
        EXPECT_EQ(mStep->mNaeHand, 0u);
        EXPECT_FALSE(soil().mbPlantMarker);
        if (c.mMode == cSpecTanboSoil::PLANT_RANDOM) {
            for (const POINT_T& p : hills()) {
                EXPECT_LE(std::abs(p.x), 450.0f);
                EXPECT_LE(std::abs(p.z), 450.0f);
            }
        }
    }
    // Nothing beyond the keep: nothing changes.
    soil().clearRiceHills();
    soil().Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
    cSpecTanbo::removeSeedlings();
    giveSeedlings(6);
    mStep->mNaeHand = 2;
    soil().mbPlantMarker = true;
    // 6 in the inventory and 2 in hand make exactly the keep of 8, so nothing is left to plant.
    // The hand is not even moved to the inventory, and the marker and the hill stay.
    EXPECT_EQ(soil().plantRemaining({cSpecTanboSoil::PLANT_GRID, 0, 8}), 0);
    EXPECT_EQ(soil().Inakabus.size(), 1u);
    EXPECT_EQ(seedlingCount(), 6);
    EXPECT_EQ(mStep->mNaeHand, 2u);
    EXPECT_TRUE(soil().mbPlantMarker);

    const cSpecTanboSoil::PLANT_REQUEST_T fresh = makePlantRequest();
    EXPECT_EQ(fresh.mMode, cSpecTanboSoil::PLANT_GRID);
    EXPECT_EQ(fresh.mForcedCount, 500);
    EXPECT_EQ(fresh.mKeep, 0);
}

// A hill's score runs from -1 at distance 0 through 0 at 30 to 1 at 90, in a straight line on each
// side of 30, and the field's score is the mean. Two touching hills and one alone give (-1 - 1 +
// 1) / 3 = -1/3.
TEST_F(SoilworkYohaTest, SpacingScoresTheNearestNeighbourOfEveryHill) {
    std::vector<POINT_T> lattice90;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) lattice90.push_back({i * 90.0f - 180.0f, j * 90.0f - 180.0f});
    const struct {
        const char* mName;
        std::vector<POINT_T> mHills;
        float mScore;
    } cases[] = {
        {"one hill", {{10, 10}}, 1.0f},
        {"30 apart", {{0, 0}, {30, 0}, {60, 0}}, 0.0f},
        {"touching", {{5, 5}, {5, 5}}, -1.0f},
        {"90 apart", lattice90, 1.0f},
        // 15 apart: each hill half-way to touching.
        {"15 apart", {{0, 0}, {15, 0}}, -0.5f},
        // 60 apart: half-way from 30 to 90.
        {"60 apart", {{0, 0}, {60, 0}}, 0.5f},
        // Two cells apart the neighbour is not seen: both count as alone.
        {"cells apart", {{-400, 0}, {-400 + 3 * 31.25f, 0}}, 1.0f},
        {"a pair and one alone", {{0, 0}, {0, 0}, {300, 300}}, -1.0f / 3.0f},
    };
    for (const auto& c : cases) {
        putHills(c.mHills);
        EXPECT_NEAR(cSoilworkYoha::rateSpacing(soil().Inakabus), c.mScore, 1e-5f) << c.mName;
    }
}

// The grades are not even around 0: -0.15 still gives the middle grade 2, while 0.15 already gives
// 3.
TEST_F(SoilworkYohaTest, TheSpacingGrade) {
    const struct {
        float mScore;
        uint8_t mGrade;
    } cases[] = {{-1.0f, 0}, {-0.5f, 1}, {-0.15f, 2}, {0.0f, 2}, {0.15f, 3}, {0.5f, 4}, {1.0f, 4}};
    for (const auto& c : cases) EXPECT_EQ(gradePlantingInterval(c.mScore), c.mGrade) << c.mScore;
}

// Standard spacing counts in full at 30 apart and by half at 45, where the weak planting weight is
// full; a hill alone gets none of the three. Wind counts by its length, so (3, 0, 4) is 5 and
// weighs 1, 2.5 weighs half and 1 nothing. A deviation of -2 is half cold and +2 half hot, while
// -5 is fully cold.
TEST_F(SoilworkYohaTest, TheEvaluationWeighsSpacingDateWaterWindAndWarmth) {
    const struct {
        const char* mName;
        std::vector<POINT_T> mHills;
        int8_t mSeason;
        int8_t mDay;
        float mWater;
        Vec3 mWind;
        float mDeviation;
        std::vector<std::pair<const char*, double>> mWeights;
    } cases[] = {
        {"30 apart, first day, ideal water, calm, mild",
         {{0, 0}, {30, 0}},
         0,
         0,
         0.15f,
         {0, 0, 1},
         -2.0f,
         {{"Yoha_Sparse_Standard", 1},
          {"Yoha_Sparse_PlantingWeak", 0},
          {"Yoha_Sparse_Planting", 0},
          {"Yoha_Early", 1},
          {"Yoha_Water", 1},
          {"Yoha_Wind_Strong", 0},
          {"Yoha_Temperature_Cold", 0.5},
          {"Yoha_Temperature_Hot", 0}}},
        {"45 apart, second day, dry, a gale, hot",
         {{0, 0}, {45, 0}},
         0,
         1,
         0.0f,
         {3, 0, 4},
         2.0f,
         {{"Yoha_Sparse_Standard", 0.5},
          {"Yoha_Sparse_PlantingWeak", 1},
          {"Yoha_Sparse_Planting", 0.5},
          {"Yoha_Early", 0.5},
          {"Yoha_Water", 0},
          {"Yoha_Wind_Strong", 1},
          {"Yoha_Temperature_Cold", 0},
          {"Yoha_Temperature_Hot", 0.5}}},
        {"alone, summer, deep water, cold",
         {{0, 0}},
         1,
         0,
         0.6f,
         {0, 0, 2.5f},
         -5.0f,
         {{"Yoha_Sparse_Standard", 0},
          {"Yoha_Sparse_PlantingWeak", 0},
          {"Yoha_Sparse_Planting", 0},
          {"Yoha_Early", 0},
          {"Yoha_Water", 0},
          {"Yoha_Wind_Strong", 0.5},
          {"Yoha_Temperature_Cold", 1},
          {"Yoha_Temperature_Hot", 0}}},
    };
    for (const auto& c : cases) {
        setDate(2, c.mSeason, c.mDay, 10.0f);
        setDeviation(c.mDeviation);
        putHills(c.mHills);
        tanbo().getWater()->mVolume = c.mWater;
        date().mWindVector = c.mWind;
        clearQualities();
        result().SkipPenalty[0] = 0.0f;
        mStep->evaluate();
        expectGains(c.mWeights, c.mName);
        EXPECT_EQ(result().mYoha_Day, c.mSeason * 3 + c.mDay) << c.mName;
    }
}

// The factor is 1 - 0.5 x the skipped share, so half skipped gives 0.75. A summer date, a dry
// field and no deviation keep earliness, water and warmth out of the gains, which leaves the
// spacing to be scaled.
TEST_F(SoilworkYohaTest, ASkippedPlantingLowersTheGains) {
    putHills({{0, 0}, {30, 0}});
    setDate(2, 1, 2, 10.0f);
    setDeviation(0.0f);
    tanbo().getWater()->mVolume = 0.0f;
    // "SkipPenalty_Yoha" 0.5: fully skipped halves the gains; not skipped leaves them.
    for (const auto& [fraction, factor] :
         std::vector<std::pair<float, double>>{{1.0f, 0.5}, {0.5f, 0.75}, {0.0f, 1.0}}) {
        clearQualities();
        result().SkipPenalty[0] = fraction;
        mStep->evaluate();
        const auto full = gainsOf({{"Yoha_Sparse_Standard", 1}, {"Yoha_Temperature_Cold", 0}});
        std::array<double, 6> expected;
        for (size_t q = 0; q < 6; ++q) expected[q] = full[q] * factor;
        expectQualities(expected, "skipped");
    }
}

TEST_F(SoilworkYohaTest, TheEvaluationRecordsTheYearAndOpensTheGrowingSeason) {
    // No hill: no gains, the day and a score of 0; away from planting no completion script.
    setDate(2, 1, 0, 9.0f);
    mHeroine.mAct = 4;
    // A stale 0.7 is put in so that the 0 below shows the score is written even without hills.
    result().mYoha_Interval = 0.7f;
    clearQualities();
    mStep->evaluate();
    expectQualities({}, "no hill");
    EXPECT_EQ(result().mYoha_Day, 3);
    EXPECT_EQ(result().mYoha_Interval, 0.0f);
    EXPECT_TRUE(mWorld.mEventScripts.empty());

    mHeroine.mAct = 3;
    putHills({{0, 0}, {15, 0}});
    soil().getIneGrow().mOverrideProgress = 0.3f;
    mStep->evaluate();
    EXPECT_NEAR(result().mYoha_Interval, -0.5f, 1e-5f);
    EXPECT_EQ(soil().getIneGrow().mOverrideProgress, -1.0f) << "the crop grows on";
    EXPECT_EQ(mWorld.mEventScripts,
              (std::vector<std::string>{"Script/process/Tanbo/Complete/Complete_Yoha.vxs"}));
    frame();
    EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_IKUSEI), nullptr);
}

TEST_F(SoilworkYohaTest, AtItsDeadlineTheRestIsPlantedInAGridBeforeTheRating) {
    setDate(2, 1, 1, 1.0f);
    // The deadline lies one hour before the current game time, so the next frame finds it passed,
    // plants the rest, rates the field and replaces the step. From then on mStep is not used.
    cSpecTanbo::setDeadline(1, static_cast<float>(date().getGameHours()) - 1.0f);
    giveSeedlings(40);
    mStep->mNaeHand = 9;
    putHills({{0, 0}});
    frame();
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_YOHA), nullptr);
    // 40 in the inventory and 9 in hand make the 49. Unlike planting with a forced count, this
    // adds to the hill already there.
    EXPECT_EQ(soil().Inakabus.size(), 50u) << "the hill there and a grid of the 49 left";
    EXPECT_EQ(seedlingCount(), 0);
    EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_IKUSEI), nullptr);
    EXPECT_GT(result().mYoha_Interval, -1.0f);
}

}  // namespace
}  // namespace yoha::test
