/*
 * Checks how a crop's qualities become a rice level, a level number and the rice parameters, and
 * when one crop may copy another. The level tests write a small JSON table, load it with useTable
 * and compare the lookups with values worked out by hand from its rows. The loaded table is static
 * in cSpecTanbo, shared by every paddy, so a test must load the one it needs first. The level
 * number and the rice parameters are checked without loading one.
 */
#include "farming/cSpecTanbo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/file/FileTestSupport.h"

namespace yoha::test {
namespace {

class SpecTanboTest : public FileFixture {
protected:
    // The table is emptied before the base TearDown because useTable still writes a file through
    // the fixture. Otherwise these rows would stay loaded for later tests.
    void TearDown() override {
        useTable(R"({"LevelData":[]})");
        FileFixture::TearDown();
    }
    void useTable(const std::string& json) {
        writeData("Param/Game/XpTable.json", json);
        cSpecTanbo::setupLevelTable();
    }
    // Four rows, the middle two with the same quality.
    void useStairs() {
        useTable(R"({"LevelData":[{"mParameter":100,"mNutorient":10},{"mParameter":200,"mNutorient":20},)"
                 R"({"mParameter":200,"mNutorient":30},{"mParameter":400,"mNutorient":40}]})");
    }
    static void fill(cSpecTanboIne& crop, double quality) {
        for (double& q : crop.Potential) q = quality;
    }
};

TEST_F(SpecTanboTest, RiceLevelOfACropOverTheLevelTable) {
    useStairs();
    ASSERT_EQ(cSpecTanbo::getLevelTable().size(), 4u);
    struct CASE_T {
        const char* mLabel;
        double mQuality;
        float mLevel, mNutorient;
    };
    // The level is the index of the last row not above the mean, plus the fraction of the way to
    // the next row. For 300 that is row 2 (200) plus 100 / 200, so 2.5, and the nutrient is 30 +
    // 0.5 * 10 = 35. At 200 the later of the equal rows wins, so their zero difference is never a
    // divisor.
    const CASE_T cases[] = {
        {"below the first row", 50.0, 0.0f, 10.0f},
        {"at the first row", 100.0, 0.0f, 10.0f},
        {"half way to the second", 150.0, 0.5f, 15.0f},
        {"equal neighbouring rows", 200.0, 2.0f, 30.0f},
        {"after the equal rows", 300.0, 2.5f, 35.0f},
        {"above every row", 5000.0, 3.0f, 40.0f},
        {"negative mean (damaged save)", -80.0, 0.0f, 10.0f},
        {"NaN mean (damaged save)", std::numeric_limits<double>::quiet_NaN(), 0.0f, 10.0f},
        {"infinite mean", std::numeric_limits<double>::infinity(), 3.0f, 40.0f},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        cSpecTanboIne crop;
        fill(crop, c.mQuality);
        // No row holds -1, so it would show that the call left the output unwritten.
        float nutorient = -1.0f;
        EXPECT_FLOAT_EQ(cSpecTanbo::calcIneLevel(crop, &nutorient), c.mLevel);
        EXPECT_FLOAT_EQ(nutorient, c.mNutorient);
        EXPECT_FLOAT_EQ(cSpecTanbo::calcIneLevel(crop, nullptr), c.mLevel);
    }

    // The paddy's own level is its base crop's (150 each at the start).
    cSpecTanbo tanbo;
    EXPECT_FLOAT_EQ(tanbo.calcIneLevel(), 0.5f);
    fill(*tanbo.StatusIne, 400.0);
    EXPECT_FLOAT_EQ(tanbo.calcIneLevel(), 3.0f);
}

TEST_F(SpecTanboTest, LevelNumberAndLevelParameter) {
    // The number is 1 + quality / 100 without its fraction, held to 1..99: 199.9 gives 2, while
    // 9999 would reach 100 without the upper limit.
    const std::pair<double, int> numbers[] = {{150.0, 2},
                                              {9999.0, 99},
                                              {9850.0, 99},
                                              {0.0, 1},
                                              {-5.0, 1},
                                              {199.9, 2},
                                              {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const auto& [quality, number] : numbers) {
        cSpecTanboIne crop;
        fill(crop, quality);
        EXPECT_EQ(cSpecTanbo::getIneLevelNumber(crop), number) << quality;
    }

    useStairs();
    // Tenths of a level: the row below (row 0 for level 0) and the row above, the column
    // in tenths.
    const std::pair<uint16_t, float> parameters[] = {{0, 10.0f},  {5, 10.0f},  {15, 15.0f}, {25, 20.0f},
                                                     {35, 30.0f}, {40, 40.0f}, {45, 40.0f}, {900, 40.0f}};
    // For 35, level 3 is the third row (200) and level 4 the fourth (400). In tenths these are 20
    // and 40, and half way lies 30.
    for (const auto& [tenths, parameter] : parameters) {
        EXPECT_FLOAT_EQ(cSpecTanbo::getLevelParameter(tenths), parameter) << tenths;
    }
    // The nutrient column is not divided by ten: half way from 30 to 40 is 35.
    EXPECT_FLOAT_EQ(cSpecTanbo::getLevelNutorient(35), 35.0f);
}

TEST_F(SpecTanboTest, AnEmptyLevelTableGivesZeros) {
    useTable(R"({"LevelData":[]})");
    cSpecTanboIne crop;
    fill(crop, 3000.0);
    float nutorient = -1.0f;
    EXPECT_EQ(cSpecTanbo::calcIneLevel(crop, &nutorient), 0.0f);
    EXPECT_EQ(nutorient, 0.0f);
    EXPECT_EQ(cSpecTanbo::getLevelParameter(25), 0.0f);
    EXPECT_EQ(cSpecTanbo::getLevelNutorient(25), 0.0f);
}

TEST_F(SpecTanboTest, RiceParametersFromTheQualities) {
    struct CASE_T {
        uint8_t mQuality;
        double mValue;
        int32_t (cSpecTanboIne::*mGet)() const;
        int32_t mExpected;
    };
    using Q = cSpecTanboIne::QUALITY;
    // Results run linearly over qualities 0..9999, from 1 to 999, but from 99 to 200 for getEat.
    // The fraction is dropped, and a quality out of range or NaN must still give a value within
    // the limits.
    const CASE_T cases[] = {
        {Q::QUALITY_VISCOSE, 0.0, &cSpecTanboIne::getEat, 99},
        {Q::QUALITY_VISCOSE, 9999.0, &cSpecTanboIne::getEat, 200},
        {Q::QUALITY_TASTE, 5000.0, &cSpecTanboIne::getStrength, 500},  // 500.05 truncated
        {Q::QUALITY_HARDNESS, 9999.0, &cSpecTanboIne::getVital, 999},
        {Q::QUALITY_FRAGRANCE, 0.0, &cSpecTanboIne::getMagic, 1},
        {Q::QUALITY_APPEARANCE, 20000.0, &cSpecTanboIne::getLuck, 999},  // clamped
        {Q::QUALITY_APPEARANCE, -300.0, &cSpecTanboIne::getLuck, 1},
        {Q::QUALITY_TASTE, std::numeric_limits<double>::quiet_NaN(), &cSpecTanboIne::getStrength, 1},
    };
    for (const CASE_T& c : cases) {
        cSpecTanboIne crop;
        crop.Potential[c.mQuality] = c.mValue;
        EXPECT_EQ((crop.*c.mGet)(), c.mExpected) << int(c.mQuality) << " " << c.mValue;
    }
    // Each parameter reads its own quality only.
    cSpecTanboIne crop;
    crop.Potential[Q::QUALITY_TASTE] = 9999.0;
    EXPECT_EQ(crop.getStrength(), 999);
    EXPECT_EQ(crop.getVital(), 15);  // 150: 1 + 998 * 0.015
    EXPECT_EQ(crop.getEat(), 100);
}

TEST_F(SpecTanboTest, TheGrowingCropNeverCopiesAndStartsWithoutOverride) {
    cSpecTanboIne base;
    base.mProgress = 0.25f;
    base.mOverrideProgress = 0.5f;
    fill(base, 777.0);
    cSpecTanboIne other;
    other.copy(base);
    EXPECT_EQ(other.mProgress, 0.25f);
    EXPECT_EQ(other.mOverrideProgress, 0.5f);
    EXPECT_EQ(other.Potential[5], 777.0);

    cSpecTanboIneGrow grow;
    EXPECT_EQ(grow.mOverrideProgress, -1.0f);
    EXPECT_EQ(grow.mPhase, 0);
    // Copying through the base type must be refused too, so the growing crop keeps its starting
    // 150 and 1.0 instead of taking 777 and 0.25.
    cSpecTanboIne& asCrop = grow;
    asCrop.copy(base);
    EXPECT_EQ(grow.Potential[0], 150.0);
    EXPECT_EQ(grow.mProgress, 1.0f);
}

}  // namespace
}  // namespace yoha::test
