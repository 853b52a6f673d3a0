#include "file/cResourceAudio.h"

#include "audio/cAudioPool.h"
#include "audio/sAudio.h"

namespace Vx {

cResourceAudio::~cResourceAudio() {
    // A failed load holds nothing: releasing would take the hold of another file of the
    // same sound.
    if (mIndex < 0 || !mbHoldsDecoder) return;
    sAudio* audio = sAudio::get();
    cAudioPool* pool = audio ? audio->getDefaultPool() : nullptr;
    if (!pool || pool->getEntryCount() == 0) return;
    if (mIndex > 0xFFFF || !pool->isEnableDecoderFromId(static_cast<uint16_t>(mIndex))) return;
    pool->releaseDecoder(static_cast<uint16_t>(mIndex));
}

}  // namespace Vx
