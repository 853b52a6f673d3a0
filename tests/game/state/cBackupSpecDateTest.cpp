#include "state/cBackupSpecDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GameSaveTestSupport.h"
#include "state/cGameData.h"
#include "state/cSpecDate.h"

namespace yoha::test {
namespace {

class BackupSpecDateTest : public GameSaveFixture {
protected:
    // Asks the calendar everything that indexes its tables by the date; an index past a
    // table stops the sanitized build here.
    static void queryEverything(cSpecDate& date) {
        const GAMEDATE_T& d = date.mDate;
        EXPECT_GE(d.mMonth, 0);
        EXPECT_LT(d.mMonth, GAMEDATE_T::kSeasonsPerYear);
        EXPECT_GE(d.mDay, 0);
        EXPECT_LT(d.mDay, GAMEDATE_T::kDaysPerSeason);
        EXPECT_GE(d.mTime, 0.0f);
        EXPECT_LT(d.mTime, GAMEDATE_T::kHoursPerDay);
        EXPECT_LE(d.mYear, GAMEDATE_T::kMaxYear);

        const int32_t phase = date.getPhase();
        EXPECT_TRUE(phase >= 0 && phase <= 3) << phase;
        EXPECT_TRUE(std::isfinite(d.getTemperature()));
        const Vx::cRangeValue<float> range = date.getDayTemperatureRange(d);
        EXPECT_LE(range.mMin, range.mMax + 20.0f);
        for (int32_t offset : {-1, 0, 1, 2}) {
            EXPECT_LT(date.getSunriseHour(offset), date.getSunsetHour(offset)) << offset;
        }
        date.isSunUpAfter(30.0f);
        date.isDaytime();
        date.getTemperatureCategory();
        date.updateSun();
        date.updateTimeRange();
        date.updateWeatherReport();
        EXPECT_TRUE(std::isfinite(date.mSunDirection.x));
    }
};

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
    const Case cases[] = {
        {R"("mMonth":"100")", 26, 0, 0, 7.0f},  // 100 seasons on from year 1
        {R"("mMonth":"-1")", 0, 3, 0, 7.0f},
        {R"("mDay":"50")", 5, 0, 2, 7.0f},
        {R"("mDay":"-128","mMonth":"127")", -1, 0, 0, 0.0f},
        {R"("mTime":"30")", 1, 0, 1, 6.0f},
        {R"("mTime":"-0.5")", 0, 3, 2, 23.5f},
        {R"("mTime":"nan")", -1, 0, 0, 0.0f},
        {R"("mTime":"1e30","mDay":"127","mMonth":"-128")", -1, 0, 0, 0.0f},
        {R"("mYear":"65535","mMonth":"5")", 9999, 1, 0, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        const std::string body = std::string(R"({"SpecDate":[{)") + c.members + "}]}";
        Vx::sSave::WRITEINFO_T record;
        record.mpData = body.data();
        record.mSize = static_cast<uint32_t>(body.size());
        record.mVersion = sSave::kGameVersion;
        record.mFileName = "game03";
        record.mIdentifier = sSave::kGameIdentifier;
        record.mFlags = Vx::sSave::WRITE_COMPRESS;
        ASSERT_TRUE(mSave->write(record));
        mSave->readGameSlots({3}, true);
        drain();
        ASSERT_NE(mSave->getGameData(3), nullptr);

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
        queryEverything(date);
    }
}

// The same through an imported JSON file, which is queued as the slot's body.
TEST_F(BackupSpecDateTest, AnImportedSeasonPastTheYearLoadsInRange) {
    mDir.write("dataWin/Savedata/game02.json", R"({"SpecDate":[{"mMonth":"100","mPray":"200"}]})");
    ASSERT_TRUE(mSave->importJson(2));
    drain();
    mSave->readGameSlots({2}, true);
    drain();
    sSpec& spec = makeSpec();
    ASSERT_TRUE(mSave->loadGame(2));
    EXPECT_EQ(spec.getDate()->mDate.mMonth, 0);
    EXPECT_LT(spec.getDate()->mPray, cSpecDate::kPrayCount);
    queryEverything(*spec.getDate());
}

}  // namespace
}  // namespace yoha::test
