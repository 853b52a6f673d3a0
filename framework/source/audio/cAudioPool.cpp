/*
 * Keeps the database entries of a pool and the fully decoded sounds that belong to them, counted
 * by holds. setupDatabase builds the entries and an empty slot table; load decodes a file outside
 * the pool's mutex and then publishes the decoder in its slot; releaseDecoder takes it out again
 * with the last hold. Slots can be read without the mutex, so a decoder's channels are ended and
 * its slot is replaced before it is deleted. Where both locks are needed, the engine's is taken
 * before the pool's.
 */
#include "audio/cAudioPool.h"

#include <algorithm>
#include <mutex>

#include "audio/sAudio.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx {

cAudioPool::~cAudioPool() {
    // The callback runs while the entries and loaded decoders still exist, so it can look at them.
    if (mDestroyCallback) mDestroyCallback(this);
    destroyDecoders();
}

// Drops the old slots without deleting what they point to, so callers must have emptied the table
// first. Hold counts restart at 0.
void cAudioPool::resizeDecoders(size_t count) {
    mDecoders.reset(count ? new std::atomic<iAudioDecoder*>[count] : nullptr);
    for (size_t i = 0; i < count; ++i) mDecoders[i].store(nullptr);
    mDecoderCount = count;
    mHolds.assign(count, 0);
}

namespace {

// The engine's lock, when there is an engine: taken before the pool's, so that no play can
// start a channel on a decoder between its channels' end and its deletion.
struct ENGINE_LOCK_T {
    ENGINE_LOCK_T() : mAudio(sAudio::get()) {
        // The constructor keeps the engine pointer it locked, so the destructor unlocks that same
        // one even if the global has changed meanwhile.
        if (mAudio) mAudio->getMutex().lock();
    }
    ~ENGINE_LOCK_T() {
        if (mAudio) mAudio->getMutex().unlock();
    }
    ENGINE_LOCK_T(const ENGINE_LOCK_T&) = delete;
    ENGINE_LOCK_T& operator=(const ENGINE_LOCK_T&) = delete;

    // The mixer reads a decoded sound's samples and a channel its format for as long as the
    // channel lives: every live channel on the decoder ends (its voice goes with it) first.
    void killChannelsOf(const iAudioDecoder* decoder) const {
        if (!mAudio || !decoder) return;
        for (cAudioChannel* channel : mAudio->getChannels()) {
            // A stream plays a decoder of its own, never one of a pool.
            if (channel->isStream() || !channel->isLiveChannel()) continue;
            if (channel->getDecoder() == decoder) channel->kill();
        }
    }

    sAudio* mAudio;
};

}  // namespace

void cAudioPool::destroyDecoders() {
    const ENGINE_LOCK_T engine;
    std::lock_guard lock(mMutex);
    for (size_t i = 0; i < mDecoderCount; ++i) {
        if (iAudioDecoder* decoder = mDecoders[i].load()) {
            engine.killChannelsOf(decoder);
            // The slot is emptied before the delete because peekDecoder reads it without the mutex
            // and must not find a pointer to a deleted decoder.
            mDecoders[i].store(nullptr);
            decoder->clear(this);
            delete decoder;
        }
    }
    resizeDecoders(0);
}

