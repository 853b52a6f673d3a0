/*
 * Converts between text and the numbers, colours, flag sets and lists kept in data files, and adds
 * small string tests and a polynomial sine. Float output rests on countDecimals, which chooses the
 * format floatToString prints with; the vector, colour and value list writers join its results.
 * The float and integer list readers share scanNumbers, which finds where each number starts and
 * leaves the conversion to a callback. No function keeps state between calls.
 */
#include "system/StringUtil.h"

#include "math/ScalarMath.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Vx {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters a number list's numbers are made of. 'x' and '.' count only inside a
// number ("0x1F", "1.5"), so "x2" and ".5" after a separator start at the digit.
bool isNumberChar(const char* text, const char* p) {
    const char c = *p;
    if (c == '-' || isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) return true;
    // The tests below read p[-1], so the first character of the text has to be ruled out before
    // them.
    if (p == text) return false;
    const char previous = p[-1];
    if ((c == 'x' || c == 'X') && previous == '0') return true;
    return c == '.' && isDigit(previous);
}

// Calls convert at the start of every number of the text. Converters read at most
// to the terminating zero; the scan itself never passes it.
template <class Convert>
void scanNumbers(const char* text, Convert convert) {
    if (!text) return;
    const char* p = text;
    while (*p) {
        if (!isNumberChar(text, p)) {
            ++p;
            continue;
        }
        // One call is made for a whole run of number characters, however much of it convert reads:
        // "1-2" is a single run and gives only 1. Hexadecimal letters count too, so convert can be
        // called on a run that holds no number.
        convert(p);
        while (*p && isNumberChar(text, p)) ++p;
    }
}

// The "%.4f" text of any float, FLT_MAX included ("-3402...(39 digits).0000").
constexpr size_t kFloatTextBytes = 64;

}  // namespace

std::string formatString(const char* format, ...) {
    char text[1024] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

std::vector<std::string> splitString(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t stop = text.find(separator, start);
        if (stop == std::string::npos) stop = text.size();
        if (stop > start) pieces.emplace_back(text, start, stop - start);
        // When no separator is left, stop is text.size() and start becomes size + 1, which ends
        // the loop. A separator at the very end leaves start equal to the size: one more pass,
        // which adds nothing.
        start = stop + 1;
    }
    return pieces;
}

std::vector<std::string> splitFloats(const std::string& text, const char* delimiters, size_t delimiterCount) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    // With a count of 0 the null pointer is not read and nothing matches, so the whole text comes
    // back as one piece.
    if (!delimiters) delimiterCount = 0;
    size_t start = 0;
    for (;;) {
        const size_t stop = text.find_first_of(delimiters, start, delimiterCount);
        if (stop == std::string::npos) {
            pieces.emplace_back(text, start);
            return pieces;
        }
        // Stored even when stop equals start: "a,,b" split at "," gives "a", "" and "b", and "a,"
        // gives "a" and "".
        pieces.emplace_back(text, start, stop - start);
        start = stop + 1;
    }
}

bool replaceFirst(std::string& text, const std::string& find, const std::string& replacement) {
    const size_t at = text.find(find);
    if (at == std::string::npos) return false;
    // An empty find matches at position 0, so the replacement is then put in front of the text.
    text.replace(at, find.size(), replacement);
    return true;
}

std::string extensionOf(const std::string& text) {
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(dot + 1);
}

