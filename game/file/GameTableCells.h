#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/Hash.h"

// Reading rules shared by the game's converted CSV tables: cells are taken by position, a
// cell that begins with '-' means none, a list inside a cell has one entry per line.
namespace gametable {

// The nine item categories in database order; the letters of item references.
inline constexpr char kItemLetters[] = "MFCWAEKas";
inline constexpr uint8_t kItemCategoryCount = 9;
// The names the reward and trade tables use for categories 0 to 6.
inline constexpr const char* kItemCategoryNames[7] = {"Item",  "Food",    "Cooking", "Weapon",
                                                      "Armor", "Enchant", "KeyItem"};
inline constexpr uint8_t kNoCategory = 255;

// The name key of a piece of a cell, without copying it first.
inline uint32_t hashOf(std::string_view text) {
    return Vx::detail::hashBytes(text.data(), text.size());
}

inline bool isNone(std::string_view cell) {
    return !cell.empty() && cell.front() == '-';
}

// The lines of a cell, in order, empty lines kept (their positions pair lines of several
// cells). A cell with nothing in it (empty, or the single space an empty cell reads as)
// has no lines.
std::vector<std::string_view> linesOf(std::string_view cell);

// The category of an item reference's letter, or kNoCategory.
uint8_t categoryOfLetter(char letter);
// The category of a reward or trade category name (0 to 6), or kNoCategory.
uint8_t categoryOfName(std::string_view name);

// A season cell: exactly four characters for spring, summer, autumn and winter; '-' clears
// that season's bit, any other character sets it. False (mask 0) when the length is not 4.
bool readSeasonMask(std::string_view cell, uint32_t& mask);

// A bit list: '-' gives every bit; otherwise comma-separated bit numbers, each n setting
// bit n mod 32 (n read as unsigned, so a negative number cannot shift by a negative count).
uint32_t readBitMask(std::string_view cell);

// A "min~max" cell; false when there is no '~' (both stay 0).
template <class T>
bool readTildeRange(std::string_view cell, T& min, T& max);

// Integers in base 0, the low bits of T's width kept; a missing number reads as 0.
int64_t readInteger(std::string_view text);
// A real; a missing number reads as 0.
double readReal(std::string_view text);

// A real × 10 truncated and kept inside [lo, hi] (NaN reads as 0): per-mille chances.
int32_t perMille(std::string_view text, int32_t lo, int32_t hi);

}  // namespace gametable

template <class T>
bool gametable::readTildeRange(std::string_view cell, T& min, T& max) {
    min = 0;
    max = 0;
    const size_t tilde = cell.find('~');
    if (tilde == std::string_view::npos) return false;
    min = static_cast<T>(readInteger(cell.substr(0, tilde)));
    max = static_cast<T>(readInteger(cell.substr(tilde + 1)));
    return true;
}
