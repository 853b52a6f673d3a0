#pragma once
#include <picojson.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/JsonGetters.h"

// Shape checks of the character files. A member of the wrong shape raises the JSON type
// error (std::runtime_error) so the whole file is refused; an empty array counts as absent.
namespace chrJson {

// The first element of an array member, which must be an object; null when the member is
// absent or the array empty.
inline const picojson::object* firstObject(const picojson::object& object, const char* key) {
    const picojson::value* member = Vx::jsonFind(object, key);
    if (!member) return nullptr;
    const picojson::array& list = Vx::jsonGetArray(*member);
    if (list.empty()) return nullptr;
    if (!list.front().is<picojson::object>())
        throw std::runtime_error(std::string("type mismatch: \"") + key + "\" does not start with an object");
    return &list.front().get<picojson::object>();
}

// Every element of an array member, each of which must be an object; none when absent.
inline std::vector<const picojson::object*> objects(const picojson::object& object, const char* key) {
    std::vector<const picojson::object*> out;
    const picojson::value* member = Vx::jsonFind(object, key);
    if (!member) return out;
    for (const picojson::value& element : Vx::jsonGetArray(*member)) {
        if (!element.is<picojson::object>())
            throw std::runtime_error(std::string("type mismatch: \"") + key + "\" holds a non-object");
        out.push_back(&element.get<picojson::object>());
    }
    return out;
}

// The rows of an array member of a species' "Ex" block, at most max; none when the member is
// absent. A member that is not an array, or an array holding a non-object anywhere, raises the
// JSON type error; with onShapeError it is reported there instead (notArray tells which check
// failed) and gives no rows. With more than max rows onTooMany hears the count and the rows
// past max are left out.
inline std::vector<const picojson::object*> exRows(
    const picojson::object& block, const char* key, size_t max,
    const std::function<void(size_t count)>& onTooMany,
    const std::function<void(bool notArray)>& onShapeError = {}) {
    std::vector<const picojson::object*> rows;
    const picojson::value* member = Vx::jsonFind(block, key);
    if (!member) return rows;
    if (!member->is<picojson::array>()) {
        if (!onShapeError)
            throw std::runtime_error("type mismatch! call is<type>() before get<type>() && is<array>()");
        onShapeError(true);
        return rows;
    }
    const picojson::array& list = member->get<picojson::array>();
    for (const picojson::value& element : list) {
        if (element.is<picojson::object>()) continue;
        if (!onShapeError)
            throw std::runtime_error("type mismatch! call is<type>() before get<type>() && is<object>()");
        onShapeError(false);
        return rows;
    }
    if (list.size() > max && onTooMany) onTooMany(list.size());
    for (size_t i = 0; i < list.size() && i < max; ++i) rows.push_back(&list[i].get<picojson::object>());
    return rows;
}

// The index of a name in a table, or none.
template <size_t N>
uint8_t indexOf(const std::string& name, const char* const (&table)[N], uint8_t none = 255) {
    for (size_t i = 0; i < N; ++i) {
        if (name == table[i]) return static_cast<uint8_t>(i);
    }
    return none;
}

}  // namespace chrJson
