/*
 * Turns the text of table cells into lines, category indices, bit masks and numbers. The functions
 * share no state; readBitMask and perMille parse through readInteger and readReal. Text that
 * doesn't fit gives a fallback such as kNoCategory or 0, and only readSeasonMask reports failure.
 */
#include "file/GameTableCells.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace gametable {

std::vector<std::string_view> linesOf(std::string_view cell) {
    std::vector<std::string_view> lines;
    if (cell.empty() || cell == " ") return lines;
    size_t begin = 0;
    for (;;) {
        const size_t end = cell.find('\n', begin);
        if (end == std::string_view::npos) {
            lines.push_back(cell.substr(begin));
            break;
        }
        lines.push_back(cell.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

uint8_t categoryOfLetter(char letter) {
    for (uint8_t i = 0; i < kItemCategoryCount; ++i) {
        if (kItemLetters[i] == letter) return i;
    }
    return kNoCategory;
}

uint8_t categoryOfName(std::string_view name) {
    for (uint8_t i = 0; i < 7; ++i) {
        if (name == kItemCategoryNames[i]) return i;
    }
    return kNoCategory;
}

bool readSeasonMask(std::string_view cell, uint32_t& mask) {
    mask = 0;
    if (cell.size() != 4) return false;
    for (uint32_t i = 0; i < 4; ++i) {
        // Position gives the bit: "-x-x" sets bits 1 and 3, which is 10.
        if (cell[i] != '-') mask |= 1u << i;
    }
    return true;
}

uint32_t readBitMask(std::string_view cell) {
    if (isNone(cell)) return 0xFFFFFFFFu;
    uint32_t mask = 0;
    size_t begin = 0;
    while (begin <= cell.size()) {
        size_t end = cell.find(',', begin);
        if (end == std::string_view::npos) end = cell.size();
        const std::string_view piece = cell.substr(begin, end - begin);
        if (piece.find_first_of("0123456789") != std::string_view::npos) {
            // Numbers wrap at 32, so "1,33" sets bit 1 twice; pieces without a digit are skipped.
            mask |= 1u << (static_cast<uint32_t>(readInteger(piece)) & 31u);
        }
        begin = end + 1;
    }
    return mask;
}

int64_t readInteger(std::string_view text) {
    // strtoll needs a terminated text; cells are short.
    const std::string copy(text);
    // Base 0 follows the prefix: "0x10" is 16 and "010" is octal 8.
    return std::strtoll(copy.c_str(), nullptr, 0);
}

double readReal(std::string_view text) {
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

int32_t perMille(std::string_view text, int32_t lo, int32_t hi) {
    const double value = readReal(text) * 10.0;
    // NaN would pass both limit tests and reach the cast, which is undefined for it. Otherwise the
    // fraction is cut: "12.34" gives 123.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(lo)) return lo;
    if (value >= static_cast<double>(hi)) return hi;
    return static_cast<int32_t>(value);
}

}  // namespace gametable
