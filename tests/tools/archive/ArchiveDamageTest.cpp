/*
 * Checks the helpers that damage an archive on purpose, so that tests of readers can rely on the
 * damage being exactly what they asked for. Archives of two members are built with cArchiveWriter,
 * edited in memory, and judged by a byte comparison with the original and by parseArchive, which
 * reads the layout independently of the writer. LZ4 blocks are also decoded directly, to see the
 * decoder's own result, and the last test covers edits that must throw and leave the bytes alone.
 */
#include "archive/ArchiveDamage.h"

#include <gtest/gtest.h>
#include <lz4.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "tools/archive/ArchiveParse.h"

namespace {

namespace damage = yoha::tools::archive_damage;
using yoha::test::parseArchive;
using yoha::tools::ArchiveOptions;
using yoha::tools::cArchiveWriter;
using yoha::tools::kArchiveScrambleByte;
using yoha::tools::ToolError;

// 200 and 13 bytes, so the data area is 213 bytes long and the second member starts at offset 200.
// The tests' out-of-range values are built on these sizes.
const std::string kFirst(200, 'a');
const std::string kSecond = "second member";

// The second member is added with pass 1, which reads back from the directory as entry flags 2.
std::vector<uint8_t> twoMembers(ArchiveOptions options = {}) {
    cArchiveWriter writer(options);
    writer.add("Texture/a.dds", kFirst);
    writer.add("Model/a.zkmdl", kSecond, 1);
    return writer.build();
}

// Each edit changes its own field and nothing else, and what it makes is what a reader
// must refuse (or, for the pass flag, read differently).
TEST(ArchiveDamage, EachEditChangesOnlyItsFieldAndBreaksTheArchive) {
    // The second directory entry starts at 128, behind the 16-byte header and one 112-byte entry.
    // Inside an entry the name takes 96 bytes, then come offset, size and flags at 96, 100 and
    // 104.
    const size_t entry1 = 16 + 112;
    const uint32_t dataSize = static_cast<uint32_t>(kFirst.size() + kSecond.size());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
        size_t from;  // changed bytes: [from, to)
        size_t to;
        const char* parseError;  // empty: still parses
    };
    // The values are chosen to cross a limit narrowly. Four members need 16 + 4 * 112 = 464 bytes
    // of directory while the archive has only 453; three would still fit. An offset of 213 puts
    // the 13-byte member behind the data, and a size of 14 ends at 214, one byte too far.
    const Case cases[] = {
        {"magic", [](auto& a) { damage::setMagic(a, "KVR1"); }, 3, 4, ""},
        {"version", [](auto& a) { damage::setVersion(a, 2); }, 4, 5, ""},
        {"count past the end", [](auto& a) { damage::setMemberCount(a, 4); }, 8, 9,
         "directory runs past the end"},
        {"offset past the data", [&](auto& a) { damage::setEntryOffset(a, 1, dataSize); }, entry1 + 96,
         entry1 + 98, "member 1 lies outside the data area"},
        {"size past the data",
         [&](auto& a) { damage::setEntrySize(a, 1, static_cast<uint32_t>(kSecond.size()) + 1); },
         entry1 + 100, entry1 + 101, "member 1 lies outside the data area"},
        {"pass flag", [](auto& a) { damage::setEntryFlags(a, 1, 0); }, entry1 + 104, entry1 + 105, ""},
        {"unterminated name", [](auto& a) { damage::fillEntryName(a, 0, 'q'); }, 16, 16 + 96, ""},
    };
    const std::vector<uint8_t> original = twoMembers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> archive = original;
        c.edit(archive);
        ASSERT_EQ(archive.size(), original.size());
        for (size_t i = 0; i < archive.size(); ++i) {
            // The range is an outer bound: bytes outside it must be unchanged, while bytes inside
            // may or may not differ.
            if (i < c.from || i >= c.to) {
                ASSERT_EQ(archive[i], original[i]) << "byte " << i;
            }
        }
        EXPECT_EQ(parseArchive(archive, kArchiveScrambleByte).error, c.parseError);
    }

    // These edits still parse, so their effect is checked through the parsed fields. They pile up
    // on one copy, and the flags of the second entry show that filling the first name did not
    // spill over.
    std::vector<uint8_t> archive = original;
    damage::setMagic(archive, "KVR1");
    EXPECT_EQ(parseArchive(archive, kArchiveScrambleByte).magic, "KVR1");
    damage::setVersion(archive, 2);
    EXPECT_EQ(parseArchive(archive, kArchiveScrambleByte).version, 2);
    damage::fillEntryName(archive, 0, 'q');
    const auto parsed = parseArchive(archive, kArchiveScrambleByte);
    EXPECT_FALSE(parsed.entries.at(0).nameTerminated);
    EXPECT_EQ(parsed.entries.at(0).name, std::string(96, 'q'));
    EXPECT_EQ(parsed.entries.at(1).flags, 2u);
}

