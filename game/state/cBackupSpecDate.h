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

    // The fields start as the state part's own defaults.
    cBackupSpecDate();

    uint16_t mYear = {};
    int8_t mMonth = {};
    int8_t mDay = {};
    float mTime = {};
    float mDayLength = {};
    uint8_t mPray = {};
};
