/*
 * Takes the user's locale name from the environment and maps it to a numeric identifier by an
 * exact, case-sensitive search of a small table.
 */
#include "platform/Locale.h"

#include <cstdlib>

namespace platform {

namespace {

struct LocaleRow {
    std::string_view name;
    uint32_t id;
};

constexpr LocaleRow kLocales[] = {
    {"ja_JP", kLocaleJapanese},   {"en_US", kLocaleEnglishUS},       {"en_CA", kLocaleEnglishCanada},
    {"zh_CN", kLocaleChinesePRC}, {"zh_HK", kLocaleChineseHongKong}, {"zh_TW", kLocaleChineseTaiwan},
    {"ko_KR", kLocaleKorean},
};

}  // namespace

uint32_t localeIdFromName(std::string_view name) {
    // language_TERRITORY, then optionally .codeset and @modifier.
    size_t end = name.find_first_of(".@");
    // "zh_TW.Big5@stroke" is cut to "zh_TW"; with neither mark present, end is npos and substr
    // keeps the whole name.
    std::string_view base = name.substr(0, end);
    for (const LocaleRow& row : kLocales) {
        if (base == row.name) return row.id;
    }
    return 0;
}

uint32_t getUserLocaleId() {
    // POSIX precedence for message texts.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when its name is not in the table: LC_ALL=C
        // gives 0 whatever LANG says.
        if (value && *value) return localeIdFromName(value);
    }
    return 0;
}

}  // namespace platform
