#pragma once
#include <picojson.h>

#include <string>

#include "system/JsonGetters.h"
#include "system/sLogger.h"

// Shape checks of the stage files. Every value is stored as text, so a scalar member may be a
// JSON string or number; a member or element of another shape is logged with the file's name
// and skipped, leaving what it would have set at its default.
namespace bgJson {

// The member as text; false when it is absent or of another shape (logged).
inline bool getText(std::string& out, const picojson::object& object, const char* key, const char* who,
                    const std::string& file) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return false;
    if (value->is<std::string>()) {
        out = value->get<std::string>();
        return true;
    }
    if (value->is<double>()) {
        out = value->to_str();
        return true;
    }
    VX_ERROR("%s: Json type error : %s is not a text (%s)", who, key, file.c_str());
    return false;
}

// Whether the member is present as a scalar the framework's getters read (logged when it has
// another shape).
inline bool isValue(const picojson::object& object, const char* key, const char* who,
                    const std::string& file) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return false;
    if (value->is<std::string>() || value->is<double>()) return true;
    VX_ERROR("%s: Json type error : %s is not a text (%s)", who, key, file.c_str());
    return false;
}

// The member's array; null when it is absent or not an array (logged).
inline const picojson::array* getArray(const picojson::object& object, const char* key, const char* who,
                                       const std::string& file) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return nullptr;
    if (!value->is<picojson::array>()) {
        VX_ERROR("%s: Json type error : %s is not an array (%s)", who, key, file.c_str());
        return nullptr;
    }
    return &value->get<picojson::array>();
}

// The member's object; null when it is absent or not an object (logged).
inline const picojson::object* getObject(const picojson::object& object, const char* key, const char* who,
                                         const std::string& file) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return nullptr;
    if (!value->is<picojson::object>()) {
        VX_ERROR("%s: Json type error : %s is not an object (%s)", who, key, file.c_str());
        return nullptr;
    }
    return &value->get<picojson::object>();
}

// An element of a list as an object; null (logged) for another shape.
inline const picojson::object* elementObject(const picojson::value& element, const char* list,
                                             const char* who, const std::string& file) {
    if (element.is<picojson::object>()) return &element.get<picojson::object>();
    VX_ERROR("%s: Json type error : an element of %s is not an object (%s)", who, list, file.c_str());
    return nullptr;
}

// An element of a list as text; false (logged) for another shape.
inline bool elementText(std::string& out, const picojson::value& element, const char* list, const char* who,
                        const std::string& file) {
    if (element.is<std::string>()) {
        out = element.get<std::string>();
        return true;
    }
    VX_ERROR("%s: Json type error : an element of %s is not a text (%s)", who, list, file.c_str());
    return false;
}

}  // namespace bgJson
