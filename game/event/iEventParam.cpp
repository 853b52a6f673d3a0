/*
 * Writes a typed event parameter to JSON and reads it back, with the same key for each type. Each
 * template body picks its JSON helper at compile time, and text is the fallback branch. The
 * instantiations at the end match the header's extern declarations.
 */
#include "event/iEventParam.h"

#include <cmath>

#include "script/tScript.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace {
constexpr const char* kValueKey = "mValue";
}

iEventParam::~iEventParam() {
    // The derived part, mValue included, is already destroyed when this runs, so the object serves
    // only as an address here.
    Vx::tScript::unregisterObject(this);
}

template <class T>
void cEventParam<T>::writeJson(std::string& out, uint8_t indent) const {
    if constexpr (std::is_same_v<T, float>) {
        Vx::jsonWriteFloat(out, kValueKey, mValue, indent, "");
    } else if constexpr (std::is_same_v<T, Vx::Vec3>) {
        // A value that is no point (NaN marks "unset") is left out; reading keeps the default.
        if (!std::isfinite(mValue.x) || !std::isfinite(mValue.y) || !std::isfinite(mValue.z)) return;
        Vx::jsonWriteVec3(out, kValueKey, mValue, indent, "");
    } else {
        Vx::jsonWriteString(out, kValueKey, mValue, indent, "");
    }
}

template <class T>
void cEventParam<T>::readJson(const picojson::object& object) {
    if constexpr (std::is_same_v<T, float>) {
        Vx::jsonGetFloat(mValue, object, kValueKey);
    } else if constexpr (std::is_same_v<T, Vx::Vec3>) {
        Vx::jsonGetVec3(mValue, object, kValueKey);
    } else {
        Vx::jsonGetString(mValue, object, kValueKey);
    }
}

template class cEventParam<float>;
template class cEventParam<Vx::Vec3>;
template class cEventParam<std::string>;
