/*
 * Tests the yoha-arc command from the outside: each test fills a temporary folder, starts the
 * program through the shell, and checks exit status, messages, the archive's contents and the
 * files left behind. Archives are read with parseArchive and not with the program's own list
 * command, so a mistake shared by packing and listing would still show. Log files go to a folder
 * of their own, so that the listings of mDir show just the test's inputs and what the program
 * wrote.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "support/TempDir.h"
#include "tools/archive/ArchiveParse.h"
#include "YohaTestPaths.h"

namespace {

using yoha::test::parseArchive;
using yoha::test::TempDir;
using yoha::tools::kArchiveScrambleByte;

// One finished run; status is the exit code, or -1 when the shell did not exit normally.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// yoha-arc started through the shell; `prefix` runs first in the same shell (limits, traps).
class YohaArc : public ::testing::Test {
protected:
    // The redirections apply to yoha-arc alone, and each call overwrites the logs of the one
    // before, so their text is copied into the result.
    Outcome arc(const std::string& args, const std::string& prefix = "") {
        const std::string command = prefix + "'" YOHA_ARC_PATH "' " + args + " >'" +
                                    (mLogs / "out").string() + "' 2>'" + (mLogs / "err").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(mLogs / "out"),
                TempDir::read(mLogs / "err")};
    }
    // Single quotes keep spaces and shell characters in a path literal; the path itself must not
    // contain a single quote.
    std::string quoted(const std::filesystem::path& path) const { return "'" + path.string() + "'"; }

    // Files that sort differently by bytes, by case and by creation order.
    void writeSampleFolder(const TempDir& dir, bool reverse) {
        std::vector<std::pair<std::string, std::string>> files = {
            {"b.txt", "bee"},          {"a/z.dds", std::string(500, 'z')},
            {"a/tree.zkmdl", "model"}, {"A.txt", "upper"},
            {"c/d/e.csv", "1,2\n"},    {"a/UPPER.ZKMDL", "model too"},
        };
        // Only the order of creation changes, so that a program relying on the order in which the
        // file system returns names could give a different archive.
        if (reverse) std::reverse(files.begin(), files.end());
        for (const auto& [name, bytes] : files) dir.write("data/" + name, bytes);
    }

    // Files left in a folder besides the expected ones (temporary files, for instance).
    static std::vector<std::string> listing(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no fixed order, so the names are sorted to be comparable with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir mDir;
    TempDir mLogs;
};

TEST_F(YohaArc, PacksEveryFileSortedWithModelsInTheSecondPass) {
    writeSampleFolder(mDir, false);
    const Outcome first = arc("pack " + quoted(mDir / "data") + " " + quoted(mDir / "one.arc"));
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_NE(first.out.find("6 files"), std::string::npos) << first.out;

    const auto parsed = parseArchive(TempDir::read(mDir / "one.arc"), kArchiveScrambleByte);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.magic, "KVR0");
    EXPECT_EQ(parsed.flags, 0);
    struct Expected {
        const char* name;
        uint32_t flags;
        std::string bytes;
    };
    // Names are ordered by byte value, which puts capitals first: A.txt before a/, and
    // a/UPPER.ZKMDL before a/tree.zkmdl. Both spellings of the model extension get flags 2.
    const Expected expected[] = {
        {"A.txt", 0, "upper"},        {"a/UPPER.ZKMDL", 2, "model too"},
        {"a/tree.zkmdl", 2, "model"}, {"a/z.dds", 0, std::string(500, 'z')},
        {"b.txt", 0, "bee"},          {"c/d/e.csv", 0, "1,2\n"},
    };
    // Must be fatal, as the loop indexes the parsed entries by the expected count.
    ASSERT_EQ(parsed.entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(parsed.entries[i].name, expected[i].name);
        EXPECT_EQ(parsed.entries[i].flags, expected[i].flags) << expected[i].name;
        EXPECT_EQ(parsed.entries[i].bytes, expected[i].bytes) << expected[i].name;
    }

    // The same files made in another order pack to the same bytes.
    TempDir other;
    writeSampleFolder(other, true);
    ASSERT_EQ(arc("pack " + quoted(other / "data") + " " + quoted(mDir / "two.arc")).status, 0);
    EXPECT_EQ(TempDir::read(mDir / "two.arc"), TempDir::read(mDir / "one.arc"));
    // Also shows that no temporary file stays behind after a successful pack.
    EXPECT_EQ(listing(mDir.path()), (std::vector<std::string>{"data", "one.arc", "two.arc"}));
}

TEST_F(YohaArc, Lz4AndScrambleOptions) {
    writeSampleFolder(mDir, false);
    ASSERT_EQ(arc("pack " + quoted(mDir / "data") + " " + quoted(mDir / "plain.arc")).status, 0);
    const std::string plain = TempDir::read(mDir / "plain.arc");
    // The plain archive is the yardstick: names and decoded bytes must match it under each set of
    // options.
    const auto reference = parseArchive(plain, kArchiveScrambleByte);
    struct Case {
        const char* options;
        uint16_t flags;
    };
    const Case cases[] = {{"--lz4", 2}, {"--scramble", 1}, {"--scramble --lz4", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Options may stand before or after the paths.
        const Outcome r = arc(std::string("pack ") + c.options + " " + quoted(mDir / "data") + " " +
                              quoted(mDir / "opt.arc"));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string bytes = TempDir::read(mDir / "opt.arc");
        const auto parsed = parseArchive(bytes, kArchiveScrambleByte);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.flags, c.flags);
        ASSERT_EQ(parsed.entries.size(), reference.entries.size());
        for (size_t i = 0; i < parsed.entries.size(); ++i) {
            EXPECT_EQ(parsed.entries[i].name, reference.entries[i].name);
            EXPECT_EQ(parsed.entries[i].bytes, reference.entries[i].bytes) << parsed.entries[i].name;
        }
        // The 500 equal bytes of a/z.dds make up most of the data, so compression has to save
        // space overall.
        if (c.flags & 2) {
            EXPECT_LT(bytes.size(), plain.size());
        }
        if (c.flags == 1) {
            // parseArchive undoes the scrambling, so equal members alone would not prove that it
            // took place. The raw data areas are compared as well, from byte 16 + 6 * 112 = 688
            // on, behind the directory of six files. With LZ4 the bytes would differ anyway, hence
            // the test for flags equal to 1.
            EXPECT_NE(bytes.substr(16 + 6 * 112), plain.substr(16 + 6 * 112));
        }
    }
}

TEST_F(YohaArc, ExitCodes) {
    mDir.write("data/ok.txt", "ok");
    mDir.write("data/empty.bin", "");
    const std::string data = quoted(mDir / "data");
    const std::string out = quoted(mDir / "out.arc");
    struct Case {
        std::string args;
        int status;
        const char* err;  // expected start of standard error
    };
    // Status 2 means the command line was wrong, and the usage text follows the message. Status 1
    // means the arguments were fine but the work failed, as with a missing archive, a missing
    // source folder, a file in place of the folder, or an output folder that does not exist.
    const Case cases[] = {
        {"", 2, "yoha-arc: no command given\nusage: yoha-arc pack"},
        {"unpack " + data + " " + out, 2, "yoha-arc: unknown command unpack\nusage:"},
        {"pack " + data, 2, "yoha-arc: pack takes a folder and an output file\nusage:"},
        {"pack " + data + " " + out + " extra", 2, "yoha-arc: pack takes"},
        {"pack " + data + " " + out + " --fast", 2, "yoha-arc: unknown option --fast\nusage:"},
        {"list", 2, "yoha-arc: list takes one archive\nusage:"},
        {"list " + out, 1, "yoha-arc: "},
        {"pack " + quoted(mDir / "missing") + " " + out, 1, "yoha-arc: "},
        {"pack " + quoted(mDir / "data/ok.txt") + " " + out, 1, "yoha-arc: "},
        {"pack " + data + " " + quoted(mDir / "no/such/folder/out.arc"), 1, "yoha-arc: cannot write "},
    };
    for (const Case& c : cases) {
        const Outcome r = arc(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << c.args << "\n" << r.err;
        if (c.status == 1) {
            // A failure of the work is told in a single line, without the usage text.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        // No failing call may create the output. The case that lists out.arc depends on this too,
        // as it expects the archive to be missing, so the successful pack has to come after the
        // loop.
        EXPECT_FALSE(std::filesystem::exists(mDir / "out.arc")) << c.args;
    }
    EXPECT_EQ(arc("--help").status, 0);

    // An empty file is packed, with a warning that the program will skip it.
    const Outcome r = arc("pack " + data + " " + out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "yoha-arc: warning: empty.bin is empty; the program will skip it\n");
}

TEST_F(YohaArc, RefusedFileNameWritesNothing) {
    // "Texture/" has 8 bytes and 88 more make 96. That fills the name field of a directory entry
    // and leaves no room for the terminating NUL, so this is the shortest name to be refused.
    const std::string longName = "Texture/" + std::string(88, 'n');  // 96 bytes
    mDir.write("data/" + longName, "x");
    mDir.write("old.arc", "old");
    const Outcome r = arc("pack " + quoted(mDir / "data") + " " + quoted(mDir / "old.arc"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "yoha-arc: archive member \"" + longName + "\": the name is 96 bytes long, at most 95 fit\n");
    // The earlier archive must survive a refused pack, byte for byte.
    EXPECT_EQ(TempDir::read(mDir / "old.arc"), "old");
    EXPECT_EQ(listing(mDir.path()), (std::vector<std::string>{"data", "old.arc"}));
}

TEST_F(YohaArc, ArchiveWrittenIntoItsOwnFolderDoesNotPackItself) {
    mDir.write("data/a.txt", "a");
    const std::string args = "pack " + quoted(mDir / "data") + " " + quoted(mDir / "data/self.arc");
    ASSERT_EQ(arc(args).status, 0);
    const std::string first = TempDir::read(mDir / "data/self.arc");
    // The second run is the real check, since self.arc now lies in the folder being packed. Were
    // it included, the archive would grow and differ from the first.
    ASSERT_EQ(arc(args).status, 0);
    EXPECT_EQ(TempDir::read(mDir / "data/self.arc"), first);
    EXPECT_EQ(parseArchive(first, kArchiveScrambleByte).entries.size(), 1u);
}

// A write cut short by the file-size limit is a failure: the old archive stays whole and
// no temporary file is left behind.
TEST_F(YohaArc, ShortWriteFailsAndKeepsTheOldArchive) {
    // 64 KiB is well above the limit of 16 blocks set below, which comes to 8 KiB or 16 KiB
    // depending on whether the shell counts in units of 512 or 1024 bytes.
    std::string noise(64 * 1024, '\0');
    uint32_t state = 12345;
    for (char& c : noise) {
        // A linear congruential generator with a fixed seed, so each run packs the same bytes.
        // Unsigned arithmetic wraps by definition, and the top byte is used because the low bits
        // of such a generator repeat quickly.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    mDir.write("data/noise.bin", noise);
    mDir.write("old.arc", "old");
    // Ignored in the shell, SIGXFSZ stays ignored in yoha-arc, so write() reports the limit.
    const Outcome r =
        arc("pack " + quoted(mDir / "data") + " " + quoted(mDir / "old.arc"), "trap '' XFSZ; ulimit -f 16; ");
    EXPECT_EQ(r.status, 1);
    // Only the start of the message is compared; the reason after the colon is left open.
    EXPECT_EQ(r.err.rfind("yoha-arc: cannot write " + (mDir / "old.arc").string() + ": ", 0), 0u) << r.err;
    EXPECT_EQ(TempDir::read(mDir / "old.arc"), "old");
    EXPECT_EQ(listing(mDir.path()), (std::vector<std::string>{"data", "old.arc"}));
}

}  // namespace
