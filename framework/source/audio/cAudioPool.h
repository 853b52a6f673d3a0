#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/iAudioDecoder.h"
#include "system/Object.h"

namespace Vx {

// One sound of a pool's database.
class cAudioDatabase {
public:
    virtual ~cAudioDatabase() = default;

    std::string mPath;
    uint32_t mNameHash = 0;
    std::string mArchivePath;
    uint8_t mCategory = 0;
    bool mbLoop = false;
    bool mbStream = false;
    uint32_t mLoopBegin = 0xFFFFFFFFu;
    uint32_t mLoopEnd = 0xFFFFFFFFu;
    uint8_t mMaxCount = 0;
    void* mUserData = nullptr;
};

// Sounds addressed by id: the database entries and a decoder slot per entry. Reading the
// database file and loading sounds come with the pool's loader; until then the owner
// fills the tables.
class cAudioPool : public Object {
public:
    cAudioPool() = default;
    ~cAudioPool() override = default;

    // Appends an entry with an empty decoder slot; returns its id.
    uint16_t addEntry(std::unique_ptr<cAudioDatabase> entry);
    void setDecoder(uint16_t id, std::unique_ptr<iAudioDecoder> decoder);

    // The range check of a play, with its warning.
    bool isEnableDecoderFromId(uint16_t id) const;
    // The loaded decoder of the id, or null with the "Not loaded data" warning.
    iAudioDecoder* getDecoder(uint16_t id) const;
    cAudioDatabase* findFromHash(uint32_t hash, int32_t* index = nullptr) const;

    const std::string& getDirectory() const { return mDirectory; }
    void setDirectory(std::string directory) { mDirectory = std::move(directory); }
    size_t getEntryCount() const { return mEntries.size(); }
    cAudioDatabase* getEntry(uint16_t id) const { return id < mEntries.size() ? mEntries[id].get() : nullptr; }

private:
    std::string mDirectory = "resource";
    std::vector<std::unique_ptr<cAudioDatabase>> mEntries;
    std::unordered_map<uint32_t, int32_t> mNameMap;
    std::vector<std::unique_ptr<iAudioDecoder>> mDecoders;
};

}  // namespace Vx
