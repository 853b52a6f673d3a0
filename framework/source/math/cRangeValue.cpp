#include "math/cRangeValue.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/sLogger.h"

namespace Vx::rangeText {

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
        char* end = nullptr;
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

std::vector<float> parseFloats(std::string_view text) {
    return parsePieces<float>(text, [](const char* s, char** end) { return std::strtof(s, end); });
}

// TODO(StringUtil): swap for the shared base-0 integer parser of system/StringUtil.h.
std::vector<int64_t> parseSigned(std::string_view text) {
    return parsePieces<int64_t>(text,
                                [](const char* s, char** end) { return int64_t{std::strtoll(s, end, 0)}; });
}

// TODO(StringUtil): swap for the shared base-0 integer parser of system/StringUtil.h.
std::vector<uint64_t> parseUnsigned(std::string_view text) {
    return parsePieces<uint64_t>(
        text, [](const char* s, char** end) { return uint64_t{std::strtoull(s, end, 0)}; });
}

// TODO(StringUtil): swap for Vx::floatToString of system/StringUtil.h.
std::string floatText(float value) {
    // Large enough for any float printed with four decimals.
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.4f", static_cast<double>(value));
    int decimals = 0;
    if (const char* dot = std::strchr(buffer, '.')) {
        int last = static_cast<int>(std::strlen(buffer)) - 1;
        while (last > 0 && buffer[last] == '0') --last;
        const int count = last - static_cast<int>(dot - buffer);
        decimals = count > 0 ? count : 0;
    }
    std::snprintf(buffer, sizeof(buffer), "%0.*f", decimals, static_cast<double>(value));
    return buffer;
}

void reportEmpty(std::string_view text) {
    VX_WARNING("cRangeValue: no number in \"%.*s\"; range left unchanged", static_cast<int>(text.size()),
               text.data());
}

}  // namespace Vx::rangeText
