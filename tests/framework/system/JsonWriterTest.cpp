/*
 * Checks the JSON writers, which append text to a string supplied by the caller, in two ways.
 * Their output is compared with literal text down to each tab and comma, then parsed by picojson
 * and read through the Vx getters to see that the values survive. Single lines and scopes are
 * tried first, followed by a nested document that two tests share, ranges of vectors and colours,
 * and a very long string. The scope objects write their closing text on destruction, so the inner
 * blocks in these tests decide what the output looks like.
 */
#include "system/JsonWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "system/JsonGetters.h"

namespace {

// One writer call and the text it must append. The expected text excludes whatever was in the
// string before the call, and the label is printed only when the comparison fails.
struct LineCase {
    const char* what;
    std::function<void(std::string&)> write;
    const char* expected;
};

TEST(JsonWriter, EachWriterAppendsExactlyItsLine) {
    // The number after the value is the indent in tabs and the last string is the separator put
    // before the newline: 1.5f with 3 and "," gives three tabs, the pair, then a comma. The rows
    // labelled "always comma", and the effect reference, end in a comma even though they pass an
    // empty separator or none, so they cannot serve as the last member of an object.
    const LineCase cases[] = {
        {"float with decimals", [](std::string& o) { Vx::jsonWriteFloat(o, "mFadeTime", 1.5f, 3, ","); },
         "\t\t\t\"mFadeTime\"\t: \"1.5\",\n"},
        {"whole float", [](std::string& o) { Vx::jsonWriteFloat(o, "f", 2.0f, 0, ""); }, "\"f\"\t: \"2\"\n"},
        {"tenth", [](std::string& o) { Vx::jsonWriteFloat(o, "f", 0.1f, 1, ","); }, "\t\"f\"\t: \"0.1\",\n"},
        {"rounded float", [](std::string& o) { Vx::jsonWriteFloat(o, "f", 0.12345f, 0, ""); },
         "\"f\"\t: \"0.1235\"\n"},
        {"string",
         [](std::string& o) { Vx::jsonWriteString(o, "mPath", std::string("Model/a.zkmdl"), 2, ""); },
         "\t\t\"mPath\"\t: \"Model/a.zkmdl\"\n"},
        {"text", [](std::string& o) { Vx::jsonWriteString(o, "Language", "En", 3, ","); },
         "\t\t\t\"Language\"\t: \"En\",\n"},
        {"empty text", [](std::string& o) { Vx::jsonWriteString(o, "s", "", 0, ","); }, "\"s\"\t: \"\",\n"},
        {"u8", [](std::string& o) { Vx::jsonWriteU8(o, "b", 255, 1, ""); }, "\t\"b\"\t: \"255\"\n"},
        {"s8 always comma", [](std::string& o) { Vx::jsonWriteS8(o, "c", -5, 0, ""); }, "\"c\"\t: \"-5\",\n"},
        {"s16 always comma", [](std::string& o) { Vx::jsonWriteS16(o, "s", -32768, 0, ""); },
         "\"s\"\t: \"-32768\",\n"},
        {"u16", [](std::string& o) { Vx::jsonWriteU16(o, "u", 65535, 0, ","); }, "\"u\"\t: \"65535\",\n"},
        {"s32 always comma", [](std::string& o) { Vx::jsonWriteS32(o, "i", INT32_MIN, 0); },
         "\"i\"\t: \"-2147483648\",\n"},
        {"u32", [](std::string& o) { Vx::jsonWriteU32(o, "u", 4294967295u, 0, ""); },
         "\"u\"\t: \"4294967295\"\n"},
        {"vec2", [](std::string& o) { Vx::jsonWriteVec2(o, "v", Vx::Vec2(1, 0.5f), 0, ","); },
         "\"v\"\t: \"1,0.5\",\n"},
        {"vec3", [](std::string& o) { Vx::jsonWriteVec3(o, "v", Vx::Vec3(1, 2.25f, -3), 0, ""); },
         "\"v\"\t: \"1,2.25,-3\"\n"},
        {"colour", [](std::string& o) { Vx::jsonWriteColor(o, "c", Vx::ColorF(1, 0.5f, 0, 1), 0, ","); },
         "\"c\"\t: \"1,0.5,0,1\",\n"},
        {"vec4 as colour",
         [](std::string& o) { Vx::jsonWriteColor(o, "c", Vx::Vec4(0, 0, 0, 0.25f), 0, ""); },
         "\"c\"\t: \"0,0,0,0.25\"\n"},
        {"hash: lower case, no leading zeros, always comma",
         [](std::string& o) { Vx::jsonWriteHash(o, "h", 0x00ABCDEFu, 0, ""); }, "\"h\"\t: \"0xabcdef\",\n"},
        {"hex with separator", [](std::string& o) { Vx::jsonWriteHex(o, "x", 0, 0, ""); },
         "\"x\"\t: \"0x0\"\n"},
        {"effect reference: first, third, byte",
         [](std::string& o) { Vx::jsonWriteDateTime(o, "r", 4000000000u, 7, 3, 0, ""); },
         "\"r\"\t: \"4000000000,3,7\",\n"},
        {"end member", [](std::string& o) { Vx::jsonWriteEndMember(o, 3); }, "\t\t\t\"_e\":0\n"},
        {"bare numbers, one a line",
         [](std::string& o) {
             // With indent 1 the name and the closing bracket stand at one tab and the numbers at
             // two. Commas divide the numbers with none after 4294967295, and the separator
             // argument goes after the closing bracket.
             const uint32_t values[] = {0, 7, 4294967295u};
             Vx::jsonWriteU32Array(o, "n", values, 1, ",");
         },
         "\t\"n\":[\n\t\t0,\n\t\t7,\n\t\t4294967295\n\t],\n"},
        {"no numbers", [](std::string& o) { Vx::jsonWriteU32Array(o, "n", {}, 0, ""); }, "\"n\":[\n]\n"},
        {"quote, backslash and control characters are escaped",
         [](std::string& o) { Vx::jsonWriteString(o, "a\"b", "C:\\x\"y\n\t\x01", 0, ""); },
         "\"a\\\"b\"\t: \"C:\\\\x\\\"y\\n\\t\\u0001\"\n"},
        {"UTF-8 passes unchanged",
         [](std::string& o) { Vx::jsonWriteString(o, "n", "コントローラー", 0, ""); },
         "\"n\"\t: \"コントローラー\"\n"},
    };
    for (const LineCase& c : cases) {
        // The text already in the string shows that a writer appends and neither clears nor
        // overwrites what it is given.
        std::string out = "before\n";
        c.write(out);
        EXPECT_EQ(out, std::string("before\n") + c.expected) << c.what;
    }
}

// A scope writes its opening text when constructed and its closing text when destroyed, so each
// expectation stands after the block that ends the scope.
TEST(JsonWriter, ScopesCloseWithACommaUnlessFlaggedLast) {
    std::string out;
    {
        // The scope needs a name: an unnamed temporary would be destroyed at the end of its own
        // statement and close the object before any member was written.
        Vx::cJsonWriteScope scope(out, "ColorFade", 2);
        Vx::jsonWriteFloat(out, "mFadeTime", 1.5f, 3, ",");
        Vx::jsonWriteEndMember(out, 3);
    }
    EXPECT_EQ(out,
              "\t\t\"ColorFade\":[{\n"
              "\t\t\t\"mFadeTime\"\t: \"1.5\",\n"
              "\t\t\t\"_e\":0\n"
              "\t\t}],\n");

    // Each scope gets a block of its own, so its closing text is out before the next one opens.
    // Without the blocks they would nest and close in reverse order.
    out.clear();
    { Vx::cJsonWriteScope scope(out, "Last", 0, true); }
    { Vx::cJsonWriteScopeBrace brace(out, 1, false); }
    { Vx::cJsonWriteScopeBrace brace(out, 1, true); }
    { Vx::cJsonWriteScopeSqBrace list(out, "Empty", 1, false); }
    { Vx::cJsonWriteScopeSqBrace list(out, "Empty", 1, true); }
    EXPECT_EQ(out,
              "\"Last\":[{\n}]\n"
              "\t{\n\t},\n"
              "\t{\n\t}\n"
              "\t\"Empty\":[\n\t],\n"
              "\t\"Empty\":[\n\t]\n");
}

// A save-file-like document: an array of objects, a named object with its end member and a
// closing frame, as the program writes them.
std::string representativeDocument() {
    // The outer brace is plain text, not a scope, so it has to be matched by hand before the
    // string is returned.
    std::string out = "{\n";
    {
        Vx::cJsonWriteScopeSqBrace list(out, "Items", 1);
        const char* names[] = {"Sword \"Kiri\"", "C:\\path"};
        for (int i = 0; i < 2; ++i) {
            // Only the second of the two elements is flagged as last. The first closes with "},"
            // and the second with "}", because JSON allows no comma after the last element.
            Vx::cJsonWriteScopeBrace element(out, 2, i == 1);
            // The index is added to give each element its own hash: 0x811c9dc5 for the first and
            // 0x811c9dc6 for the second.
            Vx::jsonWriteHash(out, "mHash", 0x811C9DC5u + static_cast<uint32_t>(i), 3);
            Vx::jsonWriteS16(out, "mCount", static_cast<int16_t>(-i), 3);
            // The string comes last in the element because it honours an empty separator. The hash
            // and count writers above add a comma regardless and would leave invalid JSON at the
            // end of the object.
            Vx::jsonWriteString(out, "mName", names[i], 3, "");
        }
    }
    {
        Vx::cJsonWriteScope object(out, "SpecDate", 1);
        Vx::jsonWriteVec3(out, "mPos", Vx::Vec3(0.5f, -2, 100000), 2, ",");
        Vx::jsonWriteColor(out, "mColor", Vx::ColorF(1, 0.75f, 0, 1), 2, ",");
        Vx::jsonWriteU32(out, "mTime", 4294967295u, 2, ",");
        Vx::jsonWriteS32(out, "mDelta", -7, 2);
        Vx::jsonWriteFloat(out, "mRate", 0.1f, 2, ",");
        // The end member carries no comma, so the members before it can all end in one and the
        // object still parses.
        Vx::jsonWriteEndMember(out, 2);
    }
    // The scope above closed with "}],", so another member has to follow before the outer brace.
    // "_f" fills that place and has no comma itself.
    out += "\t\"_f\":0\n}\n";
    return out;
}

TEST(JsonWriter, ARepresentativeDocumentIsWrittenByteForByte) {
    EXPECT_EQ(representativeDocument(),
              "{\n"
              "\t\"Items\":[\n"
              "\t\t{\n"
              "\t\t\t\"mHash\"\t: \"0x811c9dc5\",\n"
              "\t\t\t\"mCount\"\t: \"0\",\n"
              "\t\t\t\"mName\"\t: \"Sword \\\"Kiri\\\"\"\n"
              "\t\t},\n"
              "\t\t{\n"
              "\t\t\t\"mHash\"\t: \"0x811c9dc6\",\n"
              "\t\t\t\"mCount\"\t: \"-1\",\n"
              "\t\t\t\"mName\"\t: \"C:\\\\path\"\n"
              "\t\t}\n"
              "\t],\n"
              "\t\"SpecDate\":[{\n"
              "\t\t\"mPos\"\t: \"0.5,-2,100000\",\n"
              "\t\t\"mColor\"\t: \"1,0.75,0,1\",\n"
              "\t\t\"mTime\"\t: \"4294967295\",\n"
              "\t\t\"mDelta\"\t: \"-7\",\n"
              "\t\t\"mRate\"\t: \"0.1\",\n"
              "\t\t\"_e\":0\n"
              "\t}],\n"
              "\t\"_f\":0\n"
              "}\n");
}

// Reads back the same document that the byte comparison checks, so a change to it must suit both
// tests.
TEST(JsonWriter, WrittenDocumentsReadBackThroughTheGetters) {
    picojson::value root;
    // parse returns an error message, which is empty on success. The test stops here on failure,
    // since the typed access below needs a parsed object.
    ASSERT_EQ(picojson::parse(root, representativeDocument()), "");
    const picojson::object& doc = root.get<picojson::object>();

    const picojson::array& items = Vx::jsonGetArray(*Vx::jsonFind(doc, "Items"));
    ASSERT_EQ(items.size(), 2u);
    uint32_t hash = 0;
    // Starts at a value that differs from the expected -1, so a getter that reports success
    // without storing anything is noticed.
    int16_t count = 5;
    std::string name;
    const picojson::object& second = items[1].get<picojson::object>();
    ASSERT_TRUE(Vx::jsonGetU32(hash, second, "mHash"));
    ASSERT_TRUE(Vx::jsonGetS16(count, second, "mCount"));
    ASSERT_TRUE(Vx::jsonGetString(name, second, "mName"));
    EXPECT_EQ(hash, 0x811C9DC6u);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(name, "C:\\path");
    // Reuses the string that still holds the second element's name, so the getter has to replace
    // the old text.
    ASSERT_TRUE(Vx::jsonGetString(name, items[0].get<picojson::object>(), "mName"));
    EXPECT_EQ(name, "Sword \"Kiri\"");

    // A named scope writes "[{" and "}]", that is an array holding one object, so the members are
    // reached through element 0.
    const picojson::object& date =
        Vx::jsonGetArray(*Vx::jsonFind(doc, "SpecDate"))[0].get<picojson::object>();
    Vx::Vec3 pos;
    Vx::ColorF color;
    uint32_t time = 0;
    int32_t delta = 0;
    float rate = 0;
    ASSERT_TRUE(Vx::jsonGetVec3(pos, date, "mPos"));
    ASSERT_TRUE(Vx::jsonGetVec4(color, date, "mColor"));
    ASSERT_TRUE(Vx::jsonGetU32(time, date, "mTime"));
    ASSERT_TRUE(Vx::jsonGetS32(delta, date, "mDelta"));
    ASSERT_TRUE(Vx::jsonGetFloat(rate, date, "mRate"));
    EXPECT_EQ(pos, Vx::Vec3(0.5f, -2, 100000));
    EXPECT_EQ(color, Vx::ColorF(1, 0.75f, 0, 1));
    EXPECT_EQ(time, 4294967295u);
    EXPECT_EQ(delta, -7);
    // Exact equality is intended: the text "0.1" has to be parsed to the same float that the
    // literal 0.1f denotes.
    EXPECT_EQ(rate, 0.1f);
}

// Ranges of the engine's vector and colour types go out as one text member each and come back
// through the range getters (or the range's own reader, for packed colours).
TEST(JsonWriter, RangesOfVectorsAndColoursReadBack) {
    // The fractions in these ranges are sums of powers of two, such as 0.125 and 0.0625, so a few
    // decimal digits hold them exactly and the checks at the end can demand equality.
    const Vx::cRangeValue<Vx::Vec2> eye(Vx::Vec2(-0.5f, 0.25f), Vx::Vec2(1, 0.125f));
    const Vx::cRangeValue<Vx::Vec3> offset(Vx::Vec3(0.5f, 0, 1), Vx::Vec3(2, 2, 2));
    const Vx::cRangeValue<Vx::ColorF> tint(Vx::ColorF(1, 0.5f, 0.25f, 1), Vx::ColorF(0, 0, 0, 0.0625f));
    const Vx::cRangeValue<Vx::Color> packed(Vx::Color(0xFFFFFFFFu), Vx::Color(0x80FF0000u));
    std::string out = "{\n";
    Vx::jsonWriteRange(out, "mEyeLimitUv", eye, 1, ",");
    Vx::jsonWriteRange(out, "mOffset", offset, 1, ",");
    Vx::jsonWriteRange(out, "mColor", tint, 1, ",");
    Vx::jsonWriteRange(out, "mPacked", packed, 1, "");
    out += "}\n";
    // The layout depends on the element type. Vec2 ranges join all four numbers with plain commas,
    // Vec3 and ColorF ranges put a comma and two spaces between minimum and maximum, and packed
    // colours become two hexadecimal numbers.
    EXPECT_EQ(out,
              "{\n"
              "\t\"mEyeLimitUv\"\t: \"-0.5,0.25,1,0.125\",\n"
              "\t\"mOffset\"\t: \"0.5,0,1,  2,2,2\",\n"
              "\t\"mColor\"\t: \"1,0.5,0.25,1,  0,0,0,0.0625\",\n"
              "\t\"mPacked\"\t: \"0xffffffff,0x80ff0000\"\n"
              "}\n");

    picojson::value root;
    ASSERT_EQ(picojson::parse(root, out), "");
    const picojson::object& doc = root.get<picojson::object>();
    Vx::cRangeValue<Vx::Vec2> eyeBack;
    Vx::cRangeValue<Vx::Vec3> offsetBack;
    Vx::cRangeValue<Vx::ColorF> tintBack;
    Vx::cRangeValue<Vx::Color> packedBack;
    std::string packedText;
    // This getter and the ColorF one below receive the object but no member name, so the names
    // under which those two ranges were written matter. The Vec3 getter is told its name.
    ASSERT_TRUE(Vx::jsonGetRangeVec2EyeLimit(eyeBack, doc));
    ASSERT_TRUE(Vx::jsonGetRangeVec3(offsetBack, doc, "mOffset"));
    ASSERT_TRUE(Vx::jsonGetRangeColorF(tintBack, doc));
    // The packed range takes two steps: its member is fetched as text, then the range parses that
    // text itself.
    ASSERT_TRUE(Vx::jsonGetString(packedText, doc, "mPacked"));
    ASSERT_TRUE(packedBack.fromText(packedText));
    EXPECT_EQ(eyeBack.mMin, eye.mMin);
    EXPECT_EQ(eyeBack.mMax, eye.mMax);
    EXPECT_EQ(offsetBack.mMin, offset.mMin);
    EXPECT_EQ(offsetBack.mMax, offset.mMax);
    EXPECT_EQ(tintBack.mMin, tint.mMin);
    EXPECT_EQ(tintBack.mMax, tint.mMax);
    EXPECT_EQ(packedBack.mMin, packed.mMin);
    EXPECT_EQ(packedBack.mMax, packed.mMax);
}

TEST(JsonWriter, LongValuesAreNeverCut) {
    const std::string path(3000, 'a');
    std::string out = "{\n";
    Vx::jsonWriteString(out, "mPath", path, 1, "");
    out += "}\n";
    // The sum follows the output: 2 for the opening brace line, 1 for the tab, 3000 for the value,
    // 13 for the quoted name, tab, colon, space, two quotes and newline, and 2 for the closing
    // line.
    EXPECT_EQ(out.size(), 2 + 1 + 3000 + 13 + 2);
    picojson::value root;
    ASSERT_EQ(picojson::parse(root, out), "");
    std::string back;
    ASSERT_TRUE(Vx::jsonGetString(back, root.get<picojson::object>(), "mPath"));
    EXPECT_EQ(back, path);
}

}  // namespace
