/*
 * Checks the font set: splitting UTF-8 text into units, the index pattern and buffers that glyph
 * quads share, and the reading of font records from the FontData member of the preset file. A
 * record has a name and five variants, each filled from one element of the record's Data array.
 * The data tests run the preset reader with a callback into readFontData(), against a small font
 * file that was written and loaded beforehand. Variants find their font among the loaded files, so
 * that file has to be loaded before the records are read.
 */
#include "widget/sFont.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "../file/FileTestSupport.h"
#include "device/Buffer.h"
#include "device/InputLayoutData.h"
#include "file/cResourceBmFont.h"
#include "font/cBmFontWriter.h"
#include "graphics/sTexture.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "widget/iHudPreset.h"

namespace {

using Vx::sFont;
using yoha::test::contains;

TEST(sFont, TextUnitsNeverPassTheEndOfTheText) {
    struct Case {
        const char* what;
        std::string text;
        uint32_t length;
    };
    // A broken or cut character counts as one byte, so a loop over damaged text still moves
    // forward. The length is 0 only for empty text, where such a loop has to end. An inline code
    // includes both tildes: "~abcd~" is 6.
    const Case cases[] = {
        {"an inline code to its closing tilde", "~abcd~efg", 6},
        {"an inline code without its closing tilde", "~abc", 4},
        {"a letter", "ab", 1},
        {"a two-byte letter", "\xC3\xA9x", 2},
        {"a Japanese character", "\xE6\xBC\xA2\xE5\xAD\x97", 3},
        {"a four-byte character", "\xF0\x9F\x98\x80", 4},
        {"a lead byte at the end", "\xE3", 1},
        {"an overlong lead byte", "\xC0\x80", 1},
        {"a cut three-byte character",
         "\xE3\x81"
         "a",
         1},
        {"a continuation byte", "\x81\x81", 1},
        {"nothing", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sFont::getCharLength(c.text), c.length) << c.what;
    }
    // A view that ends inside a character does not read on into what follows it.
    const std::string whole = "\xE6\xBC\xA2";
    // The third byte lies in memory right behind the view and would complete the character, so an
    // answer of 3 would show a read past the end.
    EXPECT_EQ(sFont::getCharLength(std::string_view(whole).substr(0, 2)), 1u);
}

TEST(sFont, GlyphQuadsShareOneIndexBufferAndOneVertexLayout) {
    // Each quad has four vertices and two triangles that share the edge between vertices 1 and 2.
    // Quad 1 gives 4, 6, 5 and 6, 7, 5. Quad 1023 is the last one, with 4095 as its highest
    // vertex.
    for (uint32_t q : {0u, 1u, 511u, 1023u}) {
        const uint16_t expected[6] = {static_cast<uint16_t>(4 * q),     static_cast<uint16_t>(4 * q + 2),
                                      static_cast<uint16_t>(4 * q + 1), static_cast<uint16_t>(4 * q + 2),
                                      static_cast<uint16_t>(4 * q + 3), static_cast<uint16_t>(4 * q + 1)};
        for (uint32_t k = 0; k < 6; ++k)
            EXPECT_EQ(sFont::glyphIndex(6 * q + k), expected[k]) << q << " " << k;
    }
    EXPECT_EQ(sFont::glyphIndex(6 * 1023 + 5), 4093);

    sFont fonts;
    // Constructing the font set makes it the instance that get() returns.
    EXPECT_EQ(sFont::get(), &fonts);
    EXPECT_EQ(fonts.getGlyphLayout().getStride(0, 0), sFont::kGlyphVertexBytes);
    ASSERT_NE(fonts.getGlyphIndexBuffer(), nullptr);
    // 1024 quads * 6 indices * 2 bytes.
    EXPECT_EQ(fonts.getGlyphIndexBuffer()->getByteSize(), 12288u);
    ASSERT_NE(fonts.getTextBuffer(), nullptr);
    EXPECT_EQ(fonts.getTextBuffer()->getByteSize(), 112u);
    // These are the bits of 2/3 as a float; comparing bits demands the exact value, not a near
    // one.
    EXPECT_EQ(std::bit_cast<uint32_t>(Vx::cFontData().mRubyScale), 0x3F2AAAABu);
}

class FontDataTest : public yoha::test::FileFixture {
protected:
    FontDataTest() : FileFixture(1) {}
    void SetUp() override {
        // The base class comes first because it prepares the files that writeData() and mFile work
        // with.
        FileFixture::SetUp();
        yoha::tools::BmFontDesc desc;
        desc.lineHeight = 32;
        desc.base = 26;
        // One glyph, 'A', is enough, as the tests compare the font resource and do not lay out
        // text.
        desc.chars = {{'A', 0, 0, 10, 20, 0, 6, 12}};
        const std::vector<uint8_t> bytes = yoha::tools::writeBmFont(desc);
        writeData("Font/Main.fnt", std::string(bytes.begin(), bytes.end()));
        mHandle = mFile->read("Font/Main.fnt", sync());
    }
    void TearDown() override {
        // mFonts is a member and would outlive this function, while its variants refer to the
        // loaded font. So the records go first, then the file handle, then the base fixture.
        mFonts.mFonts.clear();
        mFile->release(mHandle);
        FileFixture::TearDown();
    }
    // The presets of a file's text read with the font set's reader.
    bool read(const std::string& text) {
        picojson::value root;
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        EXPECT_EQ(error, "") << text;
        // The presets are thrown away after the call; what the tests look at is left in mFonts by
        // the callback.
        std::vector<std::unique_ptr<Vx::iHudPreset>> presets;
        return Vx::readHudPresets(root, "Param/Hud/Preset.json", presets,
                                  [this](const picojson::value& value) { mFonts.readFontData(value); });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& font : mFonts.mFonts) out.push_back(font->mName);
        return out;
    }

