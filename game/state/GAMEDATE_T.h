#pragma once
#include <cstdint>

// A date of the game's calendar: four seasons a year, three days a season, 24 hours a
// day. Every comparison of dates is made on the day index or the game time in hours.
struct GAMEDATE_T {
    static constexpr uint16_t kMaxYear = 9999;
    static constexpr int32_t kSeasonsPerYear = 4;
    static constexpr int32_t kDaysPerSeason = 3;
    static constexpr int32_t kDaysPerYear = 12;
    static constexpr float kHoursPerDay = 24.0f;
    static constexpr float kHoursPerYear = 288.0f;

    uint16_t mYear = 0;
    int8_t mMonth = 0;   // season: 0 spring, 1 summer, 2 autumn, 3 winter
    int8_t mDay = 0;     // day of the season, 0 to 2
    float mTime = 0.0f;  // hour of the day, 0 <= t < 24

    // The year is clamped to 9999 first; then the fields are brought into range.
    void set(uint16_t year, int8_t season, int8_t day, float hour);
    void fromHours(float hours);
    void addHours(float hours);
    void addDays(int32_t days);
    void addYears(float years);

    // Wraps hours into days, days into seasons and seasons into years; the year
    // saturates at 0 and 9999 while the season keeps wrapping.
    void normalize();

    int32_t getDayIndex() const {
        return static_cast<int32_t>(mYear) * kDaysPerYear + mMonth * kDaysPerSeason + mDay;
    }
    double getGameHours() const { return static_cast<double>(getDayIndex()) * 24.0 + mTime; }
    // The hours from this stored date to the calendar's now; -1 when the stored year is 0 (never
    // stored). Without a calendar, now is year 0.
    float getElapsedHours() const;

    // The climatic base temperature of this date at its hour, without swing or prayer.
    float getTemperature() const;
};