bool cAudioPool::setupDatabase(const picojson::value& value, const EntryCallback& callback) {
    // Decoders go before the entries: an old decoder left in a slot would otherwise answer for a
    // new entry with the same id.
    destroyDecoders();
    mEntries.clear();
    // Hashes of the old database would name ids the new one may not have.
    mNameMap.clear();

    if (!value.is<picojson::object>()) {
        VX_WARNING("cAudioPool::setupDatabase: Type mismatch (%s)", "is<object>()");
        return false;
    }
    const picojson::object& root = value.get<picojson::object>();
    const auto db = root.find("db");
    if (db == root.end()) {
        VX_WARNING("cAudioPool::setupDatabase: Object Not Found %s", "db");
        return false;
    }
    if (!db->second.is<picojson::array>()) {
        VX_WARNING("cAudioPool::setupDatabase: Type mismatch (%s)", "is<array>()");
        return false;
    }
    const picojson::array& items = db->second.get<picojson::array>();
    // The whole array is checked before an entry is built, so one bad item rejects the database
    // without the callback having run for the others.
    for (const picojson::value& item : items) {
        if (!item.is<picojson::object>()) {
            VX_WARNING("cAudioPool::setupDatabase: Type mismatch (%s)", "is<object>()");
            mEntries.clear();
            mNameMap.clear();
            return false;
        }
    }
    sAudio* audio = sAudio::get();
    for (const picojson::value& item : items) {
        std::unique_ptr<cAudioDatabase> entry =
            audio ? audio->createDatabaseCb()() : std::make_unique<cAudioDatabase>();
        const picojson::object& object = item.get<picojson::object>();
        entry->read(object);
        if (callback) callback(entry.get(), object);
        // When two entries share a hash the later one wins in the map; the earlier one can still
        // be reached by its id.
        mNameMap[entry->mNameHash] = static_cast<int32_t>(mEntries.size());
        mEntries.push_back(std::move(entry));
    }
    {
        std::lock_guard lock(mMutex);
        resizeDecoders(mEntries.size());
    }
    VX_LOG("cAudioPool::setupDatabase: Total:%lu", static_cast<unsigned long>(mEntries.size()));
    return true;
}

bool cAudioPool::load(uint16_t id) {
    sAudio* audio = sAudio::get();
    if (!audio || !audio->isReady() || audio->isDisabled() || mEntries.empty()) return false;
    if (!isEnableDecoderFromId(id)) return false;
    {
        std::lock_guard lock(mMutex);
        // An id that is already decoded only gains a hold; the file is not read again.
        if (peekDecoder(id)) {
            ++mHolds[id];
            return true;
        }
    }
    cAudioDatabase* entry = mEntries[id].get();
    const std::string path = formatString("%s/%s", mDirectory.c_str(), entry->mPath.c_str());
    const uint64_t size = audio->getFileSizeCb()(path, entry);
    if (size == 0) {
        VX_WARNING("cAudioPool::load: File not found: %s", path.c_str());
        return false;
    }
    std::unique_ptr<iAudioDecoder> decoder(iAudioDecoder::newFromCodec(iAudioDecoder::codecOfPath(path)));
    if (!decoder) {
        VX_WARNING("cAudioPool::load: Unknown codec: %s", path.c_str());
        return false;
    }
    // The size field has 32 bits, so a larger file is recorded as UINT32_MAX instead of wrapping
    // to a small number.
    decoder->mFileSize = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    if (decoder->setup(path, entry)) decoder->decodeFull();
    // Success is judged by the decoded data alone, which covers a failed setup and a failed full
    // decode in one test.
    if (!decoder->mData) {
        VX_WARNING("cAudioPool::load: Load failed: %s", path.c_str());
        return false;
    }
    std::lock_guard lock(mMutex);
    // The mutex was free during the decode, so the table may have shrunk since the first check.
    // The new decoder is then dropped by its unique_ptr.
    if (id >= mDecoderCount) return false;
    ++mHolds[id];
    // Another load of the id got there first: its decoder may already be playing.
    if (mDecoders[id].load()) return true;
    // addStats locks the mutex again while this thread holds it, which is why the mutex has to be
    // recursive.
    addStats(1, static_cast<int32_t>(decoder->mDataBytes), static_cast<int32_t>(decoder->mFileSize));
    mDecoders[id].store(decoder.release());
    return true;
}

bool cAudioPool::isEnableDecoderFromId(uint16_t id) const {
    if (id < mEntries.size()) return true;
    VX_WARNING("cAudioPool::isEnableDecoderFromId: Database overflow (%u)", static_cast<unsigned>(id));
    return false;
}

