#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/InstanceLock.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using yoha::test::ScopedEnv;
using yoha::test::TempDir;

// The program in a folder of its own (it writes its log beside itself), with the lock
// files in a private runtime folder so no other test or real instance interferes.
class MainProgram : public ::testing::Test {
protected:
    void SetUp() override {
        mProgram = mBinDir.path() / "Yoha";
        std::filesystem::copy_file(YOHA_EXE_PATH, mProgram);
    }

    // Starts the program from another working folder with the given locale and returns
    // its exit status; standard error goes to err.txt in the runtime folder.
    int start(const std::string& lang) {
        const std::string command = "cd '" + mRuntimeDir.path().string() + "' && LANG='" + lang + "' '" +
                                    mProgram.string() + "' >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string standardError() const { return TempDir::read(mRuntimeDir / "err.txt"); }
    std::string log() const { return TempDir::read(mBinDir / "Yoha.log"); }

    TempDir mBinDir;
    TempDir mRuntimeDir;
    ScopedEnv mRuntime{"XDG_RUNTIME_DIR", mRuntimeDir.path().c_str()};
    ScopedEnv mLcAll{"LC_ALL", nullptr};
    ScopedEnv mLcMessages{"LC_MESSAGES", nullptr};
    ScopedEnv mNoDialogs{"YOHA_NO_DIALOGS", "1"};
    std::filesystem::path mProgram;
};

TEST_F(MainProgram, StartsLogsItsBannerBesideItselfAndExits) {
    ASSERT_EQ(start("en_US.UTF-8"), 0);
    const std::string text = log();
    EXPECT_EQ(text.rfind("=========================================================\n\tYoha\nCompiled : ", 0),
              0u)
        << text;
    EXPECT_NE(text.find("\tApplication Start\n"), std::string::npos) << text;
    EXPECT_EQ(standardError(), "");
    // Nothing is left in the folder it was started from but what the test wrote.
    EXPECT_FALSE(std::filesystem::exists(mRuntimeDir / "Yoha.log"));
}

TEST_F(MainProgram, SecondInstanceShowsTheLocaleMessageAndExitsZero) {
    platform::InstanceLock holder("Yoha");
    ASSERT_EQ(holder.acquire(), platform::InstanceLock::Status::Acquired);

    struct Case {
        const char* lang;
        const char* message;
    };
    const Case cases[] = {
        {"xx_XX.UTF-8", "Cannot have multiple instances open at once."},
        {"ja_JP.UTF-8", "複数起動はできません。"},
        {"zh_TW.UTF-8", "無法同時啟動多個遊戲"},
        {"ko_KR.UTF-8", "게임을 여러 개 기동할 수는 없습니다."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(start(c.lang), 0) << c.lang;
        EXPECT_EQ(standardError(), std::string("Yoha: ") + c.message + "\n") << c.lang;
    }
    // The refused start writes no log, and the holder keeps its lock.
    EXPECT_FALSE(std::filesystem::exists(mBinDir / "Yoha.log"));
    EXPECT_TRUE(holder.isHeld());
    platform::InstanceLock third("Yoha");
    EXPECT_EQ(third.acquire(), platform::InstanceLock::Status::HeldByOther);
}

}  // namespace
