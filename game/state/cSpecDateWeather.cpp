// Weather, temperature, prayer and wind of the calendar.
#include <cmath>

#include "farming/cSpecTanbo.h"
#include "math/ScalarMath.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

// Rolls and blends the calendar's weather and temperature, applies prayers and drives the wind.
// The yearly tendency shapes the three-day forecast, and rollClimate draws a phase's temperature
// and weather from both, shifted by a recent prayer. updateClimates keeps three phases in
// mClimates, and updateTemperature moves between the current and the next and feeds the history
// behind getTemperatureDeviation. Tendencies must therefore be current before the forecast is
// made, and the forecast before climates are rolled. The wind runs apart from this, easing
// mWindCurrent towards mWindVector.
const float cSpecDate::kDayTemperature[12][2] = {
    {4.9f, 17.3f}, {10.5f, 22.5f}, {15.8f, 25.7f}, {20.0f, 29.1f}, {21.3f, 31.0f}, {16.9f, 25.6f},
    {9.7f, 19.2f}, {7.0f, 14.0f},  {6.0f, 10.0f},  {-1.6f, 3.0f},  {-4.1f, 2.0f},  {-3.8f, 4.0f},
};
const uint8_t cSpecDate::kRainTable[kRainfallCount][12] = {
    {10, 20, 90, 66, 25, 25, 33, 10, 20, 33, 66, 66},
    {4, 8, 35, 30, 12, 12, 16, 8, 12, 16, 30, 30},
    {20, 40, 95, 90, 45, 45, 60, 25, 35, 60, 80, 80},
};
const float cSpecDate::kSwingRange[kTmpSwingCount][2] = {
    {-5.0f, -2.0f}, {-3.0f, 0.0f}, {-2.0f, 2.0f}, {0.0f, 3.0f}, {2.0f, 5.0f}};
const float cSpecDate::kPrayTemperature[kPrayCount] = {0.0f, 2.0f, 6.0f, -4.0f};
// The sign stands for dryness: -0.9 raises the rain chance, while 0.9 lowers rain and cloud. Kind
// 3 leaves the chances alone and acts through its temperature of -4.
const float cSpecDate::kPrayRain[kPrayCount] = {0.0f, -0.9f, 0.9f, 0.0f};
const float cSpecDate::kPrayOffering[kPrayCount] = {0.0f, 0.32f, 0.40f, 0.48f};
const float cSpecDate::kPrayDayFactor[3] = {1.0f, 0.5f, 0.25f};
const float cSpecDate::kSeasonTemperatureCategory[4][5] = {
    {10.4f, 13.3f, 16.1f, 19.0f, 21.8f},
    {19.4f, 21.7f, 24.0f, 26.3f, 28.6f},
    {7.6f, 9.3f, 11.0f, 12.7f, 14.4f},
    {-3.2f, -1.6f, -0.1f, 1.5f, 3.0f},
};

