/*
 * Tests the weather side of cSpecDate: the forecast and the prayer that alters it, the yearly
 * tendencies, the climates rolled for each phase, the temperature history and the wind.
 * Calculations are called directly with chosen inputs, while phase changes are brought about by
 * setting the hour and updating the whole spec. Climate slot 1 is the current phase and slot 0 the
 * one before it, so a phase change moves 1 into 0. Random results are pinned by making a chance
 * certain or a range very narrow, or are only checked against their bounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SpecTestSupport.h"
#include "farming/cSpecTanbo.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"

namespace {

using yoha::test::contains;
using yoha::test::SpecFixture;
using PERCENTS = WEATHER_REPORT_T::PERCENTS_T;

class cSpecDateWeatherTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        // The date is left stopped here; tests that run whole updates clear the stop bit
        // themselves.
        mDate = makeSpec().getDate();
    }
    cSpecDate* mDate = nullptr;
};

TEST_F(cSpecDateWeatherTest, RollPicksRainSnowCloudAndSun) {
    struct Case {
        float mR, mRain, mCloud, mTemperature;
        uint8_t mWant;
    };
    // The roll is compared with rain first, then with rain plus cloud, and both bounds are
    // exclusive: 0.5 is no longer rain and 0.7 no longer cloud. Rain turns to snow below 5
    // degrees, so 5.0 itself still gives rain.
    const Case cases[] = {
        {0.1f, 0.5f, 0.2f, 4.9f, cSpecDate::WEATHER_SNOW},
        {0.1f, 0.5f, 0.2f, 5.0f, cSpecDate::WEATHER_RAIN},
        {0.5f, 0.5f, 0.2f, 20.0f, cSpecDate::WEATHER_CLOUD},
        {0.7f, 0.5f, 0.2f, 20.0f, cSpecDate::WEATHER_SUN},
        {0.0f, 0.0f, 0.0f, 20.0f, cSpecDate::WEATHER_SUN},
        {0.99999f, 1.0f, 0.0f, 20.0f, cSpecDate::WEATHER_RAIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cSpecDate::pickWeather(c.mR, c.mRain, c.mCloud, c.mTemperature), c.mWant)
            << c.mR << " " << c.mRain << " " << c.mCloud << " " << c.mTemperature;
    }
}

TEST_F(cSpecDateWeatherTest, PrayerShiftsTemperatureAndChancesForThreeDays) {
    // 3 * 12 + 1 * 3 + 1 = 40, the count that mPrayTotalDay is stored in.
    mDate->mDate.set(3, 1, 1, 9.0f);  // day index 40
    ASSERT_EQ(mDate->getDayIndex(), 40);
    mDate->pray(2);
    EXPECT_EQ(mDate->mPrayTotalDay, 40);
    struct Case {
        int32_t mDay;
        float mShift;
        PERCENTS mIn;
        PERCENTS mWant;
    };
    // The effect starts the day after the prayer, halves each day and is gone on the fourth. When
    // one chance would fall below zero, the rest is taken from the other: 0.3 - 0.45 leaves -0.15
    // for rain, so cloud becomes 0.7 - 0.45 - 0.15 = 0.1.
    const Case cases[] = {
        {40, 0.0f, {0.5f, 0.3f}, {0.5f, 0.3f}},        // the prayer day itself
        {41, 6.0f, {0.6f, 0.5f}, {0.15f, 0.05f}},      // 0.45 off each
        {41, 6.0f, {0.3f, 0.7f}, {0.0f, 0.1f}},        // rain's deficit taken from cloud
        {41, 6.0f, {0.7f, 0.3f}, {0.1f, 0.0f}},        // cloud's deficit taken from rain
        {41, 6.0f, {0.2f, 0.3f}, {0.0f, 0.0f}},        // both gone
        {42, 3.0f, {0.5f, 0.3f}, {0.275f, 0.075f}},    // 0.225 off each
        {43, 1.5f, {0.5f, 0.3f}, {0.3875f, 0.1875f}},  // 0.1125 off each
        {44, 0.0f, {0.5f, 0.3f}, {0.5f, 0.3f}},
    };
    for (const Case& c : cases) {
        GAMEDATE_T day;
        // Counting from year 0, day 0 makes the day index equal to the number of days added.
        day.set(0, 0, 0, 0.0f);
        day.addDays(c.mDay);
        const Vx::cRangeValue<float> range = mDate->getDayTemperatureRange(day);
        // Day 41 is season 1, day 2, so its base temperatures are in slot 5.
        const int32_t slot = day.mMonth * 3 + day.mDay;
        EXPECT_NEAR(range.mMin, cSpecDate::kDayTemperature[slot][0] + c.mShift, 1e-5f) << c.mDay;
        EXPECT_NEAR(range.mMax, cSpecDate::kDayTemperature[slot][1] + c.mShift, 1e-5f) << c.mDay;
        const PERCENTS got = mDate->applyPrayer(c.mIn, c.mDay);
        EXPECT_NEAR(got.mRain, c.mWant.mRain, 1e-5f) << c.mDay << " " << c.mIn.mRain;
        EXPECT_NEAR(got.mCloud, c.mWant.mCloud, 1e-5f) << c.mDay << " " << c.mIn.mRain;
    }
    // The rain prayer raises rain and makes room for it.
    mDate->pray(1);
    const PERCENTS rain = mDate->applyPrayer({0.3f, 0.6f}, 41);
    EXPECT_FLOAT_EQ(rain.mRain, 1.0f);
    EXPECT_FLOAT_EQ(rain.mCloud, 0.0f);
    // On the second day rain gains 0.45 and reaches 0.55. Rain and cloud may not exceed 1
    // together, so cloud is cut from 0.6 to 0.45.
    const PERCENTS half = mDate->applyPrayer({0.1f, 0.6f}, 42);
    EXPECT_NEAR(half.mRain, 0.55f, 1e-6f);
    EXPECT_NEAR(half.mCloud, 0.45f, 1e-6f);
}

TEST_F(cSpecDateWeatherTest, PrayerRecordsTheKindAndOffersTheStatistic) {
    mDate->pray(2);
    mDate->pray(3);
    mDate->pray(2);
    // Each kind sets the bit of its own number: 1 << 2 and 1 << 3 give 0x0C. The statistic is the
    // number of different kinds, so repeating prayer 2 offers 2 again.
    EXPECT_EQ(mSpec->getPlayData()->mPray, 0x0C);
    EXPECT_EQ(mWorld.mStatistics, (std::vector<std::string>{"Stat_Pray=1", "Stat_Pray=2", "Stat_Pray=2"}));
    // An unknown kind is logged and leaves the prayer in force unchanged.
    mDate->pray(9);
    EXPECT_EQ(mDate->mPray, 2);
    EXPECT_TRUE(contains(log(), "cSpecDate::pray: Unknown prayer 9"));
}

TEST_F(cSpecDateWeatherTest, ForecastShiftsWithTheDateAndRecomputesTheRest) {
    mDate->mDate.set(2, 0, 0, 9.0f);
    mDate->updateWeatherReport();
    const WEATHER_REPORT_T before = mDate->mWeatherReport;
    for (const PERCENTS& p : before.mPercents) {
        EXPECT_GE(p.mRain, 0.0f);
        EXPECT_LE(p.mRain, 1.0f);
        EXPECT_GE(p.mCloud, 0.0f);
        // Rain and cloud share one roll, so their sum must stay within 1; the small addition
        // allows for rounding.
        EXPECT_LE(p.mCloud, 1.0f - p.mRain + 1e-6f);
    }
    mDate->updateWeatherReport();
    EXPECT_EQ(mDate->mWeatherReport.mPercents[1].mRain, before.mPercents[1].mRain) << "same day: unchanged";

    // Two days later the entry for the day after tomorrow becomes today's, so that the player sees
    // the forecast that was already given.
    mDate->mDate.addDays(2);
    mDate->updateWeatherReport();
    EXPECT_EQ(mDate->mWeatherReport.mPercents[0].mRain, before.mPercents[2].mRain);
    EXPECT_EQ(mDate->mWeatherReport.mPercents[0].mCloud, before.mPercents[2].mCloud);
    EXPECT_EQ(mDate->mWeatherReport.mMonth, 0);
    EXPECT_EQ(mDate->mWeatherReport.mDay, 2);

    const WEATHER_REPORT_T later = mDate->mWeatherReport;
    // Going back a day moves the known entries the other way, 0 to 1 and 1 to 2, and only the new
    // first place has to be computed.
    mDate->mDate.addDays(-1);
    mDate->updateWeatherReport();
    EXPECT_EQ(mDate->mWeatherReport.mPercents[1].mRain, later.mPercents[0].mRain) << "moved back a place";
    EXPECT_EQ(mDate->mWeatherReport.mPercents[2].mRain, later.mPercents[1].mRain);
}

TEST_F(cSpecDateWeatherTest, TendenciesOfANewGameAndOfLaterYears) {
    mDate->mDate.set(1, 0, 0, 7.0f);
    // Without a harvest both years keep the fixed values 0 and 2 instead of drawn ones.
    mDate->advanceTendencies();
    EXPECT_EQ(mDate->mTendencyYear, 1);
    EXPECT_EQ(mDate->mTendencies[0].mRainfall, 0);
    EXPECT_EQ(mDate->mTendencies[0].mTmpSwing, 2);
    EXPECT_EQ(mDate->mTendencies[1].mTmpSwing, 2);

    // After the first harvest the tendencies are drawn; one year on moves once.
    mSpec->getTanbo()->mHarvestCount = 3;
    mDate->mDate.set(2, 0, 0, 7.0f);
    // Recognizable values for next year; the step into year 2 must move them to slot 0 and draw
    // slot 1 anew.
    mDate->mTendencies[1] = TENDENCY_T{2, 4};
    mDate->advanceTendencies();
    EXPECT_EQ(mDate->mTendencies[0].mRainfall, 2);
    EXPECT_EQ(mDate->mTendencies[0].mTmpSwing, 4);
    EXPECT_LE(mDate->mTendencies[1].mRainfall, 2);
    EXPECT_LE(mDate->mTendencies[1].mTmpSwing, 4);
    // A year in the past moves nothing.
    const TENDENCY_T kept = mDate->mTendencies[0];
    // The stored year follows the date back, but the tendencies themselves stay.
    mDate->mDate.set(1, 0, 0, 7.0f);
    mDate->advanceTendencies();
    EXPECT_EQ(mDate->mTendencies[0].mRainfall, kept.mRainfall);
    EXPECT_EQ(mDate->mTendencyYear, 1);
}

TEST_F(cSpecDateWeatherTest, FirstPhasesRollNoWeatherThenItRolls) {
    mDate->mFlags &= ~cSpecDate::FLAG_STOP;
    // 255 forces nothing, so the weather comes from the rolls.
    mDate->mForceWeather = 255;
    // Rain certain in the forecast: once rolling starts, the weather is rain or snow.
    mDate->mDate.set(1, 1, 0, 11.0f);  // summer, phase 1
    mSpec->update();
    EXPECT_TRUE(mDate->mFlags & cSpecDate::FLAG_WEATHER_ROLL);
    // Written again after each update, so the coming roll finds rain certain whatever the update
    // did to the forecast. A climate is rolled one phase ahead, which is why the rain shows only
    // at the third phase.
    for (PERCENTS& p : mDate->mWeatherReport.mPercents) p = {1.0f, 0.0f};
    EXPECT_EQ(mDate->getWeather(), 0);
    mDate->setHour(12.5f);  // phase 2: the climate rolled at the first update moves in
    mSpec->update();
    for (PERCENTS& p : mDate->mWeatherReport.mPercents) p = {1.0f, 0.0f};
    EXPECT_EQ(mDate->getWeather(), 0);
    mDate->setHour(20.0f);  // phase 3: rolled with rain certain
    mSpec->update();
    EXPECT_EQ(mDate->getWeather(), cSpecDate::WEATHER_RAIN);

    // A time-disabled stage shows sun.
    mWorld.mbStage = true;
    mWorld.mbTimeDisable = true;
    EXPECT_EQ(mDate->getWeather(), cSpecDate::WEATHER_SUN);
}

TEST_F(cSpecDateWeatherTest, ForcedAndKeptWeatherAtAPhaseChange) {
    mDate->mFlags &= ~cSpecDate::FLAG_STOP;
    mDate->mDate.set(1, 1, 0, 9.0f);
    // Settles the first day and phase, so that each update in the loop is an ordinary phase
    // change.
    mSpec->update();
    struct Case {
        const char* mName;
        uint8_t mForce;
        uint32_t mFlags;
        uint8_t mPrevious;
        uint8_t mWant;
    };
    const Case cases[] = {
        {"forced", 3, 0, 1, 3},
        {"kept once", 255, cSpecDate::FLAG_KEEP_WEATHER_ONCE, 1, 1},
        {"kept by the credits", 255, cSpecDate::FLAG_KEEP_WEATHER, 2, 2},
        {"kept by the developer setting", 255, cSpecDate::FLAG_KEEP_WEATHER_DEBUG, 0, 0},
        {"forcing beats keeping", 2, cSpecDate::FLAG_KEEP_WEATHER, 0, 2},
    };
    float hour = 9.0f;
    for (const Case& c : cases) {
        mDate->mForceWeather = c.mForce;
        // Only the one-time bit clears itself. The other two would last into the following cases,
        // so all three are removed first.
        mDate->mFlags = (mDate->mFlags & ~(cSpecDate::FLAG_KEEP_WEATHER_ONCE | cSpecDate::FLAG_KEEP_WEATHER |
                                           cSpecDate::FLAG_KEEP_WEATHER_DEBUG)) |
                        c.mFlags;
        mDate->mClimates[1].mWeather = c.mPrevious;  // becomes the previous phase's weather
        hour += 24.0f;                               // the same phase of the next day
        // The hour of day stays the same, but the later day alone makes a new phase.
        mDate->setHour(hour);
        mSpec->update();
        EXPECT_EQ(mDate->mClimates[1].mWeather, c.mWant) << c.mName;
        EXPECT_FALSE(mDate->mFlags & cSpecDate::FLAG_KEEP_WEATHER_ONCE) << c.mName;
    }
}

TEST_F(cSpecDateWeatherTest, SetWeatherBlendsUnlessTheScreenIsFaded) {
    mDate->mClimates[1].mWeather = 1;
    mDate->setWeather(2);
    EXPECT_EQ(mDate->mClimates[0].mWeather, 1);
    EXPECT_EQ(mDate->mClimates[1].mWeather, 2);
    // A blend of 0 still shows the old weather in slot 0, and 1 shows the new one at once, as no
    // transition is visible behind a fade.
    EXPECT_EQ(mDate->mWeatherBlend, 0.0f);
    mWorld.mbFade = true;
    mDate->setWeather(3);
    EXPECT_EQ(mDate->mWeatherBlend, 1.0f);
    // 4 is no valid weather and must leave the 3 in place.
    mDate->setWeather(4);
    EXPECT_EQ(mDate->mClimates[1].mWeather, 3);
}

TEST_F(cSpecDateWeatherTest, OutsideIndicesAreBroughtIntoRange) {
    mDate->mTendencies[0] = TENDENCY_T{200, 77};
    mDate->mClimates[1].mWeather = 9;
    mDate->mPray = 17;
    // A prayer made yesterday is in effect today, so the invalid kind 17 really takes part in the
    // roll.
    mDate->mPrayTotalDay = mDate->getDayIndex() - 1;
    // Read before the repair too: the tables are never indexed with them.
    CLIMATE_T climate;
    mDate->mFlags |= cSpecDate::FLAG_WEATHER_ROLL;
    // The phase 9 is out of range as well, on top of the bad tendency and prayer.
    mDate->rollClimate(climate, mDate->mDate, mDate->mDate, 9);
    EXPECT_LT(climate.mWeather, cSpecDate::kWeatherCount);
    // Puts the report tens of thousands of years away from the date, so the shift between them is
    // far larger than the forecast.
    mDate->mWeatherReport.mYear = 0xFFFF;
    mDate->updateWeatherReport();
    mDate->sanitize();
    EXPECT_EQ(mDate->mTendencies[0].mRainfall, 0);
    EXPECT_EQ(mDate->mTendencies[0].mTmpSwing, 2);
    EXPECT_EQ(mDate->mClimates[1].mWeather, 0);
    EXPECT_EQ(mDate->mPray, 0);
}

TEST_F(cSpecDateWeatherTest, TemperatureHistoryAndDeviation) {
    mDate->mFlags &= ~cSpecDate::FLAG_STOP;
    mDate->mDate.set(1, 0, 1, 8.0f);
    mSpec->update();
    // The record holds the last half-hour mark in tenths of an hour, so 8:00 is 80 and hour 8.6
    // below gives 85. The first update has no earlier samples and fills the whole history with one
    // value.
    EXPECT_EQ(mDate->mTmpHistoryRecord, 80);
    for (float t : mDate->mTmpHistories) EXPECT_EQ(t, mDate->mTmpHistories[0]);

    // Half an hour later the newest sample moves in front.
    const float first = mDate->mTemperature;
    mDate->setHour(8.6f);
    mSpec->update();
    EXPECT_EQ(mDate->mTmpHistoryRecord, 85);
    EXPECT_EQ(mDate->mTmpHistories[1], first);
    EXPECT_EQ(mDate->mTmpHistories[0], mDate->mTemperature);

    // The deviation is the mean against the base temperature 1.5 hours before the record.
    float sum = 0.0f;
    for (float t : mDate->mTmpHistories) sum += t;
    GAMEDATE_T at = mDate->mDate;
    // The record 85 stands for 8.5, so the base temperature is the one at 7:00.
    at.mTime = 8.5f - 1.5f;
    EXPECT_NEAR(mDate->getTemperatureDeviation(), sum / 6.0f - at.getTemperature(), 1e-4f);

    struct Case {
        float mDeviation;
        uint8_t mWant;
    };
    // The bounds -4 and 4 belong to the category on their colder side, so 4.0 is still 4 while
    // 4.01 is 5.
    const Case cases[] = {{-9.0f, 0}, {-4.0f, 0}, {-3.9f, 1}, {0.0f, 2}, {1.0f, 3}, {4.0f, 4}, {4.01f, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(cSpecDate::getTemperatureDeviationCategory(c.mDeviation), c.mWant) << c.mDeviation;
    }
    mDate->mDate.set(1, 1, 0, 12.0f);
    const float summer[][2] = {{19.0f, 0}, {19.4f, 0}, {20.0f, 1}, {28.6f, 4}, {35.0f, 4}};
    for (const auto& c : summer) {
        mDate->mTemperature = c[0];
        EXPECT_EQ(mDate->getTemperatureCategory(), static_cast<uint8_t>(c[1])) << c[0];
    }
}

TEST_F(cSpecDateWeatherTest, WindStrengthAndDrift) {
    mDate->mWindVector = {0.0f, 0.0f, 0.0f};
    mDate->setWindStrength(0.0f);
    // A strength of 0 is stored as a tiny length, which keeps a direction that a later call can
    // scale up.
    EXPECT_NEAR(mDate->getWindStrength(), 1e-5f, 1e-9f);
    EXPECT_NEAR(mDate->mWindVector.y, 0.0f, 1e-12f);
    mDate->setWindStrength(2.0f);
    EXPECT_NEAR(mDate->getWindStrength(), 2.0f, 1e-5f);

    // The current wind drifts towards the target by 0.003 per frame.
    mDate->mWindCurrent = {0.0f, 0.0f, 1.0f};
    mDate->mWindVector = {0.0f, 0.0f, 3.0f};
    mDate->updateWind(1.0f);
    // The step is 0.003 of the remaining distance: the target is 2 away, so one frame adds 0.006.
    EXPECT_NEAR(mDate->mWindCurrent.z, 1.0f + 2.0f * 0.003f, 1e-6f);
    EXPECT_FALSE(mDate->mWind.mbEnable) << "no stage, no wind object";
    EXPECT_EQ(mDate->mGust.z, 0.0f);

    mWorld.mbStage = true;
    mWorld.mWindStrength = 2.0f;
    mDate->updateWind(1.0f);
    EXPECT_TRUE(mDate->mWind.mbEnable);
    // The stage's strength multiplies the length of the current wind, which has drifted one more
    // step in this call.
    EXPECT_NEAR(mDate->mWind.mStrength, mDate->mWindCurrent.length() * 2.0f, 1e-5f);
    EXPECT_NEAR(mDate->mWind.mDirection.z, 1.0f, 1e-6f);
    EXPECT_GT(mDate->mGust.z, 0.0f);
    // The clock also counts the call made without a stage, one frame each.
    EXPECT_DOUBLE_EQ(mDate->mWindClock, 2.0);
}

TEST_F(cSpecDateWeatherTest, WindTargetFromTheStageRange) {
    mDate->mFlags &= ~cSpecDate::FLAG_STOP;
    mWorld.mbStage = true;
    // The direction is drawn from this range, and its tiny width makes the result predictable.
    mWorld.mWindDirection = Vx::cRangeValue<float>(90.0f, 90.0f + 1e-3f);
    mDate->mDate.set(1, 0, 0, 9.0f);
    mSpec->update();
    // B = 90 degrees: the target lies in the y-z plane, towards +z.
    EXPECT_NEAR(mDate->mWindVector.x, 0.0f, 1e-3f);
    EXPECT_GE(mDate->mWindVector.z, 0.0f);
    EXPECT_EQ(mDate->mWindCurrent.z, mDate->mWindVector.z) << "the first update sets the current wind too";
    // With the wind kept, a phase change draws no new target.
    const Vx::Vec3 kept = mDate->mWindVector;
    mDate->mFlags |= cSpecDate::FLAG_KEEP_WIND;
    // 13:00 lies in another phase than 9:00, so a new target would be drawn here if the flag did
    // not prevent it.
    mDate->setHour(13.0f);
    mSpec->update();
    EXPECT_EQ(mDate->mWindVector.z, kept.z);
}

}  // namespace
