#include "farming/cSpecTanboWater.h"

#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"

namespace {

// The weather the paddy feels: none while the stage stops time.
uint8_t effectiveWeather() {
    const sSpec* spec = sSpec::get();
    if (!spec) return cSpecDate::WEATHER_SUN;
    const iSpecWorld& world = sSpec::getWorld();
    if (world.hasStage() && world.isStageTimeDisabled()) return cSpecDate::WEATHER_SUN;
    return spec->getDate()->getWeather();
}

}  // namespace

bool cSpecTanboWater::isWet() const {
    if (mbStopperOut) return false;
    if (!mbStopperIn || mVolume >= 0.00001f) return true;
    const uint8_t weather = effectiveWeather();
    return weather == cSpecDate::WEATHER_RAIN || weather == cSpecDate::WEATHER_SNOW;
}
