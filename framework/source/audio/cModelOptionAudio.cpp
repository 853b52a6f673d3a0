/*
 * Runs a timed sound on a model: update keeps the clock and calls the play hook, then draws the
 * interval that decides the next play. mbFirst marks a pending first play; reset sets it again
 * after stopping the sounds in mSerials, and disabling goes through reset. The JSON pair loads and
 * saves the settings, not this running state.
 */
#include "audio/cModelOptionAudio.h"

#include <cstdio>
#include <utility>

#include "audio/sAudio.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/cRandomPool.h"

namespace Vx {

cModelOptionAudio::PlayHook cModelOptionAudio::playHook;

cModelOptionAudio::~cModelOptionAudio() = default;

iModelOption* cModelOptionAudio::clone(iModelOptionOwner* owner) const {
    auto* copy = new cModelOptionAudio(owner);
    copyBaseTo(*copy);
    copy->mPath = mPath;
    copy->mPathHash = mPathHash;
    copy->mIntervalMin = mIntervalMin;
    copy->mIntervalMax = mIntervalMax;
    copy->mVolumeMin = mVolumeMin;
    copy->mVolumeMax = mVolumeMax;
    copy->mVolumeCurve = mVolumeCurve;
    copy->mPitchMin = mPitchMin;
    copy->mPitchMax = mPitchMax;
    copy->mDecay = mDecay;
    return copy;
}

void cModelOptionAudio::reset() {
    // Without the audio engine the serials are still dropped. mElapsed is left as it is, because
    // mbFirst alone forces the next play.
    if (sAudio* audio = sAudio::get()) {
        for (const int32_t serial : mSerials) audio->stop(serial, 0, 0);
    }
    mSerials.clear();
    mbFirst = 1;
}

void cModelOptionAudio::update(float dt) {
    if (!isActive() || !playHook) return;
    // A one-shot option that has played waits for a reset.
    if (mbFirst == 0 && mNextInterval == 0) return;
    const float before = mElapsed;
    mElapsed += dt;
    // Multiples count on the total elapsed time, not from the last play: a play at 60 that draws
    // 50 is followed by one at 100, 40 later.
    if (mbFirst != 0 || reachesMultiple(before, mElapsed, mNextInterval)) {
        playHook(*this);
        // randomInt works on the unsigned span, so the full 32-bit range passes through it;
        // a reversed range is taken the right way round.
        uint32_t low = mIntervalMin;
        uint32_t high = mIntervalMax;
        if (low > high) std::swap(low, high);
        // A drawn 0 makes the option one-shot: the check above returns until reset sets mbFirst.
        mNextInterval =
            static_cast<uint32_t>(randomInt(static_cast<int32_t>(low), static_cast<int32_t>(high)));
    }
    mbFirst = 0;
}

void cModelOptionAudio::setEnable(uint8_t enable) {
    mbEnable = enable;
    // Disabling leaves the first play pending, so enabling again starts with a sound at the next
    // active update.
    if (enable == 0) reset();
}

void cModelOptionAudio::readJson(const picojson::object& json) {
    jsonGetString(mPath, json, "mPath");
    jsonGetU32(mPathHash, json, "mPathHash");
    uint32_t interval[2] = {mIntervalMin, mIntervalMax};
    if (jsonGetU32Pair(interval, json, "mIntervalRange")) {
        mIntervalMin = interval[0];
        mIntervalMax = interval[1];
    }
    float volume[2] = {mVolumeMin, mVolumeMax};
    if (jsonGetFloat2(volume, json, "mVolume")) {
        mVolumeMin = volume[0];
        mVolumeMax = volume[1];
    }
    int32_t curve = mVolumeCurve;
    if (jsonGetS32(curve, json, "mVolumeCurve")) mVolumeCurve = static_cast<uint8_t>(curve);
    float pitch[2] = {mPitchMin, mPitchMax};
    if (jsonGetFloat2(pitch, json, "mPitch")) {
        mPitchMin = pitch[0];
        mPitchMax = pitch[1];
    }
    jsonGetFloat(mDecay, json, "mDecay");
}

void cModelOptionAudio::writeJson(std::string& out, uint8_t depth) const {
    jsonWriteString(out, "mPath", mPath, depth, ",");
    jsonWriteU32(out, "mPathHash", mPathHash, depth, ",");
    // Two 10-digit values, the comma and the terminator take 22 bytes, so the text fits.
    char range[32];
    std::snprintf(range, sizeof(range), "%u,%u", mIntervalMin, mIntervalMax);
    jsonWriteString(out, "mIntervalRange", range, depth, ",");
    const float volume[2] = {mVolumeMin, mVolumeMax};
    jsonWriteFloat2(out, "mVolume", volume, depth);
    jsonWriteU8(out, "mVolumeCurve", mVolumeCurve, depth, ",");
    const float pitch[2] = {mPitchMin, mPitchMax};
    jsonWriteFloat2(out, "mPitch", pitch, depth);
    jsonWriteFloat(out, "mDecay", mDecay, depth, ",");
}

}  // namespace Vx
