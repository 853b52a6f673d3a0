/*
 * Carries one season's ambience through its life: update starts a new object, reports day and
 * night changes, begins leaving when the calendar shows another season, and prunes ended channels.
 * These steps share mSoundIds, so a derived kind must list each channel it starts there.
 * checkFinished takes the last step once none of the listed channels is live.
 */
#include "stage/iBgSeason.h"

#include <algorithm>

#include "audio/sAudio.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace {

const cSpecDate* currentDate() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

}  // namespace

iBgSeason::~iBgSeason() {
    if (Vx::sAudio* audio = Vx::sAudio::get()) {
        for (const int32_t key : mSoundIds) audio->stop(key, 0);
    }
}

void iBgSeason::update() {
    if (mState == STATE_NEW) start();
    const cSpecDate* date = currentDate();
    const uint8_t night = date && !date->isDaytime() ? 1 : 0;
    if (night != mNight) {
        mNight = night;
        onDayNightChanged();
    }
    // The low two bits give the season, so an mMonth of 6 is season 2; without a date it is season
    // 0.
    const uint8_t season = date ? static_cast<uint8_t>(date->mDate.mMonth & 3) : 0;
    if (season != getSeason()) leave();
    Vx::sAudio* audio = Vx::sAudio::get();
    // Each lookup takes the audio manager's lock on its own.
    std::erase_if(mSoundIds, [audio](int32_t key) { return !audio || !audio->findChannel(key); });
}

bool iBgSeason::checkFinished() {
    const bool finished = isFinished();
    if (finished) mState = STATE_FINISHED;
    return finished;
}

void iBgSeason::leave() {
    // update calls this on each frame of another season; returning here keeps the fade from
    // restarting.
    if (mState >= STATE_LEAVING) return;
    fadeOutSounds(kLeaveFadeFrames);
    mState = STATE_LEAVING;
}

bool iBgSeason::isFinished() const {
    if (mState < STATE_LEAVING) return false;
    if (mSoundIds.empty()) return true;
    // Without an audio manager no channel counts as live, so a leaving object is finished.
    Vx::sAudio* audio = Vx::sAudio::get();
    return std::none_of(mSoundIds.begin(), mSoundIds.end(),
                        [audio](int32_t key) { return audio && audio->findChannel(key); });
}

void iBgSeason::start() {
    if (mState == STATE_NEW) mState = STATE_RUNNING;
}

void iBgSeason::fadeOutSounds(int32_t frames) {
    Vx::sAudio* audio = Vx::sAudio::get();
    if (!audio) return;
    for (const int32_t key : mSoundIds) audio->stop(key, frames);
}
