/*
 * Builds small archives in memory and checks them byte by byte and through parseArchive, so a
 * change to the stored format shows up here. The layout, scramble and LZ4 tests share sample(),
 * whose three members give 315 data bytes after a 16-byte header and a 336-byte directory; the
 * options passed in choose scrambling and packing. The later tests feed add() with names, pass
 * numbers and sizes, and check that a refused call throws ToolError and leaves the members added
 * before it as they were.
 */
#include "archive/cArchiveWriter.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <sys/mman.h>

#include <string>
#include <vector>

#include "tools/archive/ArchiveParse.h"

namespace {

using yoha::test::asText;
using yoha::test::parseArchive;
using yoha::tools::ArchiveOptions;
using yoha::tools::cArchiveWriter;
using yoha::tools::kArchiveScrambleByte;
using yoha::tools::ToolError;

// Twelve text bytes and three control bytes, 15 in all. That makes 15 the offset of whatever
// follows this member in the data area.
const std::string kModel = "model bytes \x01\x02\x03";
const std::string kTexture(300, 'T');  // compressible, so LZ4 visibly packs it

// Pass 1 first and an empty member in the middle: the layout must not depend on either.
cArchiveWriter sample(ArchiveOptions options) {
    cArchiveWriter writer(options);
    writer.add("Model/Stage/tree.zkmdl", kModel, 1);
    writer.add("Param/empty.csv", "", 0);
    writer.add("Texture/tree.dds", kTexture, 0);
    return writer;
}

TEST(cArchiveWriter, PlainArchiveFollowsTheLayout) {
    const std::string bytes = asText(sample({}).build());
    const std::string data = kModel + kTexture;
    // 16 header bytes, three directory entries of 112 and 15 + 300 data bytes make 667. There is
    // no padding between members, or the sum would be larger.
    ASSERT_EQ(bytes.size(), 16 + 3 * 112 + data.size());
    // Header written out byte by byte: magic, version 3, flags 0, count 3, unpacked size.
    const uint32_t n = static_cast<uint32_t>(data.size());
    // The explicit length 8 keeps the zero bytes; without it the string would end after \x03. The
    // size 315 is 0x013B, so its little-endian bytes are 3B 01 00 00. Two computed bytes are
    // enough only while the sample data stays below 65536 bytes.
    const std::string head = std::string("KVR0") + std::string("\x03\x00\x00\x00\x03\x00\x00\x00", 8) +
                             std::string{char(n & 0xFF), char(n >> 8), '\0', '\0'};
    EXPECT_EQ(bytes.substr(0, 16), head);
    EXPECT_EQ(bytes.substr(16 + 3 * 112), data);

    const auto parsed = parseArchive(bytes, kArchiveScrambleByte);
    ASSERT_EQ(parsed.error, "");
    struct Expected {
        const char* name;
        uint32_t offset;
        uint32_t size;
        uint32_t flags;
    };
    // Offsets count from the start of the data area, not of the file. The empty member takes no
    // room, so it and the texture both start at 15. Pass 1 is stored as entry flag value 2, and
    // pass 0 as 0.
    const Expected expected[] = {
        {"Model/Stage/tree.zkmdl", 0, static_cast<uint32_t>(kModel.size()), 2},
        {"Param/empty.csv", static_cast<uint32_t>(kModel.size()), 0, 0},
        {"Texture/tree.dds", static_cast<uint32_t>(kModel.size()), static_cast<uint32_t>(kTexture.size()), 0},
    };
    // Fatal on purpose: the loop and the two byte checks below index three entries without a
    // bounds check.
    ASSERT_EQ(parsed.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& e = parsed.entries[i];
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_TRUE(e.nameTailZero) << e.name;
        EXPECT_EQ(e.offset, expected[i].offset) << e.name;
        EXPECT_EQ(e.size, expected[i].size) << e.name;
        EXPECT_EQ(e.flags, expected[i].flags) << e.name;
        EXPECT_EQ(e.reserved, 0u) << e.name;
    }
    EXPECT_EQ(parsed.entries[0].bytes, kModel);
    EXPECT_EQ(parsed.entries[2].bytes, kTexture);
}

// Compares a scrambled archive with a plain one of the same members. The low byte of the header's
// flags, at offset 6, is the one place before the data area where they may differ, so names,
// offsets and sizes can be read without undoing the XOR.
TEST(cArchiveWriter, ScrambleXorsEveryDataByteAndLeavesTheDirectory) {
    const std::string plain = asText(sample({}).build());
    const std::string scrambled = asText(sample({.scramble = true}).build());
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_EQ(static_cast<uint8_t>(scrambled[6]), 1u);  // flags: bit 0
    // Covers bytes 7 to 351: the high flags byte, the count, the unpacked size and the whole
    // directory.
    EXPECT_EQ(scrambled.substr(7, 16 + 3 * 112 - 7), plain.substr(7, 16 + 3 * 112 - 7));
    for (size_t i = 16 + 3 * 112; i < plain.size(); ++i) {
        ASSERT_EQ(static_cast<uint8_t>(scrambled[i]), static_cast<uint8_t>(plain[i]) ^ kArchiveScrambleByte)
            << i;
    }
}

// The reference archive is built with the same scramble setting but without LZ4, and the decoded
// block must equal its data area. For flags 3 this fixes the order of the two steps: the data is
// XORed first and packed second, so a reader has to unpack before it removes the XOR.
TEST(cArchiveWriter, Lz4DataAreaIsOneBlockOfTheExactUnpackedSize) {
    struct Case {
        ArchiveOptions options;
        uint16_t flags;
    };
    // LZ4 is header flag bit 1 and scramble is bit 0, so both together give 3.
    const Case cases[] = {{{.lz4 = true}, 2}, {{.lz4 = true, .scramble = true}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::string plain = asText(sample({.scramble = c.options.scramble}).build());
        const std::string packed = asText(sample(c.options).build());
        const size_t directoryEnd = 16 + 3 * 112;
        const std::string plainData = plain.substr(directoryEnd);

        EXPECT_EQ(static_cast<uint8_t>(packed[6]), c.flags);
        // The size at offset 12 stays 315 although fewer bytes follow the directory. A reader
        // needs it to size its output buffer, since a raw LZ4 block does not carry its own
        // unpacked length.
        EXPECT_EQ(yoha::test::le32(packed, 12), plainData.size());
        // From offset 8 on, count, size and directory match the unpacked archive, so member
        // offsets point into the unpacked data and not into the block.
        EXPECT_EQ(packed.substr(8, directoryEnd - 8), plain.substr(8, directoryEnd - 8));
        EXPECT_LT(packed.size(), plain.size());

        const std::string block = packed.substr(directoryEnd);
        std::string decoded(plainData.size(), '\0');
        ASSERT_EQ(LZ4_decompress_safe(block.data(), decoded.data(), static_cast<int>(block.size()),
                                      static_cast<int>(decoded.size())),
                  static_cast<int>(plainData.size()));
        EXPECT_EQ(decoded, plainData);
        // One block, nothing after it: one byte less room and decoding fails.
        std::string tooSmall(plainData.size() - 1, '\0');
        // With room for 314 bytes instead of 315 the decoder returns a negative value, which shows
        // that the block really yields the full size.
        EXPECT_LT(LZ4_decompress_safe(block.data(), tooSmall.data(), static_cast<int>(block.size()),
                                      static_cast<int>(tooSmall.size())),
                  0);
        const auto parsed = parseArchive(packed, kArchiveScrambleByte);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.entries[0].bytes, kModel);
    }
}

// With no members the plain form is the bare 16-byte header, its count and size both zero. The LZ4
// form still carries a block after the header, because LZ4 encodes empty input as one zero token
// byte, so a reader can treat it like any other packed archive.
TEST(cArchiveWriter, EmptyArchiveIsAHeaderAndAnEmptyBlock) {
    const std::string plain = asText(cArchiveWriter().build());
    EXPECT_EQ(plain, std::string("KVR0\x03\x00\x00\x00", 8) + std::string(8, '\0'));

    const std::string packed = asText(cArchiveWriter({.lz4 = true}).build());
    ASSERT_GT(packed.size(), 16u);
    EXPECT_EQ(yoha::test::le32(packed, 8), 0u);
    // Gives the decoder a valid address to receive nothing; the capacity passed is 0, and a return
    // of 0 means success with no output.
    char none = 0;
    EXPECT_EQ(LZ4_decompress_safe(packed.data() + 16, &none, static_cast<int>(packed.size() - 16), 0), 0);
}

// Backslashes become slashes, empty and "." segments vanish, and ".." removes the segment before
// it: "Param/Game/../x.json" drops "Game" and leaves "Param/x.json". Each case is checked both on
// normaliseArchiveName and on the name add() stores, so the two cannot drift apart.
TEST(cArchiveWriter, NamesAreNormalisedLikeRequestedPaths) {
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"Param\\Game\\EventFlag.csv", "Param/Game/EventFlag.csv"},
        {"/YohaConfig.json", "YohaConfig.json"},
        {"Param//Game/./x.json", "Param/Game/x.json"},
        {"Param/Game/../x.json", "Param/x.json"},
        {"a/.", "a"},
        {"a.txt", "a.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(yoha::tools::normaliseArchiveName(c.given), c.stored) << c.given;
        cArchiveWriter writer;
        writer.add(c.given, "x");
        EXPECT_EQ(parseArchive(writer.build(), kArchiveScrambleByte).entries.at(0).name, c.stored);
    }
    // The limit applies to the stored name, not to the text given.
    const std::string climbsBack = "a/../" + std::string(93, 'n');
    EXPECT_EQ(yoha::tools::normaliseArchiveName(climbsBack), std::string(93, 'n'));

