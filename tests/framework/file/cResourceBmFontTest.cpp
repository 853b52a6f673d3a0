/*
 * Builds BMFont files in memory with writeBmFont, parses them with cResourceBmFont and checks
 * blocks, glyph lookup, kerning and error handling. sampleDesc() supplies the common font;
 * blockStarts() and cut() locate its blocks and shorten the file, so that broken inputs derive
 * from a good one. Some tests pass fontOf() a temporary vector, so the font has to answer from its
 * own copies. The last test sends the same bytes through the file manager, and a separate test
 * covers decodeUtf8, the decoder from bytes to character codes.
 */
#include "file/cResourceBmFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "file/cFileReadCb.h"
#include "font/cBmFontWriter.h"

namespace {

using yoha::test::contains;
using yoha::test::FileFixture;
using yoha::tools::appendBmFontBlock;
using yoha::tools::BmFontChar;
using yoha::tools::BmFontDesc;
using yoha::tools::BmFontKerning;
using yoha::tools::writeBmFont;
using Font = Vx::cResourceBmFont;

// Id, x and advance vary so that a lookup can tell which record it got. The other fields are
// constants the tests compare against, and the negative xOffset shows that the sign survives the
// file.
BmFontChar glyph(uint32_t id, uint16_t x, int16_t advance) {
    BmFontChar c;
    c.id = id;
    c.x = x;
    c.y = 2;
    c.width = 8;
    c.height = 12;
    c.xOffset = -1;
    c.yOffset = 3;
    c.xAdvance = advance;
    c.page = 0;
    c.channel = 15;
    return c;
}

// "A", "V", "T" and the hiragana あ (0x3042).
BmFontDesc sampleDesc() {
    // Three ASCII ids and one of three UTF-8 bytes, so kerning lookups must decode the text rather
    // than compare bytes. Each pair is ordered: {'A', 'V'} says nothing about V followed by A.
    BmFontDesc desc;
    desc.chars = {glyph('A', 0, 9), glyph('V', 10, 9), glyph('T', 20, 8), glyph(0x3042, 30, 16)};
    desc.kerning = {{'A', 'V', -2}, {'T', 'A', -1}, {'A', 0x3042, 3}};
    return desc;
}

Font fontOf(const std::vector<uint8_t>& bytes) {
    return Font(bytes.data(), bytes.size());
}

// Takes the vector by value, so the caller's good file stays intact and can be cut again for the
// next case.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Where each block of a written file starts.
std::vector<size_t> blockStarts(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> starts;
    // Starts behind the 4-byte magic. A block is one type byte, a 4-byte size and then its data,
    // so a header needs 5 bytes, and a size of 15 moves the position on by 20.
    for (size_t at = 4; at + 5 <= bytes.size();) {
        starts.push_back(at);
        uint32_t size;
        // The size sits at an arbitrary offset, so it is copied out rather than read through a
        // cast pointer, which could be misaligned. The bytes are taken in the machine's own order.
        std::memcpy(&size, &bytes[at + 1], 4);
        at += 5 + size;
    }
    return starts;
}

class cResourceBmFontTest : public FileFixture {};

TEST_F(cResourceBmFontTest, WrittenFontKeepsItsBlocksAndAnswersGlyphsAndKerning) {
    const std::vector<uint8_t> bytes = writeBmFont(sampleDesc());
    const Font font = fontOf(bytes);
    // The counts and pointers are asserted, not just expected, because the lines below dereference
    // the blocks.
    ASSERT_EQ(font.getCharCount(), 4u);
    ASSERT_EQ(font.getKerningCount(), 3u);
    ASSERT_NE(font.getInfo(), nullptr);
    ASSERT_NE(font.getCommon(), nullptr);
    ASSERT_NE(font.getPages(), nullptr);
    EXPECT_EQ(font.getInfoSize(), 14u + 5u);  // fixed fields and "Yoha\0"
    // Skips the 14 fixed bytes to reach the face name, whose ending NUL is the last of the 19
    // counted bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.getInfo()) + 14), "Yoha");
    EXPECT_EQ(font.getCommonSize(), 15u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.getPages())), "Font_0.zktex");

    const Font::CHAR_T* hiragana = font.findChar(0x3042);
    ASSERT_NE(hiragana, nullptr);
    EXPECT_EQ(hiragana->mId, 0x3042u);
    EXPECT_EQ(hiragana->mX, 30);
    EXPECT_EQ(hiragana->mY, 2);
    EXPECT_EQ(hiragana->mWidth, 8);
    EXPECT_EQ(hiragana->mHeight, 12);
    EXPECT_EQ(hiragana->mXOffset, -1);
    EXPECT_EQ(hiragana->mYOffset, 3);
    EXPECT_EQ(hiragana->mXAdvance, 16);
    EXPECT_EQ(hiragana->mChannel, 15);
    EXPECT_EQ(font.findChar('Z'), nullptr);

    struct Case {
        const char* mText;
        int8_t mKerning;
    };
    // The expected value belongs to the first two decoded characters only, so "AVT" gives the
    // amount of A and V. The literals are split before "A" because A is a hex digit and would
    // otherwise be read as part of the \x escape.
    const Case cases[] = {
        {"AV", -2},
        {"TA", -1},
        {"A\xE3\x81\x82", 3},  // A then あ
        {"AVT", -2},           // only the first pair counts
        {"VA", 0},             // pairs are ordered
        {"A", 0},              // one character: nothing to pair with
        {"", 0},
        {"\xE3\x81\x82" "A", 0},
        {"A\xE3\x81", 0},  // a cut second character is no character
    };
    for (const Case& c : cases) EXPECT_EQ(font.getKerning(c.mText), c.mKerning) << c.mText;
    EXPECT_EQ(font.getKerning(nullptr), 0);
}

