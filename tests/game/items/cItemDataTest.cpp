#include <gtest/gtest.h>

#include <string>

#include "framework/file/FileTestSupport.h"
#include "items/iDatabase.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

using yoha::test::contains;
using yoha::test::FileFixture;

class cItemDataTest : public FileFixture {};

TEST_F(cItemDataTest, AnalyzeReadsItemReferences) {
    struct Case {
        const char* text;
        uint8_t category;
        const char* code;
        uint8_t count;
        bool logged;
    };
    const Case cases[] = {
        {"M:Wood", 0, "Wood", 1, false},
        {"F:Grain_Genmai/3", 1, "Grain_Genmai", 3, false},
        {"K:Key/0x10", 6, "Key", 16, false},
        {"C:Stew/300", 2, "Stew", 44, false},  // the count is a byte: 300 keeps its low 8 bits
        {"W:A/B/2", 3, "A/B", 2, false},       // the last '/' separates the count
        {"E:", 5, "", 1, false},
        {"a:Slash", 7, "Slash", 1, true},
        {"s:Dig/2", 8, "Dig", 2, true},
        {"Z:Thing", 255, "Thing", 1, true},
        {"", 255, "", 1, true},
    };
    // Error lines beyond the first few of a run are counted, not printed: the count tells.
    Vx::sLogger* logger = Vx::sLogger::get();
    ASSERT_NE(logger, nullptr);
    for (const Case& c : cases) {
        const uint32_t errors = logger->getErrorCount();
        cItemData item;
        item.analyze(c.text);
        EXPECT_EQ(item.mCategory, c.category) << c.text;
        EXPECT_EQ(item.mCode, Vx::hashString(c.code)) << c.text;
        EXPECT_EQ(item.mCount, c.count) << c.text;
        EXPECT_EQ(logger->getErrorCount() - errors, c.logged ? 1u : 0u) << c.text;
    }
    EXPECT_TRUE(contains(log(), "cItemData::analyze: Category Unknown (a)"));
}

}  // namespace
