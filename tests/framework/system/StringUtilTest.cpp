/*
 * Pins down the exact results of the text, number, flag and angle helpers, odd edge cases
 * included. Most checks are rows of a table that a loop compares one by one, with the row's label
 * printed on failure. Small adapters turn lists and changed strings into one text, so that
 * different helpers fit the same table. Error handling, buffer limits and the sweep over the sine
 * have tests of their own.
 */
#include "system/StringUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Lets the angle rows be written in degrees while the helper gets radians.
constexpr float kDegree = 3.14159265f / 180.0f;

// The bar between pieces makes empty ones visible: "a", "" and "b" give [a||b], and a trailing
// empty piece gives [a|b|].
std::string show(const std::vector<std::string>& pieces) {
    std::string text = "[";
    for (size_t i = 0; i < pieces.size(); ++i) text += (i ? "|" : "") + pieces[i];
    return text + "]";
}

// Turns the numbers into texts and hands them to the overload above. That call doesn't come back
// here, because a plain function wins over a template that matches equally well.
template <class T>
std::string show(const std::vector<T>& values) {
    std::vector<std::string> texts;
    for (T v : values) {
        if constexpr (std::is_floating_point_v<T>) {
            // %g drops trailing zeros, so 1.5 shows as 1.5 and 1500 as 1500.
            texts.push_back(Vx::formatString("%g", static_cast<double>(v)));
        } else {
            texts.push_back(std::to_string(v));
        }
    }
    return show(texts);
}

// Takes a JSON value because parseInts accepts numbers as well as texts. Texts follow base 0
// rules, so 0x10 is 16 and 010 is octal 8. Larger values keep their low 32 bits: 99999999999 minus
// 23 * 4294967296 leaves 1215752191.
std::string ints(const picojson::value& value) {
    std::vector<int32_t> out;
    Vx::parseInts(value, out);
    return show(out);
}
std::string ints(const char* text) {
    return ints(picojson::value(std::string(text)));
}

std::string uints(const char* text) {
    std::vector<uint32_t> out;
    Vx::parseUInts(picojson::value(std::string(text)), out);
    return show(out);
}

// A number starts at a digit, a sign or a letter that could belong to one, but not at a dot, so
// ".5" gives 5. In "1.5e+3" the first number is read with its exponent as 1500, and the 3 after
// the sign then counts as another number.
std::string floats(const char* text) {
    std::vector<float> out;
    Vx::parseFloatsOrThrow(text, out);
    return show(out);
}

std::string replaced(std::string text, const char* find, const char* replacement) {
    // The call stands in its own statement so that text is already changed when it is appended
    // below. Returning both shows that a miss leaves the text as it was.
    const bool found = Vx::replaceFirst(text, find, replacement);
    return (found ? "true " : "false ") + text;
}

const char* const kColours[] = {"Red", "Green", "Blue"};

struct TextCase {
    const char* what;
    // Held as a function so that the helper runs in the loop, next to its own check, and not while
    // the table is built.
    std::function<std::string()> actual;
    std::string expected;
};