    // 95 bytes fit with their NUL in the 96-byte field.
    const std::string longest = "Folder/" + std::string(95 - 7, 'n');
    cArchiveWriter writer;
    writer.add(longest, "x");
    const auto parsed = parseArchive(writer.build(), kArchiveScrambleByte);
    EXPECT_EQ(parsed.entries.at(0).name, longest);
    EXPECT_TRUE(parsed.entries.at(0).nameTerminated);
}

// Each case must throw ToolError with the given text in its message, and the archive built
// afterwards must equal the one built before. Names are judged after normalising: "a/.." leaves
// nothing to name, "a/../../x.json" steps above the root on its second "..", and
// "/Param/./Game.csv" collides with the existing member even though it asks for another pass.
TEST(cArchiveWriter, RefusedInputsLeaveTheWriterUnchanged) {
    struct Case {
        std::string name;
        uint32_t pass;
        const char* message;
    };
    const Case cases[] = {
        {"", 0, "does not name a file"},
        {"/", 0, "does not name a file"},
        {"./.", 0, "does not name a file"},
        {"Model/", 0, "does not name a file"},
        {"Model\\Stage\\", 0, "does not name a file"},
        {"a/..", 0, "does not name a file"},
        {"..", 0, "climbs above the data root"},
        {"../x.json", 0, "climbs above the data root"},
        {"./../x.json", 0, "climbs above the data root"},
        {"a/../../x.json", 0, "climbs above the data root"},
        {std::string("a\0b", 3), 0, "member \"a\\x00b\": the name holds a NUL byte"},
        {std::string(96, 'n'), 0, "96 bytes long, at most 95 fit"},
        {"x/../" + std::string(96, 'n'), 0, "96 bytes long"},
        {"Param/Game.csv", 0, "already in the archive"},
        {"Param\\Game.csv", 0, "already in the archive"},
        {"/Param/./Game.csv", 1, "already in the archive"},
        {"Param/Other.csv", 2, "pass 2 is not 0 or 1"},
    };
    cArchiveWriter writer;
    writer.add("Param/Game.csv", "a,b\n");
    // Reference bytes for the loop. Comparing whole archives would also reveal a half-finished
    // add, such as data appended without its directory entry.
    const std::vector<uint8_t> before = writer.build();
    for (const Case& c : cases) {
        try {
            writer.add(c.name, "bytes", c.pass);
            // Non-fatal, so the remaining cases still run after one name is wrongly accepted.
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const ToolError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
                << c.name << ": " << error.what();
        }
        EXPECT_EQ(writer.build(), before) << c.name;
    }
}

