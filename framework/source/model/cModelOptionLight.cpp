/*
 * Drives one point light from three eased values: inner range, outer range and colour. Each
 * enabled update moves the values on, finds the light by its id in the owner's group or makes one,
 * and copies position, ranges and colour into it. Values come in through setup, which readJson
 * calls after filling in defaults. The option holds only the id, so each access looks the light up
 * again.
 */
#include "model/cModelOptionLight.h"

#include <algorithm>
#include <cmath>

#include "graphics/sLight.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"

namespace Vx {

namespace {

constexpr float kMinTime = 1e-5f;
constexpr float kMinAlpha = 1e-5f;
// A pulse goes there and back along the curve whose ramps take the half pass.
constexpr uint8_t kPulseMode = iEasing::Loop;
constexpr uint8_t kPulseKind = iEasing::Parabolic;
constexpr float kPulseParam = -1.0f;

constexpr float kRangeMin = 250.0f;
constexpr float kRangeMax = 500.0f;
constexpr ColorF kWhite{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

cModelOptionLight::cModelOptionLight(iModelOptionOwner* owner) : iModelOption(owner) {
    // Held defaults, so that an option updated before any setup still has ranges and a colour to
    // give its light.
    mRangeMin.setValue(kRangeMin);
    mRangeMax.setValue(kRangeMax);
    mColor.setValue(kWhite);
}

iModelOption* cModelOptionLight::clone(iModelOptionOwner* owner) const {
    // The light id is not copied, so the clone makes a light of its own instead of steering the
    // original's.
    auto* copy = new cModelOptionLight(owner);
    copyBaseTo(*copy);
    copy->mRangeMin = mRangeMin;
    copy->mRangeMax = mRangeMax;
    copy->mColor = mColor;
    if (mRangeMin.isActive()) copy->advance(randomFloat(0.0f, mRangeMin.mDuration));
    return copy;
}

// Looking up by id gives null, not a stale pointer, when the light has left the group by another
// way.
cPointLight* cModelOptionLight::findLight() const {
    if (mLightId == 0 || !mpOwner) return nullptr;
    const cLightGroup* group = mpOwner->getLightGroup();
    return group ? group->findLight(static_cast<uint32_t>(mLightId)) : nullptr;
}

// False until update has made the light, so update itself tests only mbEnable; waiting for this to
// be true would mean no light is ever made.
bool cModelOptionLight::isActive() const {
    if (mbEnable == 0) return false;
    const cPointLight* light = findLight();
    return light && light->mbEnable && light->mColor.a >= kMinAlpha;
}

void cModelOptionLight::reset() {
    cLightGroup* group = mpOwner ? mpOwner->getLightGroup() : nullptr;
    // The id stays set. The next update no longer finds it in the group and makes a new light,
    // while the pulse goes on from where it was.
    if (group && mLightId != 0) group->removeLight(static_cast<uint32_t>(mLightId));
}

void cModelOptionLight::update(float dt) {
    if (mbEnable == 0) return;
    // Comes before the group test, so the pulse keeps running while the owner has no light group.
    advance(dt);
    cLightGroup* group = mpOwner ? mpOwner->getLightGroup() : nullptr;
    if (!group) return;
    cPointLight* light = mLightId != 0 ? group->findLight(static_cast<uint32_t>(mLightId)) : nullptr;
    if (!light) {
        light = new cPointLight;
        mLightId = static_cast<int32_t>(light->getId());
        group->addLight(light);
    }
    light->mPos = mAttachment.getPosition();
    light->mRangeMin = mRangeMin.mCurrent;
    light->mRangeMax = mRangeMax.mCurrent;
    light->mColor = mColor.mCurrent;
}

void cModelOptionLight::setEnable(uint8_t enable) {
    mbEnable = enable;
    if (cPointLight* light = findLight()) light->mbEnable = enable != 0;
}

void cModelOptionLight::readJson(const picojson::object& json) {
    float time = 0.0f;
    // Missing keys fall back to these defaults and not to the current values: a RangeMinS of 100
    // alone pulses between 100 and 250.
    float rangeMin[2] = {kRangeMin, kRangeMin};
    float rangeMax[2] = {kRangeMax, kRangeMax};
    ColorF color[2] = {kWhite, kWhite};
    jsonGetFloat(time, json, "Time");
    jsonGetFloat(rangeMin[0], json, "RangeMinS");
    jsonGetFloat(rangeMin[1], json, "RangeMinE");
    jsonGetFloat(rangeMax[0], json, "RangeMaxS");
    jsonGetFloat(rangeMax[1], json, "RangeMaxE");
    jsonGetVec4(color[0], json, "ColorS");
    jsonGetVec4(color[1], json, "ColorE");
    setup(time, rangeMin[0], rangeMin[1], rangeMax[0], rangeMax[1], color[0], color[1]);
}

void cModelOptionLight::writeJson(std::string& out, uint8_t depth) const {
    // The longest of the three, so that a value that merely holds does not hide the length of one
    // that pulses.
    const float time = std::max({mRangeMin.mDuration, mRangeMax.mDuration, mColor.mDuration});
    const auto color = [](const ColorF& c) { return colorToString(c.r, c.g, c.b, c.a); };
    jsonWriteString(out, "Time", floatToString(time), depth, ",");
    jsonWriteString(out, "RangeMinS", floatToString(mRangeMin.mStart), depth, ",");
    jsonWriteString(out, "RangeMinE", floatToString(mRangeMin.mEnd), depth, ",");
    jsonWriteString(out, "RangeMaxS", floatToString(mRangeMax.mStart), depth, ",");
    jsonWriteString(out, "RangeMaxE", floatToString(mRangeMax.mEnd), depth, ",");
    jsonWriteString(out, "ColorS", color(mColor.mStart), depth, ",");
    jsonWriteString(out, "ColorE", color(mColor.mEnd), depth, ",");
}

void cModelOptionLight::setup(float time, float rangeMinStart, float rangeMinEnd, float rangeMaxStart,
                              float rangeMaxEnd, const ColorF& colorStart, const ColorF& colorEnd) {
    // A time that is no finite number holds too: a pulse of endless length never moves.
    if (!(time >= kMinTime) || !std::isfinite(time)) {
        // Only the start values are used here; the end values are dropped.
        mRangeMin.setValue(rangeMinStart);
        mRangeMax.setValue(rangeMaxStart);
        mColor.setValue(colorStart);
        return;
    }
    mRangeMin.play(kPulseMode, time, kPulseKind, kPulseParam, rangeMinStart, rangeMinEnd, false);
    mRangeMax.play(kPulseMode, time, kPulseKind, kPulseParam, rangeMaxStart, rangeMaxEnd, false);
    mColor.play(kPulseMode, time, kPulseKind, kPulseParam, colorStart, colorEnd, false);
    // One random step for all three values keeps ranges and colour in step with each other: with a
    // time of 60 and a draw of 20, each of them begins at 20.
    advance(randomFloat(0.0f, time));
}

void cModelOptionLight::advance(float dt) {
    mRangeMin.update(dt);
    mRangeMax.update(dt);
    mColor.update(dt);
}

}  // namespace Vx