TEST_F(cResourceBmFontTest, KerningBlockSizesAndCodesKeyedByTheirLow16Bits) {
    BmFontDesc desc = sampleDesc();
    desc.kerning.clear();
    // The written bytes are a temporary that is gone after this statement; every check below runs
    // on what the font copied.
    const Font noKerning = fontOf(writeBmFont(desc));
    EXPECT_EQ(noKerning.getKerningBlock(), nullptr);
    EXPECT_EQ(noKerning.getKerningCount(), 0u);
    // Without a kerning block any pair has to fall back to 0, including pairs the sample font does
    // kern.
    for (const char* text : {"AV", "TA", "VV"}) EXPECT_EQ(noKerning.getKerning(text), 0) << text;

    // A 30-byte block is three pairs; a later pair replaces an earlier one, and amounts keep
    // their low byte as a signed byte (0x0181 -> -127).
    desc.kerning = {{'A', 'V', 5}, {'A', 'V', -4}, {'T', 'V', 0x0181}};
    const Font three = fontOf(writeBmFont(desc));
    // The count is that of stored records, so the repeated A-V pair is counted twice although only
    // its later amount, -4, is found.
    EXPECT_EQ(three.getKerningCount(), 3u);
    EXPECT_EQ(three.getKerning("AV"), -4);
    EXPECT_EQ(three.getKerning("TV"), -127);

    // Ids above 0xFFFF are found by their low 16 bits; a later record with the same code
    // takes the slot.
    desc.chars = {glyph(0x10041, 1, 1), glyph('B', 2, 2), glyph(0x20042, 3, 3)};
    desc.kerning = {{0x10041, 0x30042, 7}};
    const Font wide = fontOf(writeBmFont(desc));
    // 0x10041 has the low 16 bits 0x0041, which is 'A'. The record itself keeps its full id, as
    // the next check shows.
    ASSERT_NE(wide.findChar('A'), nullptr);
    EXPECT_EQ(wide.findChar('A')->mId, 0x10041u);
    // 0x20042 shortens to 0x0042, the code of 'B', so it displaces the plain 'B' record with x 2.
    // Three records therefore leave two map entries.
    EXPECT_EQ(wide.findChar('B')->mX, 3);
    EXPECT_EQ(wide.getGlyphMap().size(), 2u);
    // Both ids of the pair are shortened too: 0x10041 and 0x30042 become A and B, although no
    // glyph has the id 0x30042.
    EXPECT_EQ(wide.getKerning("AB"), 7);
}

