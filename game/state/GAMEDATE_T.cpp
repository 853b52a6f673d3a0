#include "state/GAMEDATE_T.h"

#include <algorithm>
#include <cmath>

#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace {

// Values that no loop of whole days could bring into range (NaN, infinities) would
// hang a plain "while" normalisation; they read as the start of the day instead.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

void GAMEDATE_T::set(uint16_t year, int8_t season, int8_t day, float hour) {
    mYear = year > kMaxYear ? kMaxYear : year;
    mMonth = season;
    mDay = day;
    mTime = hour;
    normalize();
}

void GAMEDATE_T::fromHours(float hours) {
    // Held within the years a date can show, so the whole-year cast below cannot overflow;
    // times past them land on the first or last year as before.
    constexpr float kLimit = (kMaxYear + 1.0f) * kDaysPerYear * 24.0f;
    float days = std::clamp(finiteOrZero(hours), -kLimit, kLimit) / 24.0f;
    const int32_t year = static_cast<int32_t>(days / 12.0f);
    days -= static_cast<float>(year * 12);
    const int32_t season = static_cast<int32_t>(days / 3.0f);
    days -= static_cast<float>(season * 3);
    const int32_t day = static_cast<int32_t>(days);
    const float hour = (days - static_cast<float>(day)) * 24.0f;
    const int32_t clampedYear = year < 0 ? 0 : (year > kMaxYear ? kMaxYear : year);
    // Season and day are whole numbers below 4 and 3 for any non-negative time; the
    // normalisation takes care of negative ones.
    mYear = static_cast<uint16_t>(clampedYear);
    mMonth = static_cast<int8_t>(season);
    mDay = static_cast<int8_t>(day);
    mTime = hour;
    normalize();
}

void GAMEDATE_T::addHours(float hours) {
    mTime += finiteOrZero(hours);
    normalize();
}

void GAMEDATE_T::addDays(int32_t days) {
    // Whole years first, so that the byte-sized day field never has to hold the sum.
    const int32_t years = days / kDaysPerYear;
    int32_t year = static_cast<int32_t>(mYear) + years;
    year = year < 0 ? 0 : (year > kMaxYear ? kMaxYear : year);
    mYear = static_cast<uint16_t>(year);
    mDay = static_cast<int8_t>(mDay + days % kDaysPerYear);
    normalize();
}

void GAMEDATE_T::addYears(float years) {
    addHours(years * kHoursPerYear);
}

void GAMEDATE_T::normalize() {
    float hour = finiteOrZero(mTime);
    int32_t day = mDay;
    if (hour < 0.0f || hour >= 24.0f) {
        const float whole = std::floor(hour / 24.0f);
        // Beyond a few thousand years every date saturates anyway.
        const float limit = 4.0e6f;
        const float step = whole < -limit ? -limit : (whole > limit ? limit : whole);
        // Past the limit the float hour is too coarse for whole days to be taken off it
        // (1e30 - 24 is 1e30 again): only its hour of the day is kept.
        hour = step == whole ? hour - step * 24.0f : std::fmod(hour, 24.0f);
        day += static_cast<int32_t>(step);
        // Rounding can leave the hour exactly on a bound.
        while (hour < 0.0f) {
            hour += 24.0f;
            --day;
        }
        while (hour >= 24.0f) {
            hour -= 24.0f;
            ++day;
        }
    }
    int32_t season = mMonth;
    season += (day >= 0 ? day / kDaysPerSeason : -((-day + kDaysPerSeason - 1) / kDaysPerSeason));
    day -=
        (day >= 0 ? day / kDaysPerSeason : -((-day + kDaysPerSeason - 1) / kDaysPerSeason)) * kDaysPerSeason;
    const int32_t yearStep =
        season >= 0 ? season / kSeasonsPerYear : -((-season + kSeasonsPerYear - 1) / kSeasonsPerYear);
    season -= yearStep * kSeasonsPerYear;
    int32_t year = static_cast<int32_t>(mYear) + yearStep;
    year = year < 0 ? 0 : (year > kMaxYear ? kMaxYear : year);
    mYear = static_cast<uint16_t>(year);
    mMonth = static_cast<int8_t>(season);
    mDay = static_cast<int8_t>(day);
    mTime = hour;
}

float GAMEDATE_T::getTemperature() const {
    const int32_t slot = mMonth * kDaysPerSeason + mDay;
    const float lo = cSpecDate::kDayTemperature[slot][0];
    const float hi = cSpecDate::kDayTemperature[slot][1];
    if (mTime <= 12.0f) {
        float t = mTime / 12.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return lo + (hi - lo) * t;
    }
    const float nextLo = cSpecDate::kDayTemperature[(slot + 1) % kDaysPerYear][0];
    return hi + (nextLo - hi) * (mTime - 12.0f) / 12.0f;
}

float GAMEDATE_T::getElapsedHours() const {
    if (mYear == 0) return -1.0f;
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    const GAMEDATE_T now = date ? date->mDate : GAMEDATE_T{};
    return static_cast<float>(now.getGameHours() - getGameHours());
}
