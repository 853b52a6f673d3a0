#include "audio/cAudioPool.h"

#include <algorithm>
#include <mutex>

#include "audio/sAudio.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx {

cAudioPool::~cAudioPool() {
    if (mDestroyCallback) mDestroyCallback(this);
    destroyDecoders();
}

void cAudioPool::resizeDecoders(size_t count) {
    mDecoders.reset(count ? new std::atomic<iAudioDecoder*>[count] : nullptr);
    for (size_t i = 0; i < count; ++i) mDecoders[i].store(nullptr);
    mDecoderCount = count;
}

void cAudioPool::destroyDecoders() {
    std::lock_guard lock(mMutex);
    for (size_t i = 0; i < mDecoderCount; ++i) {
        if (iAudioDecoder* decoder = mDecoders[i].exchange(nullptr)) {
            decoder->clear(this);
            delete decoder;
        }
    }
    resizeDecoders(0);
}

bool cAudioPool::setupDatabase(const picojson::value& value, const EntryCallback& callback) {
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
        if (peekDecoder(id)) return true;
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
    decoder->mFileSize = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    if (decoder->setup(path, entry)) decoder->decodeFull();
    if (!decoder->mData) {
        VX_WARNING("cAudioPool::load: Load failed: %s", path.c_str());
        return false;
    }
    std::lock_guard lock(mMutex);
    if (id >= mDecoderCount) return false;
    // Another load of the id got there first: its decoder may already be playing.
    if (mDecoders[id].load()) return true;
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
    std::lock_guard lock(mMutex);
    if (id >= mDecoderCount) return;
    if (iAudioDecoder* decoder = mDecoders[id].exchange(nullptr)) {
        decoder->clear(this);
        delete decoder;
    }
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
    const auto id = static_cast<uint16_t>(mEntries.size());
    mNameMap[entry->mNameHash] = id;
    mEntries.push_back(std::move(entry));
    // Keeps the loaded decoders: the table grows by one slot.
    std::unique_ptr<std::atomic<iAudioDecoder*>[]> slots(new std::atomic<iAudioDecoder*>[mEntries.size()]);
    for (size_t i = 0; i < mEntries.size(); ++i) slots[i].store(i < mDecoderCount ? mDecoders[i].load() : nullptr);
    mDecoders = std::move(slots);
    mDecoderCount = mEntries.size();
    return id;
}

void cAudioPool::setDecoder(uint16_t id, std::unique_ptr<iAudioDecoder> decoder) {
    std::lock_guard lock(mMutex);
    if (id >= mDecoderCount) return;
    delete mDecoders[id].exchange(decoder.release());
}

}  // namespace Vx
