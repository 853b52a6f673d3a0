/*
 * Keeps the sound field's listeners and, on each updateListeners, stores in every one the
 * transform that the engine's listener hook answers for its list index.
 */
#include "audio/iAudioField.h"

#include "audio/sAudio.h"

namespace Vx {

void iAudioListener::update(uint8_t index) {
    const sAudio* audio = sAudio::get();
    if (!audio || !audio->listenerTransformCb()) return;
    mTransform = audio->listenerTransformCb()(index, mOffset);
}

void iAudioField::init() {
    mListeners.clear();
    mListeners.push_back(newListener());
}

void iAudioField::updateListeners() {
    for (size_t i = 0; i < mListeners.size(); ++i) mListeners[i]->update(static_cast<uint8_t>(i));
}

}  // namespace Vx
