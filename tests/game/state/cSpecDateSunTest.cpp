/*
 * Compares the sun that cSpecDate computes with an independent double-precision model, then tests
 * what follows from the sun: the time range with its blend and kind, and the daytime and sunrise
 * queries. The tests write a date, an angle or a direction straight into mDate and call the method
 * concerned, so no frame is run and the clock never moves by itself. The time ranges are static
 * and outlive a test, which is why the fixture zeroes them at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SpecTestSupport.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "village/cSpecNpc.h"

namespace {

using yoha::test::contains;
using yoha::test::SpecFixture;

struct Dir {
    double x, y, z;
};

// The sun's direction in stage space, straight from the model in double precision.
Dir modelSun(int season, int day, double hour, double rotationDeg = 0.0) {
    const double pi = 3.14159265358979323846;
    const double eps = 23.4 * pi / 180.0;
    const double phi = 35.0 * pi / 180.0;
    const double a = hour / 24.0;
    // The year has 12 days, 4 seasons of 3, and b is the fraction of it that has passed. Season 1,
    // day 2, hour 12 gives 2/12 + 3/12 + 0.5/12 = 0.4583.
    const double b = day / 3.0 * 0.25 + season * 0.25 + hour / 24.0 / 12.0;
    const double lambda = 2.0 * pi * b;
    // Half a turn is taken off so that theta equals lambda at noon, when the sun stands near its
    // highest; at midnight the two are 180 degrees apart.
    const double theta = 2.0 * pi * (a - 0.5) + lambda;
    const double x = std::cos(lambda), y = std::sin(lambda) * std::cos(eps),
                 z = std::sin(lambda) * std::sin(eps);
    const double xh = x * std::cos(theta) + y * std::sin(theta);
    const double yh = x * std::sin(theta) - y * std::cos(theta);
    // At midnight of season 0, day 0, xh is -1 while yh and z are 0, which leaves (0, -cos 35, sin
    // 35), about (0, -0.819, 0.574).
    Dir d{-yh, std::sin(phi) * z + std::cos(phi) * xh, std::cos(phi) * z - std::sin(phi) * xh};
    const double r = rotationDeg * pi / 180.0;
    // The turn is about the vertical axis, so y is untouched. A rotation of 90 degrees takes (x,
    // y, z) to (z, y, -x).
    return {d.x * std::cos(r) + d.z * std::sin(r), d.y, d.z * std::cos(r) - d.x * std::sin(r)};
}

double modelAngle(int season, int day, double hour) {
    const Dir d = modelSun(season, day, hour);
    // atan2 answers from -180 to 180, and negative results move up a full turn: straight down
    // gives -90 and becomes 270. The direction is taken without sky rotation, because that
    // rotation must not change the angle.
    double angle = std::atan2(d.y, d.x) * 180.0 / 3.14159265358979323846;
    return angle < 0.0 ? angle + 360.0 : angle;
}

class cSpecDateSunTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        mDate = makeSpec().getDate();
    }
    void TearDown() override {
        // Ranges loaded or edited by one test would otherwise still be in the static table when
        // the next one starts.
        for (auto& range : cSpecDate::sTimeRanges) range = Vx::cRangeValue<float>(0.0f, 0.0f);
        SpecFixture::TearDown();
    }
    cSpecDate* mDate = nullptr;
};

TEST_F(cSpecDateSunTest, SunFollowsTheModelThroughTheYear) {
    struct Case {
        int mSeason, mDay;
        float mHour;
    };
    const Case cases[] = {{0, 0, 0.0f}, {0, 0, 6.0f},  {0, 0, 12.0f}, {0, 1, 15.5f}, {1, 0, 12.0f},
                          {1, 2, 4.0f}, {2, 1, 18.0f}, {3, 0, 12.0f}, {3, 2, 23.9f}};
    for (const Case& c : cases) {
        mDate->mDate.set(1, static_cast<int8_t>(c.mSeason), static_cast<int8_t>(c.mDay), c.mHour);
        mDate->updateSun();
        const Dir want = modelSun(c.mSeason, c.mDay, c.mHour);
        const std::string name =
            std::to_string(c.mSeason) + "/" + std::to_string(c.mDay) + " " + std::to_string(c.mHour);
        // The bounds leave room for single-precision rounding against the double-precision model.
        // The angle is in degrees, so its bound is wider.
        EXPECT_NEAR(mDate->mSunDirection.x, want.x, 2e-5) << name;
        EXPECT_NEAR(mDate->mSunDirection.y, want.y, 2e-5) << name;
        EXPECT_NEAR(mDate->mSunDirection.z, want.z, 2e-5) << name;
        EXPECT_NEAR(mDate->mSunAngle, modelAngle(c.mSeason, c.mDay, c.mHour), 2e-3) << name;
        // Rows 0 to 2 stay an orthonormal frame.
        const Vx::Vec3 r0{mDate->mSkyMatrix.r0.x, mDate->mSkyMatrix.r0.y, mDate->mSkyMatrix.r0.z};
        const Vx::Vec3 r1{mDate->mSkyMatrix.r1.x, mDate->mSkyMatrix.r1.y, mDate->mSkyMatrix.r1.z};
        EXPECT_NEAR(Vx::Vec3::dot(r0, r1), 0.0f, 1e-5f) << name;
        EXPECT_NEAR(r0.length(), 1.0f, 1e-5f) << name;
    }
}

TEST_F(cSpecDateSunTest, MidnightOfTheFirstSpringDayIsTheStatedDirection) {
    mDate->mDate.set(1, 0, 0, 0.0f);
    mDate->updateSun();
    // Since sin 55 equals cos 35, this is the midnight direction written out by hand, a check that
    // does not depend on modelSun.
    const float s55 = std::sin(55.0f * 3.14159265f / 180.0f);
    const float c55 = std::cos(55.0f * 3.14159265f / 180.0f);
    EXPECT_NEAR(mDate->mSunDirection.x, 0.0f, 1e-5f);
    EXPECT_NEAR(mDate->mSunDirection.y, -s55, 1e-5f);
    EXPECT_NEAR(mDate->mSunDirection.z, c55, 1e-5f);
    EXPECT_NEAR(mDate->mSunAngle, 270.0f, 1e-3f);
}

TEST_F(cSpecDateSunTest, SkyRotationTurnsTheSkyButNotTheSunAngle) {
    mDate->mDate.set(1, 1, 1, 10.0f);
    mDate->updateSun();
    // Has to be a copy, because the second updateSun overwrites the same field.
    const Vx::Vec3 plain = mDate->mSunDirection;
    const float angle = mDate->mSunAngle;
    mDate->mSkyRotation = 90.0f;
    mDate->updateSun();
    EXPECT_FLOAT_EQ(mDate->mSunAngle, angle);
    EXPECT_NEAR(mDate->mSunDirection.y, plain.y, 1e-6f);
    EXPECT_NEAR(mDate->mSunDirection.x, plain.z, 1e-5f);
    EXPECT_NEAR(mDate->mSunDirection.z, -plain.x, 1e-5f);
    const Dir want = modelSun(1, 1, 10.0, 90.0);
    EXPECT_NEAR(mDate->mSunDirection.x, want.x, 2e-5);
    EXPECT_NEAR(mDate->mSunDirection.z, want.z, 2e-5);
}

TEST_F(cSpecDateSunTest, TimeRangesFromTheTableAndTheirKinds) {
    writeData(
        "Param/Game/Other.json",
        R"({"World_TimeRange":[{"Dawn":"-20,-10","Sunrise":"-5,0","Morning":"10,20","Afternoon":"90,100",)"
        R"("SunsetY":"150,160","SunsetR":"175,180","Dusk":"185,190","Night":"1,2"},)"
        R"({"Night":"200,210","Dusk":"oops"}]})");
    // The names map to indices in the order written, from Dawn 0 to Night 7. The second object
    // replaces Night's 1,2 with 200,210, while its unreadable Dusk leaves 185,190 in place.
    cSpecDate::loadTimeRanges();
    EXPECT_FLOAT_EQ(cSpecDate::sTimeRanges[7].mMin, 200.0f) << "a later object overwrites";
    EXPECT_FLOAT_EQ(cSpecDate::sTimeRanges[6].mMax, 190.0f) << "a bad value changes nothing";
    EXPECT_TRUE(contains(log(), "Dusk needs two angles (oops)"));

    struct Case {
        float mAngle;
        int mCurrent, mNext;
        float mBlend;
        int mKind;
    };
    // The blend runs from the end of the current range to the start of the next: 4 lies between
    // Sunrise's end 0 and Morning's start 10, giving 0.4. Once the blend reaches a half the kind
    // is the next range's, as 4 against 5 and 165 against 171 show. For 300 the next Dawn starts
    // at -20 + 360 = 340, hence 90/130.
    const Case cases[] = {
        {4.0f, 1, 2, 0.4f, 0},
        {5.0f, 1, 2, 0.5f, 1},
        {50.0f, 2, 3, 30.0f / 70.0f, 1},
        {165.0f, 4, 5, 1.0f / 3.0f, 3},
        {171.0f, 4, 5, 11.0f / 15.0f, 4},
        {300.0f, 7, 0, 90.0f / 130.0f, 0},
    };
    for (const Case& c : cases) {
        mDate->mSunAngle = c.mAngle;
        mDate->updateTimeRange();
        EXPECT_EQ(mDate->mTimeRange.mMin, c.mCurrent) << c.mAngle;
        EXPECT_EQ(mDate->mTimeRange.mMax, c.mNext) << c.mAngle;
        EXPECT_NEAR(mDate->mTimeRangeBlend, c.mBlend, 1e-5f) << c.mAngle;
        EXPECT_EQ(mDate->mTimeRangeKind, c.mKind) << c.mAngle;
    }

    // A change of kind recomputes the villagers' schedules; the same kind does not.
    cSpecNpc* npc = mSpec->getNpc();
    // The loop ended on kind 0, so this step to kind 1 is itself a change; the count is read only
    // after it.
    mDate->mSunAngle = 50.0f;
    mDate->updateTimeRange();
    const uint32_t before = npc->mScheduleUpdateCount;
    mDate->mSunAngle = 52.0f;
    mDate->updateTimeRange();
    EXPECT_EQ(npc->mScheduleUpdateCount, before);
    mDate->mSunAngle = 100.0f;
    mDate->updateTimeRange();
    EXPECT_EQ(npc->mScheduleUpdateCount, before + 1);

    // Angles below the table's first range still belong to the night before.
    cSpecDate::sTimeRanges[0] = Vx::cRangeValue<float>(20.0f, 30.0f);
    cSpecDate::sTimeRanges[1] = Vx::cRangeValue<float>(40.0f, 50.0f);
    // 10 lies before the first range, so a full turn is added: 370 falls between Night's end 210
    // and the next Dawn's start 380, a blend of 160/170.
    mDate->mSunAngle = 10.0f;
    mDate->updateTimeRange();
    EXPECT_EQ(mDate->mTimeRange.mMin, 7);
    EXPECT_EQ(mDate->mTimeRange.mMax, 0);
    EXPECT_NEAR(mDate->mTimeRangeBlend, (370.0f - 210.0f) / (380.0f - 210.0f), 1e-5f);
}

TEST_F(cSpecDateSunTest, Daytime) {
    struct Case {
        const char* mName;
        float mSunY;
        bool mbStage, mbAlwaysNight, mbLantern, mbDayLight;
        bool mbWant;
    };
    const Case cases[] = {
        {"sun below the horizon", -0.01f, false, false, false, false, false},
        {"sun on the horizon", 0.0f, false, false, false, false, true},
        {"an ordinary stage", 0.5f, true, false, false, false, true},
        {"always night", 0.5f, true, true, false, false, false},
        {"always night with the lantern lit", 0.5f, true, true, true, false, true},
        {"always night with daylight", 0.5f, true, true, false, true, true},
        {"the lantern does not light the night sky", -0.5f, true, true, true, true, false},
    };
    for (const Case& c : cases) {
        // The direction is set by hand without updateSun, so isDaytime is judged on the stored y
        // alone. The world fields and character flags are rewritten for each case, so nothing
        // carries over from the one before.
        mDate->mSunDirection = {0.0f, c.mSunY, 1.0f};
        mWorld.mbStage = c.mbStage;
        mWorld.mbAlwaysNight = c.mbAlwaysNight;
        mWorld.mbDayLight = c.mbDayLight;
        mSpec->getCharacter()->mFlags = c.mbLantern ? cSpecCharacter::FLAG_ILLUMINATE : 0;
        EXPECT_EQ(mDate->isDaytime(), c.mbWant) << c.mName;
    }
}

TEST_F(cSpecDateSunTest, SunUpTestsAndHours) {
    mDate->mDate.set(1, 0, 0, 3.0f);
    EXPECT_FALSE(mDate->isSunUpAfter(0.0f));
    EXPECT_TRUE(mDate->isSunUpAfter(cSpecDate::kSunriseHours[0] - 3.0f)) << "sunrise itself counts";
    EXPECT_FALSE(mDate->isSunUpAfter(cSpecDate::kSunsetHours[0] - 3.0f)) << "sunset does not";
    // 33 hours after 3:00 is hour 36, noon of the next day, which must be looked up in entry 1 and
    // not in entry 0.
    EXPECT_TRUE(mDate->isSunUpAfter(24.0f + 9.0f)) << "tomorrow's tables";
    EXPECT_FLOAT_EQ(mDate->getSunriseHour(1), cSpecDate::kSunriseHours[1]);
    // Season 3, day 2 is slot 3 * 3 + 2 = 11, the last of 12, so one day further has to wrap to
    // slot 0.
    mDate->mDate.set(1, 3, 2, 3.0f);
    EXPECT_FLOAT_EQ(mDate->getSunsetHour(1), cSpecDate::kSunsetHours[0]) << "winter's end leads into spring";
}

}  // namespace