    int32_t mHandle = -1;
    sFont mFonts;
};

TEST_F(FontDataTest, RecordsInOrderFilledFromTheirDataObjects) {
    ASSERT_TRUE(read(R"({"FontData": [
        {"Name": "Main", "Data": [
            {"Font": "Font/Main.fnt", "mTexturePath": "Font/Main_0.zktex", "mScale": "0.8", "mRubyScale": "0.5"},
            {"Font": "Font/NotLoaded.fnt", "mScale": "1.5", "mCrScale": "2", "mCrSpace": "4", "mRubyCrSpace": "3"}
        ]},
        {"Name": "Sub", "Data": [{}, {}, {}, {}, {}, {"mScale": "9"}]}
    ]})"));
    ASSERT_EQ(names(), (std::vector<std::string>{"Main", "Sub"}));
    const sFont::FONT_T& main = *mFonts.getFont(0);
    EXPECT_EQ(main.mNameHash, Vx::hashString("Main"));
    const Vx::cFontData& jp = main.mData[0];
    const Vx::cResourceBmFont* loaded = mFile->findByHandle(mHandle)->getResource<Vx::cResourceBmFont>();
    ASSERT_NE(loaded, nullptr);
    // The same object as the loaded file's resource, so the variant refers to it and does not load
    // a second one.
    EXPECT_EQ(jp.getFont(), loaded);
    EXPECT_EQ(jp.mTexturePath, "Font/Main_0.zktex");
    EXPECT_EQ(jp.mTextureId, Vx::sTexture::nameToId("Font/Main_0.zktex"));
    EXPECT_EQ(jp.mScale, 0.8f);
    EXPECT_EQ(jp.mCrScale, 0.8f) << "a missing mCrScale takes mScale";
    EXPECT_EQ(jp.mRubyScale, 0.5f);
    const Vx::cFontData& en = main.mData[1];
    EXPECT_EQ(en.getFont(), nullptr) << "a font file not loaded gives no resource";
    // No mTexturePath was given for this variant, which leaves the texture id at 0.
    EXPECT_EQ(en.mTextureId, 0u);
    EXPECT_EQ(en.mCrScale, 2.0f);
    EXPECT_EQ(en.mCrSpace, 4.0f);
    EXPECT_EQ(en.mRubyCrSpace, 3.0f);
    EXPECT_EQ(main.mData[2].mScale, 1.0f) << "a variant without data keeps its values";

    // Six data objects: five variants, the sixth logged.
    for (const Vx::cFontData& variant : mFonts.getFont(1)->mData) EXPECT_EQ(variant.mScale, 1.0f);
    EXPECT_TRUE(contains(log(), "sFont::readFontData: Sub has 6 Data entries")) << log();
    EXPECT_EQ(mFonts.getFont(2), nullptr);
}

TEST_F(FontDataTest, WrongShapesStopTheReadingKeepingTheRecordsMade) {
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> kept;
        float firstScale;
    };
    // A record is added once its name is a text and its Data is an array; a fault before that
    // leaves nothing. A fault inside Data comes later, so in the last case the record stays, with
    // the scale of 2 that its first variant had already taken.
    const Case cases[] = {
        {"not an array", R"({"FontData": {"Name": "A"}})", {}, 1.0f},
        {"an element not an object", R"({"FontData": [{"Name": "A", "Data": []}, 3]})", {"A"}, 1.0f},
        {"no name", R"({"FontData": [{"Data": []}]})", {}, 1.0f},
        {"a name not a text", R"({"FontData": [{"Name": 1, "Data": []}]})", {}, 1.0f},
        {"no data", R"({"FontData": [{"Name": "A"}]})", {}, 1.0f},
        {"data not an array", R"({"FontData": [{"Name": "A", "Data": {}}]})", {}, 1.0f},
        {"a data element not an object",
         R"({"FontData": [{"Name": "A", "Data": [{"mScale": "2"}, 5]}]})",
         {"A"},
         2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Records add up across reads, so those kept from the case before have to go first.
        mFonts.mFonts.clear();
        mark();
        EXPECT_FALSE(read(c.text));
        EXPECT_TRUE(contains(logSinceMark(), "Param/Hud/Preset.json")) << logSinceMark();
        EXPECT_EQ(names(), c.kept);
        // Where no record is kept, getFont(0) gives null and must not be followed.
        if (!c.kept.empty()) {
            EXPECT_EQ(mFonts.getFont(0)->mData[0].mScale, c.firstScale);
        }
    }
}

}  // namespace
