#pragma once
#include <cstdint>
#include <string>

#include "system/Object.h"

// The level of a stage's enemies by day and by night, read from one row of the enemy-level
// table; with the Relative flag the rice of the paddy raises it.
class cBgEnemyLevel : public Vx::Object {
public:
    enum : uint8_t { FLAG_RELATIVE = 0x01 };

    cBgEnemyLevel() = default;
    cBgEnemyLevel(int16_t day, int16_t night, uint8_t flags)
        : mFlags(flags), mDayLevel(day), mNightLevel(night) {}

    // Takes the level and flag cells of a row; stageName only names the row in the warning an
    // unknown flag gets.
    void read(const std::string& stageName, const std::string& day, const std::string& night,
              const std::string& flags);

    bool isRelative() const { return (mFlags & FLAG_RELATIVE) != 0; }
    // The level raised by the paddy's rice when the entry is relative: + int((rice + 1) × 10),
    // the rice level being that of the game state's paddy (none: the level as it is).
    int32_t makeRelative(int32_t level) const;

    uint8_t mFlags = 0;
    int16_t mDayLevel = 0;
    int16_t mNightLevel = 0;
};
