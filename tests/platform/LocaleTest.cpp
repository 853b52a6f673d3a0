/*
 * Checks how POSIX locale names become numeric locale identifiers, and which environment variable
 * supplies the name. The first table tests the mapping alone; the second sets the variables and
 * reads the result through getUserLocaleId. An identifier of 0 means the locale is not known.
 */
#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "support/ScopedEnv.h"

namespace {

using yoha::test::ScopedEnv;

TEST(Locale, NamesMapToIdentifiers) {
    struct Case {
        const char* name;
        uint32_t id;
    };
    // Whatever follows the dot or the @ is ignored: "en_US.UTF-8@euro" maps like "en_US". The rest
    // must match in full and in case, so "ja", "ja_JPX" and "JA_JP" all give 0.
    const Case cases[] = {
        {"ja_JP", 0x0411},
        {"ja_JP.UTF-8", 0x0411},
        {"en_US", 0x0409},
        {"en_US.UTF-8@euro", 0x0409},
        {"en_CA.UTF-8", 0x1009},
        {"zh_CN.GB18030", 0x0804},
        {"zh_HK.UTF-8", 0x0C04},
        {"zh_TW.Big5", 0x0404},
        {"ko_KR.EUC-KR", 0x0412},
        {"en_GB.UTF-8", 0},
        {"es_ES.UTF-8", 0},
        {"ja", 0},
        {"C", 0},
        {"C.UTF-8", 0},
        {"POSIX", 0},
        {"", 0},
        {"ja_JPX", 0},
        {"JA_JP", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::localeIdFromName(c.name), c.id) << c.name;
}

TEST(Locale, UserLocaleFollowsPosixPrecedence) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        uint32_t id;
    };
    const Case cases[] = {
        {"ko_KR.UTF-8", "zh_HK.UTF-8", "ja_JP.UTF-8", 0x0412},
        {"", "zh_HK.UTF-8", "ja_JP.UTF-8", 0x0C04},  // empty values do not count
        {nullptr, nullptr, "en_CA.UTF-8", 0x1009},
        {nullptr, "C", "ja_JP.UTF-8", 0},  // the first one set decides, even when unknown
        {nullptr, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        // Each row controls all three variables, so the locale of the machine running the tests
        // cannot leak into the result.
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        EXPECT_EQ(platform::getUserLocaleId(), c.id);
    }
}

}  // namespace
