#pragma once
#include <picojson.h>

#include <cstdint>
#include <string>

namespace Vx {

// One sound of a pool's database: its file, how it plays, and the key the pool's name
// map finds it by.
class cAudioDatabase {
public:
    virtual ~cAudioDatabase() = default;

    // Reads the entry from its JSON object; missing keys keep their defaults.
    virtual void read(const picojson::object& object);
    // 0 BGM, 1 SE, 2 VOICE, 3 ENV, matched exactly; anything else warns and gives BGM.
    virtual uint8_t getCategoryFromName(const std::string& name);

    std::string mPath;
    uint32_t mNameHash = 0;
    std::string mArchivePath;
    uint8_t mCategory = 0;
    bool mbLoop = false;
    bool mbStream = false;
    uint32_t mLoopBegin = 0xFFFFFFFFu;
    uint32_t mLoopEnd = 0xFFFFFFFFu;
    uint8_t mMaxCount = 0;
    void* mUserData = nullptr;  // owned by whoever sets it
};

}  // namespace Vx
