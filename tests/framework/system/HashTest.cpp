/*
 * Pins the results of the name hash and the path hash to known numbers, because stored keys depend
 * on them. The name hash is checked twice, in its build-time form by static_assert and in its
 * run-time form by the tests, and both must agree. The path hash is held to FNV-1, including its
 * null, empty and extension cases.
 */
#include "system/Hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Keys stored in tables all over the data must come out of the build-time form.
static_assert(Vx::hashStringConst("") == 0);
static_assert(Vx::hashStringConst("a") == 0xACA5C697u);
static_assert(Vx::hashStringConst("abc") == 0x4AD12AC1u);
static_assert(Vx::hashStringConst("json") == 0xB4F7D72Eu);
static_assert(Vx::hashStringConst("arc") == 0xAA2926FDu);
static_assert(Vx::hashStringConst("csv") == 0xF55F4B88u);
static_assert(Vx::hashStringConst("Window") == 0xB072C7D7u);

static_assert(Vx::detail::kHashTable[0] == 0);
// Entry 1 is the CRC-32 polynomial, most significant bit first. Entry 2 is that value shifted left
// once, 0x04C11DB7 * 2 = 0x09823B6E, as no bit falls out at the top.
static_assert(Vx::detail::kHashTable[1] == 0x04C11DB7u);
static_assert(Vx::detail::kHashTable[2] == 0x09823B6Eu);
static_assert(Vx::detail::kHashTable[255] == 0xB1F740B4u);

TEST(Hash, NameHashKnownValues) {
    const struct {
        std::string text;
        uint32_t key;
    } cases[] = {
        {"", 0},
        {"a", 0xACA5C697u},
        {"abc", 0x4AD12AC1u},
        {"json", 0xB4F7D72Eu},
        {"arc", 0xAA2926FDu},
        {"csv", 0xF55F4B88u},
        {"Window", 0xB072C7D7u},
    };
    for (const auto& c : cases) EXPECT_EQ(Vx::hashString(c.text), c.key) << '"' << c.text << '"';
}

// Bytes are hashed as stored: high bytes (UTF-8, Shift-JIS) and embedded zeros
// count, and case matters.
TEST(Hash, NameHashTakesRawBytes) {
    // The zero escape ends before g, which is no hex digit, so the array holds five bytes and its
    // terminator. Without the explicit length 5, the text would end after three bytes.
    constexpr char kBytes[] = "\xE3\x83\xAD\x00g";
    static_assert(Vx::hashStringConst(std::string_view(kBytes, 5)) != Vx::hashStringConst("\xE3\x83\xAD"));
    EXPECT_EQ(Vx::hashString(std::string(kBytes, 5)), Vx::hashStringConst(std::string_view(kBytes, 5)));
    EXPECT_NE(Vx::hashString("Json"), Vx::hashString("json"));

    // A 56-character name, the longest the program folds at build time.
    constexpr const char* kLong = "Effect/Stage/Field/Lakeside_Morning_Fog_Variant_01234567";
    static_assert(std::string_view(kLong).size() == 56);
    EXPECT_EQ(Vx::hashString(kLong), Vx::hashStringConst(kLong));
}

int kindOf(const std::string& extension) {
    // Two extensions with the same hash would be duplicate case labels and fail to compile. Any
    // other text that happened to share a key would still be taken for that kind.
    switch (Vx::hashString(extension)) {
        case Vx::hashStringConst("json"):
            return 1;
        case Vx::hashStringConst("arc"):
            return 2;
        case Vx::hashStringConst("csv"):
            return 3;
        default:
            return 0;
    }
}

TEST(Hash, BuildTimeFormServesAsCaseLabel) {
    EXPECT_EQ(kindOf("json"), 1);
    EXPECT_EQ(kindOf("arc"), 2);
    EXPECT_EQ(kindOf("csv"), 3);
    EXPECT_EQ(kindOf("CSV"), 0);
}

TEST(Hash, PathHashIsFnv1NotFnv1a) {
    // Published FNV-1 32-bit vectors; FNV-1a would give 0xE40C292C and 0xBF9CF968.
    EXPECT_EQ(Vx::hashPath(""), 0x811C9DC5u);
    EXPECT_EQ(Vx::hashPath("a"), 0x050C5D7Eu);
    EXPECT_EQ(Vx::hashPath("foobar"), 0x31F0B262u);

    // Null data gives 0 whatever the length, while empty but non-null data gives the FNV start
    // value. Despite its name, fnv1a32 yields the FNV-1 result for "foobar".
    EXPECT_EQ(Vx::fnv1a32(nullptr, 0), 0u);
    EXPECT_EQ(Vx::fnv1a32(nullptr, 16), 0u);
    EXPECT_EQ(Vx::fnv1a32("x", 0), 0x811C9DC5u);
    EXPECT_EQ(Vx::fnv1a32("foobar", 6), 0x31F0B262u);
    // Bytes from 0x80 up must enter as unsigned values; sign extension would disturb the upper
    // bits.
    const uint8_t high[] = {0xFF, 0x80};
    EXPECT_EQ(Vx::fnv1a32(high, 2), Vx::hashPath(std::string_view("\xFF\x80", 2)));
}

TEST(Hash, NameFnvIgnoresTheExtension) {
    EXPECT_EQ(Vx::hashNameFnv("abc.def"), Vx::hashPath("abc"));
    EXPECT_EQ(Vx::hashNameFnv("abc"), Vx::hashPath("abc"));
    // Only the part from the last dot on is dropped. A name such as ".wav" leaves nothing and
    // hashes like the empty path.
    EXPECT_EQ(Vx::hashNameFnv("a.b.c"), Vx::hashPath("a.b"));
    EXPECT_EQ(Vx::hashNameFnv(".wav"), 0x811C9DC5u);
    EXPECT_EQ(Vx::hashNameFnv("Voice/ev001.ogg"), Vx::hashNameFnv("Voice/ev001"));
    EXPECT_EQ(Vx::hashNameFnv(nullptr), 0u);
}

}  // namespace
