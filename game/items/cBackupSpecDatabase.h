#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

class cSpecDb;

// The save block "SpecDatabase": the values of cSpecDb that a save keeps.
class cBackupSpecDatabase : public iBackupData {
public:
    static constexpr const char* kName = "SpecDatabase";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecDb& spec);
    void applyTo(cSpecDb& spec) const;

    // Nothing of the item database is kept yet.
};