namespace {

float clampFloat(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

void cSpecDate::sanitize() {
    for (TENDENCY_T& tendency : mTendencies) {
        if (tendency.mRainfall >= kRainfallCount) tendency.mRainfall = 0;
        if (tendency.mTmpSwing >= kTmpSwingCount) tendency.mTmpSwing = 2;
    }
    for (CLIMATE_T& climate : mClimates) {
        if (climate.mWeather >= kWeatherCount) climate.mWeather = WEATHER_SUN;
    }
    if (mPray >= kPrayCount) mPray = 0;
    // The record counts tenths of an hour, so a real one stays below 240; 255 marks an empty
    // history.
    if (mTmpHistoryRecord != 255 && mTmpHistoryRecord >= 240) mTmpHistoryRecord = 255;
    mDate.normalize();
}

uint8_t cSpecDate::getWeather() const {
    if (sSpec::getWorld().hasStage() && sSpec::getWorld().isStageTimeDisabled()) return WEATHER_SUN;
    return mClimates[1].mWeather;
}

void cSpecDate::setWeather(uint8_t weather) {
    if (weather >= kWeatherCount) {
        VX_WARNING("cSpecDate::setWeather: Unknown weather %u", static_cast<unsigned>(weather));
        return;
    }
    // The weather alone moves to the previous phase; the temperatures stay, so their curve does
    // not jump. mClimates[2] is untouched and takes over at the next phase change unless a keep
    // flag or forced weather holds.
    mClimates[0].mWeather = mClimates[1].mWeather;
    mClimates[1].mWeather = weather;
    mWeatherBlend = sSpec::getWorld().isColorFadeShowing() ? 1.0f : 0.0f;
}

void cSpecDate::advanceTendencies() {
    int32_t steps = 2;
    if (mTendencyYear != 0xFFFF) {
        const int32_t d = static_cast<int32_t>(mDate.mYear) - static_cast<int32_t>(mTendencyYear);
        // Entry 0 serves this year and entry 1 the next, so two steps replace both and a longer
        // jump needs no more. From year 3 to 4, one step brings the entry already rolled into use.
        steps = d < 0 ? 0 : (d > 2 ? 2 : d);
    }
    const sSpec* spec = sSpec::get();
    for (int32_t i = 0; i < steps; ++i) {
        mTendencies[0] = mTendencies[1];
        const bool firstYear = spec && (spec->getTanbo()->getAssistFlags() & 1);
        if (firstYear) {
            mTendencies[1] = TENDENCY_T{0, 2};
        } else {
            mTendencies[1].mRainfall = static_cast<uint8_t>(Vx::randomInt(0, 2));
            mTendencies[1].mTmpSwing = static_cast<uint8_t>(Vx::randomInt(0, 4));
        }
    }
    mTendencyYear = mDate.mYear;
}

void cSpecDate::updateWeatherReport() {
    const int32_t today = getDayIndex();
    const int32_t reported = static_cast<int32_t>(mWeatherReport.mYear) * 12 +
                             static_cast<int32_t>(mWeatherReport.mMonth) * 3 +
                             static_cast<int32_t>(mWeatherReport.mDay);
    const int32_t d = today - reported;
    if (d == 0) return;

    WEATHER_REPORT_T::PERCENTS_T* entries = mWeatherReport.mPercents;
    int32_t first = 0;
    int32_t last = 2;  // entries to recompute, both included
    // Days still inside the window keep their chances. One day on, entries 1 and 2 move to 0 and 1
    // and entry 2 is rolled; one day back, entry 0 is. A gap of three days or more rolls all
    // three, as does the unset date.
    if (d > 0 && d < 3) {
        for (int32_t i = 0; i + d < 3; ++i) entries[i] = entries[i + d];
        first = 3 - d;
    } else if (d < 0 && d > -3) {
        const int32_t back = -d;
        for (int32_t i = 2; i >= back; --i) entries[i] = entries[i - back];
        last = back - 1;
    }
    const uint8_t rainfall = mTendencies[0].mRainfall < kRainfallCount ? mTendencies[0].mRainfall : 0;
    for (int32_t i = first; i <= last; ++i) {
        const int32_t t = today + i;
        const float r = static_cast<float>(kRainTable[rainfall][t % 12]);
        // A table value of 90 gives a rain chance from 0.65 up to the cap of 1. Cloud is centred
        // on 0.54 but capped by what rain leaves, so the two together stay within 1.
        const float rain = clampFloat(r * 0.01f + Vx::randomFloat(-0.25f, 0.25f), 0.0f, 1.0f);
        const float cloud = clampFloat(r * 0.006f + Vx::randomFloat(-0.25f, 0.25f), 0.0f, 1.0f - rain);
        entries[i].mRain = rain;
        entries[i].mCloud = cloud;
    }
    mWeatherReport.mYear = mDate.mYear;
    mWeatherReport.mMonth = static_cast<uint8_t>(mDate.mMonth);
    mWeatherReport.mDay = static_cast<uint8_t>(mDate.mDay);
}

Vx::cRangeValue<float> cSpecDate::getDayTemperatureRange(const GAMEDATE_T& date) const {
    const int32_t slot = date.mMonth * 3 + date.mDay;
    Vx::cRangeValue<float> range(kDayTemperature[slot][0], kDayTemperature[slot][1]);
    // The prayer works on the three days after it, not on its own day. Kind 2 turns a range of 4.9
    // to 17.3 into 10.9 to 23.3 on the first day, then adds 3 and 1.5.
    const int32_t e = date.getDayIndex() - mPrayTotalDay;
    if (mPray != 0 && mPray < kPrayCount && e >= 1 && e <= 3) {
        const float shift = kPrayTemperature[mPray] * kPrayDayFactor[e - 1];
        range.mMin += shift;
        range.mMax += shift;
    }
    return range;
}

namespace {

// The chances after a prayer moved them by c: a positive c (dry) takes c / 2 from each and
// hands what one of them cannot give to the other; a negative c (rain) adds to the rain and
// leaves the cloud what room is left.
WEATHER_REPORT_T::PERCENTS_T shiftChances(WEATHER_REPORT_T::PERCENTS_T chances, float c) {
    if (c >= 1e-5f) {
        const float rain = chances.mRain - c / 2.0f;
        const float cloud = chances.mCloud - c / 2.0f;
        if (rain <= 0.0f && cloud <= 0.0f) {
            chances = {0.0f, 0.0f};
        } else if (rain < 0.0f && cloud > 0.0f) {
            // Rain 0.1 and cloud 0.6 with c 0.45 first become -0.125 and 0.375. The cloud takes
            // over the shortfall, giving 0 and 0.25, so the total still drops by 0.45.
            chances = {0.0f, rain + cloud > 0.0f ? rain + cloud : 0.0f};
        } else if (cloud < 0.0f && rain > 0.0f) {
            chances = {rain + cloud > 0.0f ? rain + cloud : 0.0f, 0.0f};
        } else {
            chances = {rain, cloud};
        }
    } else if (c <= -1e-5f) {
        chances.mRain = chances.mRain - c < 1.0f ? chances.mRain - c : 1.0f;
        const float room = 1.0f - chances.mRain;
        chances.mCloud = chances.mCloud < room ? chances.mCloud : room;
    }
    return chances;
}

}  // namespace

WEATHER_REPORT_T::PERCENTS_T cSpecDate::applyPrayer(WEATHER_REPORT_T::PERCENTS_T chances,
                                                    int32_t dayIndex) const {
    const int32_t e = dayIndex - mPrayTotalDay;
    if (mPray == 0 || mPray >= kPrayCount || e < 1 || e > 3) return chances;
    return shiftChances(chances, kPrayRain[mPray] * kPrayDayFactor[e - 1]);
}

// Works from the prayer passed in and ignores mPray, so a prayer's effect can be worked out
// without making it. The stored forecast holds the chances before any prayer, so no effect is
// counted twice.
WEATHER_REPORT_T::PERCENTS_T cSpecDate::getWeatherRates(uint8_t day, uint8_t prayKind,
                                                        uint8_t prayIndex) const {
    const WEATHER_REPORT_T::PERCENTS_T chances = mWeatherReport.mPercents[day < 3 ? day : 2];
    if (prayKind == 0 || prayKind >= kPrayCount || prayIndex >= 3) return chances;
    return shiftChances(chances, kPrayRain[prayKind] * kPrayDayFactor[prayIndex]);
}

void cSpecDate::rollClimate(CLIMATE_T& climate, const GAMEDATE_T& a, const GAMEDATE_T& b, uint8_t kind) {
    const Vx::cRangeValue<float> ra = getDayTemperatureRange(a);
    const Vx::cRangeValue<float> rb = getDayTemperatureRange(b);
    float temperature;
    // The kind is the phase, and the result is the temperature at its start, which
    // updateTemperature relies on: midnight, sunrise, noon or sunset. For kind 3, a maximum of
    // 17.3 and a following minimum of 10.5 give 13.9.
    switch (kind) {
        case 0:
            temperature = ra.mMin;
            break;
        case 1:
            temperature = (ra.mMin + ra.mMax) / 2.0f;
            break;
        case 2:
            temperature = ra.mMax;
            break;
        default:
            temperature = (ra.mMax + rb.mMin) / 2.0f;
            break;
    }
    const uint8_t swing = mTendencies[0].mTmpSwing < kTmpSwingCount ? mTendencies[0].mTmpSwing : 2;
    const float s = clampFloat(Vx::randomFloat(0.0f, 1.0f), 0.0f, 1.0f);
    temperature += kSwingRange[swing][0] + (kSwingRange[swing][1] - kSwingRange[swing][0]) * s;
    climate.mTemperature = temperature;

    // Without the flag the climate keeps the weather it had. In updateClimates the next entry
    // still holds what was just copied to the current one, so the weather carries on.
    if (mFlags & FLAG_WEATHER_ROLL) {
        const WEATHER_REPORT_T::PERCENTS_T chances =
            applyPrayer(mWeatherReport.mPercents[0], a.getDayIndex());
        climate.mWeather =
            pickWeather(Vx::randomFloat(0.0f, 0.99999f), chances.mRain, chances.mCloud, temperature);
    }
}

uint8_t cSpecDate::pickWeather(float r, float rain, float cloud, float temperature) {
    if (r < rain) return temperature < 5.0f ? WEATHER_SNOW : WEATHER_RAIN;
    return r < rain + cloud ? WEATHER_CLOUD : WEATHER_SUN;
}

void cSpecDate::updateClimates(int32_t phase, bool first, const GAMEDATE_T& yesterday,
                               const GAMEDATE_T& today, const GAMEDATE_T& tomorrow) {
    if (first) {
        if (phase == 0) {
            rollClimate(mClimates[0], yesterday, today, 3);
        } else {
            rollClimate(mClimates[0], today, tomorrow, static_cast<uint8_t>(phase - 1));
        }
        rollClimate(mClimates[1], today, tomorrow, static_cast<uint8_t>(phase));
    } else {
        // This shift assumes the phase moved on by one, since mClimates[2] was rolled for the
        // phase right after the last. Any other move needs first to be set.
        mClimates[0] = mClimates[1];
        mClimates[1] = mClimates[2];
    }
    if (mForceWeather < kWeatherCount) {
        mClimates[1].mWeather = mForceWeather;
    } else if (mFlags & (FLAG_KEEP_WEATHER_ONCE | FLAG_KEEP_WEATHER | FLAG_KEEP_WEATHER_DEBUG)) {
        mClimates[1].mWeather = mClimates[0].mWeather;
    }
    if (phase < 3) {
        rollClimate(mClimates[2], today, tomorrow, static_cast<uint8_t>(phase + 1));
    } else {
        rollClimate(mClimates[2], tomorrow, tomorrow, 0);
    }
}

void cSpecDate::updateTemperature(int32_t phase) {
    const int32_t slot = mDate.mMonth * 3 + mDate.mDay;
    const float bounds[5] = {0.0f, kSunriseHours[slot], 12.0f, kSunsetHours[slot], 24.0f};
    const float span = bounds[phase + 1] - bounds[phase];
    // On slot 0, phase 1 runs from 5.8334 to 12, so hour 8.9167 gives 0.5, halfway between the two
    // phase temperatures.
    const float t = span != 0.0f ? clampFloat((mDate.mTime - bounds[phase]) / span, 0.0f, 1.0f) : 0.0f;
    mTemperature = mClimates[1].mTemperature + (mClimates[2].mTemperature - mClimates[1].mTemperature) * t;

    const int32_t h10 = static_cast<int32_t>(mDate.mTime * 10.0f);
    if (mTmpHistoryRecord == 255) {
        for (float& entry : mTmpHistories) entry = mTemperature;
    } else if (h10 < mTmpHistoryRecord || h10 / 5 > mTmpHistoryRecord / 5) {
        for (int32_t i = 5; i > 0; --i) mTmpHistories[i] = mTmpHistories[i - 1];
        mTmpHistories[0] = mTemperature;
    }
    mTmpHistoryRecord = static_cast<uint8_t>((h10 / 5) * 5);
}

float cSpecDate::getTemperatureDeviation() const {
    float sum = 0.0f;
    for (float entry : mTmpHistories) sum += entry;
    GAMEDATE_T at = mDate;
    // Moves the copy to 1.5 hours before the last recorded half hour, near the middle of the span
    // six half-hour samples cover: a record of 85 gives 7 o'clock. updateTemperature must have run
    // first, as 255 is a mark and not a time.
    at.addHours(static_cast<float>(mTmpHistoryRecord) * 0.1f - 1.5f - mDate.mTime);
    return sum / 6.0f - at.getTemperature();
}

uint8_t cSpecDate::getTemperatureSwing(float deviation) {
    static constexpr float kThresholds[kTmpSwingCount - 1] = {-4.0f, -2.0f, 0.0f, 2.0f};
    for (uint8_t i = 0; i < kTmpSwingCount - 1; ++i) {
        if (deviation <= kThresholds[i]) return i;
    }
    return kTmpSwingCount - 1;
}

uint8_t cSpecDate::getTemperatureDeviationCategory(float deviation) {
    static constexpr float kThresholds[5] = {-4.0f, -2.0f, 0.0f, 2.0f, 4.0f};
    for (uint8_t i = 0; i < 5; ++i) {
        if (deviation <= kThresholds[i]) return i;
    }
    return 5;
}

uint8_t cSpecDate::getTemperatureCategory() const {
    const float* thresholds = kSeasonTemperatureCategory[mDate.mMonth & 3];
    for (uint8_t i = 0; i < 5; ++i) {
        if (mTemperature <= thresholds[i]) return i;
    }
    return 4;
}

void cSpecDate::pray(uint8_t kind) {
    if (kind >= kPrayCount) {
        VX_WARNING("cSpecDate::pray: Unknown prayer %u", static_cast<unsigned>(kind));
        return;
    }
    mPray = kind;
    mPrayTotalDay = getDayIndex();
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecPlayData* play = spec->getPlayData();
    play->mPray = static_cast<uint8_t>(play->mPray | (1u << kind));
    int32_t count = 0;
    // Counts the different kinds prayed, not the prayers: kinds 1 and 3 leave the value 10, which
    // counts as 2 however often they are repeated.
    for (uint32_t bit = 0; bit < 4; ++bit) count += (play->mPray >> bit) & 1;
    sSpec::getWorld().offerStatistic("Stat_Pray", count);
}

void cSpecDate::rollWindTarget(bool first) {
    const float a = (90.0f + Vx::randomFloat(-15.0f, 15.0f)) * Vx::kDegToRad;
    float b;
    const iSpecWorld& world = sSpec::getWorld();
    const Vx::cRangeValue<float>* range = world.hasStage() ? world.getStageWindDirection() : nullptr;
    if (range && std::fabs(range->mMax - range->mMin) >= 1e-5f) {
        b = Vx::randomFloat(range->mMin, range->mMax);
    } else {
        b = Vx::randomFloat(-180.0f, 180.0f);
    }
    b *= Vx::kDegToRad;
    const float s = Vx::randomFloat(0.0f, 3.0f);
    float sinA, cosA, sinB, cosB;
    Vx::sinCos(a, &sinA, &cosA);
    Vx::sinCos(b, &sinB, &cosB);
    // The angle a is measured from straight up, so the wind stays within 15 degrees of level. With
    // a at 90 degrees, b 0 and s 2, the vector is (-2, 0, 0).
    mWindVector = {-cosB * sinA * s, cosA * s, sinB * sinA * s};
    if (first) mWindCurrent = mWindVector;
}

void cSpecDate::setWindStrength(float strength) {
    if (mWindVector.length() < 1e-5f) {
        float sinP, cosP;
        Vx::sinCos(Vx::randomFloat(-Vx::kPi, Vx::kPi), &sinP, &cosP);
        mWindVector = {sinP, 0.0f, cosP};
    }
    const float length = mWindVector.length();
    // The floor keeps a tiny length instead of zero, because a zero vector would lose the
    // direction that a later call scales up again.
    const float target = strength > 1e-5f ? strength : 1e-5f;
    mWindVector = mWindVector * (target / length);
}

void cSpecDate::updateWind(float frameDelta) {
    if (!Vx::Vec3::equals(mWindCurrent, mWindVector)) {
        const float f = frameDelta * 0.003f;
        // A vector near zero has no usable direction, so it is eased in a straight line. Otherwise
        // heading and length are eased apart, which keeps the wind from dying down midway through
        // a turn.
        if (mWindCurrent.lengthSq() < 1e-5f || mWindVector.lengthSq() < 1e-5f) {
            mWindCurrent = mWindCurrent + (mWindVector - mWindCurrent) * f;
        } else {
            const float from = mWindCurrent.length();
            const float to = mWindVector.length();
            const Vx::Vec3 direction =
                Vx::Vec3::slerp(Vx::Vec3::normalize(mWindCurrent), Vx::Vec3::normalize(mWindVector), f);
            mWindCurrent = direction * (from + (to - from) * f);
        }
    }
    const iSpecWorld& world = sSpec::getWorld();
    const float g = world.hasStage() ? world.getStageWindStrength() : 0.0f;
    mWind.mbEnable = g >= 1e-5f ? 1 : 0;
    mWind.mVector = mWindCurrent * g;
    mWind.mStrength = mWind.mVector.length();
    // In still air the last direction stays, which avoids a division by zero.
    if (mWind.mStrength >= 1e-5f) mWind.mDirection = mWind.mVector / mWind.mStrength;

    mGust = mWind.calc(mWindClock, 0);
    Vx::sTimer* timer = Vx::sTimer::get();
    const float timerDelta = timer ? timer->getDeltaTime() : 1.0f;
    mGustSmooth = mGustSmooth + (mGust - mGustSmooth) * (timerDelta * 0.01f);
    mWindClock += frameDelta;
}
