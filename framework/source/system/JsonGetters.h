#pragma once
#include <cstdint>
#include <string>

#include <picojson.h>

#include "math/Color.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"

namespace Vx {

// The program's files store every value as text, so each getter takes the member's text form
// (a JSON number reads the same as its string) and converts it. All getters return false and leave
// the output as it was when the key is missing; readers set their defaults first and read every
// key optionally.

// Parameter records of particle effects: a start and an end value, then the easing's play mode
// and curve kind. Packed: effect data copies them as they are laid out here.
#pragma pack(push, 1)
struct EASING_DESC_T {
    float mStart;
    float mEnd;
    uint8_t mMode;
    uint8_t mKind;
};
struct EASING_DESC_S16_T {
    int16_t mStart;
    int16_t mEnd;
    uint8_t mMode;
    uint8_t mKind;
};
struct EASING_DESC_VEC3_T {
    float mStart[3];
    float mEnd[3];
    uint8_t mMode;
    uint8_t mKind;
};
// Three values; the text lists them first, second, third, the record keeps first, third, second.
struct EASING_DESC_SPREAD_T {
    float mFirst;
    float mThird;
    float mSecond;
    uint8_t mMode;
    uint8_t mKind;
};
#pragma pack(pop)
static_assert(sizeof(EASING_DESC_T) == 10 && sizeof(EASING_DESC_S16_T) == 6);
static_assert(sizeof(EASING_DESC_VEC3_T) == 26 && sizeof(EASING_DESC_SPREAD_T) == 14);

// picojson::parse for bytes from outside. picojson throws for a number no double holds ("1e999")
// instead of reporting it; here that is a syntax error like any other, reported through error
// (which is left empty on success), and the document is then null.
void jsonParse(picojson::value& out, const char* begin, const char* end, std::string* error);

// The member of that key, or null.
const picojson::value* jsonFind(const picojson::object& object, const char* key);
// The value's array; a value of another type raises the JSON library's type error
// (std::runtime_error).
const picojson::array& jsonGetArray(const picojson::value& value);
picojson::array& jsonGetArray(picojson::value& value);

// The first element of an array value as an object: null for an empty array. A value of another
// shape is logged as "<context>: <member>: <library's error>" and gives null, so a reader keeps
// what it had.
const picojson::object* jsonFirstObject(const picojson::value& value, const char* context,
                                        const char* member);

// Whole-text conversions. Integers are base 0 ("0x" hexadecimal, leading-0 octal, a sign) read at
// 64 bits with the low bits of the output's width kept; text that is not a number reads as 0, a
// number followed by other text as that number. Bools are integers, true when not 0 (so the JSON
// literal true reads as false: files store flags as 0 and 1).
bool jsonGetS8(int8_t& out, const picojson::object& object, const char* key);
bool jsonGetS16(int16_t& out, const picojson::object& object, const char* key);
bool jsonGetS32(int32_t& out, const picojson::object& object, const char* key);
bool jsonGetU32(uint32_t& out, const picojson::object& object, const char* key);
bool jsonGetBool(bool& out, const picojson::object& object, const char* key);
bool jsonGetFloat(float& out, const picojson::object& object, const char* key);
bool jsonGetDouble(double& out, const picojson::object& object, const char* key);
bool jsonGetString(std::string& out, const picojson::object& object, const char* key);

// Float lists ("1,2,3"): element i sets component i; missing elements leave their components,
// extra ones are ignored. A Vec3 text of seven numbers is a legacy form whose elements 4 to 6 are
// the negated x, y and z. A list holding text that is no number is reported and changes nothing
// (false).
bool jsonGetVec2(Vec2& out, const picojson::object& object, const char* key);
bool jsonGetVec3(Vec3& out, const picojson::object& object, const char* key);
bool jsonGetVec4(Vec4& out, const picojson::object& object, const char* key);
bool jsonGetVec4(ColorF& out, const picojson::object& object, const char* key);

// Ranges and pairs: field i takes list element min(i, n - 1), so a short list repeats its last
// value. A byte field filled from a float takes the float truncated toward zero. A text with no
// number in it is reported and changes nothing (false), as is a float list with non-numeric text.
bool jsonGetRangeInt(int16_t (&out)[2], const picojson::object& object, const char* key);
bool jsonGetBytePair(uint8_t (&out)[2], const picojson::object& object, const char* key);
bool jsonGetFloat2(float (&out)[2], const picojson::object& object, const char* key);
bool jsonGetU32Pair(uint32_t (&out)[2], const picojson::object& object, const char* key);
bool jsonGetEasingDescS16(EASING_DESC_S16_T& out, const picojson::object& object, const char* key);
bool jsonGetEasingDesc(EASING_DESC_T& out, const picojson::object& object, const char* key);
bool jsonGetEasingDescVec3(EASING_DESC_VEC3_T& out, const picojson::object& object, const char* key);
bool jsonGetEasingDescSpread(EASING_DESC_SPREAD_T& out, const picojson::object& object, const char* key);
bool jsonGetRangeU16(cRangeValue<uint16_t>& out, const picojson::object& object, const char* key);
bool jsonGetRangeFloat(cRangeValue<float>& out, const picojson::object& object, const char* key);
bool jsonGetRangeVec3(cRangeValue<Vec3>& out, const picojson::object& object, const char* key);
// These two always read their one key: "mEyeLimitUv" and "mColor".
bool jsonGetRangeVec2EyeLimit(cRangeValue<Vec2>& out, const picojson::object& object);
bool jsonGetRangeColorF(cRangeValue<ColorF>& out, const picojson::object& object);

}  // namespace Vx