TEST_F(cResourceBmFontTest, BadFilesStayEmptyOrKeepWhatWasReadBeforeTheBadBlock) {
    // Every damaged file below is cut from or added to this one, so the block positions in starts
    // stay valid for the part before the damage.
    const std::vector<uint8_t> good = writeBmFont(sampleDesc());
    const std::vector<size_t> starts = blockStarts(good);
    ASSERT_EQ(starts.size(), 5u);  // info, common, pages, chars, kerning

    // The text variant, other versions and files shorter than the magic.
    const std::string text = "info face=\"Yoha\" size=16\ncommon lineHeight=16 base=13\n";
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>(text.begin(), text.end()), std::vector<uint8_t>{'B', 'M', 'F', 2, 1, 0, 0, 0, 0},
          std::vector<uint8_t>{'B', 'M', 'F'}, std::vector<uint8_t>{}}) {
        mark();
        const Font font = fontOf(bytes);
        EXPECT_TRUE(contains(logSinceMark(), "cResourceBmFont: Header Invalid")) << bytes.size();
        // A rejected header leaves an object that can still be queried: null blocks, a count of 0
        // and an empty map.
        EXPECT_EQ(font.getInfo(), nullptr);
        EXPECT_EQ(font.getCharCount(), 0u);
        EXPECT_TRUE(font.getGlyphMap().empty());
        restartLogger();  // the logger writes only the first errors of its life
    }

    struct Case {
        const char* mWhat;
        std::vector<uint8_t> mBytes;
        const char* mError;  // null: none
        bool mChars;         // the chars block was read
        bool mLookups;       // the maps were built
    };
    // Block type 9 is inserted between pages and chars. Reading stops there, so the intact chars
    // block behind it is not reached and the count stays 0.
    std::vector<uint8_t> unknown = cut(good, starts[3]);
    appendBmFontBlock(unknown, 9, {1, 2, 3});
    unknown.insert(unknown.end(), good.begin() + static_cast<std::ptrdiff_t>(starts[3]), good.end());
    std::vector<uint8_t> endMark = cut(good, starts[4]);
    endMark.push_back(0);  // type 0 ends the blocks
    // Read as a block, these bytes would be a kerning header with a huge size and would log an
    // error. The case expects none, which proves that nothing after the 0 is read.
    endMark.insert(endMark.end(), {5, 0xFF, 0xFF, 0xFF, 0xFF});
    std::vector<uint8_t> topBit = cut(good, starts[4]);
    topBit.push_back(0x85);
    // An error after the chars block keeps the chars but skips building the maps, hence true and
    // false in the two kerning cuts. A file that ends exactly on a block border is no error, even
    // with just the magic.
    const Case cases[] = {
        {"whole", good, nullptr, true, true},
        {"magic only", cut(good, 4), nullptr, false, true},
        {"cut before kerning", cut(good, starts[4]), nullptr, true, true},
        {"unknown block type", unknown, "cResourceBmFont: BlockType Unknown (9)", false, false},
        {"cut inside the kerning header", cut(good, starts[4] + 3), "cResourceBmFont: Block Size Invalid (5)", true,
         false},
        {"cut inside the kerning block", cut(good, good.size() - 1), "cResourceBmFont: Block Size Invalid (5)", true,
         false},
        {"cut inside the chars block", cut(good, starts[4] - 7), "cResourceBmFont: Block Size Invalid (4)", false,
         false},
        {"type 0 ends", endMark, nullptr, true, true},
        {"top bit ends", topBit, nullptr, true, true},
    };
    for (const Case& c : cases) {
        restartLogger();
        const Font font = fontOf(c.mBytes);
        const std::string log = logSinceMark();
        if (c.mError) {
            EXPECT_TRUE(contains(log, c.mError)) << c.mWhat << "\n" << log;
        } else {
            EXPECT_FALSE(contains(log, "cResourceBmFont")) << c.mWhat << "\n" << log;
        }
        EXPECT_EQ(font.getCharCount(), c.mChars ? 4u : 0u) << c.mWhat;
        // findChar needs both the records and the map, so after a bad kerning block it returns
        // null although getCharCount still gives 4.
        EXPECT_EQ(font.findChar('A') != nullptr, c.mChars && c.mLookups) << c.mWhat;
        // The file with only the magic has no info block. The longer files all contain it whole,
        // since the damage comes later.
        if (c.mBytes.size() > 4) {
            EXPECT_NE(font.getInfo(), nullptr) << c.mWhat;
        }
    }
}

TEST(decodeUtf8, CharactersAndInvalidSequences) {
    struct Case {
        const char* mBytes;
        int32_t mCode;
        int32_t mLength;  // -7: left alone
    };
    // E3 81 82 decodes as 3 * 4096 + 1 * 64 + 2 = 0x3042. C0 80 and C1 BF are refused because
    // their values fit in one byte. An empty string is the character 0 with a length of 1, not an
    // error.
    const Case cases[] = {
        {"A", 'A', 1},
        {"", 0, 1},
        {"\xC2\xA9", 0xA9, 2},
        {"\xE3\x81\x82", 0x3042, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xC0\x80", -1, -7},
        {"\xC1\xBF", -1, -7},
        {"\xE3\x81" "A", -1, -7},
        {"\xE3\x81", -1, -7},
        {"\x80", -1, -7},
        {"\xF8\x80\x80\x80", -1, -7},
    };
    for (const Case& c : cases) {
        // Preset to a value no decode gives, so an invalid sequence can be seen to return -1
        // without writing the length.
        int32_t length = -7;
        EXPECT_EQ(Vx::decodeUtf8(c.mBytes, &length), c.mCode) << c.mBytes;
        EXPECT_EQ(length, c.mLength) << c.mBytes;
        EXPECT_EQ(Vx::decodeUtf8(c.mBytes), c.mCode) << c.mBytes;
    }
}

TEST_F(cResourceBmFontTest, FontFilesLoadThroughTheFileManager) {
    const std::vector<uint8_t> bytes = writeBmFont(sampleDesc());
    // The string is built from iterators because the font contains zero bytes, at which a C string
    // would end.
    writeData("Font/Main.fnt", std::string(bytes.begin(), bytes.end()));
    writeData("Font/Text.fnt", "info face=\"Yoha\"\n");

    const int32_t handle = mFile->read("Font/Main.fnt", sync());
    const Vx::cFileContents* entry = mFile->findByHandle(handle);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getBuffer(), nullptr);  // the font keeps its own copies
    const Font* font = entry->getResource<Font>();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getKerning("AV"), -2);

    const Vx::cFileContents* text = mFile->findByHandle(mFile->read("Font/Text.fnt", sync()));
    ASSERT_NE(text, nullptr);
    // A file with a bad header still gets a font resource, just an empty one, so callers must
    // check the contents and not only the pointer.
    ASSERT_NE(text->getResource<Font>(), nullptr);
    EXPECT_EQ(text->getResource<Font>()->getCharCount(), 0u);
    EXPECT_TRUE(contains(log(), "cResourceBmFont: Header Invalid"));
}

}  // namespace
