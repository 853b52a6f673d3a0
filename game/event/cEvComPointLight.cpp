/*
 * Keeps one point light in the first light group at the event's place and lets it pulse between
 * two looks. The light is made by the first update that finds a group, and from then on the
 * component knows it only by its id. A single blink value between 0 and 1 drives both ranges and
 * the colour together. Reading stored data restarts the blink.
 */
#include "event/cEvComPointLight.h"

#include <algorithm>

#include "event/cEventObject.h"
#include "graphics/sLight.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace {

float blend(float from, float to, float b) { return from + (to - from) * b; }

}  // namespace

std::unique_ptr<iEventComponent> cEvComPointLight::make(cEventObject& object) {
    return std::make_unique<cEvComPointLight>(&object);
}

cEvComPointLight::cEvComPointLight(cEventObject* object) : iEventComponent(object) {}

// mLightId is not copied, as two components would otherwise move and remove the same light. The
// blink is copied in its present state.
cEvComPointLight::cEvComPointLight(const cEvComPointLight& other)
    : iEventComponent(other),
      mRangeBegin(other.mRangeBegin),
      mRangeEnd(other.mRangeEnd),
      mColor(other.mColor),
      mBlink(other.mBlink),
      mBlinkTime(other.mBlinkTime) {}

cEvComPointLight::~cEvComPointLight() {
    // An id of 0 means no light was made. The group is looked up again, since it may have gone
    // before the component.
    if (mLightId == 0) return;
    if (Vx::cLightGroup* group = getLightGroup()) group->removeLight(mLightId);
}

Vx::cLightGroup* cEvComPointLight::getLightGroup() {
    const Vx::sLight* lights = Vx::sLight::get();
    return lights && !lights->mGroups.empty() ? lights->mGroups.front().get() : nullptr;
}

Vx::cPointLight* cEvComPointLight::findLight() const {
    Vx::cLightGroup* group = getLightGroup();
    return group && mLightId != 0 ? group->findLight(mLightId) : nullptr;
}

void cEvComPointLight::update(float dt) {
    Vx::cLightGroup* group = getLightGroup();
    if (!group) return;
    // Looked up by id in each update instead of keeping a pointer; if the group no longer holds
    // the light, a new one is made with a new id.
    Vx::cPointLight* light = mLightId != 0 ? group->findLight(mLightId) : nullptr;
    if (!light) {
        light = new Vx::cPointLight();
        mLightId = light->getId();
        group->addLight(light);
    }
    mBlink.update(dt);
    light->mPos = mEventObject ? mEventObject->mAttachment.getPosition() : Vx::Vec3();
    // The clamp keeps every blended value between its mMin and mMax: a range of 100 to 200 gives
    // 125 at b 0.25.
    const float b = std::clamp(mBlink.mCurrent, 0.0f, 1.0f);
    light->mRangeMin = blend(mRangeBegin.mMin, mRangeBegin.mMax, b);
    light->mRangeMax = blend(mRangeEnd.mMin, mRangeEnd.mMax, b);
    light->mColor = Vx::ColorF(blend(mColor.mMin.r, mColor.mMax.r, b), blend(mColor.mMin.g, mColor.mMax.g, b),
                               blend(mColor.mMin.b, mColor.mMax.b, b), blend(mColor.mMin.a, mColor.mMax.a, b));
}

void cEvComPointLight::writeInternal(std::string& out, uint8_t indent) const {
    Vx::jsonWriteRange(out, "mRangeBegin", mRangeBegin, indent, ",");
    Vx::jsonWriteRange(out, "mRangeEnd", mRangeEnd, indent, ",");
    Vx::jsonWriteRange(out, "mColor", mColor, indent, ",");
    Vx::jsonWriteU16(out, "mBlinkTime", mBlinkTime, indent, ",");
}

void cEvComPointLight::readInternalChild(const picojson::object& object) {
    Vx::jsonGetRangeFloat(mRangeBegin, object, "mRangeBegin");
    Vx::jsonGetRangeFloat(mRangeEnd, object, "mRangeEnd");
    Vx::jsonGetRangeColorF(mColor, object);
    uint32_t frames = 0;
    if (Vx::jsonGetU32(frames, object, "mBlinkTime")) mBlinkTime = static_cast<uint16_t>(frames);
    // Called after mBlinkTime is read, as it chooses between pulsing and steady light by that
    // value.
    setupBlink();
}

void cEvComPointLight::setupBlink() {
    if (mBlinkTime > 0) {
        mBlink.play(Vx::iEasing::Loop, static_cast<float>(mBlinkTime), Vx::iEasing::Parabolic, -1.0f, 0.0f, 1.0f,
                    true);
    } else {
        // Without a blink time b stays 0, so the light holds steadily to the mMin ends of both
        // ranges and the colour.
        mBlink.setValue(0.0f);
    }
}
