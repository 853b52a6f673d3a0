/*
 * Fetches members and list elements whose JSON type may differ from what a reader expects. Each
 * function tests the type with is before it calls get, which would throw on a mismatch, and logs a
 * mismatch through typeError. A missing key gives false or null silently, because keys are
 * optional, so callers can't tell the two cases apart from the result. Returned pointers lead into
 * the parsed document and must not outlive it.
 */
#include "system/JsonShape.h"

#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace Vx::jsonShape {

namespace {

// "who: Json type error : what" and " (file)" when there is a file.
void typeError(const char* who, const std::string& what, const std::string& file) {
    if (file.empty()) {
        VX_ERROR("%s: Json type error : %s", who, what.c_str());
    } else {
        VX_ERROR("%s: Json type error : %s (%s)", who, what.c_str(), file.c_str());
    }
}

}  // namespace

bool getText(std::string& out, const picojson::object& object, const char* key, const char* who,
             const std::string& file) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    if (value->is<std::string>()) {
        out = value->get<std::string>();
        return true;
    }
    // Booleans, null, arrays and objects match neither test and end as a type error.
    if (value->is<double>()) {
        out = value->to_str();
        return true;
    }
    typeError(who, std::string(key) + " is not a text", file);
    return false;
}

bool isValue(const picojson::object& object, const char* key, const char* who, const std::string& file) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    // Accepts the same types as getText. Only the type is checked, so "abc" passes and jsonGetS32
    // would then read it as 0.
    if (value->is<std::string>() || value->is<double>()) return true;
    typeError(who, std::string(key) + " is not a text", file);
    return false;
}

const picojson::array* getArray(const picojson::object& object, const char* key, const char* who,
                                const std::string& file) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return nullptr;
    if (!value->is<picojson::array>()) {
        typeError(who, std::string(key) + " is not an array", file);
        return nullptr;
    }
    return &value->get<picojson::array>();
}

const picojson::object* getObject(const picojson::object& object, const char* key, const char* who,
                                  const std::string& file) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return nullptr;
    if (!value->is<picojson::object>()) {
        typeError(who, std::string(key) + " is not an object", file);
        return nullptr;
    }
    return &value->get<picojson::object>();
}

// The name in list serves the log line only; the element is already at hand, so there is no
// lookup.
const picojson::object* elementObject(const picojson::value& element, const char* list, const char* who,
                                      const std::string& file) {
    if (element.is<picojson::object>()) return &element.get<picojson::object>();
    typeError(who, std::string("an element of ") + list + " is not an object", file);
    return nullptr;
}

bool elementText(std::string& out, const picojson::value& element, const char* list, const char* who,
                 const std::string& file) {
    // Stricter than getText: a number is refused, so of the elements "a" and 5 the second is
    // logged and leaves out unchanged.
    if (element.is<std::string>()) {
        out = element.get<std::string>();
        return true;
    }
    typeError(who, std::string("an element of ") + list + " is not a text", file);
    return false;
}

}  // namespace Vx::jsonShape
