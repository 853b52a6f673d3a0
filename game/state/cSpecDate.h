#pragma once
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "math/cRangeValue.h"
#include "model/cWind.h"
#include "state/GAMEDATE_T.h"
#include "system/Object.h"

// Weather of one phase of the day.
struct CLIMATE_T {
    uint8_t mWeather = 0;  // 0 sun, 1 cloud, 2 rain, 3 snow
    float mTemperature = 0.0f;
};

// A year's leaning: how wet and how warm it runs.
struct TENDENCY_T {
    uint8_t mRainfall = 0;  // 0 normal, 1 "Drought", 2 "HeavyRain"
    uint8_t mTmpSwing = 2;  // 0 "Cold" .. 4 "Hot"
};

// The three-day forecast and the date it was made for.
struct WEATHER_REPORT_T {
    struct PERCENTS_T {
        float mRain = 0.0f;
        float mCloud = 0.0f;
    };
    uint16_t mYear = 0xFFFF;
    uint8_t mMonth = 255;
    uint8_t mDay = 255;
    PERCENTS_T mPercents[3];  // today, tomorrow, the day after
};

// The calendar: the date and its clock, fast-forwards and time limits, the day and
// phase changes, the sun and the times of day, the weather, the temperature and the
// wind. Changed on the main thread only; other tasks read its members directly.
class cSpecDate : public Vx::Object {
public:
    enum FLAG : uint32_t {
        FLAG_STOP = 1u << 0,
        FLAG_STOP2 = 1u << 1,
        FLAG_DAY = 1u << 2,
        FLAG_NIGHT = 1u << 3,
        FLAG_DAYNIGHT_CHANGED = 1u << 4,
        FLAG_NEW_DAY = 1u << 5,
        FLAG_NEW_YEAR = 1u << 6,
        FLAG_SUNRISE = 1u << 7,
        FLAG_JUMP = 1u << 8,
        FLAG_KEEP_WEATHER_ONCE = 1u << 9,
        FLAG_KEEP_WEATHER = 1u << 10,
        FLAG_KEEP_WEATHER_DEBUG = 1u << 11,
        FLAG_WEATHER_ROLL = 1u << 12,
        FLAG_KEEP_WIND = 1u << 13,
        FLAG_KEEP_WIND2 = 1u << 14,
        // Bits true for exactly the frame of their event.
        FLAG_EVENT_BITS = FLAG_DAYNIGHT_CHANGED | FLAG_NEW_DAY | FLAG_NEW_YEAR | FLAG_SUNRISE,
    };

    enum WEATHER : uint8_t { WEATHER_SUN = 0, WEATHER_CLOUD = 1, WEATHER_RAIN = 2, WEATHER_SNOW = 3 };
    static constexpr uint8_t kWeatherCount = 4;
    static constexpr uint8_t kRainfallCount = 3;
    static constexpr uint8_t kTmpSwingCount = 5;
    static constexpr uint8_t kPrayCount = 4;
    static constexpr uint8_t kTimeRangeCount = 8;

    // A scenario's time limit: the clock stops there until the flag is set.
    struct LIMIT_T {
        uint32_t mEventFlag = 0;
        float mTime = 0.0f;  // game time in hours
    };

    // --- constant tables (index season × 3 + day) ---
    static const float kSunriseHours[12];
    static const float kSunsetHours[12];
    static const float kDayTemperature[12][2];  // at 0 and at 12 o'clock
    static const uint8_t kRainTable[kRainfallCount][12];
    static const float kSwingRange[kTmpSwingCount][2];
    static const float kPrayTemperature[kPrayCount];
    static const float kPrayRain[kPrayCount];
    static const float kPrayOffering[kPrayCount];
    static const float kPrayDayFactor[3];  // first, second and third day after the prayer
    static const float kSeasonTemperatureCategory[4][5];
    static const char* const kTimeRangeKeys[kTimeRangeCount];
    static const uint8_t kTimeRangeKinds[kTimeRangeCount];

    // The time-range table, shared by every calendar and read once per run.
    static Vx::cRangeValue<float> sTimeRanges[kTimeRangeCount];

    cSpecDate();
    ~cSpecDate() override = default;

    // --- clock and days ---
    void advanceClock(float frameDelta);
    void updateDay(bool force);
    void skipTimeTo(float hour, float duration, uint8_t days, uint8_t kind, float param);
    float framesToHours(float frames) const;
    // Reads "Param/Game/ScenarioLimitTime.json" into the scenario limits (appended).
    void loadScenarioLimits();

    // --- readers ---
    int32_t getDayIndex() const { return mDate.getDayIndex(); }
    double getGameHours() const { return mDate.getGameHours(); }
    bool isClockStill() const { return mFrameAdvance == 0.0; }
    bool isSkipping() const { return mSkip.isActive(); }
    // The hour a running skip ends at; the current hour when none runs.
    float getSkipTargetHour() const;
    // Limit minus game time, or -1 without a limit.
    float getRemainingLimitTime() const;
    // No limit, or the limit is at least h.
    bool isLimitAtLeast(float hours) const;
    // The phase of the day at the current hour: 0 before sunrise, 1 to noon, 2 to
    // sunset, 3 after.
    int32_t getPhase() const;
    float getSunriseHour(int32_t dayOffset = 0) const;
    float getSunsetHour(int32_t dayOffset = 0) const;
    // Whether the hour h hours from now lies between that day's sunrise (included)
    // and sunset.
    bool isSunUpAfter(float hours) const;

