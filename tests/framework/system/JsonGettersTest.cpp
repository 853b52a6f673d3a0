/*
 * Checks how typed values are read from members of a JSON object, mostly through the member's text
 * form. The helpers wrap a value in an object under the key "k", the getter writes into an output
 * seeded with a telltale value, and the test compares both the result flag and the output.
 * Together the tests fix what happens to missing keys, short and long lists, overflow and
 * unreadable text. The last test covers jsonParse, which must turn numbers out of range into error
 * texts instead of exceptions.
 */
#include "system/JsonGetters.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "support/TempDir.h"
#include "system/sLogger.h"

namespace {

// The object of a JSON text, or a test failure.
picojson::object parseObject(const std::string& json) {
    picojson::value root;
    // picojson returns its error as text, empty on success. The check does not stop the function,
    // so the type test below still has to keep get from throwing on a root that is no object.
    const std::string error = picojson::parse(root, json);
    EXPECT_EQ(error, "") << json;
    if (!root.is<picojson::object>()) return {};
    return root.get<picojson::object>();
}

// An object with the one member "k" holding the JSON value text given.
picojson::object member(const std::string& valueJson) {
    // The value goes in as raw JSON, so a string needs its own quotes: member("5") holds a number,
    // member("\"5\"") a text.
    return parseObject("{\"k\":" + valueJson + "}");
}

// The logger's file for tests that check a warning was written.
struct LogCapture {
    // Declared before the logger, so the folder is made first and removed last, after the logger
    // is gone.
    yoha::test::TempDir dir{true};
    Vx::sLogger logger{"JsonTest"};
    std::string text() const { return yoha::test::TempDir::read(dir / "JsonTest.log"); }
};

enum class Getter { S8, S16, S32, U32, Bool };

struct IntegerCase {
    const char* json;
    Getter getter;
    // 64 bits wide so that both -1 and 4294967295 can stand in one table.
    int64_t expected;
};

int64_t readInteger(Getter getter, const picojson::object& object) {
    switch (getter) {
        case Getter::S8: {
            // No case expects 99, so a getter that returns true without writing its output is
            // noticed.
            int8_t v = 99;
            EXPECT_TRUE(Vx::jsonGetS8(v, object, "k"));
            return v;
        }
        case Getter::S16: {
            int16_t v = 99;
            EXPECT_TRUE(Vx::jsonGetS16(v, object, "k"));
            return v;
        }
        case Getter::S32: {
            int32_t v = 99;
            EXPECT_TRUE(Vx::jsonGetS32(v, object, "k"));
            return v;
        }
        case Getter::U32: {
            uint32_t v = 99;
            EXPECT_TRUE(Vx::jsonGetU32(v, object, "k"));
            return v;
        }
        case Getter::Bool: {
            // Starts as true, so the cases that expect 0 prove that false was really written.
            bool v = true;
            EXPECT_TRUE(Vx::jsonGetBool(v, object, "k"));
            return v ? 1 : 0;
        }
    }
    return 0;
}

TEST(JsonGetters, IntegersReadBaseZeroAndKeepTheFieldsLowBits) {
    // The prefix picks the base: "0x1F" is 31 and "010" is octal 8. Reading stops at the first
    // character that does not fit, so "12abc" is 12 and "abc" is 0. Narrow fields keep the low
    // bits: 300 is 0x12C, whose low byte 0x2C is 44. A bool tests the value before any cut to 32
    // bits, as "0x100000000" counts as true although its low 32 bits are zero.
    const IntegerCase cases[] = {
        {"\"0x1F\"", Getter::S32, 31},
        {"\"-5\"", Getter::S32, -5},
        {"\"12abc\"", Getter::S32, 12},
        {"\"abc\"", Getter::S32, 0},
        {"\"010\"", Getter::S32, 8},
        {"\"0xFFFFFFFF\"", Getter::S32, -1},
        {"\"0xFFFFFFFF\"", Getter::U32, 4294967295LL},
        {"\"-1\"", Getter::U32, 4294967295LL},
        {"\"0x12345\"", Getter::S16, 0x2345},
        {"\"40000\"", Getter::S16, 40000 - 65536},
        {"\"300\"", Getter::S8, 44},
        {"\"-1\"", Getter::S8, -1},
        {"\"0x80\"", Getter::S8, -128},
        {"31", Getter::S32, 31},
        {"-5", Getter::S8, -5},
        {"\"1\"", Getter::Bool, 1},
        {"\"0\"", Getter::Bool, 0},
        {"\"0x10\"", Getter::Bool, 1},
        {"\"0x100000000\"", Getter::Bool, 1},
        {"2", Getter::Bool, 1},
        {"true", Getter::Bool, 0},  // the literal's text is no number
        {"\"yes\"", Getter::Bool, 0},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(readInteger(c.getter, member(c.json)), c.expected)
            << c.json << " getter " << static_cast<int>(c.getter);
    }
}

TEST(JsonGetters, FloatsStringsAndTheTextFormOfNumbers) {
    struct Case {
        const char* json;
        double asDouble;
        const char* asString;
    };
    // Each member is read three ways. A JSON true has the text "true", which holds no number and
    // so reads as 0.0; an array has just the text "array".
    const Case cases[] = {
        {"\"1.5\"", 1.5, "1.5"},     {"1.5", 1.5, "1.5"},     {"\"-0.25\"", -0.25, "-0.25"},
        {"\"2.5xy\"", 2.5, "2.5xy"}, {"\"abc\"", 0.0, "abc"}, {"12", 12.0, "12"},
        {"\"1e-3\"", 0.001, "1e-3"}, {"true", 0.0, "true"},   {"[1]", 0.0, "array"},
    };
    for (const Case& c : cases) {
        const picojson::object object = member(c.json);
        double d = 99.0;
        float f = 99.0f;
        std::string s = "old";
        EXPECT_TRUE(Vx::jsonGetDouble(d, object, "k"));
        EXPECT_TRUE(Vx::jsonGetFloat(f, object, "k"));
        EXPECT_TRUE(Vx::jsonGetString(s, object, "k"));
        EXPECT_DOUBLE_EQ(d, c.asDouble) << c.json;
        EXPECT_FLOAT_EQ(f, static_cast<float>(c.asDouble)) << c.json;
        EXPECT_EQ(s, c.asString) << c.json;
    }
    // A JSON number prints with 17 digits; it still narrows to the float its string form gives.
    float f = 0.0f;
    ASSERT_TRUE(Vx::jsonGetFloat(f, member("0.1"), "k"));
    // Compared exactly, not approximately: the double printed for 0.1 must round to the same float
    // as the literal.
    EXPECT_EQ(f, 0.1f);
    // Past the float range the value saturates instead of converting out of range.
    ASSERT_TRUE(Vx::jsonGetFloat(f, member("\"1e300\""), "k"));
    EXPECT_EQ(f, std::numeric_limits<float>::max());
    ASSERT_TRUE(Vx::jsonGetFloat(f, member("-1e300"), "k"));
    EXPECT_EQ(f, -std::numeric_limits<float>::max());
}

TEST(JsonGetters, EveryGetterReturnsFalseAndKeepsItsOutputWhenTheKeyIsMissing) {
    const picojson::object object = parseObject("{\"other\":\"1\", \"K\":\"1\"}");  // keys match exactly
    // The outputs start at 7, or at true and "keep", instead of at zero, so a getter that cleared
    // its output before looking for the key would be caught.
    int8_t s8 = 7;
    int16_t s16 = 7;
    int32_t s32 = 7;
    uint32_t u32 = 7;
    bool b = true;
    float f = 7.0f;
    double d = 7.0;
    std::string s = "keep";
    Vx::Vec2 v2(7, 7);
    Vx::Vec3 v3(7, 7, 7);
    Vx::Vec4 v4(7, 7, 7, 7);
    Vx::ColorF c(7, 7, 7, 7);
    int16_t rangeInt[2] = {7, 7};
    uint8_t bytes[2] = {7, 7};
    float float2[2] = {7, 7};
    uint32_t u32Pair[2] = {7, 7};
    Vx::EASING_DESC_T ease{7, 7, 7, 7};
    Vx::cRangeValue<float> rangeFloat(7, 7);
    Vx::cRangeValue<Vx::Vec2> eye(Vx::Vec2(7, 7), Vx::Vec2(7, 7));
    Vx::cRangeValue<Vx::ColorF> color(c, c);

    EXPECT_FALSE(Vx::jsonGetS8(s8, object, "k"));
    EXPECT_FALSE(Vx::jsonGetS16(s16, object, "k"));
    EXPECT_FALSE(Vx::jsonGetS32(s32, object, "k"));
    EXPECT_FALSE(Vx::jsonGetU32(u32, object, "k"));
    EXPECT_FALSE(Vx::jsonGetBool(b, object, "k"));
    EXPECT_FALSE(Vx::jsonGetFloat(f, object, "k"));
    EXPECT_FALSE(Vx::jsonGetDouble(d, object, "k"));
    EXPECT_FALSE(Vx::jsonGetString(s, object, "k"));
    EXPECT_FALSE(Vx::jsonGetVec2(v2, object, "k"));
    EXPECT_FALSE(Vx::jsonGetVec3(v3, object, "k"));
    EXPECT_FALSE(Vx::jsonGetVec4(v4, object, "k"));
    EXPECT_FALSE(Vx::jsonGetVec4(c, object, "k"));
    EXPECT_FALSE(Vx::jsonGetRangeInt(rangeInt, object, "k"));
    EXPECT_FALSE(Vx::jsonGetBytePair(bytes, object, "k"));
    EXPECT_FALSE(Vx::jsonGetFloat2(float2, object, "k"));
    EXPECT_FALSE(Vx::jsonGetU32Pair(u32Pair, object, "k"));
    EXPECT_FALSE(Vx::jsonGetEasingDesc(ease, object, "k"));
    EXPECT_FALSE(Vx::jsonGetRangeFloat(rangeFloat, object, "k"));
    // The eye limit and colour getters take no key argument; they look for the fixed names
    // "mEyeLimitUv" and "mColor", which this object lacks as well.
    EXPECT_FALSE(Vx::jsonGetRangeVec2EyeLimit(eye, object));
    EXPECT_FALSE(Vx::jsonGetRangeColorF(color, object));

    EXPECT_EQ(s8, 7);
    EXPECT_EQ(s16, 7);
    EXPECT_EQ(s32, 7);
    EXPECT_EQ(u32, 7u);
    EXPECT_TRUE(b);
    EXPECT_EQ(f, 7.0f);
    EXPECT_EQ(d, 7.0);
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(v2, Vx::Vec2(7, 7));
    EXPECT_EQ(v3, Vx::Vec3(7, 7, 7));
    EXPECT_EQ(c, Vx::ColorF(7, 7, 7, 7));
    EXPECT_EQ(rangeInt[0], 7);
    EXPECT_EQ(bytes[1], 7);
    EXPECT_EQ(float2[0], 7.0f);
    EXPECT_EQ(u32Pair[1], 7u);
    EXPECT_EQ(ease.mKind, 7);
    EXPECT_EQ(rangeFloat.mMax, 7.0f);
    EXPECT_EQ(eye.mMin, Vx::Vec2(7, 7));
    EXPECT_EQ(color.mMax, c);
}

TEST(JsonGetters, VectorsFillTheComponentsTheListHas) {
    struct Case {
        const char* text;
        Vx::Vec3 expected;  // from (9, 9, 9)
    };
    // Elements count from 0. In "1,2,3,4,5" the first three fill the vector, the 4 at index 3 is
    // skipped, and the 5 at index 4 overwrites x with -5. Components the list does not reach keep
    // their 9, and an empty text still returns true.
    const Case cases[] = {
        {"1,2", {1, 2, 9}},
        {"1, 2, 3", {1, 2, 3}},
        {"1,2,3,4", {1, 2, 3}},     // element 3 is skipped
        {"1,2,3,4,5", {-5, 2, 3}},  // elements 4 to 6 store the vector negated
        {"1,2,3,4,5,6,7", {-5, -6, -7}},
        {"1,2,3,4,5,6,7,8", {-5, -6, -7}},  // more is ignored
        {"", {9, 9, 9}},
        {"0x10", {16, 9, 9}},
    };
    for (const Case& c : cases) {
        Vx::Vec3 v(9, 9, 9);
        EXPECT_TRUE(Vx::jsonGetVec3(v, member(std::string("\"") + c.text + "\""), "k")) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }

    Vx::Vec2 v2(9, 9);
    EXPECT_TRUE(Vx::jsonGetVec2(v2, member("\"3\""), "k"));
    EXPECT_EQ(v2, Vx::Vec2(3, 9));
    Vx::Vec4 v4;
    // Vec4 has no second, negated group: the fifth element is simply dropped.
    EXPECT_TRUE(Vx::jsonGetVec4(v4, member("\"1,2,3,4,5\""), "k"));
    EXPECT_EQ(v4, Vx::Vec4(1, 2, 3, 4));
    Vx::ColorF color(9, 9, 9, 9);
    // ColorF goes through the same getter as Vec4, and the alpha missing from the list keeps its
    // old value.
    EXPECT_TRUE(Vx::jsonGetVec4(color, member("\"0.5,0.25,1\""), "k"));
    EXPECT_EQ(color, Vx::ColorF(0.5f, 0.25f, 1, 9));
    // A number member reads as its text.
    EXPECT_TRUE(Vx::jsonGetVec2(v2, member("2.5"), "k"));
    EXPECT_EQ(v2, Vx::Vec2(2.5f, 9));
}

TEST(JsonGetters, RangesRepeatTheLastValueOfAShortList) {
    Vx::cRangeValue<float> range;
    // Unlike the vectors, a range leaves no part untouched: a single 5 becomes both minimum and
    // maximum.
    ASSERT_TRUE(Vx::jsonGetRangeFloat(range, member("\"5\""), "k"));
    EXPECT_EQ(range.mMin, 5.0f);
    EXPECT_EQ(range.mMax, 5.0f);
    // The values are stored in list order without sorting, so the minimum may end up above the
    // maximum; the third one is ignored.
    ASSERT_TRUE(Vx::jsonGetRangeFloat(range, member("\"1.5,-2,7\""), "k"));
    EXPECT_EQ(range.mMin, 1.5f);
    EXPECT_EQ(range.mMax, -2.0f);

    int16_t rangeInt[2] = {};
    ASSERT_TRUE(Vx::jsonGetRangeInt(rangeInt, member("\"0x10, -3\""), "k"));
    EXPECT_EQ(rangeInt[0], 16);
    EXPECT_EQ(rangeInt[1], -3);
    // A plain JSON number works like a list of one.
    ASSERT_TRUE(Vx::jsonGetRangeInt(rangeInt, member("7"), "k"));
    EXPECT_EQ(rangeInt[0], 7);
    EXPECT_EQ(rangeInt[1], 7);

    uint8_t bytes[2] = {};
    // Each byte keeps the low eight bits of its value, so 300 becomes 44.
    ASSERT_TRUE(Vx::jsonGetBytePair(bytes, member("\"300,1\""), "k"));
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[1], 1);

