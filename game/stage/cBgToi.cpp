#include "stage/cBgToi.h"

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "effect/sEffect.h"
#include "widget/sHud.h"

void cBgToi::end() {
    if (mSplashEffect != 0) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) effects->fadeOutGroup(mSplashEffect, false);
        mSplashEffect = 0;
    }
    if (mSplashChannel != 0) {
        if (Vx::sAudio* audio = Vx::sAudio::get()) {
            if (Vx::cAudioChannel* channel = audio->findChannel(mSplashChannel)) channel->stop(0);
        }
        mSplashChannel = 0;
    }
    if (mLabel != 0) {
        if (Vx::sHud* hud = Vx::sHud::get()) hud->killHud(mLabel);
        mLabel = 0;
    }
}
