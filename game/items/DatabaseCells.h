#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/Hash.h"
#include "system/StringUtil.h"

// Reading rules of the item and skill tables. A cell is looked up by the hash of its
// column's name (a missing column reads as an empty text). The converted tables write an
// empty cell between two commas as one space: such a blank cell counts as empty wherever a
// reader asks whether a cell is empty.
namespace dbcell {

// Empty, or nothing but spaces.
inline bool isBlank(std::string_view cell) {
    return cell.find_first_not_of(' ') == std::string_view::npos;
}
// A cell that starts with '-' means none where a column says so.
inline bool isNone(std::string_view cell) {
    return !cell.empty() && cell.front() == '-';
}
// The lines of a cell, empty lines dropped; a blank cell has none.
inline std::vector<std::string> listOf(const std::string& cell) {
    if (isBlank(cell)) return {};
    return Vx::splitString(cell, '\n');
}
// An integer in base 0, the low bits of T's width kept; no number reads as 0.
template <class T>
T number(const std::string& cell) {
    return Vx::parseIntBase0<T>(cell);
}
// The exact (case-sensitive) position of the text among the names, or 255.
inline uint8_t nameIndex(std::string_view text, const char* const* names, size_t count) {
    for (size_t i = 0; i < count && i < 255; ++i) {
        if (text == names[i]) return static_cast<uint8_t>(i);
    }
    return 255;
}
template <size_t N>
uint8_t nameIndex(std::string_view text, const char* const (&names)[N]) {
    return nameIndex(text, names, N);
}
// One bit per listed name, at the name's position; other lines set nothing.
template <size_t N>
uint32_t bits(const std::string& cell, const char* const (&names)[N]) {
    uint32_t mask = 0;
    for (const std::string& line : listOf(cell)) {
        const uint8_t index = nameIndex(line, names, N);
        if (index < 32) mask |= 1u << index;
    }
    return mask;
}
// The bits of a cell, or 0 for a cell that starts with '-'.
template <size_t N>
uint32_t bitsUnlessNone(const std::string& cell, const char* const (&names)[N]) {
    return isNone(cell) ? 0 : bits(cell, names);
}

}  // namespace dbcell
