/*
 * Keeps the timing and settings of an effect option and leaves the spawning to an installed
 * callback. Each active update adds to a running time and calls the callback on the first pass or
 * when the time reaches a multiple of the interval. The callback's group ids collect in
 * mSpawnedIds, which reset uses to kill them; disabling the option resets it too.
 */
#include "model/cModelOptionEffect.h"

#include "effect/sEffect.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace Vx {

std::function<void(cModelOptionEffect& option)> ModelOptionEffectCallback;

iModelOption* cModelOptionEffect::clone(iModelOptionOwner* owner) const {
    auto* copy = new cModelOptionEffect(owner);
    copyBaseTo(*copy);
    copy->mPath = mPath;
    copy->mPathHash = mPathHash;
    copy->mInterval = mInterval;
    copy->mScale = mScale;
    copy->mIntensity = mIntensity;
    copy->mHueOffset = mHueOffset;
    return copy;
}

void cModelOptionEffect::reset() {
    if (sEffect* effects = sEffect::get()) {
        for (const int32_t id : mSpawnedIds) effects->killGroup(static_cast<uint32_t>(id));
    }
    mSpawnedIds.clear();
    // mTime is not rewound, so after the new first spawn the repeats carry on from the old count.
    mbFirst = 1;
}

void cModelOptionEffect::update(float dt) {
    if (!isActive() || !ModelOptionEffectCallback) return;
    // A one-shot option that has spawned waits for a reset.
    if (mbFirst == 0 && mInterval == 0) return;
    const float before = mTime;
    mTime += dt;
    if (mbFirst != 0 || reachesMultiple(before, mTime, mInterval)) ModelOptionEffectCallback(*this);
    // Cleared after the callback, which can therefore still tell a first spawn from a repeat.
    mbFirst = 0;
}

void cModelOptionEffect::setEnable(uint8_t enable) {
    mbEnable = enable;
    if (enable == 0) reset();
}

void cModelOptionEffect::readJson(const picojson::object& json) {
    int16_t interval = static_cast<int16_t>(mInterval);
    jsonGetString(mPath, json, "mPath");
    if (jsonGetS16(interval, json, "mInterval")) mInterval = static_cast<uint16_t>(interval);
    jsonGetFloat(mScale, json, "mScale");
    jsonGetVec3(mIntensity, json, "mIntensity");
    jsonGetS8(mHueOffset, json, "mHueOffset");
    // Must follow the reading of the path, because isActive looks at the hash and not at mPath.
    mPathHash = hashString(mPath);
}

void cModelOptionEffect::writeJson(std::string& out, uint8_t depth) const {
    jsonWriteString(out, "mPath", mPath, depth, ",");
    jsonWriteU16(out, "mInterval", mInterval, depth, ",");
    jsonWriteFloat(out, "mScale", mScale, depth, ",");
    jsonWriteVec3(out, "mIntensity", mIntensity, depth, ",");
    jsonWriteS8(out, "mHueOffset", mHueOffset, depth);
}

}  // namespace Vx
