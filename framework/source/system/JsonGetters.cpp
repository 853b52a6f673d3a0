/*
 * Reads typed values out of parsed JSON objects. The keyed getters find their member with
 * jsonFind, convert its text and write the output only after that has worked, so a false result
 * leaves the caller's default in place. List getters go through floatRange or intRange where a
 * short list repeats its last number, and through floatComponents where missing numbers keep the
 * old components. No state is kept between calls.
 */
#include "system/JsonGetters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// The float list of a member's text. A number the float conversion rejects (text such as "abc",
// or a value past the float range) is reported and the whole list dropped: data files are outside
// input, and an escaping conversion error would end the program over one bad value.
bool floatList(const picojson::value& value, const char* key, std::vector<float>& out) {
    // For an array or object member picojson's to_str gives only the word "array" or "object", so
    // a list has to be stored as one text such as "1,2,3", not as a JSON array.
    const std::string text = value.to_str();
    try {
        parseFloatsOrThrow(text.c_str(), out);
    } catch (const std::invalid_argument&) {
        VX_WARNING("jsonGet: \"%s\" : \"%s\" holds text that is not a number; value left unchanged", key,
                   text.c_str());
        // Whatever out holds after a throw is not used: floatRange and floatComponents return
        // false before the list is read.
        return false;
    } catch (const std::out_of_range&) {
        VX_WARNING("jsonGet: \"%s\" : \"%s\" holds a number out of range; value left unchanged", key,
                   text.c_str());
        return false;
    }
    return true;
}

// A range needs at least one number: with none there is nothing its fields could repeat.
template <class N>
bool nonEmpty(const std::vector<N>& list, const picojson::value& value, const char* key) {
    if (!list.empty()) return true;
    VX_WARNING("jsonGet: \"%s\" : \"%s\" holds no number; value left unchanged", key, value.to_str().c_str());
    return false;
}

// Element min(i, n - 1): a short list repeats its last value.
template <class N>
N item(const std::vector<N>& list, size_t i) {
    // The list must not be empty: size() - 1 would wrap to the largest size_t and the index would
    // run past the end. Callers pass nonEmpty first. For {5, 9}, i = 3 gives min(3, 1), so 9.
    return list[std::min(i, list.size() - 1)];
}

// Truncated toward zero, then the low byte kept. Values no 32-bit integer holds (NaN, huge) give
// 0, the byte the processor's own conversion leaves for them.
uint8_t floatToByte(float value) {
    // NaN fails both comparisons and so returns here as well. Without this test the int32_t cast
    // below would be undefined for such values.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    // -1.7 becomes -1, then 0xFFFFFFFF, then 255; 257.9 becomes 257, then 1.
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(value)));
}

// T sets the width that is kept: "300" read as int8_t gives 44, the low byte of 0x12C. False means
// only that the key is missing; a member that is no number still stores 0 and returns true.
template <class T>
bool getInteger(T& out, const picojson::object& object, const char* key) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    out = parseIntBase0<T>(value->to_str());
    return true;
}

// The list is checked for numbers only after it has parsed, so one bad member is reported once.
// True guarantees at least one element, which item needs.
bool floatRange(const picojson::object& object, const char* key, std::vector<float>& list) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    return floatList(*value, key, list) && nonEmpty(list, *value, key);
}

// Gives the same guarantee as floatRange for whole numbers: after true, item may be called on the
// list with any index.
bool intRange(const picojson::object& object, const char* key, std::vector<int32_t>& list) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    parseInts(*value, list);
    return nonEmpty(list, *value, key);
}

// List elements from first on fill count floats of out; missing elements leave theirs.
bool floatComponents(float* out, size_t count, const picojson::object& object, const char* key,
                     std::vector<float>& list) {
    // The list belongs to the caller so that jsonGetVec3 can still look at the elements past
    // count.
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    if (!floatList(*value, key, list)) return false;
    // With "1,2" and a count of 3 the third float keeps its value. An empty list changes nothing
    // and still returns true, unlike the range getters.
    for (size_t i = 0; i < count && i < list.size(); ++i) out[i] = list[i];
    return true;
}

}  // namespace

void jsonParse(picojson::value& out, const char* begin, const char* end, std::string* error) {
    std::string message;
    try {
        picojson::parse(out, begin, end, &message);
    } catch (const std::overflow_error&) {
        // Parsing may have filled part of the document before the throw; the reset keeps callers
        // from reading half a file.
        out = picojson::value();
        message = "syntax error: a number out of range";
    }
    // Assigned on success too, so old text in the caller's string is replaced by an empty one.
    if (error) *error = std::move(message);
}

const picojson::value* jsonFind(const picojson::object& object, const char* key) {
    // A null key is looked up as "", because building the map's std::string key from a null
    // pointer is undefined.
    const auto it = object.find(key ? key : "");
    // The pointer leads into object itself, so it is good only while that member exists.
    return it == object.end() ? nullptr : &it->second;
}

const picojson::array& jsonGetArray(const picojson::value& value) {
    return value.get<picojson::array>();
}