    float float2[2] = {};
    ASSERT_TRUE(Vx::jsonGetFloat2(float2, member("\"0.5\""), "k"));
    EXPECT_EQ(float2[0], 0.5f);
    EXPECT_EQ(float2[1], 0.5f);

    uint32_t pair[2] = {};
    // All 32 bits must survive; a detour through float would round 0xFFFFFFFF up to 4294967296.
    ASSERT_TRUE(Vx::jsonGetU32Pair(pair, member("\"0xFFFFFFFF,12\""), "k"));
    EXPECT_EQ(pair[0], 0xFFFFFFFFu);
    EXPECT_EQ(pair[1], 12u);

    Vx::cRangeValue<uint16_t> u16;
    // Values wrap modulo 65536: 70000 becomes 4464 and -1 becomes 65535.
    ASSERT_TRUE(Vx::jsonGetRangeU16(u16, member("\"70000,-1\""), "k"));
    EXPECT_EQ(u16.mMin, 70000 - 65536);
    EXPECT_EQ(u16.mMax, 65535);

    Vx::cRangeValue<Vx::Vec3> v3;
    // Six values would be needed. The first three fill the minimum, the fourth starts the maximum,
    // and being the last one it is repeated for y and z.
    ASSERT_TRUE(Vx::jsonGetRangeVec3(v3, member("\"1,2,3,4\""), "k"));
    EXPECT_EQ(v3.mMin, Vx::Vec3(1, 2, 3));
    EXPECT_EQ(v3.mMax, Vx::Vec3(4, 4, 4));

