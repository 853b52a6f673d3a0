#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FarmingFixture.h"
#include "game/stage/StageTestSupport.h"
#include "stage/sBg.h"
#include "stage/tBgHomeOut.h"

namespace yoha::test {

// The farming world with the tuning rows of the field and its water, past the first two rice
// years (so no assist flag holds the nutrients), the clock standing at noon of a spring day,
// and a stage manager with no stage. Tests move the field by hand: step() gives the water and
// the soil one frame of a chosen number of game hours.
//
// At the nutrient need of level 1 (0.5) the capacity is 2000.
class PaddyPartsFixture : public FarmingFixture {
protected:
    static constexpr double kCapacity = 2000.0;
    static constexpr float kDryHour = 24.0f;
    static constexpr float kWetHour = 12.0f;
    static constexpr float kToiHour = 6.0f;
    static constexpr float kWashHour = 10.0f;  // "Engai_Sub_Kakenagashi_Soil"
    static constexpr float kAdjust = 28.8f;    // "Soil_Nutorient_Adjust": 0.1 an hour at E = 1
    static constexpr float kTemperatureHour = 0.5f;

    void editTables() override {
        various("Soil_DryHour", "float", "24");
        various("Soil_WetHour", "float", "12");
        various("Water_TemperatureHour", "float", "0.5");
        various("Soil_Nutorient_Adjust", "float", "28.8");
        // Element = phase; the rate makes an element of 1 one unit a year per nutrient need.
        various("Soil_Nutorient_SubPhaseN", "float", "0 1 1 2 3 4 1 1 0");
        various("Soil_Nutorient_SubPhaseP", "float", "0 2 2 3 4 5 2 2 0");
        various("Soil_Nutorient_SubPhaseK", "float", "0 3 3 4 5 6 3 3 0");
        various("Soil_Nutorient_SubPhaseRate", "float", "288");
        mLive.addCells({"NutorientDrain_Tainubie", "1"});
        mState.addCells({"Engai_Sub_Kakenagashi_Soil", "10"});
    }
    void SetUp() override {
        FarmingFixture::SetUp();
        mBg = std::make_unique<sBg>();
        tanbo().mHarvestCount = 2;
        setDate(2, 0, 1, 12.0f);
        date().mClimates[1].mWeather = cSpecDate::WEATHER_CLOUD;
        date().mSunDirection = Vx::Vec3{0.0f, 1.0f, 0.0f};
        mWorld.mGameDelta = 1.0f;
    }
    void TearDown() override {
        if (mBg) mBg->killTasks();
        mStage.reset();
        mBg.reset();
        FarmingFixture::TearDown();
    }

    cSpecTanboSoil& soil() { return *tanbo().getSoil(); }
    cSpecTanboWater& water() { return *tanbo().getWater(); }
    cSpecTanboIneGrow& grow() { return soil().getIneGrow(); }

    // The calendar reports a frame of so many game hours; then the water and the soil run it.
    void step(float hours) {
        date().mFrameAdvance = static_cast<double>(hours) / 288.0;
        water().update();
        soil().update();
    }
    void setNight(bool night) { date().mSunDirection = Vx::Vec3{0.0f, night ? -1.0f : 1.0f, 0.0f}; }
    void setWeather(uint8_t weather) { date().mClimates[1].mWeather = weather; }

    // The village outdoor stage becomes the current stage (or none).
    tBgHomeOut* showPaddyStage(bool shown) {
        mBg->killTasks();
        mStage.reset();
        if (!shown) return nullptr;
        mStage = std::make_unique<tBgHomeOut>(*mHomeDatabase);
        mBg->addTask(mStage.get());
        return mStage.get();
    }

    std::unique_ptr<sBg> mBg;
    std::unique_ptr<cBgDatabase> mHomeDatabase = makeStageDatabase("Home");
    std::unique_ptr<tBgHomeOut> mStage;
};

}  // namespace yoha::test
