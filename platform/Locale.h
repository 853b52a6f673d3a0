#pragma once
#include <cstdint>
#include <string_view>

namespace platform {

// Locale identifiers of the languages the program has texts for; any other locale is 0.
constexpr uint32_t kLocaleJapanese = 0x0411;
constexpr uint32_t kLocaleEnglishUS = 0x0409;
constexpr uint32_t kLocaleEnglishCanada = 0x1009;
constexpr uint32_t kLocaleChinesePRC = 0x0804;
constexpr uint32_t kLocaleChineseHongKong = 0x0C04;
constexpr uint32_t kLocaleChineseTaiwan = 0x0404;
constexpr uint32_t kLocaleKorean = 0x0412;

// Maps a POSIX locale name ("ja_JP", "en_US.UTF-8", "zh_TW.Big5@stroke") to its identifier;
// 0 for anything else, including "C" and "POSIX".
uint32_t localeIdFromName(std::string_view name);

// The user's locale identifier: the first non-empty one of LC_ALL, LC_MESSAGES and LANG,
// mapped by localeIdFromName; 0 when none is set.
uint32_t getUserLocaleId();

}  // namespace platform