    Vx::cRangeValue<Vx::Vec2> eye;
    // The minimum takes its components first, then the maximum: x, y, x, y.
    ASSERT_TRUE(Vx::jsonGetRangeVec2EyeLimit(eye, parseObject("{\"mEyeLimitUv\":\"0.1,0.2,0.3,0.4\"}")));
    EXPECT_EQ(eye.mMin, Vx::Vec2(0.1f, 0.2f));
    EXPECT_EQ(eye.mMax, Vx::Vec2(0.3f, 0.4f));

    Vx::cRangeValue<Vx::ColorF> color;
    // Eight values, four for the minimum colour and then four for the maximum.
    ASSERT_TRUE(Vx::jsonGetRangeColorF(color, parseObject("{\"mColor\":\"1,0,0,1,0,1,0,0.5\"}")));
    EXPECT_EQ(color.mMin, Vx::ColorF(1, 0, 0, 1));
    EXPECT_EQ(color.mMax, Vx::ColorF(0, 1, 0, 0.5f));
}

TEST(JsonGetters, EasingDescriptionsTakeTheirFieldsInRecordOrder) {
    Vx::EASING_DESC_T ease{};
    // The list order is start, end, mode, kind. Mode and kind are small integers, so their numbers
    // lose the fraction.
    ASSERT_TRUE(Vx::jsonGetEasingDesc(ease, member("\"0,1,1.9,3\""), "k"));
    EXPECT_EQ(ease.mStart, 0.0f);
    EXPECT_EQ(ease.mEnd, 1.0f);
    EXPECT_EQ(ease.mMode, 1);  // truncated toward zero
    EXPECT_EQ(ease.mKind, 3);
    // The last value is repeated here too, so -1.5 serves as end, mode and kind. The end keeps it
    // as it is, while the other two wrap to 255.
    ASSERT_TRUE(Vx::jsonGetEasingDesc(ease, member("\"2,-1.5\""), "k"));
    EXPECT_EQ(ease.mEnd, -1.5f);
    EXPECT_EQ(ease.mMode, 255);  // -1.5 -> -1 -> its low byte
    EXPECT_EQ(ease.mKind, 255);

    Vx::EASING_DESC_S16_T small{};
    // The 16-bit form follows the same order and also accepts signs and hexadecimal.
    ASSERT_TRUE(Vx::jsonGetEasingDescS16(small, member("\"-5,0x7FFF,2,7\""), "k"));
    EXPECT_EQ(small.mStart, -5);
    EXPECT_EQ(small.mEnd, 0x7FFF);
    EXPECT_EQ(small.mMode, 2);
    EXPECT_EQ(small.mKind, 7);

    Vx::EASING_DESC_VEC3_T vec{};
    // Three start values come first, then three end values, then mode and kind.
    ASSERT_TRUE(Vx::jsonGetEasingDescVec3(vec, member("\"1,2,3,4,5,6,1,2\""), "k"));
    EXPECT_EQ(vec.mStart[2], 3.0f);
    EXPECT_EQ(vec.mEnd[0], 4.0f);
    EXPECT_EQ(vec.mEnd[2], 6.0f);
    EXPECT_EQ(vec.mMode, 1);
    EXPECT_EQ(vec.mKind, 2);

    // The second and third values are stored crosswise.
    Vx::EASING_DESC_SPREAD_T spread{};
    ASSERT_TRUE(Vx::jsonGetEasingDescSpread(spread, member("\"10,20,30,1,4\""), "k"));
    // mThird lies at offset 4, ahead of mSecond, so the fields must be filled by name: copying the
    // list straight into the record would swap 20 and 30.
    static_assert(offsetof(Vx::EASING_DESC_SPREAD_T, mThird) == 4);
    EXPECT_EQ(spread.mFirst, 10.0f);
    EXPECT_EQ(spread.mThird, 30.0f);
    EXPECT_EQ(spread.mSecond, 20.0f);
    EXPECT_EQ(spread.mMode, 1);
    EXPECT_EQ(spread.mKind, 4);
}