// Sizes past the u32 fields are refused before a byte is read: the spans point at
// reserved address space that has no memory behind it.
TEST(cArchiveWriter, RefusesDataThatOutgrowsTheFields) {
    // Room for the longest span used below, 2^32 bytes, with 16 to spare. PROT_NONE makes a read
    // through these spans fault, so a size check that came after a copy would crash the test.
    const size_t reserve = (size_t{1} << 32) + 16;
    void* space = mmap(nullptr, reserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(space, MAP_FAILED);
    const auto* base = static_cast<const uint8_t*>(space);
    const size_t u32Max = 0xFFFFFFFFu;

    cArchiveWriter plain;
    EXPECT_THROW(plain.add("huge.bin", std::span(base, u32Max + 1)), ToolError);
    plain.add("small.bin", "0123456789");
    // The limit covers the sum of the data and not just one member: 10 bytes are already stored,
    // and 10 + (u32Max - 9) is u32Max + 1, one too many.
    EXPECT_THROW(plain.add("rest.bin", std::span(base, u32Max - 9)), ToolError);
    EXPECT_EQ(plain.members().size(), 1u);

    cArchiveWriter packed({.lz4 = true});
    // LZ4 accepts at most LZ4_MAX_INPUT_SIZE bytes in one block, well below the u32 limit. Since
    // the data area is a single block, the lz4 option lowers the ceiling, and add() already
    // refuses the excess instead of leaving it to build().
    EXPECT_THROW(packed.add("huge.bin", std::span(base, size_t{LZ4_MAX_INPUT_SIZE} + 1)), ToolError);
    EXPECT_TRUE(packed.members().empty());
    munmap(space, reserve);
}

}  // namespace