picojson::array& jsonGetArray(picojson::value& value) {
    return value.get<picojson::array>();
}

bool jsonGetS8(int8_t& out, const picojson::object& object, const char* key) {
    return getInteger(out, object, key);
}

bool jsonGetS16(int16_t& out, const picojson::object& object, const char* key) {
    return getInteger(out, object, key);
}

bool jsonGetS32(int32_t& out, const picojson::object& object, const char* key) {
    return getInteger(out, object, key);
}

bool jsonGetU32(uint32_t& out, const picojson::object& object, const char* key) {
    return getInteger(out, object, key);
}

bool jsonGetBool(bool& out, const picojson::object& object, const char* key) {
    // Read at 64 bits, so a number whose low bits are zero still counts as true: "256" cut to a
    // byte would be 0.
    int64_t value = 0;
    if (!getInteger(value, object, key)) return false;
    out = value != 0;
    return true;
}

bool jsonGetFloat(float& out, const picojson::object& object, const char* key) {
    // Going through double lets "1e39" arrive as a finite number that can be clamped to the
    // largest float.
    double value = 0.0;
    if (!jsonGetDouble(value, object, key)) return false;
    // A double past the float range has no float to become (the plain conversion is
    // undefined): it saturates.
    if (value > std::numeric_limits<float>::max()) value = std::numeric_limits<float>::max();
    // The lower limit is -max(), as min() is the smallest positive normal float. NaN fails both
    // tests and is passed on as NaN.
    if (value < -std::numeric_limits<float>::max()) value = -std::numeric_limits<float>::max();
    out = static_cast<float>(value);
    return true;
}

bool jsonGetDouble(double& out, const picojson::object& object, const char* key) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    // "2.5abc" gives 2.5 and "abc" gives 0, and both count as read. A number past the double range
    // becomes an infinity, which jsonGetFloat then clamps.
    out = std::strtod(value->to_str().c_str(), nullptr);
    return true;
}

const picojson::object* jsonFirstObject(const picojson::value& value, const char* context,
                                        const char* member) {
    // Either get can throw, the first when the value is no array, the second when its first
    // element is no object; one handler covers both.
    try {
        const picojson::array& array = value.get<picojson::array>();
        // An empty array is an accepted shape, so it gives null without a log line.
        if (array.empty()) return nullptr;
        return &array.front().get<picojson::object>();
    } catch (const std::runtime_error& e) {
        VX_ERROR("%s: %s: %s", context, member, e.what());
        return nullptr;
    }
}

// Takes the text form of any member without a shape check, so true is stored as "true";
// jsonShape::getText is the reader that refuses it.
bool jsonGetString(std::string& out, const picojson::object& object, const char* key) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    out = value->to_str();
    return true;
}

bool jsonGetVec2(Vec2& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    // Starting from the present components is what keeps the missing ones: "5" over (1, 2) gives
    // (5, 2).
    float v[2] = {out.x, out.y};
    if (!floatComponents(v, 2, object, key, list)) return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool jsonGetVec3(Vec3& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    float v[3] = {out.x, out.y, out.z};
    if (!floatComponents(v, 3, object, key, list)) return false;
    // Element 3 is skipped; 4 to 6 are an older way of storing the vector negated.
    for (size_t i = 4; i < 7 && i < list.size(); ++i) v[i - 4] = -list[i];
    // "0,0,0,1,2,3,4" ends as (-2, -3, -4). A list of five replaces x alone: "1,2,3,0,5" gives
    // (-5, 2, 3).
    out = Vec3(v[0], v[1], v[2]);
    return true;
}

bool jsonGetVec4(Vec4& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    float v[4] = {out.x, out.y, out.z, out.w};
    if (!floatComponents(v, 4, object, key, list)) return false;
    out = Vec4(v[0], v[1], v[2], v[3]);
    return true;
}

// The list order is r, g, b, a, so "1,0,0" keeps the alpha that out already had.
bool jsonGetVec4(ColorF& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    float v[4] = {out.r, out.g, out.b, out.a};
    if (!floatComponents(v, 4, object, key, list)) return false;
    out = ColorF(v[0], v[1], v[2], v[3]);
    return true;
}

bool jsonGetRangeInt(int16_t (&out)[2], const picojson::object& object, const char* key) {
    std::vector<int32_t> list;
    if (!intRange(object, key, list)) return false;
    // The numbers are read at 32 bits and cut to 16: "7" gives {7, 7}, and 40000 is stored as
    // -25536.
    out[0] = static_cast<int16_t>(item(list, 0));
    out[1] = static_cast<int16_t>(item(list, 1));
    return true;
}

bool jsonGetBytePair(uint8_t (&out)[2], const picojson::object& object, const char* key) {
    std::vector<int32_t> list;
    if (!intRange(object, key, list)) return false;
    // Only the low byte is kept, so -1 becomes 255 and 256 becomes 0.
    out[0] = static_cast<uint8_t>(item(list, 0));
    out[1] = static_cast<uint8_t>(item(list, 1));
    return true;
}

// Unlike jsonGetVec2, a lone "5" sets both values to 5.
bool jsonGetFloat2(float (&out)[2], const picojson::object& object, const char* key) {
    std::vector<float> list;
    if (!floatRange(object, key, list)) return false;
    out[0] = item(list, 0);
    out[1] = item(list, 1);
    return true;
}

bool jsonGetU32Pair(uint32_t (&out)[2], const picojson::object& object, const char* key) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return false;
    // Repeats the steps of intRange on an unsigned list, since numbers above 2147483647 do not fit
    // its int32_t elements.
    std::vector<uint32_t> list;
    parseUInts(*value, list);
    if (!nonEmpty(list, *value, key)) return false;
    out[0] = item(list, 0);
    out[1] = item(list, 1);
    return true;
}

