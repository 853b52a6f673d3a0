#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/cSpecCharacter.h"
#include "state/iBackupData.h"

// The save block "SpecCharacter": the values of cSpecCharacter that a save keeps, the
// equipment as item handles and the skill-attack slots as skill names.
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

    // The fields start as a fresh heroine's, so a save missing a value restores hers.
    cBackupSpecCharacter();

    uint8_t mFlags = {};
    uint16_t mLevel = 0;
    float mHp = 0.0f;
    uint32_t mHpMax = 0;
    float mWp = 0.0f;
    uint32_t mWpMax = 0;
    std::array<uint16_t, cSpecCharacter::kParameterCount> mParameters = {};
    std::array<uint8_t, cSpecCharacter::kStyleRankCount> mStyleRanks = {2, 2, 2, 2};
    std::array<uint32_t, cSpecCharacter::kEquipSlotCount> mEquipItemHandles = {};
    std::array<std::string, cSpecCharacter::kSkillSlotCount> mSkillAttacks;
    std::vector<PASSIVE_ENCHANT_T> mPassiveEnchants;
};
