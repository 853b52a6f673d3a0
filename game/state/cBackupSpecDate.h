#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

class cSpecDate;

// The save block "SpecDate": the values of cSpecDate that a save keeps.
class cBackupSpecDate : public iBackupData {
public:
    static constexpr const char* kName = "SpecDate";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecDate& spec);
    void applyTo(cSpecDate& spec) const;

    // The state part's defaults; the part itself is not built for them, as building it
    // draws random numbers.
    uint16_t mYear = 1;
    int8_t mMonth = 0;
    int8_t mDay = 0;
    float mTime = 7.0f;
    float mDayLength = 5.0f;
    uint8_t mPray = 0;
};
