#pragma once
#include <cstddef>
#include <string>
#include <type_traits>

#include "system/StringUtil.h"

// Short number lists of save blocks: values in decimal, one space between two. Signed values
// keep their sign, so a list reads back as it was written.
template <class T>
std::string formatShortList(const T* values, size_t count) {
    static_assert(std::is_integral_v<T>);
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        if constexpr (std::is_signed_v<T>) {
            text += std::to_string(static_cast<long long>(values[i]));
        } else {
            text += std::to_string(static_cast<unsigned long long>(values[i]));
        }
    }
    return text;
}

// Reads up to count blank-separated integers (base prefixes allowed, the low bits of T kept)
// into values; the values past the text's numbers stay as they are. Returns the numbers read.
template <class T>
size_t parseShortList(const std::string& text, size_t count, T* values) {
    static_assert(std::is_integral_v<T>);
    size_t read = 0;
    size_t at = 0;
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (read < count) {
        while (at < text.size() && blank(text[at])) ++at;
        if (at >= text.size()) break;
        size_t end = at;
        while (end < text.size() && !blank(text[end])) ++end;
        values[read++] = Vx::parseIntBase0<T>(text.substr(at, end - at));
        at = end;
    }
    return read;
}