TEST(JsonGetters, ListsWithoutANumberOrWithTextAreReportedAndChangeNothing) {
    LogCapture log;
    // One text for each way to fail: empty, no number at all, a number followed by text, a number
    // too large for a double, and an array, whose text is "array". "1,abc" shows that a readable
    // first value is not stored when a later one fails.
    const char* texts[] = {"\"\"", "\"xyz\"", "\"1,abc\"", "\"1e999\"", "[1,2]"};
    for (const char* json : texts) {
        const picojson::object object = member(json);
        Vx::cRangeValue<float> range(7, 8);
        Vx::EASING_DESC_T ease{7, 8, 9, 10};
        Vx::Vec3 v(7, 8, 9);
        EXPECT_FALSE(Vx::jsonGetRangeFloat(range, object, "k")) << json;
        // The range and easing getters refuse an empty list, where the vector getter accepts it
        // and merely changes nothing. That is why the result of jsonGetVec3 is not checked below.
        EXPECT_FALSE(Vx::jsonGetEasingDesc(ease, object, "k")) << json;
        EXPECT_EQ(range.mMin, 7.0f);
        EXPECT_EQ(range.mMax, 8.0f);
        EXPECT_EQ(ease.mStart, 7.0f);
        EXPECT_EQ(ease.mKind, 10);
        // A vector keeps its components for a text without numbers; text it cannot read changes
        // nothing either.
        Vx::jsonGetVec3(v, object, "k");
        EXPECT_EQ(v, Vx::Vec3(7, 8, 9)) << json;
    }
    int16_t rangeInt[2] = {7, 8};
    EXPECT_FALSE(Vx::jsonGetRangeInt(rangeInt, member("\"\""), "k"));
    EXPECT_EQ(rangeInt[0], 7);

    // Read while the logger is still alive, so the warnings must already have reached the file.
    const std::string logged = log.text();
    EXPECT_NE(logged.find("\"k\" : \"\" holds no number"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"k\" : \"1,abc\" holds text that is not a number"), std::string::npos) << logged;
    EXPECT_NE(logged.find("\"k\" : \"1e999\" holds a number out of range"), std::string::npos) << logged;
}

