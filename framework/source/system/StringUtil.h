#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include <picojson.h>

namespace Vx {

// printf-style formatting; the result is cut at 1023 bytes.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Pieces between separators; empty pieces are dropped.
std::vector<std::string> splitString(const std::string& text, char separator);
// Pieces between any of the delimiters; empty pieces are kept (positions matter).
std::vector<std::string> splitFloats(const std::string& text, const char* delimiters, size_t delimiterCount);
// Replaces the first occurrence of find; false (text unchanged) when there is none.
bool replaceFirst(std::string& text, const std::string& find, const std::string& replacement);
// After / before the last '.'; a text without '.' is returned whole by both.
std::string extensionOf(const std::string& text);
std::string removeExtension(const std::string& text);

// Integers written in data files ("base 0": decimal, 0x hexadecimal, leading-0
// octal, optional sign). The text is read as a 64-bit value and the low bits of
// T's width are kept, so "0xFFFFFFFF" is -1 for int32_t on every machine. end, when
// given, receives the first unread character (text itself when nothing was read).
template <class T>
T parseIntBase0(const char* text, const char** end = nullptr) {
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
    if (!text) {
        if (end) *end = text;
        return 0;
    }
    char* stop = nullptr;
    uint64_t bits;
    if constexpr (std::is_signed_v<T>) {
        bits = static_cast<uint64_t>(std::strtoll(text, &stop, 0));
    } else {
        bits = static_cast<uint64_t>(std::strtoull(text, &stop, 0));
    }
    if (end) *end = stop;
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
}
template <class T>
T parseIntBase0(const std::string& text) {
    return parseIntBase0<T>(text.c_str());
}

// Number lists: every number in the text, whatever separates them ("1, 2 3",
// "0x10;-3"). parseFloatsOrThrow throws std::invalid_argument / std::out_of_range for a
// number it cannot read, as std::stof does; its callers catch.
void parseFloatsOrThrow(const char* text, std::vector<float>& out);
void parseInts(const picojson::value& value, std::vector<int32_t>& out);
void parseUInts(const picojson::value& value, std::vector<uint32_t>& out);
// Space-separated doubles into out[0 .. count-1] (std::stod; throws like it);
// missing values leave out untouched.
void parseDoubles(double* out, size_t count, const std::string& text);

// The fewest decimals (0 to 4) that show the value as "%.4f" does, and the text
// with that many: 2 -> "2", 0.5 -> "0.5", 0.12345 -> "0.1235".
int countDecimals(float value);
std::string floatToString(float value);
std::string vec3ToString(float x, float y, float z);
std::string colorToString(float r, float g, float b, float a);
// Values / texts separated by single spaces.
std::string joinStrings(const float* values, size_t count);
std::string joinTexts(const std::string* texts, size_t count);

// Bit i (wrapping after 32) is named names[i]; the text lists each set bit's name
// followed by ",".
std::string flagsToString(uint32_t mask, const char* const* names, size_t count);
uint32_t flagsFromString(const std::string& text, const char* const* names, size_t count);

// Same length and same bytes (a null text equals nothing).
bool stringEquals(const std::string& text, const char* other);
// Index of the first entry equal to text, or -1.
int32_t findStringIndex(const char* text, const char* const* table, size_t count);

bool isNanFloat(float value);
bool isNanVec3(float x, float y, float z);

// Sine of a phase where 2^32 is one full turn; the cosine is fastSin(phase + 0x3FFFFFFF).
float fastSin(uint32_t phase);
// a moved by whole turns to lie within half a turn of b wrapped into -pi..pi, so
// easing from the result to b takes the shorter arc.
float lerpAngle(float a, float b);

}  // namespace Vx
