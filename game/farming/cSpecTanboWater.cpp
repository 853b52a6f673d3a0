#include "farming/cSpecTanboWater.h"

#include <algorithm>
#include <cmath>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmVarious.h"
#include "stage/tBgHomeOut.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

constexpr float kHoursPerYear = 288.0f;
// A tuning value in hours below this counts as none.
constexpr float kTiny = 0.00001f;
// The water surface's ripple effect and how many it asks for.
constexpr const char* kFlowEffect = "clw%";
constexpr int32_t kFlowEffectValue = 30;

// The weather the paddy feels: none while the stage stops time.
uint8_t effectiveWeather() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate()->getWeather() : static_cast<uint8_t>(cSpecDate::WEATHER_SUN);
}

// Hours over a tuning value in hours; a value that is missing or near 0 switches the term off.
float perHours(float hours, float divisor) {
    return std::fabs(divisor) < kTiny ? 0.0f : hours / divisor;
}

void rippleShownPaddy(float direction) {
    tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage();
    tTanbo* paddy = stage ? stage->getTanbo() : nullptr;
    if (paddy)
        paddy->addWaterEffect(kFlowEffect, kFlowEffectValue, Vx::randomFloat(1.0f, 7.0f), direction,
                              direction);
}

}  // namespace

bool cSpecTanboWater::isWet() const {
    if (mbStopperOut) return false;
    if (!mbStopperIn || mVolume >= 0.00001f) return true;
    const uint8_t weather = effectiveWeather();
    return weather == cSpecDate::WEATHER_RAIN || weather == cSpecDate::WEATHER_SNOW;
}

void cSpecTanboWater::update() {
    sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;
    const cSpecDate& date = *spec->getDate();
    const float hours = static_cast<float>(date.mFrameAdvance * kHoursPerYear);
    if (!(hours >= 0.0f)) return;
    const cSwPrmVarious& various = tanbo->getVarious();

    if (!mbHold) {
        // At a scenario's time limit the clock stands, but the water keeps running by real
        // time.
        float flowHours = hours;
        const float limit = getScenarioLimitTime(date);
        if (limit >= 0.0f && date.getGameHours() >= static_cast<double>(limit) - kTiny)
            flowHours = date.framesToHours(hitStop_getTimeScale());
        const float toi = various.getFloat(Vx::hashStringConst("Water_ToiHour"));
        if (!mbStopperIn) {
            mVolume += perHours(flowHours, toi);
            rippleShownPaddy(1.0f);
        }
        if (!mbStopperOut) {
            mVolume -= perHours(flowHours, toi);
            rippleShownPaddy(-1.0f);
        }
        const float weatherHours =
            various.getFloatElement(Vx::hashStringConst("Water_WeatherHour"), effectiveWeather());
        if (std::fabs(weatherHours) >= kTiny) {
            if (weatherHours < 0.0f || !mbStopperIn) {
                mVolume += hours / weatherHours;
            } else if (mVolume < 1.0f / 3.0f) {
                // Rain fills a closed paddy up to a third.
                mVolume = std::min(1.0f / 3.0f, mVolume + hours / weatherHours);
            }
        }
    }
    mVolume = std::isnan(mVolume) ? 0.0f : std::clamp(mVolume, 0.0f, 1.0f);

    const float air = date.mTemperature;
    float target = air + (15.0f - air) * 0.6666f;
    if (mbStopperIn) {
        // Still water follows the air the more, the shallower it is.
        const float empty = 1.0f - mVolume;
        target = air + (target - air) * (1.0f - empty * empty * empty);
    }
    if (!std::isfinite(target)) return;
    const float step = std::max(0.0f, various.getFloat(Vx::hashStringConst("Water_TemperatureHour")) * hours);
    if (!std::isfinite(mTemperature)) {
        mTemperature = target;
    } else if (mTemperature < target) {
        mTemperature = std::min(target, mTemperature + step);
    } else if (mTemperature > target) {
        mTemperature = std::max(target, mTemperature - step);
    }
}
