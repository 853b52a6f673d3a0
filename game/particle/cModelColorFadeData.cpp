/*
 * Loads fade presets from JSON, writes their colour sets and compares them. Writing leaves out
 * colours that hold their start value and reading keeps the value of an absent key, so the two fit
 * together only when the target object is freshly made. The material mask stays outside the JSON
 * and is built by material name against a model.
 */
#include "particle/cModelColorFadeData.h"

#include <stdexcept>

#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace {

// Exact comparison without a tolerance; a colour holding NaN is not even equal to itself, so it
// never counts as default.
bool same(const Vx::ColorF& a, const Vx::ColorF& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

void readSet(cModelColorFadeData::COLOR_SET_T& set, const picojson::object& object, const char* name) {
    const picojson::value* member = Vx::jsonFind(object, name);
    if (!member) return;
    const picojson::array& list = Vx::jsonGetArray(*member);
    // The empty test has to come first, as front() on an empty array is undefined. Elements after
    // the first are ignored.
    if (list.empty() || !list.front().is<picojson::object>())
        throw std::runtime_error(std::string("type mismatch: \"") + name +
                                 "\" is not an array that starts with an object");
    const picojson::object& o = list.front().get<picojson::object>();
    Vx::jsonGetVec4(set.mMaterial, o, "mMaterial");
    Vx::jsonGetVec4(set.mOutline, o, "mOutline");
    Vx::jsonGetVec4(set.mRim, o, "mRim");
}

}  // namespace

bool cModelColorFadeData::COLOR_SET_T::isDefault() const {
    return *this == COLOR_SET_T();
}

bool cModelColorFadeData::COLOR_SET_T::operator==(const COLOR_SET_T& o) const {
    return same(mMaterial, o.mMaterial) && same(mOutline, o.mOutline) && same(mRim, o.mRim);
}

void cModelColorFadeData::read(const picojson::object& object) {
    Vx::jsonGetFloat(mFadeTime, object, "mFadeTime");
    Vx::jsonGetFloat(mLoopTime, object, "mLoopTime");
    readSet(mBegin, object, "Begin");
    // If this one throws, the times and mBegin have already been changed.
    readSet(mEnd, object, "End");
}

void cModelColorFadeData::writeColorSet(const COLOR_SET_T& set, std::string& out, const char* name,
                                        uint8_t depth) {
    const COLOR_SET_T defaults;
    Vx::cJsonWriteScope scope(out, name, depth);
    const uint8_t inner = static_cast<uint8_t>(depth + 1);
    if (!same(set.mMaterial, defaults.mMaterial))
        Vx::jsonWriteColor(out, "mMaterial", set.mMaterial, inner, ",");
    if (!same(set.mOutline, defaults.mOutline)) Vx::jsonWriteColor(out, "mOutline", set.mOutline, inner, ",");
    if (!same(set.mRim, defaults.mRim)) Vx::jsonWriteColor(out, "mRim", set.mRim, inner, ",");
    // Comes last, so that the comma after the last colour has a member behind it.
    Vx::jsonWriteEndMember(out, inner);
}

bool cModelColorFadeData::isDefault() const {
    return mBegin.isDefault() && mEnd.isDefault() && mFadeTime == 0.0f && mLoopTime == 0.0f;
}

// The mask counts here but not in isDefault, so two default presets can still differ.
bool cModelColorFadeData::operator==(const cModelColorFadeData& o) const {
    return mBegin == o.mBegin && mEnd == o.mEnd && mFadeTime == o.mFadeTime && mLoopTime == o.mLoopTime &&
           mMaterialMask == o.mMaterialMask;
}

void cModelColorFadeData_appendMaterialFilter(cModelColorFadeData& data, const Vx::cModel& model,
                                              const char* material) {
    const std::string_view name = material ? material : "";
    for (size_t i = 0; i < model.mMaterials.size(); ++i) {
        if (model.mMaterials[i].mName.view() != name) continue;
        if (i < 64) {
            // The 64-bit 1 matters: for index 40 a plain int would be shifted out of its range.
            // Bits add up over several calls.
            data.mMaterialMask |= uint64_t{1} << i;
        } else {
            VX_WARNING("cModelColorFadeData::appendMaterialFilter: Material index over 64. \"%s\" : \"%s\" (%d)\n",
                       model.getPathText().c_str(), std::string(name).c_str(), static_cast<int>(i));
        }
        return;
    }
}
