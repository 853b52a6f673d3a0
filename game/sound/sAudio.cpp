#include "sound/sAudio.h"

#include "audio/sAudio.h"

sAudio::sAudio() {
    for (FADE_T& fade : mFades) fade.mValue.setValue(1.0f);
}

void sAudio::updateFades(float dt) {
    Vx::sAudio* audio = Vx::sAudio::get();
    for (uint32_t i = 0; i < kFadeCount; ++i) {
        FADE_T& fade = mFades[i];
        if (!fade.mbActive) continue;
        fade.mValue.update(dt);
        // The first four fades are the engine's category and master gains.
        if (audio && i < audio->getVolume()->getSlotCount()) audio->getVolume()->setGain(i, fade.mValue.mCurrent);
    }
}

void sAudio::loadDatabases() {
    ++mLoadDatabasesCount;
}

void sAudio::play(uint32_t pool, uint32_t sound) {
    mPlayed.push_back({pool, sound});
}
