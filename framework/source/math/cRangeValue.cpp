#include "math/cRangeValue.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx::rangeText {

using Vx::floatToString;
using Vx::parseIntBase0;

namespace {

// Calls convert(piece, &end) on every comma-separated piece and keeps the results of the pieces that
// begin with a number. Empty pieces ("1,,2", a trailing comma) are passed over quietly; pieces with
// other text are reported.
template <class N, class Convert>
std::vector<N> parsePieces(std::string_view text, Convert convert) {
    std::vector<N> numbers;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string piece(text.substr(pos, comma - pos));
        pos = comma + 1;

        const char* begin = piece.c_str();
        while (*begin != '\0' && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
        if (*begin == '\0') continue;
        const char* end = nullptr;
        const N value = convert(begin, &end);
        if (end == begin) {
            VX_WARNING("cRangeValue: \"%s\" is not a number in \"%.*s\"", piece.c_str(),
                       static_cast<int>(text.size()), text.data());
            continue;
        }
        numbers.push_back(value);
    }
    return numbers;
}

}  // namespace

std::vector<float> splitCommaFloats(std::string_view text) {
    return parsePieces<float>(text, [](const char* s, const char** end) {
        char* stop = nullptr;
        const float value = std::strtof(s, &stop);
        *end = stop;
        return value;
    });
}

std::vector<int64_t> parseSigned(std::string_view text) {
    return parsePieces<int64_t>(text, [](const char* s, const char** end) { return parseIntBase0<int64_t>(s, end); });
}

std::vector<uint64_t> parseUnsigned(std::string_view text) {
    return parsePieces<uint64_t>(text,
                                 [](const char* s, const char** end) { return parseIntBase0<uint64_t>(s, end); });
}

// Kept out of the header so users of ranges do not pull in the text utilities.
std::string floatText(float value) { return floatToString(value); }

std::string hexText(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

void reportEmpty(std::string_view text) {
    VX_WARNING("cRangeValue: no number in \"%.*s\"; range left unchanged", static_cast<int>(text.size()),
               text.data());
}

}  // namespace Vx::rangeText