TEST(ArchiveDamage, Lz4BlockCutShortOrUnpackedSizeLieFailsToDecode) {
    const std::vector<uint8_t> original = twoMembers({.lz4 = true});
    const size_t directoryEnd = 16 + 2 * 112;
    const uint32_t unpacked = static_cast<uint32_t>(kFirst.size() + kSecond.size());
    ASSERT_EQ(parseArchive(original, kArchiveScrambleByte).error, "");

    // Decodes everything behind the directory and returns the number of bytes produced, or a
    // negative value when the block is malformed or does not fit the capacity.
    auto decode = [&](const std::vector<uint8_t>& archive, uint32_t capacity) {
        std::string out(capacity, '\0');
        return LZ4_decompress_safe(reinterpret_cast<const char*>(archive.data() + directoryEnd), out.data(),
                                   static_cast<int>(archive.size() - directoryEnd),
                                   static_cast<int>(capacity));
    };

    std::vector<uint8_t> cut = original;
    // An LZ4 block ends in literals, so without its last 3 bytes the final run reaches past the
    // input and decoding fails.
    damage::cutEnd(cut, 3);
    EXPECT_EQ(cut.size(), original.size() - 3);
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), original.begin()));
    EXPECT_LT(decode(cut, unpacked), 0);

    // Claiming more than the block holds: the block still decodes, but to fewer bytes.
    std::vector<uint8_t> lie = original;
    damage::setUnpackedSize(lie, unpacked + 100);
    EXPECT_EQ(yoha::test::le32(yoha::test::asText(lie), 12), unpacked + 100);
    // LZ4 accepts a buffer larger than needed and returns 213, not 313, so a reader notices this
    // lie only by comparing the result with the header.
    EXPECT_EQ(decode(lie, unpacked + 100), static_cast<int>(unpacked));
    EXPECT_EQ(parseArchive(lie, kArchiveScrambleByte).error,
              "LZ4 block does not decode to the unpacked size");
    // Claiming less: decoding into the claimed size fails.
    damage::setUnpackedSize(lie, unpacked - 1);
    EXPECT_LT(decode(lie, unpacked - 1), 0);

    std::vector<uint8_t> plain = twoMembers();
    damage::setFlags(plain, 2);  // says LZ4, holds plain bytes
    // The first data byte, 'a' or 0x61, reads as a token for 6 literals, and the two bytes behind
    // them as a match offset of 0x6161, far before the start of the output.
    EXPECT_NE(parseArchive(plain, kArchiveScrambleByte).error, "");
}

TEST(ArchiveDamage, EditsOutsideTheBytesAreRefused) {
    const std::vector<uint8_t> original = twoMembers();
    std::vector<uint8_t> archive = original;
    EXPECT_THROW(damage::setEntrySize(archive, 2, 1), ToolError);
    EXPECT_THROW(damage::fillEntryName(archive, 7), ToolError);
    EXPECT_THROW(damage::fillEntryName(archive, 0, '\0'), ToolError);
    EXPECT_THROW(damage::setMagic(archive, "KVR"), ToolError);
    EXPECT_THROW(damage::cutEnd(archive, archive.size() + 1), ToolError);
    // One comparison after all the refusals shows that none of them changed a byte before
    // throwing.
    EXPECT_EQ(archive, original);

    // Six bytes end exactly where the flags field begins, and a 32-bit read at 4 would need eight.
    std::vector<uint8_t> tiny(6, 0);
    EXPECT_THROW(damage::setFlags(tiny, 1), ToolError);
    EXPECT_THROW(damage::readU32(tiny, 4), ToolError);
    EXPECT_EQ(tiny, std::vector<uint8_t>(6, 0));
}

}  // namespace