    // --- writers (each marks the jump, bit 8, where the clock moves) ---
    void setHour(float hour);
    bool advanceToHour(float hour);
    void addHours(float hours);
    void goToDate(int8_t season, int8_t day, float hour);
    void goToTomorrowSunrise(float hours);
    void setLimitTimeToday(float hours);
    // Moves the clock to the next time the sun reaches the angle (degrees, 0 to 360).
    void goToSunAngle(float angle);

    // --- sun and times of day ---
    void updateSun();
    void updateTimeRange();
    bool isDaytime() const;
    // Reads the time-range table of "Param/Game/Other.json".
    static void loadTimeRanges();

    // --- weather ---
    uint8_t getWeather() const;
    void setWeather(uint8_t weather);
    void updateWeatherReport();
    Vx::cRangeValue<float> getDayTemperatureRange(const GAMEDATE_T& date) const;
    void rollClimate(CLIMATE_T& climate, const GAMEDATE_T& a, const GAMEDATE_T& b, uint8_t kind);
    float getTemperatureDeviation() const;
    static uint8_t getTemperatureDeviationCategory(float deviation);
    // The index of the first season threshold the temperature does not exceed, 4 when
    // above all.
    uint8_t getTemperatureCategory() const;
    void pray(uint8_t kind);
    // The weather a roll r in [0, 1) gives with these chances: rain (snow below 5
    // degrees) under the rain chance, then cloud, else sun.
    static uint8_t pickWeather(float r, float rain, float cloud, float temperature);
    void setWindStrength(float strength);
    float getWindStrength() const { return mWindVector.length(); }
    void updateWind(float frameDelta);
    // The yearly tendencies move on to this year.
    void advanceTendencies();
    // (rain, cloud) of a forecast entry after the prayer's effect on the day index.
    WEATHER_REPORT_T::PERCENTS_T applyPrayer(WEATHER_REPORT_T::PERCENTS_T chances, int32_t dayIndex) const;
    // (rain, cloud) of the forecast's day (0 today, 1 and 2 the next thirds; later days read
    // day 2) after a prayer of the kind, index thirds ago minus one (0-2); any other index is
    // no prayer.
    WEATHER_REPORT_T::PERCENTS_T getWeatherRates(uint8_t day, uint8_t prayKind, uint8_t prayIndex) const;
    // The swing a temperature deviation shows as, 0 "Cold" to 4 "Hot": at most -4, -2, 0, 2,
    // else 4.
    static uint8_t getTemperatureSwing(float deviation);

    // Restored and outside values brought into the ranges the tables are indexed by.
    void sanitize();

    // --- calendar ---
    uint32_t mFlags = FLAG_STOP;
    // Set by the in-game process at its start (20) and at each arrival (1); nothing reads
    // them.
    float mProcessParam = 0.0f;
    float mArrivalParam = 0.0f;
    GAMEDATE_T mDate;
    double mLastGameTime = -1.0;
    double mFrameAdvance = 0.0;  // game time advanced in this frame, in years
    float mDayLength = 5.0f;     // real minutes per game day
    int32_t mPhaseKey = -1;
    int32_t mLastDayIndex = -1;
    float mLimitTime = -1.0f;
    std::vector<LIMIT_T> mScenarioLimits;
    Vx::cEasing<float> mSkip;
    float mSkipStart = 0.0f;

    // --- sun ---
    float mSkyRotation = 0.0f;
    Vx::Matrix mSkyMatrix;
    Vx::Vec3 mSunDirection{0.0f, 0.0f, 1.0f};
    float mSunAngle = 0.0f;
    Vx::cRangeValue<unsigned char> mTimeRange{0, 0};
    float mTimeRangeBlend = 0.0f;
    uint8_t mTimeRangeKind = 0;

    // --- weather ---
    CLIMATE_T mClimates[3];  // previous, current, next phase
    float mWeatherBlend = 1.0f;
    float mTemperature = 0.0f;
    float mTmpHistories[6] = {};
    uint8_t mTmpHistoryRecord = 255;
    TENDENCY_T mTendencies[2];
    uint16_t mTendencyYear = 0xFFFF;
    WEATHER_REPORT_T mWeatherReport;
    uint8_t mForceWeather = 255;
    uint8_t mPray = 0;
    int32_t mPrayTotalDay = -1;
    Vx::cWind mWind;
    Vx::Vec3 mWindVector{0.0f, 0.0f, 1.0f};
    Vx::Vec3 mWindCurrent{0.0f, 0.0f, 1.0f};
    Vx::Vec3 mGust{0.0f, 0.0f, 0.0f};
    Vx::Vec3 mGustSmooth{0.0f, 0.0f, 0.0f};
    double mWindClock = 0.0;

private:
    // The timer's base frame rate (60 without a timer).
    static float baseFrameRate();
    float hoursPerFrame(float frameDelta) const;
    void rollWindTarget(bool first);
    void updateClimates(int32_t phase, bool first, const GAMEDATE_T& yesterday, const GAMEDATE_T& today,
                        const GAMEDATE_T& tomorrow);
    void updateTemperature(int32_t phase);
    void runDayChangeSteps();
    void runSunriseSteps();
    void jumpBy(float hours);
};

// The time limit in force, game time in hours; -1 when none.
float getScenarioLimitTime(const cSpecDate& date);
