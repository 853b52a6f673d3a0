#pragma once
#include <cstdint>
#include <string>

// One stage of the stage database. So far what talk rows read: its name and the folder of
// its story voices.
class cBgDatabase {
public:
    cBgDatabase() = default;
    virtual ~cBgDatabase() = default;

    std::string mName;
    uint32_t mNameHash = 0;
    std::string mStoryVoiceDir;  // "mStoryVoiceDir"
};
