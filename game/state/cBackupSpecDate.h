#pragma once
#include <cstdint>
#include <string>

#include "math/Vector.h"
#include "state/cSpecDate.h"
#include "state/iBackupData.h"

// The save block "SpecDate": the calendar's date, time limit, climates, forecast,
// tendencies, temperature history, prayer and wind target.
class cBackupSpecDate : public iBackupData {
public:
    static constexpr const char* kName = "SpecDate";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a calendar; capture and apply use the game state's.
    void captureFrom(const cSpecDate& spec);
    void applyTo(cSpecDate& spec) const;

    uint16_t mYear = 0;
    int8_t mMonth = 0;
    int8_t mDay = 0;
    float mTime = 0.0f;
    float mLimitTime = -1.0f;
    CLIMATE_T mClimates[3];
    float mTmpHistories[6] = {};
    uint8_t mTmpHistoryRecord = 255;
    TENDENCY_T mTendencies[2];
    uint16_t mTendencyYear = 0xFFFF;
    WEATHER_REPORT_T mWeatherReport;
    uint8_t mForceWeather = 255;
    uint8_t mPray = 0;
    int32_t mPrayTotalDay = -1;
    Vx::Vec3 mWindVector{0.0f, 0.0f, 1.0f};
};