bool jsonGetEasingDescS16(EASING_DESC_S16_T& out, const picojson::object& object, const char* key) {
    std::vector<int32_t> list;
    if (!intRange(object, key, list)) return false;
    out.mStart = static_cast<int16_t>(item(list, 0));
    out.mEnd = static_cast<int16_t>(item(list, 1));
    // A text without mode and kind puts its last number in both: "0,100" stores 100 in each, so
    // files have to spell them out.
    out.mMode = static_cast<uint8_t>(item(list, 2));
    out.mKind = static_cast<uint8_t>(item(list, 3));
    return true;
}

bool jsonGetEasingDesc(EASING_DESC_T& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    if (!floatRange(object, key, list)) return false;
    out.mStart = item(list, 0);
    out.mEnd = item(list, 1);
    // Mode and kind sit in the same float list as the values, hence the conversion to a byte:
    // "0,1,2,3" gives mode 2 and kind 3.
    out.mMode = floatToByte(item(list, 2));
    out.mKind = floatToByte(item(list, 3));
    return true;
}

bool jsonGetEasingDescVec3(EASING_DESC_VEC3_T& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    if (!floatRange(object, key, list)) return false;
    for (size_t i = 0; i < 3; ++i) {
        // Elements 0 to 2 are the start and 3 to 5 the end. "1,2,3" gives the end (3, 3, 3), not a
        // copy of the start, and 3 for mode and kind.
        out.mStart[i] = item(list, i);
        out.mEnd[i] = item(list, 3 + i);
    }
    out.mMode = floatToByte(item(list, 6));
    out.mKind = floatToByte(item(list, 7));
    return true;
}

bool jsonGetEasingDescSpread(EASING_DESC_SPREAD_T& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    if (!floatRange(object, key, list)) return false;
    out.mFirst = item(list, 0);
    // Indices follow the text, not the record: "1,2,3,4,5" lies in memory as 1, 3, 2, then mode 4
    // and kind 5.
    out.mThird = item(list, 2);
    out.mSecond = item(list, 1);
    out.mMode = floatToByte(item(list, 3));
    out.mKind = floatToByte(item(list, 4));
    return true;
}

bool jsonGetRangeU16(cRangeValue<uint16_t>& out, const picojson::object& object, const char* key) {
    std::vector<int32_t> list;
    if (!intRange(object, key, list)) return false;
    // The list is signed, so "-1" is stored as 65535. The two values keep their text order, even
    // if the first is larger.
    out.mMin = static_cast<uint16_t>(item(list, 0));
    out.mMax = static_cast<uint16_t>(item(list, 1));
    return true;
}

bool jsonGetRangeFloat(cRangeValue<float>& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    if (!floatRange(object, key, list)) return false;
    out.mMin = item(list, 0);
    out.mMax = item(list, 1);
    return true;
}

bool jsonGetRangeVec3(cRangeValue<Vec3>& out, const picojson::object& object, const char* key) {
    std::vector<float> list;
    if (!floatRange(object, key, list)) return false;
    out.mMin = Vec3(item(list, 0), item(list, 1), item(list, 2));
    // With only three numbers the maximum repeats the third: "1,2,3" gives (1, 2, 3) and (3, 3,
    // 3).
    out.mMax = Vec3(item(list, 3), item(list, 4), item(list, 5));
    return true;
}

bool jsonGetRangeVec2EyeLimit(cRangeValue<Vec2>& out, const picojson::object& object) {
    const char* key = "mEyeLimitUv";
    std::vector<float> list;
    if (!floatRange(object, key, list)) return false;
    // Both corners need their own pair: "0.1,0.2" gives the maximum (0.2, 0.2).
    out.mMin = Vec2(item(list, 0), item(list, 1));
    out.mMax = Vec2(item(list, 2), item(list, 3));
    return true;
}

bool jsonGetRangeColorF(cRangeValue<ColorF>& out, const picojson::object& object) {
    const char* key = "mColor";
    std::vector<float> list;
    if (!floatRange(object, key, list)) return false;
    out.mMin = ColorF(item(list, 0), item(list, 1), item(list, 2), item(list, 3));
    // A single colour does not make a range of itself: "1,0,0,0.5" gives the maximum 0.5 in all
    // four channels.
    out.mMax = ColorF(item(list, 4), item(list, 5), item(list, 6), item(list, 7));
    return true;
}

}  // namespace Vx
