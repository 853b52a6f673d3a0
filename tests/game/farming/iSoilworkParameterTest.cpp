/*
 * Checks how the five soilwork parameter tables are read from their CSV text and how their values
 * are looked up and applied. A test first makes a file's bytes resident through the fixture, then
 * calls load() on the table, and from then on asks for rows by the hash of their code. Lookups
 * that find nothing give 0, while the apply methods leave the caller's array alone and log a
 * message. The file texts are shared constants with deliberately odd rows, so a change to one of
 * them shifts the expected counts and values in several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "farming/cSwPrmGrow.h"
#include "farming/cSwPrmGrowBuff.h"
#include "farming/cSwPrmLive.h"
#include "farming/cSwPrmState.h"
#include "farming/cSwPrmVarious.h"
#include "file/cPath.h"
#include "framework/file/FileTestSupport.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

// Rows are looked up by the hash of their code, not by its text, so the tests hash the names in
// the same way.
uint32_t code(const char* name) {
    return Vx::hashString(name);
}

// The five tables written as the converter writes them (header line, rows ending in '\r')
// and made resident, as the common resources leave them before the paddy's set-up.
class SoilworkParameterTest : public FileFixture {
protected:
    SoilworkParameterTest() : FileFixture(1) {}

    // Writes the file and reads it synchronously, so a load() that follows finds it. The ASSERT
    // leaves this helper only: after a failed read the calling test still runs on.
    void resident(const std::string& path, const std::string& bytes) {
        writeData(path, bytes);
        ASSERT_GE(mFile->read(Vx::cPath(path.c_str()), sync()), 0) << path;
    }

    // Each row stands for one parsing rule: number bases, double spaces, text that is no number,
    // an unknown type, a blank or absent list, and repeated codes. There are 13 rows but 11
    // different codes.
    static constexpr const char* kVarious =
        "Code,Type,Values\r"
        "Three,float,1.5 -2 0.25\r"
        "Hex,int,0x10\r"
        "IntList,int,010 -3 0xFFFFFFFF\r"
        "Gaps,float,4  5 \r"
        "Junk,float,abc 7\r"
        "JunkInt,int,xyz\r"
        "Truncate,float,2.75\r"
        "Double,double,1 2\r"
        "Empty,float, \r"
        "NoList,int\r"
        "Twice,float,1\r"
        "Twice,float,2\r"
        "Double,float,3\r";
    // The second "Full" row must lose to the first, and "Short" leaves five of its six cells out.
    static constexpr const char* kGrow =
        "Code,Yield,Taste,Hardness,Viscose,Appearance,Fragrance\r"
        "Full,100,25,0,-50,abc,1\r"
        "Short,50\r"
        "Full,1,1,1,1,1,1\r";
    // Here a cell is a factor, so 1 means no change; in the growth table above a cell is a
    // percentage.
    static constexpr const char* kGrowBuff =
        "Code,Yield,Taste,Hardness,Viscose,Appearance,Fragrance\r"
        "Live_Kamo,1,1,1,1,1,1\r"
        "State_Imochi,0,0,0,0,0,0\r"
        "Live_Kaeru,2,0.5,1.5,1,3,0\r";
    static constexpr const char* kLive = "Code,Low,High\rPair,2,6\rSingle,5\r";
    static constexpr const char* kState =
        "Code,Low,High\rToufuku_Immunity_Sub,-1,1\rKajyoSeiiku_Nutorient_Sub,0.5\r";

    void writeAll() {
        resident(cSwPrmVarious::kPath, kVarious);
        resident(cSwPrmGrow::kPath, kGrow);
        resident(cSwPrmGrowBuff::kPath, kGrowBuff);
        resident(cSwPrmLive::kPath, kLive);
        resident(cSwPrmState::kPath, kState);
    }
    void loadAll() {
        for (iSoilworkParameter* table : tables()) table->load();
    }
    // The order must match the kind numbers, since the first test compares each position with
    // getKind().
    std::vector<iSoilworkParameter*> tables() { return {&mVarious, &mGrow, &mGrowBuff, &mLive, &mState}; }

    cSwPrmVarious mVarious;
    cSwPrmGrow mGrow;
    cSwPrmGrowBuff mGrowBuff;
    cSwPrmLive mLive;
    cSwPrmState mState;
};

TEST_F(SoilworkParameterTest, EachTableHasItsKindInPaddyOrder) {
    const auto all = tables();
    for (uint8_t kind = 0; kind < iSoilworkParameter::KIND_COUNT; ++kind)
        EXPECT_EQ(all[kind]->getKind(), kind);
}

TEST_F(SoilworkParameterTest, VariousRowsByType) {
    writeAll();
    loadAll();
    // Both getters are checked on each row whatever its declared type, so a float row must also
    // convert to int and an int row to float.
    struct CASE_T {
        const char* mCode;
        size_t mIndex;
        float mFloat;
        int32_t mInt;
    };
    // Integers take their base from the prefix: "010" is octal 8 and "0x10" is 16. "0xFFFFFFFF"
    // keeps its 32 bits and so reads as -1. Floats lose their fraction towards zero: 2.75 gives 2.
    const CASE_T cases[] = {
        {"Three", 0, 1.5f, 1},
        {"Three", 1, -2.0f, -2},
        {"Three", 2, 0.25f, 0},
        {"Hex", 0, 16.0f, 16},
        {"IntList", 0, 8.0f, 8},
        {"IntList", 1, -3.0f, -3},
        {"IntList", 2, -1.0f, -1},
        {"Gaps", 0, 4.0f, 4},
        {"Gaps", 1, 5.0f, 5},
        {"Junk", 0, 0.0f, 0},
        {"Junk", 1, 7.0f, 7},
        {"JunkInt", 0, 0.0f, 0},
        {"Truncate", 0, 2.75f, 2},
        {"Twice", 0, 1.0f, 1},
        // Past the list's end, and rows that are missing or unusable, read 0.
        {"Three", 3, 0.0f, 0},
        {"Hex", 1, 0.0f, 0},
        {"Hex", 1000000, 0.0f, 0},
        {"Nowhere", 0, 0.0f, 0},
        {"Double", 0, 0.0f, 0},
        {"Empty", 0, 0.0f, 0},
        {"NoList", 0, 0.0f, 0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::string(c.mCode) + "[" + std::to_string(c.mIndex) + "]");
        EXPECT_FLOAT_EQ(mVarious.getFloatElement(code(c.mCode), c.mIndex), c.mFloat);
        EXPECT_EQ(mVarious.getIntElement(code(c.mCode), c.mIndex), c.mInt);
    }
    // "4  5 " must give two values: neither the double space nor the trailing one adds an empty
    // entry.
    EXPECT_EQ(mVarious.findVarious(code("Three"))->size(), 3u);
    EXPECT_EQ(mVarious.findVarious(code("Gaps"))->size(), 2u);
    EXPECT_EQ(mVarious.getInt(code("Hex")), 16);
    EXPECT_FLOAT_EQ(mVarious.getFloat(code("Three")), 1.5f);
    EXPECT_FLOAT_EQ(mVarious.getFirst(code("IntList")), 8.0f);
    // Unusable rows hold their code: a later row of the same code ("Double") stays dropped.
    for (const char* unusable : {"Double", "Empty", "NoList"})
        EXPECT_EQ(mVarious.find(code(unusable)), nullptr);
    // The three unusable codes are counted although find() returns null for them, so the count is
    // that of different codes, not of usable rows.
    EXPECT_EQ(mVarious.getCount(), 11u);
}

// A plain cast of a float outside the int range is undefined in C++. The getter must therefore
// clamp to the nearest limit and turn a NaN into 0.
TEST_F(SoilworkParameterTest, FloatToIntConversionNeverOverflows) {
    resident(cSwPrmVarious::kPath, "Code,Type,Values\rBig,float,1e20 -1e20 nan inf\r");
    mVarious.load();
    const int32_t expected[] = {INT32_MAX, INT32_MIN, 0, INT32_MAX};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(mVarious.getIntElement(code("Big"), i), expected[i]) << i;
}

TEST_F(SoilworkParameterTest, GrowthCodesAddPercentagesOfTheGain) {
    writeAll();
    loadAll();
    // 100 is the whole gain; unparsable cells and cells past a short row read 0; the first
    // "Full" row is kept.
    const float full[] = {1.0f, 0.25f, 0.0f, -0.5f, 0.0f, 0.01f};
    for (size_t i = 0; i < iSoilworkParameter::kQualityCount; ++i) {
        EXPECT_FLOAT_EQ(mGrow.find(code("Full"))->getFloat(i), full[i]) << i;
    }
    // The additions do not compound. Yield goes 1 + 1.0 * 2 = 3 with "Full", then + 0.5 * 1 = 3.5
    // with "Short"; scaling the running value would have given 4.5. Viscose goes 1 - 0.5 * 2 = 0.
    float gains[6] = {1, 1, 1, 1, 1, 1};
    mGrow.apply(gains, code("Full"), 2.0f);
    mGrow.apply(gains, code("Short"), 1.0f);
    const float expected[] = {3.5f, 1.5f, 1.0f, 0.0f, 1.0f, 1.02f};
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(gains[i], expected[i]) << i;

    // Limits the log check to what the unknown code writes.
    mark();
    mGrow.apply(gains, code("Nowhere"), 1.0f);
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(gains[i], expected[i]) << i;
    EXPECT_TRUE(contains(logSinceMark(), "cSwPrmGrow::apply: Code not found"));
}

TEST_F(SoilworkParameterTest, GrowthBuffsByLivingThingAndDamageState) {
    writeAll();
    loadAll();
    // Index 1 of the living things has no row.
    mGrowBuff.setCodes({code("Live_Kamo"), code("Live_Missing"), code("Live_Kaeru")}, {code("State_Imochi")});
    float values[6] = {1, 1, 1, 1, 1, 1};
    mGrowBuff.apply(values, cSwPrmGrowBuff::BUFF_LIVE, 0, 5.0f);  // all 1: no change
    for (float v : values) EXPECT_FLOAT_EQ(v, 1.0f);
    mGrowBuff.apply(values, cSwPrmGrowBuff::BUFF_LIVE, 2, 0.5f);
    // Starting from 1, a value ends at 1 + (factor - 1) * weight. At weight 0.5 the factor 2 gives
    // 1.5, 0.5 gives 0.75 and 0 gives 0.5.
    const float buffed[] = {1.5f, 0.75f, 1.25f, 1.0f, 2.0f, 0.5f};
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(values[i], buffed[i]) << i;
    float whole[6] = {1, 1, 1, 1, 1, 1};
    mGrowBuff.apply(whole, cSwPrmGrowBuff::BUFF_STATE, 0, 1.0f);  // all 0 at weight 1: the buff is gone
    for (float v : whole) EXPECT_FLOAT_EQ(v, 0.0f);

    // Covers kinds outside the two that exist, a code in the list without a row, the first index
    // past either list, and the largest index, where arithmetic on it could wrap.
    struct CASE_T {
        uint8_t mKind;
        uint32_t mIndex;
    } const missing[] = {{2, 0},
                         {255, 0},
                         {cSwPrmGrowBuff::BUFF_LIVE, 1},
                         {cSwPrmGrowBuff::BUFF_LIVE, 3},
                         {cSwPrmGrowBuff::BUFF_STATE, 1},
                         {cSwPrmGrowBuff::BUFF_STATE, UINT32_MAX}};
    for (const CASE_T& c : missing) {
        SCOPED_TRACE(std::to_string(c.mKind) + "/" + std::to_string(c.mIndex));
        // The log starts afresh for each case, so the message of the case before cannot satisfy
        // the check below.
        restartLogger();
        mGrowBuff.apply(values, c.mKind, c.mIndex, 1.0f);
        for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(values[i], buffed[i]) << i;
        EXPECT_TRUE(contains(log(), "cSwPrmGrowBuff::apply: Code not found"));
    }
}

TEST_F(SoilworkParameterTest, LiveAndStatePairsInterpolate) {
    writeAll();
    loadAll();
    // The result is low + (high - low) * x. "Pair" at 0.25 gives 2 + 4 * 0.25 = 3, and the state
    // pair -1 to 1 at 0.75 gives 0.5. A missing second cell counts as 0, so "Single" at 0.5 gives
    // 2.5.
    struct CASE_T {
        const iSoilworkParameter* mTable;
        const char* mCode;
        float mX;
        float mExpected;
    } const cases[] = {
        {&mLive, "Pair", 0.0f, 2.0f},
        {&mLive, "Pair", 0.25f, 3.0f},
        {&mLive, "Pair", 1.0f, 6.0f},
        {&mLive, "Pair", 2.0f, 10.0f},  // not clamped
        {&mLive, "Single", 0.0f, 5.0f},
        {&mLive, "Single", 0.5f, 2.5f},  // a single strength interpolates towards 0
        {&mLive, "Nowhere", 0.5f, 0.0f},
        {&mState, "Toufuku_Immunity_Sub", 0.75f, 0.5f},
        {&mState, "KajyoSeiiku_Nutorient_Sub", 0.0f, 0.5f},
        {&mState, "Pair", 0.5f, 0.0f},  // another table's code
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::string(c.mCode) + " at " + std::to_string(c.mX));
        EXPECT_FLOAT_EQ(c.mTable->getInterpolated(code(c.mCode), c.mX), c.mExpected);
    }
    EXPECT_FLOAT_EQ(mLive.getFirst(code("Pair")), 2.0f);
    EXPECT_FLOAT_EQ(mState.getFirst(code("KajyoSeiiku_Nutorient_Sub")), 0.5f);
    EXPECT_FLOAT_EQ(mState.getFirst(code("Nowhere")), 0.0f);
}

TEST_F(SoilworkParameterTest, LoadingTwiceKeepsTheFirstLoad) {
    writeAll();
    loadAll();
    // The file changes on disk and is built again: a second load does not read it.
    ASSERT_TRUE(mFile->releaseByPath(cSwPrmLive::kPath));
    resident(cSwPrmLive::kPath, "Code,Low,High\rPair,100,200\rNew,1,1\r");
    mLive.load();
    // A second read would show in any of these three checks: another count, 100 in place of 2, or
    // the new code.
    EXPECT_EQ(mLive.getCount(), 2u);
    EXPECT_FLOAT_EQ(mLive.getFirst(code("Pair")), 2.0f);
    EXPECT_EQ(mLive.find(code("New")), nullptr);
}

// A file with a header alone and a file that is absent both give an empty table, but the log tells
// them apart: the missing resource is reported only for the absent one.
TEST_F(SoilworkParameterTest, MissingTablesStayEmptyAndCountZero) {
    resident(cSwPrmVarious::kPath, "Code,Type,Values\r");  // a header and no rows
    mark();
    loadAll();
    for (iSoilworkParameter* table : tables()) {
        EXPECT_EQ(table->getCount(), 0u) << table->getPath();
        EXPECT_FLOAT_EQ(table->getFirst(code("Soil_Nutorient_Capacity")), 0.0f);
        EXPECT_FLOAT_EQ(table->getInterpolated(code("Pair"), 0.5f), 0.0f);
    }
    const std::string logged = logSinceMark();
    EXPECT_FALSE(contains(logged, std::string("Resource Not Found ") + cSwPrmVarious::kPath));
    EXPECT_TRUE(contains(logged, std::string("Resource Not Found ") + cSwPrmGrow::kPath));
    EXPECT_EQ(mVarious.getIntElement(code("GetRice_Min_Default"), 0), 0);

    float values[6] = {1, 1, 1, 1, 1, 1};
    mGrow.apply(values, code("Full"), 1.0f);
    mGrowBuff.setCodes({code("Live_Kamo")}, {});
    mGrowBuff.apply(values, cSwPrmGrowBuff::BUFF_LIVE, 0, 1.0f);
    for (float v : values) EXPECT_FLOAT_EQ(v, 1.0f);
    // The mark set before loadAll() still holds, so both messages are searched for in everything
    // logged since then.
    EXPECT_TRUE(contains(logSinceMark(), "cSwPrmGrow::apply: Code not found"));
    EXPECT_TRUE(contains(logSinceMark(), "cSwPrmGrowBuff::apply: Code not found"));

    // Once the file is there, the empty table loads.
    resident(cSwPrmGrow::kPath, kGrow);
    // An empty load does not count as done, unlike the filled table in the test before, so calling
    // load() again is how a table recovers.
    mGrow.load();
    EXPECT_EQ(mGrow.getCount(), 2u);
}

}  // namespace
}  // namespace yoha::test
