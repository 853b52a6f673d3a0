#pragma once
#include <picojson.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/cAudioDatabase.h"
#include "audio/iAudioDecoder.h"
#include "platform/RecursiveMutex.h"
#include "system/Object.h"

namespace Vx {

// Sounds addressed by id: a database read from JSON (the index of an entry is its id),
// a map from each entry's name hash to its id, and one decoder slot per id, filled when
// the sound has been decoded in full. Streamed entries are never loaded here.
class cAudioPool : public Object {
public:
    using EntryCallback = std::function<void(cAudioDatabase* entry, const picojson::object& object)>;
    using DestroyCallback = std::function<void(cAudioPool* pool)>;

    struct STATS_T {
        uint32_t mSounds = 0;
        uint32_t mDecodedBytes = 0;
        uint32_t mFileBytes = 0;
    };

    cAudioPool() = default;
    ~cAudioPool() override;
    cAudioPool(const cAudioPool&) = delete;
    cAudioPool& operator=(const cAudioPool&) = delete;

    // Replaces the database with the value's "db" array. A value of the wrong shape is
    // logged and leaves the pool empty (false).
    bool setupDatabase(const picojson::value& value, const EntryCallback& callback = {});
    // Loads and decodes one sound through the engine's file hooks. Each successful load
    // holds the sound's decoder once more (the first decodes it), until a releaseDecoder.
    bool load(uint16_t id);

    // The range check of a play or load, with its warning.
    bool isEnableDecoderFromId(uint16_t id) const;
    // The loaded decoder of the id, or null with the "Not loaded data" warning.
    iAudioDecoder* getDecoder(uint16_t id) const;
    // The decoder in the slot without a warning (null when none or out of range).
    iAudioDecoder* peekDecoder(uint16_t id) const;
    cAudioDatabase* findFromHash(uint32_t hash, int32_t* index = nullptr) const;
    // Ends the channels playing them, clears and deletes every loaded decoder and frees the
    // table.
    void destroyDecoders();
    // Gives back one hold of the slot's decoder (a file of the sound was released); the last
    // one ends the channels playing it and deletes it. Two files may name one entry (the
    // index is the name without its extension), each holding it once.
    void releaseDecoder(uint16_t id);
    // The loads the slot's decoder is held for (0 for a decoder stored by hand).
    uint32_t getHoldCount(uint16_t id) const;
    void addStats(int32_t sounds, int32_t decodedBytes, int32_t fileBytes);
    STATS_T getStats() const;

    // Appends an entry by hand (tests and tools build pools this way); its id.
    uint16_t addEntry(std::unique_ptr<cAudioDatabase> entry);
    // Stores a decoded sound by hand (an earlier one is deleted).
    void setDecoder(uint16_t id, std::unique_ptr<iAudioDecoder> decoder);

    const std::string& getDirectory() const { return mDirectory; }
    void setDirectory(std::string directory) { mDirectory = std::move(directory); }
    size_t getEntryCount() const { return mEntries.size(); }
    cAudioDatabase* getEntry(uint16_t id) const { return id < mEntries.size() ? mEntries[id].get() : nullptr; }
    const std::vector<std::unique_ptr<cAudioDatabase>>& getEntries() const { return mEntries; }
    size_t getDecoderSlots() const { return mDecoderCount; }
    platform::RecursiveMutex& getMutex() const { return mMutex; }
    void setDestroyCallback(DestroyCallback callback) { mDestroyCallback = std::move(callback); }

private:
    void resizeDecoders(size_t count);

    std::string mDirectory = "resource";
    std::vector<std::unique_ptr<cAudioDatabase>> mEntries;
    std::unordered_map<uint32_t, int32_t> mNameMap;
    // Slots are written under the mutex and read by channels without it.
    std::unique_ptr<std::atomic<iAudioDecoder*>[]> mDecoders;
    size_t mDecoderCount = 0;
    // Per slot, under the mutex.
    std::vector<uint32_t> mHolds;
    STATS_T mStats;
    mutable platform::RecursiveMutex mMutex;
    DestroyCallback mDestroyCallback;
};

}  // namespace Vx