TEST(JsonGetters, FindAndArrayAccess) {
    picojson::value root;
    ASSERT_EQ(picojson::parse(root, "{\"list\":[1,2],\"text\":\"x\"}"), "");
    const picojson::object& object = root.get<picojson::object>();
    const picojson::value* list = Vx::jsonFind(object, "list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Vx::jsonGetArray(*list).size(), 2u);
    EXPECT_EQ(Vx::jsonFind(object, "List"), nullptr);
    // A null key finds nothing instead of crashing.
    EXPECT_EQ(Vx::jsonFind(object, nullptr), nullptr);
    try {
        // Asking for an array where the member is a text must throw, and the message is pinned
        // word for word.
        Vx::jsonGetArray(*Vx::jsonFind(object, "text"));
        FAIL() << "a string is no array";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "\"type mismatch! call is<type>() before get<type>()\" && is<array>()");
    }
}

}  // namespace

namespace {

// picojson throws for numbers no double holds; files from outside must get an error instead.
TEST(JsonParse, NumbersOutOfRangeAreSyntaxErrors) {
    struct Case {
        const char* mText;
        bool mbError;
        // Null skips the comparison. The rows with a number out of range expect "null": the root
        // must not keep the part parsed before the error.
        const char* mValue;  // the document's serialised form when no error
    };
    const Case cases[] = {
        {R"({"a":[1,"2"]})", false, R"({"a":[1,"2"]})"},
        {R"({"a":1e999})", true, "null"},
        {R"({"a":[0,{"b":-1e400}]})", true, "null"},
        {R"({"a":1e308})", false, nullptr},
        {R"({"a":)", true, nullptr},
        {"", true, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = c.mText;
        picojson::value root;
        // Starts with text in it, so the rows without an error prove that success clears the
        // string.
        std::string error = "stale";
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        EXPECT_EQ(!error.empty(), c.mbError) << c.mText << ": " << error;
        if (c.mValue) {
            EXPECT_EQ(root.serialize(), c.mValue) << c.mText;
        }
    }
    picojson::value root;
    const std::string huge = "[1e999]";
    Vx::jsonParse(root, huge.data(), huge.data() + huge.size(), nullptr);  // no error wanted: no throw either
    EXPECT_TRUE(root.is<picojson::null>());
}

}  // namespace
