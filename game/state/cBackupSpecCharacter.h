#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

class cSpecCharacter;

// The save block "SpecCharacter": the values of cSpecCharacter that a save keeps.
class cBackupSpecCharacter : public iBackupData {
public:
    static constexpr const char* kName = "SpecCharacter";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecCharacter& spec);
    void applyTo(cSpecCharacter& spec) const;

    // The fields start as the state part's own defaults.
    cBackupSpecCharacter();

    uint8_t mFlags = {};
};
