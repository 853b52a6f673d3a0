/*
 * Checks the folders the program derives from its own executable and from the user's environment.
 * Executable paths are compared with the real file system, while the documents folder is worked
 * out from variables set for each row and need not exist.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Paths.h"
#include "support/ScopedEnv.h"

namespace {

using yoha::test::ScopedEnv;

TEST(Paths, ExecutablePathAndFolderNameThisProgram) {
    std::string path = platform::getExecutablePath();
    std::string folder = platform::getExecutableFolder();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Tied to the name of the test binary: renaming that target breaks this test.
    EXPECT_EQ(std::filesystem::path(path).filename(), "yoha-tests-platform");
    // Joining with one slash must rebuild the path exactly, so the folder comes without a trailing
    // slash.
    EXPECT_EQ(folder + "/yoha-tests-platform", path);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(Paths, DocumentsFolder) {
    struct Case {
        const char* documentsDir;
        const char* home;
        const char* expected;
    };
    // An absolute documents folder wins, with trailing slashes removed. Otherwise the result is
    // HOME plus "Documents" with a single slash between: "/home/someone/" gives
    // "/home/someone/Documents", and "/" gives "/Documents".
    const Case cases[] = {
        {"/data/Docs", "/home/someone", "/data/Docs"},
        {"/data/Docs//", "/home/someone", "/data/Docs"},
        {"relative/Docs", "/home/someone", "/home/someone/Documents"},  // relative values are ignored
        {"", "/home/someone", "/home/someone/Documents"},
        {nullptr, "/home/someone/", "/home/someone/Documents"},
        {nullptr, "/", "/Documents"},
    };
    for (const Case& c : cases) {
        ScopedEnv documents("XDG_DOCUMENTS_DIR", c.documentsDir);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::getDocumentsFolder(), c.expected)
            << (c.documentsDir ? c.documentsDir : "(unset)");
        // The common folder is expected to be the same as the user's own.
        EXPECT_EQ(platform::getCommonDocumentsFolder(), c.expected);
    }
}

TEST(Paths, HomeWithoutHomeVariableComesFromTheUserEntry) {
    ScopedEnv home("HOME", nullptr);
    // The real value depends on the account running the tests, so no exact folder is expected.
    std::string folder = platform::getHomeFolder();
    EXPECT_FALSE(folder.empty());
    EXPECT_NE(folder, "/Documents");
}

}  // namespace
