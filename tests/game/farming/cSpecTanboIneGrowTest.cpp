/*
 * Drives a paddy's crops and manure through hand-set states and compares the resulting qualities
 * with worked numbers. The covered path starts with manure that acts for a limited time, goes on
 * to improve(), which turns raw gains into quality, then to applyStyle(), which reweights a
 * harvested crop's gains over the base crop StatusIne, and ends with applyToCharacter(), which
 * turns the base crop into the heroine's values. The fixture sets the factors to round numbers so
 * that the expected values can be checked by hand. Cases in a loop share one paddy, so they set
 * the state they depend on again before acting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "FarmingFixture.h"
#include "farming/cSpecTanbo.h"
#include "file/sResource.h"
#include "items/iSkill.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"

namespace yoha::test {
namespace {

using Q = cSpecTanboIne::QUALITY;

// A game state whose paddy improves at the rate 2 x 0.5 = 1, with style weights 1.5, 1, 0.5
// and 0.25 by rank and the "HpStyle" weights 3 (yield), 2 (hardness) and 0.5 (the others).
class SpecTanboIneGrowTest : public FarmingFixture {
protected:
    void editTables() override {
        // Assigning a new writer drops the rows the fixture had, so the rows below are all this
        // suite has in the table.
        mVarious = tools::cCsvTableWriter({"Code", "Type", "Values"});
        various("Ine_ImprovePotential_Base", "float", "2");
        various("Ine_ImprovePotential_Soilwork", "float", "0.5");
        // Indexed by a quality group's rank: the best group's gain counts 1.5 times, the second's
        // once, the third's half and the last's a quarter.
        various("Ine_ImprovePotential_Style", "float", "1.5 1 0.5 0.25");
        various("Ine_ImprovePotential_HpStyle_Hp", "float", "3");
        various("Ine_ImprovePotential_HpStyle_Vital", "float", "2");
        various("Ine_ImprovePotential_HpStyle_Other", "float", "0.5");
        // Onsets of 0 weigh nothing.
        various("LiveState_Power", "float", "1");
    }
    void SetUp() override {
        FarmingFixture::SetUp();
        setDate(3, 1, 1, 10.0f);
    }

    cSpecTanboIneGrow& grow() { return tanbo().getSoil()->getIneGrow(); }
    cSpecTanboManure& manure() { return *tanbo().getManure(); }
    cSpecTanboResult& result() { return *tanbo().getResult(); }
    // A manure spread `ago` hours before now.
    void spread(float ago, int8_t sustain, int8_t bonus) {
        GAMEDATE_T begin = mSpec->getDate()->mDate;
        begin.addHours(-ago);
        manure().ManuringBegin = begin;
        manure().ManuringParameter.mSustain = sustain;
        for (int8_t& value : manure().ManuringParameter.mValue) value = bonus;
    }
    // Takes the base class, so it serves the base crop, a loose harvested crop and the growing
    // crop alike.
    static void fill(cSpecTanboIne& crop, double quality) {
        for (double& q : crop.Potential) q = quality;
    }
};

TEST_F(SpecTanboIneGrowTest, ManureActsForItsSustainHours) {
    EXPECT_FALSE(manure().isManuring()) << "never spread";
    struct CASE_T {
        float mAgo;
        int8_t mSustain;
        bool mbActing;
    };
    // The acting time is 10 hours plus the sustain, held within limits. Sustain -9 leaves 1 hour,
    // and -50 still leaves 1. Sustain 6 gives 16 hours, while 100 has already run out at 16.5. The
    // end itself counts as acting (exactly 10 hours ago with sustain 0), and so does a start that
    // lies 3 hours ahead.
    const CASE_T cases[] = {
        {0.0f, 0, true},   {10.0f, 0, true},   {10.5f, 0, false}, {1.0f, -9, true},    {1.5f, -9, false},
        {1.0f, -50, true}, {1.5f, -50, false}, {16.0f, 6, true},  {16.5f, 100, false}, {-3.0f, 0, true},
    };
    for (const CASE_T& c : cases) {
        spread(c.mAgo, c.mSustain, 0);
        EXPECT_EQ(manure().isManuring(), c.mbActing) << c.mAgo << " hours ago, sustain " << int(c.mSustain);
    }
}

TEST_F(SpecTanboIneGrowTest, ImprovementAddsTheRateTimesTheGains) {
    struct CASE_T {
        const char* mLabel;
        double mStart;
        std::array<double, 6> mGains;
        uint8_t mFlags;
        bool mbManure;
        int8_t mBonus;
        std::array<double, 6> mExpected;
    };
    // Stands for a damaged gain: it must add nothing, just like a negative one, rather than turn
    // the quality into NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the flags, 1 asks for the manure and 2 for the damage states. Manure first doubles a
    // gain, then the bonus scales it by 1 + bonus / 200: a gain of 10 with bonus 50 becomes 20 and
    // then 25, and with bonus -100 it becomes 20 and then 10 again. The flag and an acting manure
    // are both needed, which the two cases with just one of them show.
    const CASE_T cases[] = {
        {"plain", 100, {10, 20, 0, 1, 2, 3}, 0, false, 0, {110, 120, 100, 101, 102, 103}},
        {"negative gains add nothing",
         100,
         {-10, -1e9, 5, -0.5, nan, 0},
         0,
         false,
         0,
         {100, 100, 105, 100, 100, 100}},
        {"never past 9999", 9990, {5, 9, 10, 1e9, 0, 20}, 0, false, 0, {9995, 9999, 9999, 9999, 9990, 9999}},
        {"manure in effect, bonus 0: doubled",
         100,
         {10, 20, 0, 1, 2, 3},
         1,
         true,
         0,
         {120, 140, 100, 102, 104, 106}},
        {"manure bonus 50 on the doubled gain",
         100,
         {10, 20, 0, 2, 4, 6},
         1,
         true,
         50,
         {125, 150, 100, 105, 110, 115}},
        {"manure bonus -100", 100, {10, 20, 0, 2, 4, 6}, 1, true, -100, {110, 120, 100, 102, 104, 106}},
        {"manure not asked for", 100, {10, 20, 0, 1, 2, 3}, 0, true, 50, {110, 120, 100, 101, 102, 103}},
        {"manure asked for but not acting",
         100,
         {10, 20, 0, 1, 2, 3},
         1,
         false,
         50,
         {110, 120, 100, 101, 102, 103}},
        {"no damage state acting multiplies by 1",
         100,
         {10, 20, 0, 1, 2, 3},
         2,
         false,
         0,
         {110, 120, 100, 101, 102, 103}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // The crop is shared by all cases, so the start quality has to be put back or the gains
        // would pile up.
        fill(grow(), c.mStart);
        if (c.mbManure) {
            spread(1.0f, 0, c.mBonus);
        } else {
            // A default date reads as never spread. It also takes away the manure that an earlier
            // case left acting.
            manure().ManuringBegin = GAMEDATE_T{};
        }
        double gains[cSpecTanboIne::QUALITY_COUNT];
        std::copy(c.mGains.begin(), c.mGains.end(), gains);
        grow().improve(gains, c.mFlags);
        for (uint8_t i = 0; i < cSpecTanboIne::QUALITY_COUNT; ++i)
            EXPECT_DOUBLE_EQ(grow().Potential[i], c.mExpected[i]) << int(i);
    }
}

TEST_F(SpecTanboIneGrowTest, StyleRanksTheGroupsAndNeverFallsBelowTheBase) {
    // The base crop is the zero line: applyStyle weighs what a crop has above these 1000, not its
    // whole quality.
    fill(*tanbo().StatusIne, 1000.0);
    // No season condition: seed selection done with a fine rate, thin sowing, no excess.
    const auto goodSeason = [this] {
        result().reset();
        result().mSenbetsu_WeightRate = 0.5f;
        result().mSenbetsu_Tool = 2;
        result().mIkubyo_Tool = 5;
    };
    struct CASE_T {
        const char* mLabel;
        std::array<double, 6> mGains;  // over the base's 1000
        std::array<double, 6> mExpected;
    };
    // The groups are ranked by gain, eating being the mean of taste, hardness and viscose, and
    // "none" a fixed gain of 0. In the first case eating (100) beats fragrance (60) and appearance
    // (20), so taste becomes 1000 + 100 x 1.5 = 1150 and appearance 1000 + 20 x 0.5 = 1010.
    // Viscose counts in the mean but is not weighted itself.
    const CASE_T cases[] = {
        // Ranks: eating 0, fragrance 1, appearance 2, none 3. Yield and viscose keep theirs.
        {"eating first", {40, 100, 100, 100, 20, 60}, {1040, 1150, 1150, 1100, 1010, 1060}},
        // Appearance 0, none 1, eating 2 (mean -10), fragrance 3 (-40): losses stop at the base.
        {"appearance first, losses", {0, 30, -30, -30, 80, -40}, {1000, 1015, 1000, 1000, 1120, 1000}},
        // Fragrance 0, appearance 1, eating 2, none 3.
        {"fragrance first", {500, 20, 20, 20, 40, 80}, {1500, 1010, 1010, 1020, 1040, 1120}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        goodSeason();
        cSpecTanboIne crop;
        for (uint8_t i = 0; i < cSpecTanboIne::QUALITY_COUNT; ++i) crop.Potential[i] = 1000.0 + c.mGains[i];
        grow().applyStyle(crop);
        for (uint8_t i = 0; i < cSpecTanboIne::QUALITY_COUNT; ++i)
            EXPECT_DOUBLE_EQ(crop.Potential[i], c.mExpected[i]) << int(i);
    }

    // Equal groups still get a ranking: the three weighted qualities take three different
    // weights of the list.
    goodSeason();
    cSpecTanboIne crop;
    fill(crop, 1100.0);
    grow().applyStyle(crop);
    // With a gain of 100 in each quality, dividing the new gain by 100 gives back the weight that
    // was used.
    std::vector<double> weights = {(crop.Potential[Q::QUALITY_TASTE] - 1000) / 100,
                                   (crop.Potential[Q::QUALITY_APPEARANCE] - 1000) / 100,
                                   (crop.Potential[Q::QUALITY_FRAGRANCE] - 1000) / 100};
    EXPECT_EQ(crop.Potential[Q::QUALITY_HARDNESS], crop.Potential[Q::QUALITY_TASTE]) << "one group";
    std::sort(weights.begin(), weights.end());
    // After sorting, equal weights would be neighbours, so unique finding nothing to drop proves
    // them different. The weight 0.25 cannot appear, because the three groups at 100 all rank
    // before "none" at 0.
    EXPECT_TRUE(std::unique(weights.begin(), weights.end()) == weights.end());
    for (double w : weights) EXPECT_TRUE(w == 1.5 || w == 1.0 || w == 0.5) << w;

    // A NaN quality (damaged save) ends at the base.
    goodSeason();
    fill(crop, 1100.0);
    crop.Potential[Q::QUALITY_FRAGRANCE] = std::numeric_limits<double>::quiet_NaN();
    grow().applyStyle(crop);
    EXPECT_EQ(crop.Potential[Q::QUALITY_FRAGRANCE], 1000.0);
}

TEST_F(SpecTanboIneGrowTest, TwoSeasonConditionsMakeTheHpStyle) {
    fill(*tanbo().StatusIne, 1000.0);
    struct CASE_T {
        const char* mLabel;
        float mRate;
        uint8_t mSeedTool, mSowTool;
        uint32_t mFlag;
        bool mbHpStyle;
    };
    // The four conditions are a rate of 0, salt water (tool 3) at a poor rate, thick sowing (tool
    // 4) and the excess nitrogen bit (2). The poor rate ends between 0.2 and 0.25. Rate 0 with
    // tool 3 meets two conditions at once and is enough alone.
    const CASE_T cases[] = {
        {"none", 0.5f, 2, 5, 0, false},
        {"no seed selection only", 0.0f, 255, 5, 0, false},
        {"salt water at a poor rate only", 0.2f, 3, 5, 0, false},
        {"thick sowing only", 0.5f, 2, 4, 0, false},
        {"excess nitrogen only", 0.5f, 2, 5, 2, false},
        {"base manure is no condition", 0.5f, 2, 4, 1, false},
        {"no seed selection, thick sowing", 0.0f, 255, 4, 0, true},
        {"salt water at a poor rate, excess nitrogen", 0.2f, 3, 5, 2, true},
        {"salt water at a fine rate, excess nitrogen", 0.25f, 3, 5, 2, false},
        {"no selection counts twice with salt water", 0.0f, 3, 5, 0, true},
        {"all four", 0.0f, 3, 4, 2, true},
    };
    const std::array<double, 6> gains = {100, 40, 40, 40, 20, 60};
    // Style: fragrance 0, eating 1, appearance 2.
    const std::array<double, 6> style = {1100, 1040, 1040, 1040, 1010, 1090};
    // Yield gains 100 x 3 and hardness 40 x 2, while taste, appearance and fragrance are halved.
    // Viscose keeps its 40, as it does under the ranked style.
    const std::array<double, 6> hpStyle = {1300, 1020, 1080, 1040, 1010, 1030};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        result().reset();
        result().mSenbetsu_WeightRate = c.mRate;
        result().mSenbetsu_Tool = c.mSeedTool;
        result().mIkubyo_Tool = c.mSowTool;
        result().mFlag = c.mFlag;
        cSpecTanboIne crop;
        for (uint8_t i = 0; i < cSpecTanboIne::QUALITY_COUNT; ++i) crop.Potential[i] = 1000.0 + gains[i];
        grow().applyStyle(crop);
        const std::array<double, 6>& expected = c.mbHpStyle ? hpStyle : style;
        for (uint8_t i = 0; i < cSpecTanboIne::QUALITY_COUNT; ++i)
            EXPECT_DOUBLE_EQ(crop.Potential[i], expected[i]) << int(i);
    }
}

TEST_F(SpecTanboIneGrowTest, TheBaseCropSetsTheHeroine) {
    // Four falling thresholds for the ratio of a quality to the mean; they decide the style grades
    // checked further down.
    writeData(iSkill::kTablePath, R"({"Skill_StyleRankThreshold":[1.5,1.2,1.0,0.8]})");
    iSkill::setupTables();
    cSpecCharacter& heroine = *mSpec->getCharacter();
    cSpecTanboIne& base = *tanbo().StatusIne;
    // Yield 50, taste 300, hardness 9999, viscose 0, appearance 100, fragrance 150.
    const double qualities[] = {50.0, 300.0, 9999.0, 0.0, 100.0, 150.0};
    std::copy(std::begin(qualities), std::end(qualities), std::begin(base.Potential));
    // Neither 9 nor 12345 is a result the crops here can produce, so finding them unchanged shows
    // that nothing was written.
    heroine.mStyleRanks = {9, 9, 9, 9};
    heroine.mHpMax = 12345;

    // The growing crop's does nothing.
    cSpecTanboIne& growing = grow();
    fill(grow(), 5000.0);
    growing.applyToCharacter();
    EXPECT_EQ(heroine.mHpMax, 12345u);

    base.applyToCharacter();
    EXPECT_EQ(heroine.mHpMax, 87u + 4u);  // 87 + 912 x 50 / 9999
    EXPECT_EQ(heroine.calcHpMax(), 91u) << "the maximum follows at once";
    // Integer division drops the fraction: taste 300 gives 998 x 300 / 9999 = 29, so 30 in all,
    // and the full hardness reaches 999. The order is taste, hardness, fragrance, a slot that
    // reads 99 with viscose at 0, and appearance.
    const std::array<uint16_t, cSpecCharacter::kParameterCount> parameters = {
        static_cast<uint16_t>(1 + 998 * 300 / 9999), 999, static_cast<uint16_t>(1 + 998 * 150 / 9999), 99,
        static_cast<uint16_t>(1 + 998 * 100 / 9999)};
    EXPECT_EQ(heroine.mParameters, parameters);
    EXPECT_EQ(heroine.mStyleRanks, (std::array<uint8_t, 4>{9, 9, 9, 9}))
        << "no style grades before the common resources are loaded";

    {
        // The style grades wait for a loaded resource, so the same call that left them at 9 above
        // now writes them.
        sResource resource;
        resource.setLoaded(1);
        base.applyToCharacter();
        // Mean of taste, fragrance, appearance and yield: 150; ratios 2, 1, 0.67, 0.33.
        EXPECT_EQ(heroine.mStyleRanks, (std::array<uint8_t, 4>{0, 2, 4, 4}));
        // No mean to measure by: no grade reached.
        fill(base, 0.0);
        base.applyToCharacter();
        EXPECT_EQ(heroine.mStyleRanks, (std::array<uint8_t, 4>{4, 4, 4, 4}));
        EXPECT_EQ(heroine.mHpMax, 87u);
        EXPECT_EQ(heroine.mParameters[3], 99);
    }
    // The tables belong to iSkill and not to this fixture, so they are set up again from an empty
    // file to keep the thresholds out of later tests.
    writeData(iSkill::kTablePath, "{}");
    iSkill::setupTables();
}

}  // namespace
}  // namespace yoha::test