iAudioDecoder* cAudioPool::peekDecoder(uint16_t id) const {
    return id < mDecoderCount ? mDecoders[id].load() : nullptr;
}

iAudioDecoder* cAudioPool::getDecoder(uint16_t id) const {
    if (!isEnableDecoderFromId(id)) return nullptr;
    iAudioDecoder* decoder = peekDecoder(id);
    if (!decoder) {
        VX_WARNING("cAudioPool::getDecoder: Not loaded data (%d %s)", static_cast<int>(id), mEntries[id]->mPath.c_str());
    }
    return decoder;
}

void cAudioPool::releaseDecoder(uint16_t id) {
    const ENGINE_LOCK_T engine;
    std::lock_guard lock(mMutex);
    if (id >= mDecoderCount) return;
    // After two loads the count is 2: the first release only lowers it to 1, the second goes on to
    // delete. A decoder stored by hand has count 0 and goes at the first release.
    if (mHolds[id] > 1) {
        --mHolds[id];
        return;
    }
    mHolds[id] = 0;
    if (iAudioDecoder* decoder = mDecoders[id].load()) {
        engine.killChannelsOf(decoder);
        mDecoders[id].store(nullptr);
        decoder->clear(this);
        delete decoder;
    }
}

uint32_t cAudioPool::getHoldCount(uint16_t id) const {
    std::lock_guard lock(mMutex);
    return id < mHolds.size() ? mHolds[id] : 0;
}

cAudioDatabase* cAudioPool::findFromHash(uint32_t hash, int32_t* index) const {
    const auto it = mNameMap.find(hash);
    if (it == mNameMap.end() || it->second >= static_cast<int32_t>(mEntries.size())) {
        if (index) *index = -1;
        return nullptr;
    }
    if (index) *index = it->second;
    return mEntries[static_cast<size_t>(it->second)].get();
}

// The amounts are signed so that the same call can take sounds away. A negative one wraps when
// cast and the unsigned sum comes out right: 5 plus the cast of -1 gives 4.
void cAudioPool::addStats(int32_t sounds, int32_t decodedBytes, int32_t fileBytes) {
    std::lock_guard lock(mMutex);
    mStats.mSounds += static_cast<uint32_t>(sounds);
    mStats.mDecodedBytes += static_cast<uint32_t>(decodedBytes);
    mStats.mFileBytes += static_cast<uint32_t>(fileBytes);
}

cAudioPool::STATS_T cAudioPool::getStats() const {
    std::lock_guard lock(mMutex);
    return mStats;
}

uint16_t cAudioPool::addEntry(std::unique_ptr<cAudioDatabase> entry) {
    std::lock_guard lock(mMutex);
    // The id is the entry count before the append, which is the index the new entry gets.
    const auto id = static_cast<uint16_t>(mEntries.size());
    mNameMap[entry->mNameHash] = id;
    mEntries.push_back(std::move(entry));
    // Keeps the loaded decoders: the table grows by one slot.
    std::unique_ptr<std::atomic<iAudioDecoder*>[]> slots(new std::atomic<iAudioDecoder*>[mEntries.size()]);
    // The old pointers are copied into the larger table and only the new last slot starts null, so
    // loaded sounds keep their ids and holds.
    for (size_t i = 0; i < mEntries.size(); ++i) slots[i].store(i < mDecoderCount ? mDecoders[i].load() : nullptr);
    mDecoders = std::move(slots);
    mDecoderCount = mEntries.size();
    mHolds.resize(mDecoderCount, 0);
    return id;
}

void cAudioPool::setDecoder(uint16_t id, std::unique_ptr<iAudioDecoder> decoder) {
    const ENGINE_LOCK_T engine;
    std::lock_guard lock(mMutex);
    if (id >= mDecoderCount) return;
    // Channels on the earlier decoder end before it is swapped out and deleted, because they read
    // its samples directly. The hold count stays as it was.
    engine.killChannelsOf(mDecoders[id].load());
    delete mDecoders[id].exchange(decoder.release());
}

}  // namespace Vx
