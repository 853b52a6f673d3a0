/*
 * Checks the reading of an archive's directory from memory: inspect() lists each member's name,
 * size and pass, or says why it refused. The archives are built by writeArchive() and then damaged
 * by patching single bytes or words. Damage to the header, the directory or the packed stream
 * leaves nothing listed, whereas a bad member is left out and the others are still listed. The
 * call returns false in both cases, so a false result can come with a filled list.
 */
#include "file/cResourceArchive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ArchiveWriter.h"

namespace {

using yoha::test::archiveEntryAt;
using yoha::test::ArchiveMember;
using yoha::test::ArchiveOptions;
using yoha::test::kArchiveHeadSize;
using yoha::test::putU32;
using yoha::test::writeArchive;
using Info = Vx::cResourceArchive::MEMBER_INFO_T;

// The bodies are 11, 3000 and 70000 bytes long, 73011 in all; the cases below choose their false
// sizes with that in mind. Long runs of one letter make the data pack well.
const std::vector<ArchiveMember> kMembers = {
    {"Param/a.json", R"({"a":["1"]})", 0},
    {"Model/tree.zkmdl", std::string(3000, 'm'), 1},
    {"Texture/tree.zktex", std::string(70000, 't'), 0},
};

// Joins all fields into one text, so a single comparison checks names, sizes, passes and their
// order.
std::string names(const std::vector<Info>& members) {
    std::string out;
    for (const Info& m : members)
        out += m.mName + ":" + std::to_string(m.mSize) + ":" + std::to_string(m.mPass) + " ";
    return out;
}

bool inspect(const std::string& bytes, std::vector<Info>& out, std::string* message) {
    return Vx::cResourceArchive::inspect(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out,
                                         message);
}

TEST(cResourceArchive, InspectReadsEveryKind) {
    // The first flag scrambles the data and the second packs it with LZ4; every combination has to
    // give the same list.
    const ArchiveOptions kinds[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const ArchiveOptions& kind : kinds) {
        std::vector<Info> out;
        std::string message;
        EXPECT_TRUE(inspect(writeArchive(kMembers, kind), out, &message)) << message;
        // The list keeps the directory's order: the member of pass 1 stays second.
        EXPECT_EQ(names(out), "Param/a.json:11:0 Model/tree.zkmdl:3000:1 Texture/tree.zktex:70000:0 ")
            << kind.mbScramble << kind.mbLz4;
        EXPECT_EQ(message, "");
    }
    std::vector<Info> out;
    EXPECT_TRUE(inspect(writeArchive({}), out, nullptr));  // no members is valid
    EXPECT_TRUE(out.empty());
}

TEST(cResourceArchive, InspectRefusesDamage) {
    const std::string plain = writeArchive(kMembers);
    const std::string packed = writeArchive(kMembers, {false, true});
    // The entry index one past the last member gives the end of the directory, which is where the
    // data begins.
    const size_t dataStart = archiveEntryAt(kMembers.size());
    struct Case {
        const char* mName;
        std::function<std::string()> mBytes;
        bool mbArchiveRefused;  // nothing listed
        const char* mMessage;
        const char* mListed;  // members still listed when only members are refused
    };
    const Case cases[] = {
        {"shorter than a header", [&] { return plain.substr(0, 10); }, true,
         "cResourceArchive::HEAD_T::isValid: Invalid Header", ""},
        {"wrong magic",
         [&] {
             std::string b = plain;
             b[0] = 'X';
             return b;
         },
         true, "cResourceArchive::HEAD_T::isValid: Invalid Header", ""},
        {"old version",
         [&] {
             // The fourth option is the version written into the header, here 2 where the reader
             // expects 3.
             return writeArchive(kMembers, {false, false, 0, 2});
         },
         true, "cResourceArchive::HEAD_T::isValid: Old Version 2 -> 3", ""},
        {"directory past the end",
         [&] {
             std::string b = plain;
             // The word at offset 8 is the entry count. With names of 96 bytes, 100000 entries
             // need over 9.6 million bytes, far more than this archive has.
             putU32(b, 8, 100000);
             return b;
         },
         true, "cResourceArchive::regist: directory of 100000 entries is past the end. ", ""},
        {"count that overflows 32 bits",
         [&] {
             std::string b = plain;
             // The directory size for this count needs more than 32 bits, and the archive must
             // still be refused as too short for it.
             putU32(b, 8, 0xFFFFFFFFu);
             return b;
         },
         true, "is past the end", ""},
        {"LZ4 stream cut short", [&] { return packed.substr(0, packed.size() - 20); }, true,
         "cResourceArchive::regist: decompress failed. ", ""},
        {"LZ4 stream of garbage",
         [&] {
             std::string b = packed;
             // Header and directory stay intact, so the failure can come only from unpacking.
             for (size_t i = dataStart; i < b.size(); ++i) b[i] = '\xFF';
             return b;
         },
         true, "cResourceArchive::regist: decompress failed. ", ""},
        {"unpacked size larger than the stream gives",
         [&] {
             std::string b = packed;
             // The word at offset 12 is the unpacked size. The stream itself is whole but yields
             // less than 73500 bytes, and a short result counts as a failure.
             putU32(b, 12, 73500);
             return b;
         },
         true, "cResourceArchive::regist: decompress failed. ", ""},
        {"unpacked size no LZ4 block can reach",
         [&] {
             std::string b = packed;
             // LZ4 expands data at most about 255 times, so a stream this short can never give
             // 4294967280 bytes. The message differs from that of a failed unpacking, so this
             // limit is checked on its own.
             putU32(b, 12, 0xFFFFFFF0u);
             return b;
         },
         true, "cResourceArchive::regist: unpacked size 4294967280 is too large for", ""},
        {"member past the data area",
         [&] {
             std::string b = plain;
             // The word right after the 96-byte name helps to place the member; with this value it
             // reaches far past the data.
             putU32(b, archiveEntryAt(1) + 96, 0x7FFFFFFF);
             return b;
         },
         false, "cResourceArchive::regist: member Model/tree.zkmdl lies outside the data area. ",
         "Param/a.json:11:0 Texture/tree.zktex:70000:0 "},
        {"member whose end wraps around 32 bits",
         [&] {
             std::string b = plain;
             // A 32-bit sum with this value wraps, for example 0xFFFFFFF0 + 20 = 4, and the small
             // result would pass for an end inside the data.
             putU32(b, archiveEntryAt(2) + 96, 0xFFFFFFF0u);
             return b;
         },
         false, "member Texture/tree.zktex lies outside the data area",
         "Param/a.json:11:0 Model/tree.zkmdl:3000:1 "},
        {"name without an end",
         [&] {
             std::string b = plain;
             // Fills the whole name field and leaves no terminating zero. With no usable name, the
             // message gives the member's index instead.
             for (size_t i = 0; i < 96; ++i) b[archiveEntryAt(0) + i] = 'n';
             return b;
         },
         false, "cResourceArchive::regist: member 0 has no end to its name. ",
         "Model/tree.zkmdl:3000:1 Texture/tree.zktex:70000:0 "},
    };
    for (const Case& c : cases) {
        std::vector<Info> out;
        std::string message;
        EXPECT_FALSE(inspect(c.mBytes(), out, &message)) << c.mName;
        // Searched for rather than compared, since some cases give just a part of the message.
        EXPECT_NE(message.find(c.mMessage), std::string::npos) << c.mName << ": " << message;
        EXPECT_EQ(names(out), c.mListed) << c.mName;
    }
    std::vector<Info> out;
    EXPECT_FALSE(Vx::cResourceArchive::inspect(nullptr, 0, out));
    // The patches above at offsets 8 and 12 rely on this header layout.
    static_assert(kArchiveHeadSize == 16);
}

TEST(cResourceArchive, NamesOfNinetyFiveCharactersAreWhole) {
    // 5 + 86 + 4 = 95 characters, which with the terminating zero exactly fill the 96-byte name
    // field.
    const std::string name = "Long/" + std::string(86, 'x') + ".bin";
    ASSERT_EQ(name.size(), 95u);
    std::vector<Info> out;
    EXPECT_TRUE(inspect(writeArchive({{name, "abc", 0}}), out, nullptr));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].mName, name);
}

}  // namespace