TEST(StringUtil, TextResults) {
    // One name more than a 32-bit flag word has bits. Index 32 wraps round to bit 0, so the value
    // 1 selects both n0 and n32.
    static const char* const k33Names[] = {"n0",  "n1",  "n2",  "n3",  "n4",  "n5",  "n6",  "n7",  "n8",
                                           "n9",  "n10", "n11", "n12", "n13", "n14", "n15", "n16", "n17",
                                           "n18", "n19", "n20", "n21", "n22", "n23", "n24", "n25", "n26",
                                           "n27", "n28", "n29", "n30", "n31", "n32"};
    // The two splitters differ on purpose in these rows: splitString drops empty pieces,
    // splitFloats keeps them and returns texts despite its name. floatToString rounds to four
    // decimals and then trims zeros, so 1.99999 becomes 2.0000 and then 2, while -0.00001 keeps
    // its sign as -0. In the flag rows 5 is bits 0 and 2, hence Red and Blue, each followed by a
    // comma.
    const TextCase cases[] = {
        {"format", [] { return Vx::formatString("%d-%s-%.2f", 7, "x", 0.5); }, "7-x-0.50"},

        {"split drops empty pieces", [] { return show(Vx::splitString("a,,b", ',')); }, "[a|b]"},
        {"split edges", [] { return show(Vx::splitString(",a,", ',')); }, "[a]"},
        {"split without separator", [] { return show(Vx::splitString("abc", ',')); }, "[abc]"},
        {"split empty", [] { return show(Vx::splitString("", ',')); }, "[]"},
        {"split lines", [] { return show(Vx::splitString("M:1\n\nF:2\n", '\n')); }, "[M:1|F:2]"},

        {"splitFloats keeps empty pieces", [] { return show(Vx::splitFloats("a,,b", ",", 1)); }, "[a||b]"},
        {"splitFloats trailing delimiter", [] { return show(Vx::splitFloats("a,b,", ",", 1)); }, "[a|b|]"},
        {"splitFloats any delimiter", [] { return show(Vx::splitFloats("1 2,3", " ,", 2)); }, "[1|2|3]"},
        {"splitFloats no delimiters", [] { return show(Vx::splitFloats("a,b", nullptr, 0)); }, "[a,b]"},
        {"splitFloats empty", [] { return show(Vx::splitFloats("", ",", 1)); }, "[]"},

        {"replace first only", [] { return replaced("a.b.c", ".", "/"); }, "true a/b.c"},
        {"replace missing", [] { return replaced("abc", "x", "y"); }, "false abc"},

        {"extension", [] { return Vx::extensionOf("dir/file.tar.gz"); }, "gz"},
        {"extension none", [] { return Vx::extensionOf("noext"); }, "noext"},
        {"remove extension", [] { return Vx::removeExtension("file.tar.gz"); }, "file.tar"},
        {"remove extension none", [] { return Vx::removeExtension("noext"); }, "noext"},
        {"remove extension dot first", [] { return Vx::removeExtension(".wav"); }, ""},

        {"ints", [] { return ints("0x10, -3, 7"); }, "[16|-3|7]"},
        {"ints hex word is -1", [] { return ints("0xFFFFFFFF"); }, "[-1]"},
        {"ints keep the low 32 bits", [] { return ints("99999999999"); }, "[1215752191]"},
        {"ints octal", [] { return ints("010 8"); }, "[8|8]"},
        {"ints hex letter starts a zero", [] { return ints("abc 5"); }, "[0|5]"},
        {"ints x only after 0", [] { return ints("x2 X3"); }, "[2|3]"},
        {"ints of a number value", [] { return ints(picojson::value(42.0)); }, "[42]"},
        {"uints", [] { return uints("0xFFFFFFFF,-1"); }, "[4294967295|4294967295]"},
        {"uints keep the low 32 bits", [] { return uints("0x1FFFFFFFE"); }, "[4294967294]"},

        {"floats", [] { return floats("1.5,-2,.5"); }, "[1.5|-2|5]"},
        {"floats exponent", [] { return floats("1e-3"); }, "[0.001]"},
        {"floats exponent sign splits", [] { return floats("1.5e+3"); }, "[1500|3]"},
        {"floats separators", [] { return floats("(0.25; 4 / x.5)"); }, "[0.25|4|5]"},
        {"floats empty", [] { return floats(""); }, "[]"},

        {"float 2", [] { return Vx::floatToString(2.0f); }, "2"},
        {"float 0.5", [] { return Vx::floatToString(0.5f); }, "0.5"},
        {"float rounds to 4", [] { return Vx::floatToString(0.12345f); }, "0.1235"},
        {"float rounds up", [] { return Vx::floatToString(1.99999f); }, "2"},
        {"float negative zero", [] { return Vx::floatToString(-0.00001f); }, "-0"},
        {"float 100000", [] { return Vx::floatToString(100000.0f); }, "100000"},
        {"float -0.25", [] { return Vx::floatToString(-0.25f); }, "-0.25"},
        {"float 1e10", [] { return Vx::floatToString(1e10f); }, "10000000000"},
        {"float 1e30", [] { return Vx::floatToString(1e30f); }, "1000000015047466219876688855040"},
        {"float max", [] { return Vx::floatToString(FLT_MAX); }, "340282346638528859811704183484516925440"},
        {"float lowest", [] { return Vx::floatToString(-FLT_MAX); },
         "-340282346638528859811704183484516925440"},
        {"float inf", [] { return Vx::floatToString(kInf); }, "inf"},
        {"vec3", [] { return Vx::vec3ToString(1.0f, 0.5f, -2.0f); }, "1,0.5,-2"},
        {"colour", [] { return Vx::colorToString(1.0f, 0.0f, 0.25f, 0.125f); }, "1,0,0.25,0.125"},
        {"join floats",
         [] {
             const float values[] = {0.5f, 2.0f, 3.25f};
             return Vx::joinStrings(values, 3);
         },
         "0.5 2 3.25"},
        {"join texts",
         [] {
             // The empty text still gets its separators, which is why two spaces stand between the
             // words.
             const std::string texts[] = {"Slash", "", "Thrust"};
             return Vx::joinTexts(texts, 3);
         },
         "Slash  Thrust"},
        {"join nothing", [] { return Vx::joinTexts(nullptr, 0); }, ""},

        {"flags", [] { return Vx::flagsToString(5, kColours, 3); }, "Red,Blue,"},
        {"flags none", [] { return Vx::flagsToString(0, kColours, 3); }, ""},
        {"flags bits beyond the names", [] { return Vx::flagsToString(0xF8, kColours, 3); }, ""},
        {"flags wrap after 32", [] { return Vx::flagsToString(1, k33Names, 33); }, "n0,n32,"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.actual(), c.expected) << c.what;
}

TEST(StringUtil, ValueResults) {
    // int64_t holds a bool, a -1 for "not found" and a full 32-bit flag word without loss. In the
    // row of inexact names just Green matches, giving bit 1 and so 2: " Blue" has a leading space,
    // and case counts too. Searching Blue with a count of 2 fails because it sits at index 2.
    const struct {
        const char* what;
        int64_t actual;
        int64_t expected;
    } cases[] = {
        {"decimals 2", Vx::countDecimals(2.0f), 0},
        {"decimals 0.12345", Vx::countDecimals(0.12345f), 4},
        {"decimals 0.05", Vx::countDecimals(0.05f), 2},
        {"decimals max", Vx::countDecimals(FLT_MAX), 0},
        {"decimals nan", Vx::countDecimals(kNan), 0},
        {"flags from text", Vx::flagsFromString("Red,Blue,", kColours, 3), 5},
        {"flags from empty", Vx::flagsFromString("", kColours, 3), 0},
        {"flags exact names only", Vx::flagsFromString("red, Blue,Greenish,Green", kColours, 3), 2},
        {"flags unknown names", Vx::flagsFromString("Pink", kColours, 3), 0},
        {"equals", Vx::stringEquals("abc", "abc"), 1},
        {"equals prefix", Vx::stringEquals("abc", "abcd"), 0},
        {"equals embedded zero", Vx::stringEquals(std::string("ab\0", 3), "ab"), 0},
        {"equals null", Vx::stringEquals("", nullptr), 0},
        {"index found", Vx::findStringIndex("Green", kColours, 3), 1},
        {"index first of equals", Vx::findStringIndex("Blue", kColours, 2), -1},
        {"index missing", Vx::findStringIndex("Pink", kColours, 3), -1},
        {"index empty table", Vx::findStringIndex("Red", kColours, 0), -1},
        {"nan", Vx::isNanFloat(kNan), 1},
        {"infinity is no nan", Vx::isNanFloat(kInf), 0},
        {"nan vec3", Vx::isNanVec3(0.0f, kNan, 0.0f), 1},
        {"inf vec3", Vx::isNanVec3(kInf, -kInf, 0.0f), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(StringUtil, FormatStringCutsAt1023) {
    // Well past the limit, so the result has to be cut and must not come back empty.
    const std::string longText(2000, 'y');
    EXPECT_EQ(Vx::formatString("%s", longText.c_str()), longText.substr(0, 1023));
    // The text is data after formatting: "%s" inside an argument stays as it is.
    EXPECT_EQ(Vx::formatString("%s", "file%s%d.txt"), "file%s%d.txt");
}

// The value is read whole and then narrowed to the requested type, never clamped: 0x12345 keeps
// 0x2345 in 16 bits, and 255 is 0xFF, which is -1 as int8_t.
TEST(StringUtil, ParseIntBase0KeepsTheFieldsLowBits) {
    EXPECT_EQ(Vx::parseIntBase0<int32_t>("0xFFFFFFFF"), -1);
    EXPECT_EQ(Vx::parseIntBase0<uint32_t>("-1"), 0xFFFFFFFFu);
    EXPECT_EQ(Vx::parseIntBase0<uint16_t>("0x12345"), 0x2345);
    EXPECT_EQ(Vx::parseIntBase0<int8_t>("255"), -1);
    EXPECT_EQ(Vx::parseIntBase0<int32_t>("010"), 8);
    EXPECT_EQ(Vx::parseIntBase0<int64_t>("-0x10"), -16);
    // This value doesn't fit a signed 64-bit integer, so reading through one with clamping would
    // give INT64_MAX here.
    EXPECT_EQ(Vx::parseIntBase0<uint64_t>("0xFFFFFFFFFFFFFFFF"), UINT64_MAX);
    EXPECT_EQ(Vx::parseIntBase0<int32_t>(std::string(" +42")), 42);
    EXPECT_EQ(Vx::parseIntBase0<int32_t>(nullptr), 0);

    const char* text = "  17px";
    const char* end = nullptr;
    EXPECT_EQ(Vx::parseIntBase0<int32_t>(text, &end), 17);
    // Two spaces and two digits are consumed, so end points at the p.
    EXPECT_EQ(end, text + 4);
    // With no digits the result is 0 and end stays at the start of the text, which is how a caller
    // tells this from a real 0.
    EXPECT_EQ(Vx::parseIntBase0<int32_t>("px", &end), 0);
    EXPECT_STREQ(end, "px");
}

// Texts are copied into buffers of their exact size, so AddressSanitizer reports
// any read past the terminating zero.
std::unique_ptr<char[]> exact(const char* text) {
    const size_t size = std::strlen(text) + 1;
    std::unique_ptr<char[]> copy(new char[size]);
    std::memcpy(copy.get(), text, size);
    return copy;
}

TEST(StringUtil, ParseFloatsRaisesForUnreadableNumbers) {
    for (const char* text : {"-", "1,-", "abc", "e5"}) {
        std::vector<float> out;
        // The temporary copy lives until the whole call is finished, so the raw pointer stays
        // valid while it is parsed.
        EXPECT_THROW(Vx::parseFloatsOrThrow(exact(text).get(), out), std::invalid_argument) << text;
    }
    // The limit is that of float: 1e39 would fit a double but lies above FLT_MAX, about 3.4e38.
    for (const char* text : {"1e999", "-1e39"}) {
        std::vector<float> out;
        EXPECT_THROW(Vx::parseFloatsOrThrow(exact(text).get(), out), std::out_of_range) << text;
    }
    // Leftovers behind a readable number are passed over. "7-" gives one value, whereas in "1,-"
    // the minus starts a new number and raises.
    for (const char* text : {"1.", "2e", "0x", "7-", "9 ."}) {
        std::vector<float> out;
        EXPECT_NO_THROW(Vx::parseFloatsOrThrow(exact(text).get(), out)) << text;
        EXPECT_EQ(out.size(), 1u) << text;
    }
    std::vector<float> out;
    Vx::parseFloatsOrThrow(nullptr, out);
    EXPECT_TRUE(out.empty());
}

TEST(StringUtil, ParseDoublesFillsUpToCount) {
    // The nines are markers: the text holds two numbers, so the third slot must keep its 9.
    double out[3] = {9, 9, 9};
    Vx::parseDoubles(out, 3, "1.5  2.25");
    EXPECT_EQ(out[0], 1.5);
    EXPECT_EQ(out[1], 2.25);
    EXPECT_EQ(out[2], 9);

    // The count bounds the writes, so 3 and 4 are ignored.
    double two[2] = {0, 0};
    Vx::parseDoubles(two, 2, "1 2 3 4");
    EXPECT_EQ(two[1], 2);
}

// fastSin takes a phase in which 2^32 is a full turn, so 0x20000000 is one eighth. lerpAngle
// returns its first angle, lowered by whole turns while it lies more than half a turn above the
// second: 350 against 10 gives -10, and 725 against 0 gives 5. An angle below the second stays, so
// 10 against 350 remains 10.
TEST(StringUtil, NumericResults) {
    const struct {
        const char* what;
        float actual;
        float expected;
        float tolerance;
    } cases[] = {
        {"sin 0", Vx::fastSin(0), 0.0f, 0.0f},
        {"sin 1/8 turn", Vx::fastSin(0x20000000u), 0.7071065f, 1e-6f},
        {"sin 1/4 turn", Vx::fastSin(0x40000000u), 0.999843f, 1e-6f},
        {"sin 3/4 turn", Vx::fastSin(0xC0000000u), -0.999843f, 1e-6f},
        {"cos 0", Vx::fastSin(0x3FFFFFFFu), 0.999843f, 1e-6f},
        {"sin 1/2 turn", Vx::fastSin(0x80000000u), 0.0f, 0.0f},
        {"lerp 350 to 10", Vx::lerpAngle(350 * kDegree, 10 * kDegree), -10 * kDegree, 2e-5f},
        {"lerp 10 to 350", Vx::lerpAngle(10 * kDegree, 350 * kDegree), 10 * kDegree, 2e-5f},
        {"lerp 170 to -170", Vx::lerpAngle(170 * kDegree, -170 * kDegree), -190 * kDegree, 2e-5f},
        {"lerp two turns off", Vx::lerpAngle(725 * kDegree, 0.0f), 5 * kDegree, 2e-5f},
        {"lerp equal", Vx::lerpAngle(1.25f, 1.25f), 1.25f, 0.0f},
        {"lerp half a turn", Vx::lerpAngle(0.0f, 3.1415927f), 0.0f, 2e-5f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.what;
}

TEST(StringUtil, FastSinFollowsTheSineAllAround) {
    float worst = 0.0f;
    // The counter has 64 bits because a 32-bit one would wrap and never reach 2^32. The step takes
    // 4096 samples round the circle, and being odd it varies the low bits too.
    for (uint64_t phase = 0; phase < (1ull << 32); phase += 0x00100001u) {
        const double angle = static_cast<double>(phase) * (2.0 * std::numbers::pi / 4294967296.0);
        worst = std::max(worst, static_cast<float>(
                                    std::fabs(Vx::fastSin(static_cast<uint32_t>(phase)) - std::sin(angle))));
    }
    // The polynomial stops at x^7: its error peaks near a quarter turn.
    EXPECT_LT(worst, 1.7e-4f);
}

}  // namespace