std::string removeExtension(const std::string& text) {
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

// Appends to out without clearing it; numbers read before a throw stay there.
void parseFloatsOrThrow(const char* text, std::vector<float>& out) {
    scanNumbers(text, [&out](const char* p) {
        char* end = nullptr;
        // strtof sets errno on a range error but does not reset it on success, so an old ERANGE
        // would make a good number throw.
        errno = 0;
        const float value = std::strtof(p, &end);
        if (end == p) throw std::invalid_argument("stof");
        if (errno == ERANGE) throw std::out_of_range("stof");
        out.push_back(value);
    });
}

void parseInts(const picojson::value& value, std::vector<int32_t>& out) {
    const std::string text = value.to_str();
    // Unlike the float reader this does not throw: a run that cannot be read, such as a lone "a",
    // adds 0.
    scanNumbers(text.c_str(), [&out](const char* p) { out.push_back(parseIntBase0<int32_t>(p)); });
}

void parseUInts(const picojson::value& value, std::vector<uint32_t>& out) {
    const std::string text = value.to_str();
    scanNumbers(text.c_str(), [&out](const char* p) { out.push_back(parseIntBase0<uint32_t>(p)); });
}

void parseDoubles(double* out, size_t count, const std::string& text) {
    const std::vector<std::string> pieces = splitString(text, ' ');
    // splitString drops empty pieces, so doubled spaces do not shift later values to other slots.
    // If a piece throws, the slots before it are already written.
    for (size_t i = 0; i < count && i < pieces.size(); ++i) out[i] = std::stod(pieces[i]);
}

// Prints four decimals, then steps back over the zeros at the end. The point itself stops the
// walk, so zeros of the whole part are not touched: "100.0000" stops at the point and gives 0,
// while "0.5000" stops at the 5, one place after it, and gives 1.
int countDecimals(float value) {
    char text[kFloatTextBytes];
    std::snprintf(text, sizeof(text), "%.4f", static_cast<double>(value));
    const char* dot = std::strchr(text, '.');
    if (!dot) return 0;  // inf, nan
    ptrdiff_t last = static_cast<ptrdiff_t>(std::strlen(text)) - 1;
    while (last >= 0 && text[last] == '0') --last;
    const ptrdiff_t count = last - (dot - text);
    return count > 0 ? static_cast<int>(count) : 0;
}

std::string floatToString(float value) {
    // Indexed by the result of countDecimals, so there must be a format for each value from 0 to
    // 4. A value that rounds to zero at four decimals prints as "0", or "-0" when negative.
    static const char* const kFormats[] = {"%0.0f", "%0.1f", "%0.2f", "%0.3f", "%0.4f"};
    char text[kFloatTextBytes];
    std::snprintf(text, sizeof(text), kFormats[countDecimals(value)], static_cast<double>(value));
    return text;
}

std::string vec3ToString(float x, float y, float z) {
    return floatToString(x) + "," + floatToString(y) + "," + floatToString(z);
}

std::string colorToString(float r, float g, float b, float a) {
    return floatToString(r) + "," + floatToString(g) + "," + floatToString(b) + "," + floatToString(a);
}

std::string joinStrings(const float* values, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += floatToString(values[i]);
    }
    return text;
}

std::string joinTexts(const std::string* texts, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += texts[i];
    }
    return text;
}

std::string flagsToString(uint32_t mask, const char* const* names, size_t count) {
    std::string text;
    uint32_t bit = 1;
    for (size_t i = 0; i < count; ++i) {
        // A set bit whose name is null leaves nothing in the text, so flagsFromString cannot bring
        // it back.
        if ((mask & bit) && names[i]) {
            text += names[i];
            text += ',';
        }
        // Rotating brings entry 32 back to bit 0; a shift would leave no bit to test.
        bit = std::rotl(bit, 1);
    }
    return text;
}

uint32_t flagsFromString(const std::string& text, const char* const* names, size_t count) {
    if (text.empty()) return 0;
    // The "," that flagsToString leaves at the end makes no piece here. Pieces are compared
    // without trimming, and those that match no name are ignored.
    const std::vector<std::string> pieces = splitString(text, ',');
    uint32_t mask = 0;
    uint32_t bit = 1;
    for (size_t i = 0; i < count; ++i) {
        for (const std::string& piece : pieces) {
            if (stringEquals(piece, names[i])) {
                mask |= bit;
                break;
            }
        }
        bit = std::rotl(bit, 1);
    }
    return mask;
}

bool stringEquals(const std::string& text, const char* other) {
    if (!other) return false;
    const size_t length = std::strlen(other);
    return text.size() == length && std::memcmp(text.data(), other, length) == 0;
}

int32_t findStringIndex(const char* text, const char* const* table, size_t count) {
    if (!text || !table) return -1;
    for (size_t i = 0; i < count; ++i) {
        if (table[i] && std::strcmp(text, table[i]) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

bool isNanFloat(float value) {
    return std::isnan(value);
}

bool isNanVec3(float x, float y, float z) {
    return std::isnan(x) || std::isnan(y) || std::isnan(z);
}

// The top two bits of the phase select the quarter turn: bit 30 mirrors the fraction and bit 31
// negates the result. For 0x40000000 the fraction bits are 0 and the mirror makes them 0x7FFFFF,
// so f is just under 1, x just under pi/2 and the result about 0.9998.
float fastSin(uint32_t phase) {
    // Bits 7..29 are the fraction of a quarter turn; put them in a float's mantissa
    // with exponent 0 to get 1 + f without a division.
    uint32_t mantissa = (phase >> 7) & 0x7FFFFFu;
    if (phase & 0x40000000u) mantissa ^= 0x7FFFFFu;  // second and fourth quarters mirror
    const float f = std::bit_cast<float>(0x3F800000u | mantissa) - 1.0f;
    const float x = f * 1.5707964f;
    const float x2 = x * x;
    // Sine series up to the seventh power of x. It is close only for small x, which is why the
    // phase is first folded into 0..pi/2.
    float s = x * (1.0f + x2 * (-0.16666667f + x2 * (0.008333334f - x2 * 0.0001984127f)));
    if (phase & 0x80000000u) s = -s;
    return s;
}

}  // namespace Vx
