#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

class cSpecTanbo;

// The save block "SpecTanbo": the values of cSpecTanbo that a save keeps.
class cBackupSpecTanbo : public iBackupData {
public:
    static constexpr const char* kName = "SpecTanbo";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecTanbo& spec);
    void applyTo(cSpecTanbo& spec) const;

    // The fields start as the state part's own defaults.
    cBackupSpecTanbo();

    float mIneLevel = {};
    float mNeedNutorient = {};
    uint16_t mHarvestCount = {};
    uint16_t mTanboCountBase = {};
    uint16_t mNaeSourceCount = {};
};
