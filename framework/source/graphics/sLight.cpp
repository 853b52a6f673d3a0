/*
 * Gives lights their ids, turns each kind into JSON and back, and picks the lights that affect a
 * drawn object. A group owns its point lights: they enter as raw pointers, are looked up or
 * deleted by id, and leave the group only as borrowed pointers. For drawing, a group is selected
 * by index and its point lights are then filtered and sorted by distance from a sphere's centre.
 * Adding, removing and finding take the group's lock.
 */
#include "graphics/sLight.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace Vx {

namespace {

std::atomic<uint32_t> gOrphanIds{0};

}  // namespace

iLight::iLight() {
    // Lights made while no manager exists (tools, tests) still get distinct ids.
    sLight* manager = sLight::get();
    // Both counters are incremented before use, so the first id from either is 1.
    mId = manager ? manager->takeLightId() : ++gOrphanIds;
}

void cAmbientLight::writeJson(std::string& out, uint8_t depth) const {
    jsonWriteColor(out, "mColor", mColor, depth, "");
}

bool cAmbientLight::readJson(const picojson::object& object) {
    return jsonGetVec4(mColor, object, "mColor");
}

void cHemisphereLight::writeJson(std::string& out, uint8_t depth) const {
    jsonWriteColor(out, "mColor", mColor, depth, ",");
    jsonWriteColor(out, "mColorSky", mColorSky, depth, ",");
    jsonWriteVec3(out, "mDirection", mDirection, depth, "");
}

bool cHemisphereLight::readJson(const picojson::object& object) {
    jsonGetVec4(mColor, object, "mColor");
    jsonGetVec4(mColorSky, object, "mColorSky");
    return jsonGetVec3(mDirection, object, "mDirection");
}

void cRimLight::writeJson(std::string& out, uint8_t depth) const {
    jsonWriteColor(out, "mColor", mColor, depth, ",");
    jsonWriteVec3(out, "mDirection", mDirection, depth, "");
}

bool cRimLight::readJson(const picojson::object& object) {
    jsonGetVec4(mColor, object, "mColor");
    return jsonGetVec3(mDirection, object, "mDirection");
}

void cCameraLight::writeJson(std::string& out, uint8_t depth) const {
    jsonWriteColor(out, "mColor", mColor, depth, ",");
    jsonWriteRange(out, "mThreshold", mThreshold, depth, "");
}

bool cCameraLight::readJson(const picojson::object& object) {
    jsonGetVec4(mColor, object, "mColor");
    return jsonGetRangeFloat(mThreshold, object, "mThreshold");
}

void cDirectionalLight::writeJson(std::string& out, uint8_t depth) const {
    jsonWriteColor(out, "mColor", mColor, depth, ",");
    jsonWriteVec3(out, "mDirection", mDirection, depth, "");
}

bool cDirectionalLight::readJson(const picojson::object& object) {
    jsonGetVec4(mColor, object, "mColor");
    return jsonGetVec3(mDirection, object, "mDirection");
}

// mbEnable is not written, so the on/off state does not survive a save and load. The empty last
// argument ends the list without a comma; a key added after it must take that place.
void cPointLight::writeJson(std::string& out, uint8_t depth) const {
    jsonWriteColor(out, "mColor", mColor, depth, ",");
    jsonWriteVec3(out, "mPos", mPos, depth, ",");
    jsonWriteFloat(out, "mRangeMin", mRangeMin, depth, ",");
    jsonWriteFloat(out, "mRangeMax", mRangeMax, depth, "");
}

bool cPointLight::readJson(const picojson::object& object) {
    mbEnable = true;
    jsonGetVec4(mColor, object, "mColor");
    jsonGetVec3(mPos, object, "mPos");
    jsonGetFloat(mRangeMin, object, "mRangeMin");
    return jsonGetFloat(mRangeMax, object, "mRangeMax");
}

// The rim and camera lights start black instead of iLight's default white. The hemisphere's half
// alpha matches the default of its sky colour.
cLightGroup::cLightGroup() {
    mAmbient.mColor = ColorF(0.25f, 0.25f, 0.25f, 1.0f);
    mHemisphere.mColor = ColorF(1.0f, 1.0f, 1.0f, 0.5f);
    mRim.mColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    mCameraLight.mColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
}

// The lists are emptied here because mMutex is declared after them and so is destroyed before
// them.
cLightGroup::~cLightGroup() {
    platform::ScopedLock lock(mMutex);
    mDirectionalLights.clear();
    mPointLights.clear();
}

// The pointer goes into a unique_ptr, so the light must come from new and be handed over only
// once. Null is ignored.
void cLightGroup::addLight(cPointLight* light) {
    if (!light) return;
    platform::ScopedLock lock(mMutex);
    mPointLights.emplace_back(light);
}

// Erasing destroys the light, so pointers to it from findLight or gatherLights dangle afterwards.
void cLightGroup::removeLight(uint32_t id) {
    platform::ScopedLock lock(mMutex);
    const auto it = std::find_if(mPointLights.begin(), mPointLights.end(),
                                 [id](const std::unique_ptr<cPointLight>& l) { return l->getId() == id; });
    if (it != mPointLights.end()) mPointLights.erase(it);
}

// The lock ends with the call; the returned pointer stays valid only while the group keeps the
// light.
cPointLight* cLightGroup::findLight(uint32_t id) const {
    platform::ScopedLock lock(mMutex);
    for (const std::unique_ptr<cPointLight>& light : mPointLights) {
        if (light->getId() == id) return light.get();
    }
    return nullptr;
}

void sLight::gatherLights(const cLightGroup& group, std::vector<iLight*>& out, const Vec3& center,
                          float radius) {
    // Cleared before the centre is checked, so a rejected centre leaves an empty list and not the
    // previous result.
    out.clear();
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) return;
    // Called once per drawn instance: the candidates live in a buffer the thread keeps.
    thread_local std::vector<std::pair<float, iLight*>> kept;
    kept.clear();
    for (const std::unique_ptr<cPointLight>& light : group.mPointLights) {
        if (!light->mbEnable || light->mColor.a < 0.00001f) continue;
        const float d = Vec3::distance(center, light->mPos);
        // The limit is exclusive: with mRangeMax 500 and radius 50, a light at 549 is kept and one
        // at 550 dropped. A NaN distance fails the test too, which keeps it out of the sort, where
        // it would break the ordering.
        if (d < light->mRangeMax + radius) kept.emplace_back(d, light.get());
    }
    // Lights at equal distance may come out in either order.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, light] : kept) out.push_back(light);
}

cLightGroup* sLight::selectGroup(uint32_t index) const {
    // Without this check, size() - 1 would wrap around to a huge index. With three groups, index 7
    // gives group 2.
    if (mGroups.empty()) return nullptr;
    return mGroups[std::min<size_t>(index, mGroups.size() - 1)].get();
}

}  // namespace Vx
