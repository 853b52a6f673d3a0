#include "file/cResourceAudio.h"

#include "audio/cAudioPool.h"
#include "audio/sAudio.h"

namespace Vx {

cResourceAudio::~cResourceAudio() {
    if (mIndex < 0) return;
    sAudio* audio = sAudio::get();
    cAudioPool* pool = audio ? audio->getDefaultPool() : nullptr;
    if (!pool || !audio->isReady() || audio->isDisabled() || pool->getEntryCount() == 0) return;
    if (mIndex > 0xFFFF || !pool->isEnableDecoderFromId(static_cast<uint16_t>(mIndex))) return;
    pool->releaseDecoder(static_cast<uint16_t>(mIndex));
}

}  // namespace Vx
