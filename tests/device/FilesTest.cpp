/*
 * Checks the file helpers against a temporary tree on the real file system. The fixture writes
 * three small files and points XDG_DOCUMENTS_DIR at the Docs folder in that tree, so paths with a
 * documents: prefix land there. Path-based failures arrive as exceptions, while the functions on
 * raw handles report through their return value and errno.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device/CFileException.h"
#include "device/Files.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using yoha::test::ScopedEnv;
using yoha::test::TempDir;
using Zarnik::CFileException;
using Zarnik::CFilesTypes;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mRoot.write("Docs/save/a.json", "{}");
        // The length is passed because the data begins with a NUL, where a plain C string would
        // end: 5 raw bytes and "tail" make 9.
        mRoot.write("data.bin", std::string("\x00\x01\x02\xFF\x00tail", 9));
        mRoot.write("empty.txt", "");
    }

    std::string path(const std::string& relative) const { return (mRoot / relative).string(); }

    // Expects CFileException with the message naming the path as given.
    template <class Call>
    void expectFileException(const std::string& given, Call call) {
        // The message must hold the path as the caller wrote it, not its expansion. Other
        // exception types are not caught here and fail the test.
        try {
            call();
            ADD_FAILURE() << "no exception for " << given;
        } catch (const CFileException& e) {
            EXPECT_STREQ(e.what(), ("Can't file open.\nFile:" + given).c_str());
            EXPECT_EQ(e.getPath(), given);
        }
    }

    TempDir mRoot;
    // Must stay below mRoot: members are built in order of declaration, and this one uses mRoot's
    // path.
    ScopedEnv mDocuments{"XDG_DOCUMENTS_DIR", (mRoot / "Docs").c_str()};
};

TEST_F(FilesTest, ResolvePathExpandsOnlyALeadingPrefix) {
    const std::string docs = path("Docs");
    struct Case {
        std::string given;
        std::string expected;
    };
    // The prefix is swapped for the folder and the rest appended unchanged. A prefix in other
    // case, or further along, leaves the path alone.
    const Case cases[] = {
        {"documents:", docs},
        {"documents:/save/a.json", docs + "/save/a.json"},
        {"documents:x", docs + "x"},  // no separator is added
        {"commondocuments:", docs},
        {"commondocuments:/Yoha/x", docs + "/Yoha/x"},
        {"dataWin/documents:/x", "dataWin/documents:/x"},
        {"/documents:/x", "/documents:/x"},
        {"Documents:/x", "Documents:/x"},
        {"documents", "documents"},
        {"", ""},
        {"/YohaConfig.json", "/YohaConfig.json"},
    };
    for (const Case& c : cases) EXPECT_EQ(Zarnik::resolvePath(c.given), c.expected) << c.given;
}

TEST_F(FilesTest, FileAndDirectoryQueries) {
    struct Case {
        std::string given;
        bool file;
        bool directory;
    };
    const Case cases[] = {
        {path("data.bin"), true, false},
        {path("empty.txt"), true, false},
        {path("Docs"), false, true},
        {path("Docs/"), false, true},
        {path("missing"), false, false},
        {path("data.bin/inside"), false, false},
        {"documents:/save/a.json", true, false},
        {"documents:/save", false, true},
        {"documents:", false, true},
        {"documents:/nothing", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Zarnik::fileExists(c.given), c.file) << c.given;
        EXPECT_EQ(Zarnik::isDirectory(c.given), c.directory) << c.given;
        EXPECT_EQ(Zarnik::directoryExists(c.given), c.directory) << c.given;
    }
}

TEST_F(FilesTest, ReadFileReturnsEveryByte) {
    // Twelve old bytes against nine in the file: the read must also shrink the vector.
    std::vector<uint8_t> bytes = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    Zarnik::readFile(path("data.bin"), bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2, 0xFF, 0, 't', 'a', 'i', 'l'}));
    EXPECT_EQ(Zarnik::readFile("documents:/save/a.json"), (std::vector<uint8_t>{'{', '}'}));
    EXPECT_EQ(Zarnik::fileSize(path("data.bin")), 9u);
}

TEST_F(FilesTest, ReadFileOfAnEmptyFileEmptiesTheVector) {
    std::vector<uint8_t> bytes = {1, 2, 3};
    Zarnik::readFile(path("empty.txt"), bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Zarnik::fileSize(path("empty.txt")), 0u);
}

TEST_F(FilesTest, UnopenableFilesThrowWithThePathAsGiven) {
    std::vector<uint8_t> bytes = {1, 2, 3};
    expectFileException("documents:/missing.bin", [&] { Zarnik::readFile("documents:/missing.bin", bytes); });
    // A failed open must leave the caller's vector untouched.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    expectFileException(path("missing.bin"), [&] { Zarnik::readFile(path("missing.bin")); });
    // POSIX allows opening a directory for reading, so a successful open alone does not prove a
    // readable file.
    expectFileException(path("Docs"), [&] { Zarnik::readFile(path("Docs")); });
    expectFileException("documents:", [&] { Zarnik::fileSize("documents:"); });
    expectFileException(path("missing.bin"), [&] { Zarnik::fileSize(path("missing.bin")); });
}

TEST_F(FilesTest, FilesOfFourGibibytesAreRefusedNotTruncated) {
    // Sparse: no disk space is used.
    const std::string big = path("big.bin");
    int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // The low 32 bits of this size are just 5, so a reader that narrowed it would return five
    // bytes without complaint.
    ASSERT_EQ(ftruncate(fd, 0x100000000LL + 5), 0);
    close(fd);
    EXPECT_EQ(Zarnik::fileSize(big), 0x100000005ull);
    std::vector<uint8_t> bytes = {1};
    expectFileException(big, [&] { Zarnik::readFile(big, bytes); });
    EXPECT_EQ(bytes.size(), 1u);
}

TEST_F(FilesTest, SeekAndSizeOnAnOpenHandle) {
    int fd = open(path("data.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Zarnik::fileSizeOfHandle(fd), 9u);
    EXPECT_EQ(Zarnik::seekFile(fd, CFilesTypes::End, 0), 9);
    EXPECT_EQ(Zarnik::seekFile(fd, CFilesTypes::End, -4), 5);
    EXPECT_EQ(Zarnik::seekFile(fd, CFilesTypes::Begin, 1), 1);
    EXPECT_EQ(Zarnik::seekFile(fd, CFilesTypes::Current, 2), 3);
    uint8_t byte = 0;
    // Position 3 holds 0xFF, and reading it moves on to 4.
    ASSERT_EQ(read(fd, &byte, 1), 1);
    EXPECT_EQ(byte, 0xFF);
    EXPECT_EQ(Zarnik::seekFile(fd, CFilesTypes::Current, 0), 4);

    EXPECT_EQ(Zarnik::seekFile(fd, CFilesTypes::Begin, -1), -1);
    EXPECT_EQ(Zarnik::seekFile(fd, static_cast<CFilesTypes::ESeekPositionType>(3), 0), -1);
    EXPECT_EQ(Zarnik::seekFile(fd, CFilesTypes::Current, 0), 4);  // a failed seek leaves the position
    close(fd);

    // An empty file also has size 0, so errno is what tells failure apart. It is cleared first
    // because a successful call need not reset it.
    errno = 0;
    EXPECT_EQ(Zarnik::fileSizeOfHandle(-1), 0u);
    EXPECT_NE(errno, 0);
    errno = 0;
    EXPECT_EQ(Zarnik::seekFile(-1, CFilesTypes::Begin, 0), -1);
    EXPECT_NE(errno, 0);
}

}  // namespace
