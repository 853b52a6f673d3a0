#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PaddyPartsFixture.h"
#include "game/stage/StageTestSupport.h"

namespace yoha::test {
namespace {

using SpecTanboWaterTest = PaddyPartsFixture;

// Flow through the gates, rain and evaporation by the weather rates (-48, 0, 12, 24 hours for
// sun, cloud, rain, snow), the hold flag, the scenario limit and a stage that stops time; the
// water surface hears of the flow only while the paddy is on show.
TEST_F(SpecTanboWaterTest, VolumeByGatesWeatherAndClock) {
    struct CASE_T {
        const char* mLabel;
        float mVolume;
        bool mbStopperIn, mbStopperOut;
        uint8_t mWeather;
        float mHours;
        float mExpected;
        bool mbHold = false;
        bool mbTimeDisable = false;
        bool mbStage = false;
        std::vector<float> mRipples = {};  // direction of each water-surface request
    };
    const float third = 1.0f / 3.0f;
    const CASE_T cases[] = {
        {"both stoppers in, no weather change", 0.5f, true, true, 1, 6.0f, 0.5f},
        {"rain on a closed paddy at 0.5", 0.5f, true, true, 2, 6.0f, 0.5f},
        {"rain on a closed paddy at 0.2 stops at a third", 0.2f, true, true, 2, 6.0f, third},
        {"a little rain on a closed paddy at 0.2", 0.2f, true, true, 2, 0.6f, 0.25f},
        {"snow at its own rate", 0.0f, true, true, 3, 6.0f, 0.25f},
        {"sun evaporates a closed paddy", 0.5f, true, true, 0, 6.0f, 0.375f},
        {"inflow fills and clamps at 1", 0.5f, false, true, 1, 6.0f, 1.0f},
        {"inflow for an hour", 0.0f, false, true, 1, 1.0f, 1.0f / 6.0f},
        {"rain adds to an open inlet without the third", 0.25f, false, true, 2, 1.2f, 0.25f + 0.2f + 0.1f},
        {"outflow empties and clamps at 0", 0.5f, true, false, 1, 6.0f, 0.0f},
        {"both open: the water runs through", 0.5f, false, false, 1, 6.0f, 0.5f},
        {"held: no flow, no rain", 0.2f, false, true, 2, 6.0f, 0.2f, true},
        {"a time-stopping stage feels no rain, only sun", 0.5f, true, true, 2, 6.0f, 0.375f, false, true},
        {"inflow on show", 0.0f, false, true, 1, 1.0f, 1.0f / 6.0f, false, false, true, {1.0f}},
        {"outflow on show", 0.5f, true, false, 1, 1.0f, 0.5f - 1.0f / 6.0f, false, false, true, {-1.0f}},
        {"through on show", 0.5f, false, false, 1, 1.0f, 0.5f, false, false, true, {1.0f, -1.0f}},
        {"held on show", 0.5f, false, false, 1, 1.0f, 0.5f, true, false, true, {}},
        {"closed on show", 0.5f, true, true, 1, 1.0f, 0.5f, false, false, true, {}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        tTanbo* paddy = nullptr;
        if (tBgHomeOut* stage = showPaddyStage(c.mbStage)) paddy = stage->getTanbo();
        mWorld.mbStage = c.mbTimeDisable;
        mWorld.mbTimeDisable = c.mbTimeDisable;
        setWeather(c.mWeather);
        water().mVolume = c.mVolume;
        water().mbStopperIn = c.mbStopperIn;
        water().mbStopperOut = c.mbStopperOut;
        water().mbHold = c.mbHold;
        step(c.mHours);
        EXPECT_NEAR(water().mVolume, c.mExpected, 1e-6f);
        if (!paddy) continue;
        const auto& ripples = paddy->getWaterEffects();
        ASSERT_EQ(ripples.size(), c.mRipples.size());
        for (size_t i = 0; i < ripples.size(); ++i) {
            EXPECT_EQ(ripples[i].mTag, "clw%");
            EXPECT_EQ(ripples[i].mValue, 30);
            EXPECT_GE(ripples[i].mStrength, 1.0f);
            EXPECT_LE(ripples[i].mStrength, 7.0f);
            EXPECT_EQ(ripples[i].mDirection[0], c.mRipples[i]);
            EXPECT_EQ(ripples[i].mDirection[1], c.mRipples[i]);
        }
    }
}

// A village stage that is going away, or another stage, shows no paddy.
TEST_F(SpecTanboWaterTest, OnlyALiveVillageStageShowsThePaddy) {
    water().mbStopperIn = false;
    tBgHomeOut* stage = showPaddyStage(true);
    // The stage forgets its rice at kill; this one was never queued, so the stage still holds it.
    const tTanbo* rice = stage->getTanbo();
    stage->kill();
    step(1.0f);
    EXPECT_TRUE(rice->getWaterEffects().empty());

    mBg->killTasks();
    const std::unique_ptr<cBgDatabase> dungeon = makeStageDatabase("Dungeon");
    tBg other(*dungeon);
    mBg->addTask(&other);
    step(1.0f);
    EXPECT_EQ(cSpecTanbo::getShownPaddyStage(), nullptr);
    mBg->killTasks();
}

// At the scenario's time limit the clock stands (A = 0), yet the gates pass water by the
// real-time hour rate of the frame; rain waits for the clock.
TEST_F(SpecTanboWaterTest, AtTheScenarioLimitTheWaterRunsByRealTime) {
    date().mLimitTime = static_cast<float>(date().getGameHours());
    mWorld.mGameDelta = 2.0f;
    const float hours = date().framesToHours(2.0f);
    ASSERT_GT(hours, 0.0f);
    water().mbStopperIn = false;
    setWeather(cSpecDate::WEATHER_RAIN);
    step(0.0f);
    EXPECT_FLOAT_EQ(water().mVolume, hours / kToiHour);

    // Before the limit the clock's own hours count.
    date().mLimitTime = static_cast<float>(date().getGameHours()) + 1.0f;
    water().mVolume = 0.0f;
    step(0.0f);
    EXPECT_EQ(water().mVolume, 0.0f);
}

// The temperature moves towards its target by "Water_TemperatureHour" an hour and never
// past it; closed still water follows the air more the shallower it is.
TEST_F(SpecTanboWaterTest, TemperatureFollowsItsTargetWithoutOvershoot) {
    struct CASE_T {
        const char* mLabel;
        float mVolume;
        bool mbStopperIn;
        float mHours;
        float mExpected;
    };
    const float air = 30.0f;
    const float open = air + (15.0f - air) * 0.6666f;
    const CASE_T cases[] = {
        {"empty and closed: a step towards the air", 0.0f, true, 6.0f, 15.0f + 6.0f * kTemperatureHour},
        {"empty and closed: the air, not beyond", 0.0f, true, 100.0f, air},
        {"full and closed: the open target", 1.0f, true, 100.0f, open},
        {"half full and closed", 0.5f, true, 100.0f, air + (open - air) * (1.0f - 0.125f)},
        {"inlet open, whatever the depth", 0.0f, false, 100.0f, open},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        date().mTemperature = air;
        water().mTemperature = 15.0f;
        water().mVolume = c.mVolume;
        water().mbStopperIn = c.mbStopperIn;
        water().mbHold = true;  // the depth stays as set
        step(c.mHours);
        EXPECT_NEAR(water().mTemperature, c.mExpected, 1e-4f);
    }
    // From above it cools the same way.
    water().mTemperature = 40.0f;
    water().mVolume = 0.0f;
    water().mbStopperIn = true;
    step(4.0f);
    EXPECT_FLOAT_EQ(water().mTemperature, 38.0f);
}

// The whole paddy on the running calendar: two days with the inlet open and the outlet in
// fill it and bring the water to its temperature while the soil dries; with the outlet out
// the field turns wet and loses its salt. Nothing ever becomes a non-number.
TEST_F(SpecTanboWaterTest, TwoDaysOfInflowThenTheOutletOpened) {
    const auto finite = [this]() {
        const cSpecTanboSoil& s = soil();
        bool ok = std::isfinite(water().mVolume) && std::isfinite(water().mTemperature) &&
                  std::isfinite(s.mDry) && std::isfinite(s.mSalt) && std::isfinite(s.mImmunity);
        for (double n : s.Nutorient) ok = ok && std::isfinite(n);
        return ok;
    };
    water().mVolume = 0.0f;
    water().mbStopperIn = false;
    water().mbStopperOut = true;
    soil().mDry = 0.5f;
    soil().mSalt = 2.0f;
    runClock(0.25f);
    const double start = date().getGameHours();
    bool allFinite = true;
    int frames = 0;
    float previousGap = 1e9f;
    bool warming = true;
    while (date().getGameHours() < start + 48.0 && frames < 1000) {
        frame();
        ++frames;
        allFinite = allFinite && finite();
        const float target = date().mTemperature + (15.0f - date().mTemperature) * 0.6666f;
        const float gap = std::fabs(water().mTemperature - target);
        // The air moves by the hour, so the gap may widen a little; it never runs away.
        warming = warming && gap <= previousGap + 0.25f;
        previousGap = gap;
    }
    EXPECT_GE(date().getGameHours(), start + 48.0);
    EXPECT_TRUE(allFinite);
    EXPECT_EQ(water().mVolume, 1.0f);
    EXPECT_TRUE(warming);
    EXPECT_LT(previousGap, 1.0f);
    EXPECT_EQ(soil().mDry, 1.0f) << "the outlet in keeps the field from being wet";
    EXPECT_EQ(soil().mSalt, 2.0f);

    water().mbStopperOut = false;
    const double opened = date().getGameHours();
    while (date().getGameHours() < opened + 6.0 && frames < 2000) {
        frame();
        ++frames;
        allFinite = allFinite && finite();
    }
    EXPECT_TRUE(allFinite);
    EXPECT_TRUE(water().isWet());
    EXPECT_LT(soil().mDry, 1.0f - 5.0f / kWetHour);
    EXPECT_LT(soil().mSalt, 2.0f - 5.0f / kWashHour);
}

}  // namespace
}  // namespace yoha::test
