/*
 * Checks the font writer from two sides: one test compares its output byte for byte with a
 * hand-written file, the other packs a written font into an archive and reads it back through the
 * file manager. The second needs its steps in order: write the font into the source tree, run the
 * packer as a separate process, then read the archive and look up the entry.
 */
#include "font/cBmFontWriter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "archive/cArchiveWriter.h"
#include "file/cResourceBmFont.h"
#include "framework/file/FileTestSupport.h"
#include "YohaTestPaths.h"

namespace {

using yoha::test::FileFixture;
using yoha::test::TempDir;
using yoha::tools::BmFontDesc;
using yoha::tools::writeBmFont;

class BmFontWriter : public FileFixture {
protected:
    // Output goes to files in the current directory, so callers can print errors.txt when the code
    // is not 0. Gives -1 when the shell did not exit normally, which no expected exit code
    // matches.
    int arc(const std::string& args) {
        const std::string command = "'" YOHA_ARC_PATH "' " + args + " >listing.txt 2>errors.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(BmFontWriter, WritesThePublishedBlockLayout) {
    BmFontDesc desc;
    desc.face = "F";
    desc.pages = {"a.zktex", "b.zktex"};
    desc.chars = {{0x41, 1, 2, 3, 4, -5, 6, 7, 1, 15}};
    desc.kerning = {{0x41, 0x42, -3}};
    const std::vector<uint8_t> bytes = writeBmFont(desc);
    // Each block is a type byte, a four-byte little-endian size and the payload. Negative values
    // are two's complement: -5 becomes 0xFB 0xFF.
    const std::vector<uint8_t> expected = {
        'B', 'M', 'F', 3,
        1, 16, 0, 0, 0,  // info: 16 bytes
        16, 0, 0x02, 0, 100, 0, 1, 0, 0, 0, 0, 1, 1, 0, 'F', 0,
        2, 15, 0, 0, 0,  // common: 15 bytes
        16, 0, 13, 0, 0, 1, 0, 1, 2, 0, 0, 0, 0, 0, 0,
        3, 16, 0, 0, 0,  // pages: two names of 8 bytes
        'a', '.', 'z', 'k', 't', 'e', 'x', 0, 'b', '.', 'z', 'k', 't', 'e', 'x', 0,
        4, 20, 0, 0, 0,  // one char
        0x41, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0xFB, 0xFF, 6, 0, 7, 0, 1, 15,
        5, 10, 0, 0, 0,  // one kerning pair
        0x41, 0, 0, 0, 0x42, 0, 0, 0, 0xFD, 0xFF,
    };
    EXPECT_EQ(bytes, expected);

    desc.kerning.clear();
    EXPECT_EQ(writeBmFont(desc).size(), expected.size() - 15);  // no kerning block
    desc.kerningBlock = true;
    EXPECT_EQ(writeBmFont(desc).size(), expected.size() - 10);  // an empty one

    // Page names must share one length: with their end zeros these take 8 and 9 bytes.
    desc.pages = {"a.zktex", "bb.zktex"};
    EXPECT_THROW(writeBmFont(desc), yoha::tools::ToolError);
    // The explicit length 3 keeps the zero inside the name; a plain literal would stop at "a".
    desc.pages = {std::string("a\0b", 3)};
    EXPECT_THROW(writeBmFont(desc), yoha::tools::ToolError);
}

TEST_F(BmFontWriter, WrittenFontPackedIntoAnArchiveLoadsThroughTheFileManager) {
    BmFontDesc desc;
    desc.chars = {{'A', 0, 0, 8, 8, 0, 0, 9, 0, 15}, {'V', 8, 0, 8, 8, 0, 0, 9, 0, 15}};
    desc.kerning = {{'A', 'V', -2}};
    const std::vector<uint8_t> bytes = writeBmFont(desc);
    mDir.write("src/Font/Main.fnt", std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(arc("pack src dataWin/Font.arc --lz4"), 0) << TempDir::read("errors.txt");

    const int32_t archive = mFile->read("Font.arc", sync());
    mFile->waitIdle();
    const Vx::cFileContents* entry = mFile->find("Font/Main.fnt");
    ASSERT_NE(entry, nullptr);
    const auto* font = entry->getResource<Vx::cResourceBmFont>();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->findChar('V'), nullptr);
    EXPECT_EQ(font->findChar('V')->mX, 8);
    EXPECT_EQ(font->getKerning("AV"), -2);
    // A pair is ordered, so the reverse of a listed one has no kerning.
    EXPECT_EQ(font->getKerning("VA"), 0);
    EXPECT_TRUE(mFile->release(archive));
}

}  // namespace
