/*
 * Checks how the calendar's save block gets from a live cSpecDate to JSON text and back, and what
 * happens to bad input on the way. captureFrom() fills a block, toBody() writes it, fromBody()
 * reads it, and applyTo() copies it into the calendar, bringing values into range. The first tests
 * take whole slots through the save manager, so a write or import has to be drained before
 * loadGame(). The DateBlockTest cases work on the block alone.
 */
#include "state/cBackupSpecDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GameSaveTestSupport.h"
#include "state/cGameData.h"
#include "state/cSpecDate.h"

namespace yoha::test {
namespace {

class BackupSpecDateFixture : public GameSaveFixture {
protected:
    // Asks the calendar everything that indexes its tables by the date; an index past a
    // table stops the sanitized build here.
    static void queryEverything(cSpecDate& date) {
        const GAMEDATE_T& d = date.mDate;
        EXPECT_GE(d.mMonth, 0);
        EXPECT_LT(d.mMonth, GAMEDATE_T::kSeasonsPerYear);
        EXPECT_GE(d.mDay, 0);
        EXPECT_LT(d.mDay, GAMEDATE_T::kDaysPerSeason);
        // A NaN time fails here too, since no comparison with NaN holds. EXPECT lets the queries
        // below run even when a range is broken.
        EXPECT_GE(d.mTime, 0.0f);
        EXPECT_LT(d.mTime, GAMEDATE_T::kHoursPerDay);
        EXPECT_LE(d.mYear, GAMEDATE_T::kMaxYear);

        const int32_t phase = date.getPhase();
        EXPECT_TRUE(phase >= 0 && phase <= 3) << phase;
        EXPECT_TRUE(std::isfinite(d.getTemperature()));
        const Vx::cRangeValue<float> range = date.getDayTemperatureRange(d);
        // The minimum may exceed the maximum by up to 20, so this catches wild or NaN values, not
        // a range that is slightly reversed.
        EXPECT_LE(range.mMin, range.mMax + 20.0f);
        // Offsets on both sides of 0 make the lookups leave the date itself, which matters at the
        // edge of a season or year.
        for (int32_t offset : {-1, 0, 1, 2}) {
            EXPECT_LT(date.getSunriseHour(offset), date.getSunsetHour(offset)) << offset;
        }
        // The results are not checked: these calls are made for the table lookups and updates
        // inside them.
        date.isSunUpAfter(30.0f);
        date.isDaytime();
        date.getTemperatureCategory();
        date.updateSun();
        date.updateTimeRange();
        date.updateWeatherReport();
        EXPECT_TRUE(std::isfinite(date.mSunDirection.x));
    }
};

class BackupSpecDateTest : public BackupSpecDateFixture {};

// A slot body (written by anything: another build, a hand-edited export) may hold dates no
// game ever reaches. Loading brings each into the calendar's range first.
TEST_F(BackupSpecDateTest, OutOfRangeDatesOfALoadedSaveAreBroughtIntoRange) {
    struct Case {
        const char* members;
        // The expected date once loaded; year -1 checks only that the date is in range.
        int year;
        int season;
        int day;
        float hour;
    };
    // Members left out count as 0. With 3 days a season and 4 seasons a year, month 100 is 25
    // years, and day 50 is 4 years of 12 days plus 2 days. Hour 30 of year 1 is the next day at 6,
    // and hour -0.5 falls back to the last day of year 0 at 23.5. Year 65535 is held at 9999,
    // while month 5 still wraps to season 1.
    const Case cases[] = {
        {R"("mMonth":"100")", 25, 0, 0, 0.0f},  // 100 seasons on from year 0
        {R"("mMonth":"-1","mYear":"1")", 0, 3, 0, 0.0f},
        {R"("mDay":"50")", 4, 0, 2, 0.0f},
        {R"("mDay":"-128","mMonth":"127")", -1, 0, 0, 0.0f},
        {R"("mTime":"30","mYear":"1")", 1, 0, 1, 6.0f},
        {R"("mTime":"-0.5","mYear":"1")", 0, 3, 2, 23.5f},
        {R"("mTime":"nan")", -1, 0, 0, 0.0f},
        {R"("mTime":"1e30","mDay":"127","mMonth":"-128")", -1, 0, 0, 0.0f},
        {R"("mYear":"65535","mMonth":"5")", 9999, 1, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        const std::string body = std::string(R"({"SpecDate":[{)") + c.members + "}]}";
        // Hands the save layer a handmade body instead of calling saveGame(). The game's own
        // version and identifier and the name "game03" let slot 3 load like an ordinary save.
        Vx::sSave::WRITEINFO_T record;
        // A raw pointer into body, which lives until the end of this iteration, after drain() has
        // emptied the queue.
        record.mpData = body.data();
        record.mSize = static_cast<uint32_t>(body.size());
        record.mVersion = sSave::kGameVersion;
        record.mFileName = "game03";
        record.mIdentifier = sSave::kGameIdentifier;
        record.mFlags = Vx::sSave::WRITE_COMPRESS;
        ASSERT_TRUE(mSave->write(record));
        // One drain() covers both the write above and this read.
        mSave->readGameSlots({3}, true);
        drain();
        ASSERT_NE(mSave->getGameData(3), nullptr);

        // A new state for each row, so the date checked below can't be left over from the previous
        // one.
        mSpec.reset();
        sSpec& spec = makeSpec();
        ASSERT_TRUE(mSave->loadGame(3));
        cSpecDate& date = *spec.getDate();
        if (c.year >= 0) {
            EXPECT_EQ(date.mDate.mYear, c.year);
            EXPECT_EQ(date.mDate.mMonth, c.season);
            EXPECT_EQ(date.mDate.mDay, c.day);
            EXPECT_FLOAT_EQ(date.mDate.mTime, c.hour);
        }
        // Runs for every row and is the only check of the date in those marked -1.
        queryEverything(date);
    }
}

// The same through an imported JSON file, which is queued as the slot's body.
TEST_F(BackupSpecDateTest, AnImportedSeasonPastTheYearLoadsInRange) {
    mDir.write("dataWin/Savedata/game02.json", R"({"SpecDate":[{"mMonth":"100","mPray":"200"}]})");
    // This only queues the body, so it is drained before the slots are read.
    ASSERT_TRUE(mSave->importJson(2));
    drain();
    mSave->readGameSlots({2}, true);
    drain();
    sSpec& spec = makeSpec();
    ASSERT_TRUE(mSave->loadGame(2));
    // Month 100 is exactly 25 years, so the season is 0.
    EXPECT_EQ(spec.getDate()->mDate.mMonth, 0);
    EXPECT_LT(spec.getDate()->mPray, cSpecDate::kPrayCount);
    queryEverything(*spec.getDate());
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

class DateBlockTest : public BackupSpecDateFixture {};

// Wraps the one block in the list that toBody() expects. The list holds a plain pointer, so the
// block stays with the caller.
std::string bodyOf(cBackupSpecDate& block) {
    std::vector<cBackupSpecDate*> blocks = {&block};
    return iBackupData::toBody(blocks);
}

// Fields the body doesn't mention keep what the block held, so a default-made block shows exactly
// what was read.
void readBody(cBackupSpecDate& block, const std::string& body) {
    std::vector<cBackupSpecDate*> blocks = {&block};
    iBackupData::fromBody(blocks, "Test", body.data(), body.size());
}

// Integers have to match exactly. Temperatures, percentages and the wind get a tolerance, since
// their text may hold fewer digits than the float.
void expectSameBlock(const cBackupSpecDate& a, const cBackupSpecDate& b) {
    EXPECT_EQ(a.mYear, b.mYear);
    EXPECT_EQ(a.mMonth, b.mMonth);
    EXPECT_EQ(a.mDay, b.mDay);
    EXPECT_FLOAT_EQ(a.mTime, b.mTime);
    EXPECT_FLOAT_EQ(a.mLimitTime, b.mLimitTime);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.mClimates[i].mWeather, b.mClimates[i].mWeather) << i;
        EXPECT_NEAR(a.mClimates[i].mTemperature, b.mClimates[i].mTemperature, 1e-4f) << i;
        EXPECT_NEAR(a.mWeatherReport.mPercents[i].mRain, b.mWeatherReport.mPercents[i].mRain, 1e-4f) << i;
        EXPECT_NEAR(a.mWeatherReport.mPercents[i].mCloud, b.mWeatherReport.mPercents[i].mCloud, 1e-4f) << i;
    }
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(a.mTmpHistories[i], b.mTmpHistories[i], 1e-4f) << i;
    EXPECT_EQ(a.mTmpHistoryRecord, b.mTmpHistoryRecord);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(a.mTendencies[i].mRainfall, b.mTendencies[i].mRainfall) << i;
        EXPECT_EQ(a.mTendencies[i].mTmpSwing, b.mTendencies[i].mTmpSwing) << i;
    }
    EXPECT_EQ(a.mTendencyYear, b.mTendencyYear);
    EXPECT_EQ(a.mWeatherReport.mYear, b.mWeatherReport.mYear);
    EXPECT_EQ(a.mWeatherReport.mMonth, b.mWeatherReport.mMonth);
    EXPECT_EQ(a.mWeatherReport.mDay, b.mWeatherReport.mDay);
    EXPECT_EQ(a.mForceWeather, b.mForceWeather);
    EXPECT_EQ(a.mPray, b.mPray);
    EXPECT_EQ(a.mPrayTotalDay, b.mPrayTotalDay);
    EXPECT_NEAR(a.mWindVector.x, b.mWindVector.x, 1e-4f);
    EXPECT_NEAR(a.mWindVector.y, b.mWindVector.y, 1e-4f);
    EXPECT_NEAR(a.mWindVector.z, b.mWindVector.z, 1e-4f);
}

TEST_F(DateBlockTest, FreshCalendarCapturedWrittenAndReadBack) {
    sSpec& spec = makeSpec();
    cSpecDate& date = *spec.getDate();
    // Setting the first and last of the six histories shows both their order and the zeros between
    // them in the text.
    date.mTmpHistories[0] = 21.5f;
    date.mTmpHistories[5] = -3.25f;
    date.mWeatherReport.mPercents[0] = {0.35f, 0.1f};
    date.mPrayTotalDay = 40;
    cBackupSpecDate captured;
    captured.captureFrom(date);
    const std::string body = bodyOf(captured);
    // Fragments that stop after a key leave its value open; the others pin down values set above.
    // In Percents0 rain comes before cloud.
    for (const char* line : {
             "\t\"SpecDate\":[{\n\t\t\"Climates\":[\n\t\t\t{\n\t\t\t\t\"mWeather\"\t: ",
             "\t\t\t}\n\t\t],\n\t\t\"Tendencies\":[\n",
             "\t\t\"WeatherReport\":[{\n\t\t\t\"mYear\"\t: ",
             "\t\t\t\"Percents0\"\t: \"0.35 0.1\",\n",
             "\t\t\"TmpHistories\"\t: \"21.5 0 0 0 0 -3.25\",\n",
             "\t\t\"mPrayTotalDay\"\t: \"40\",\n",
             "\t\t\"mWindVector\"\t: ",
         }) {
        EXPECT_TRUE(contains(body, line)) << line << "\nin\n" << body;
    }
    EXPECT_FALSE(contains(body, "mDayLength"));
    EXPECT_FALSE(contains(body, "\"_e\""));

    cBackupSpecDate back;
    readBody(back, body);
    expectSameBlock(back, captured);
    // Writing the block again has to give the same text, so digits lost in the first pass must not
    // drift further.
    EXPECT_EQ(bodyOf(back), body);
}

TEST_F(DateBlockTest, ApplyRestartsTheClockAndStopsASkip) {
    sSpec& spec = makeSpec();
    cSpecDate& date = *spec.getDate();
    // Leaves a running skip and an old game time behind, so that applyTo() has something to clear.
    date.skipTimeTo(20.0f, 10.0f, 0, 0, 0.0f);
    ASSERT_TRUE(date.isSkipping());
    date.mLastGameTime = 123.0;

    cBackupSpecDate block;
    block.mYear = 2;
    block.mMonth = 1;
    block.mDay = 2;
    block.mTime = 9.5f;
    block.mLimitTime = 50000.0f;
    block.mClimates[1] = {cSpecDate::WEATHER_RAIN, 17.0f};
    block.mWeatherReport.mYear = 2;
    block.mForceWeather = 1;
    block.applyTo(date);

    EXPECT_EQ(date.mDate.mYear, 2);
    EXPECT_EQ(date.mDate.mMonth, 1);
    EXPECT_EQ(date.mDate.mDay, 2);
    EXPECT_FLOAT_EQ(date.mDate.mTime, 9.5f);
    EXPECT_FLOAT_EQ(date.mLimitTime, 50000.0f);
    EXPECT_EQ(date.mClimates[1].mWeather, cSpecDate::WEATHER_RAIN);
    EXPECT_EQ(date.mWeatherReport.mYear, 2);
    EXPECT_EQ(date.mForceWeather, 1);
    EXPECT_FALSE(date.isSkipping());
    EXPECT_EQ(date.mSkip.mEnd, 0.0f);
    EXPECT_EQ(date.mSkipStart, 0.0f);
    EXPECT_EQ(date.mWeatherBlend, 0.0f);
    // -1 stands for no earlier game time, so the first advanceClock() after a load adds nothing
    // instead of the span since the old 123.
    EXPECT_EQ(date.mLastGameTime, -1.0);
    date.advanceClock(1.0f);
    EXPECT_EQ(date.mFrameAdvance, 0.0);
    EXPECT_NEAR(date.mDate.mTime, 9.5f, 0.1f);
}

TEST_F(DateBlockTest, ReadingShapesAndRanges) {
    cBackupSpecDate block;
    // From here logSinceMark() returns only what the reading below adds.
    mark();
    readBody(block, R"({"SpecDate":[{"TmpHistories":"1 2 3 4 5 6 7 8",
        "Climates":[{"mWeather":"2","mTemperature":"4.5"},"x",{"mWeather":{}},{"mWeather":"3"}],
        "Tendencies":[{"mRainfall":"1"},{"mTmpSwing":"4"},{"mRainfall":"2"}],
        "WeatherReport":[{"mYear":"7","Percents2":"0.5 0.25 0.75"}]}]})");
    // The seventh and eighth values find no place among the six histories and are dropped.
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(block.mTmpHistories[i], static_cast<float>(i + 1)) << i;
    EXPECT_EQ(block.mClimates[0].mWeather, 2);
    EXPECT_FLOAT_EQ(block.mClimates[0].mTemperature, 4.5f);
    EXPECT_EQ(block.mClimates[2].mWeather, 0);  // wrong type keeps the field; the fourth is ignored
    EXPECT_EQ(block.mTendencies[0].mRainfall, 1);
    EXPECT_EQ(block.mTendencies[1].mTmpSwing, 4);
    // The third tendency, with rainfall 2, must not spill into the second and last entry.
    EXPECT_EQ(block.mTendencies[1].mRainfall, 0);
    EXPECT_EQ(block.mWeatherReport.mYear, 7);
    EXPECT_FLOAT_EQ(block.mWeatherReport.mPercents[2].mRain, 0.5f);
    // Only two numbers belong to a day's percentages; the third, 0.75, is ignored.
    EXPECT_FLOAT_EQ(block.mWeatherReport.mPercents[2].mCloud, 0.25f);
    const std::string log = logSinceMark();
    // A bad element still takes up its position: "x" is reported as index 1, and the object after
    // it belongs to entry 2 rather than moving up.
    EXPECT_TRUE(contains(log, "Climates[1] is not an object")) << log;
    EXPECT_TRUE(contains(log, "Climates[2].mWeather is not a value")) << log;

    // Out-of-range values of a save are brought into range on apply.
    sSpec& spec = makeSpec();
    cBackupSpecDate wild;
    readBody(wild, R"({"SpecDate":[{"Climates":[{"mWeather":"9"},{"mWeather":"-1"},{"mWeather":"4"}],
        "Tendencies":[{"mRainfall":"7","mTmpSwing":"9"}],"mPray":"200","mTmpHistoryRecord":"250"}]})");
    wild.applyTo(*spec.getDate());
    const cSpecDate& date = *spec.getDate();
    for (const CLIMATE_T& climate : date.mClimates) EXPECT_LT(climate.mWeather, cSpecDate::kWeatherCount);
    EXPECT_LT(date.mTendencies[0].mRainfall, cSpecDate::kRainfallCount);
    EXPECT_LT(date.mTendencies[0].mTmpSwing, cSpecDate::kTmpSwingCount);
    EXPECT_LT(date.mPray, cSpecDate::kPrayCount);
    // 250 is no index into the six histories and is turned into 255.
    EXPECT_EQ(date.mTmpHistoryRecord, 255);
}

TEST_F(DateBlockTest, ASaveWithoutTheBlockStartsAtTheYearsBeginning) {
    sSpec& spec = makeSpec();
    // Moves the live date away from the start, so the zeros below show that applying an unread
    // block overwrites it.
    spec.getDate()->mDate.set(3, 2, 1, 15.0f);
    cBackupSpecDate block;
    readBody(block, R"({"Other":[{}]})");
    block.applyTo(*spec.getDate());
    const GAMEDATE_T& date = spec.getDate()->mDate;
    EXPECT_EQ(date.mYear, 0);
    EXPECT_EQ(date.mMonth, 0);
    EXPECT_EQ(date.mDay, 0);
    EXPECT_EQ(date.mTime, 0.0f);
}

}  // namespace
}  // namespace yoha::test
