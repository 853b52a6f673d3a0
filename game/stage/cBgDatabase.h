#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

// One stage of the stage database. So far what talk rows read (its name and the folder of
// its story voices) and the enemy level that stage attacks read.
class cBgDatabase {
public:
    cBgDatabase() = default;
    virtual ~cBgDatabase() = default;

    std::string mName;
    uint32_t mNameHash = 0;
    std::string mStoryVoiceDir;  // "mStoryVoiceDir"

    // The level of the stage's enemies, never below 0; stage objects' attacks and shots
    // take their power from it.
    int32_t getEnemyLevel() const { return std::max(0, mEnemyLevel); }
    int32_t mEnemyLevel = 0;
};
