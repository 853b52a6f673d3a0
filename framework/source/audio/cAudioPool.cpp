#include "audio/cAudioPool.h"

#include "system/sLogger.h"

namespace Vx {

uint16_t cAudioPool::addEntry(std::unique_ptr<cAudioDatabase> entry) {
    const auto id = static_cast<uint16_t>(mEntries.size());
    mNameMap[entry->mNameHash] = id;
    mEntries.push_back(std::move(entry));
    mDecoders.emplace_back();
    return id;
}

void cAudioPool::setDecoder(uint16_t id, std::unique_ptr<iAudioDecoder> decoder) {
    if (id < mDecoders.size()) mDecoders[id] = std::move(decoder);
}

bool cAudioPool::isEnableDecoderFromId(uint16_t id) const {
    if (id < mEntries.size()) return true;
    VX_WARNING("cAudioPool::isEnableDecoderFromId: Database overflow (%u)", static_cast<unsigned>(id));
    return false;
}

iAudioDecoder* cAudioPool::getDecoder(uint16_t id) const {
    if (!isEnableDecoderFromId(id)) return nullptr;
    iAudioDecoder* decoder = mDecoders[id].get();
    if (!decoder) {
        VX_WARNING("cAudioPool::getDecoder: Not loaded data (%d %s)", static_cast<int>(id), mEntries[id]->mPath.c_str());
    }
    return decoder;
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

}  // namespace Vx
