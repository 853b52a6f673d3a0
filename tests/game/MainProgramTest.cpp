#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "archive/ArchivePack.h"
#include "platform/InstanceLock.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "YohaTestPaths.h"

namespace {

using yoha::test::ScopedEnv;
using yoha::test::TempDir;

// The program in a folder of its own (it writes its log beside itself), with the lock
// files in a private runtime folder so no other test or real instance interferes. It opens
// its window on SDL's offscreen driver (set by the test main) and, unless a test says
// otherwise, ends by itself after a few frames. Leak checking is off for it, as for every
// program that holds a GPU context: Mesa keeps allocations of its own until exit.
class MainProgram : public ::testing::Test {
protected:
    void SetUp() override {
        mProgram = mBinDir.path() / "Yoha";
        std::filesystem::copy_file(YOHA_EXE_PATH, mProgram);
    }

    // Starts the program from another working folder with the given locale and returns
    // its exit status; standard error goes to err.txt in the runtime folder.
    int start(const std::string& lang, const std::string& environment = "YOHA_EXIT_AFTER_FRAMES=3") {
        const std::string command = "cd '" + mRuntimeDir.path().string() + "' && LANG='" + lang + "' " +
                                    environment + " '" + mProgram.string() + "' >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string standardOutput() const { return TempDir::read(mRuntimeDir / "out.txt"); }
    std::string standardError() const { return TempDir::read(mRuntimeDir / "err.txt"); }
    std::string log() const { return TempDir::read(mBinDir / "Yoha.log"); }

    TempDir mBinDir;
    TempDir mRuntimeDir;
    ScopedEnv mRuntime{"XDG_RUNTIME_DIR", mRuntimeDir.path().c_str()};
    ScopedEnv mLcAll{"LC_ALL", nullptr};
    ScopedEnv mLcMessages{"LC_MESSAGES", nullptr};
    ScopedEnv mNoDialogs{"YOHA_NO_DIALOGS", "1"};
    ScopedEnv mNoLeakCheck{"ASAN_OPTIONS", "detect_leaks=0"};
    std::filesystem::path mProgram;
};

TEST_F(MainProgram, StartsLogsItsBannerBesideItselfAndExits) {
    ASSERT_EQ(start("en_US.UTF-8"), 0);
    const std::string text = log();
    EXPECT_EQ(text.rfind("=========================================================\n\tYoha\nCompiled : ", 0),
              0u)
        << text;
    EXPECT_NE(text.find("\tApplication Start\n"), std::string::npos) << text;
    EXPECT_NE(
        text.find(
            "\tPC Spec\n=========================================================\n[ OS ]\n  OS : Linux "),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\n[ HID ]\n  Connected Count : "), std::string::npos) << text;
    EXPECT_EQ(standardError(), "");
    // The configuration is written at shutdown beside the program, and nothing is left in the
    // folder it was started from but what the test wrote.
    EXPECT_NE(TempDir::read(mBinDir / "YohaConfig.json").find("\"uVersion\"\t: \"0x10004\""),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(mRuntimeDir / "Yoha.log"));
    EXPECT_FALSE(std::filesystem::exists(mRuntimeDir / "YohaConfig.json"));
}

TEST_F(MainProgram, SetsUpTheCommonResourcesOfAPackedDataFolder) {
    // The common archives packed from folders of loose files, as the archive tool packs them.
    const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> archives[] = {
        {"Common",
         {{"Resource/ResList_Event.json", R"({"Ev_Cave":["Cave.vxs"],"NoArc_Talk":[]})"},
          {"Param/Hud/System/NowLoading.json", R"({"Huds":[{"Class":"Base","mName":"spin"}]})"}}},
        {"Common2", {{"Param/Game/Schedule/Pet.json", R"({"-":[{"mName":"Dog"}]})"}}},
        {"Common_Icon", {{"Hud/Icon/Info.txt", "i"}}},
        {"Script", {{"Script/Dummy.txt", "s"}}},
        {"Text", {{"Text/System.csvtxt", "Name,English\rSave,Save\r"}}},
    };
    for (const auto& [name, files] : archives) {
        const std::string source = std::string("src/") + name;
        for (const auto& [path, bytes] : files) mRuntimeDir.write(source + "/" + path, bytes);
        const std::vector<uint8_t> packed = yoha::tools::packFolder(mRuntimeDir / source, {}).build();
        mBinDir.write(std::string("dataWin/") + name + ".arc", std::string(packed.begin(), packed.end()));
    }
    ASSERT_EQ(start("en_US.UTF-8", "YOHA_EXIT_AFTER_FRAMES=30"), 0);
    const std::string text = log();
    const size_t begin = text.find("Load Common Resource...");
    ASSERT_NE(begin, std::string::npos) << text;
    EXPECT_NE(text.find("Common Resource setup ... ", begin), std::string::npos) << text;
    EXPECT_EQ(text.find("SyncRead Failed [Common"), std::string::npos) << text;
    EXPECT_EQ(standardError(), "");
}

TEST_F(MainProgram, WithoutADisplaySaysSoInOneLineAndExitsOne) {
    ASSERT_EQ(start("en_US.UTF-8", "SDL_VIDEODRIVER=x11 DISPLAY= WAYLAND_DISPLAY="), 1);
    const std::string out = standardOutput();
    EXPECT_NE(out.find("No display: set SDL_VIDEODRIVER=offscreen to run headless"), std::string::npos)
        << out;
    EXPECT_EQ(standardError(), "");
    // Nothing was started that would log or write the configuration.
    EXPECT_FALSE(std::filesystem::exists(mBinDir / "Yoha.log"));
    EXPECT_FALSE(std::filesystem::exists(mBinDir / "YohaConfig.json"));
}

TEST_F(MainProgram, TerminationSignalsEndTheLoopAndTheShutdownRuns) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(mBinDir / "Yoha.log");
        std::filesystem::remove(mBinDir / "YohaConfig.json");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (chdir(mRuntimeDir.path().c_str()) != 0) _exit(126);
            if (!freopen("/dev/null", "w", stdout)) _exit(126);
            execl(mProgram.c_str(), mProgram.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Signals before the window exists would end the program the default way; the banner
        // comes after it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (log().find("\tApplication Start\n") == std::string::npos &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(TempDir::read(mBinDir / "YohaConfig.json").find("\"mFpsLimit\"\t: \"60\""),
                  std::string::npos);
    }
}

TEST_F(MainProgram, AFaultLeavesTheApplicationErrorReportAndEndsByItsSignal) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(mRuntimeDir.path().c_str()) != 0) _exit(126);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        if (!freopen("err.txt", "w", stderr)) _exit(126);
        setenv("ASAN_OPTIONS", "detect_leaks=0:handle_segv=0:handle_abort=0:allow_user_segv_handler=1", 1);
        // A debug-info server named by the environment is never asked: the report reads
        // this machine's files only (the client says so on standard error when asked).
        setenv("DEBUGINFOD_URLS", "http://127.0.0.1:9", 1);
        setenv("DEBUGINFOD_VERBOSE", "1", 1);
        // The main thread faults between two frames: a signal sent from outside could land
        // while the thread holds the allocator's lock, which the report needs.
        setenv("YOHA_FAULT_AFTER_FRAMES", "3", 1);
        execl(mProgram.c_str(), mProgram.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end within 120 s of the fault\n" << log();
    }
    ASSERT_EQ(ended, pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string text = log();
    EXPECT_NE(text.find("\n\n[Application Error] Exception @ Vx::sMainWindows::ExceptionFilter["),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("]\n[Stack Traces] : \n  "), std::string::npos) << text;
    EXPECT_NE(text.find(" | sMain::run() | "), std::string::npos) << "the faulting thread's own stack\n"
                                                                  << text;
    EXPECT_EQ(standardError().find("debuginfod"), std::string::npos) << standardError();
    // No shutdown ran, and the lock went with the process.
    EXPECT_FALSE(std::filesystem::exists(mBinDir / "YohaConfig.json"));
    platform::InstanceLock next("Yoha");
    EXPECT_EQ(next.acquire(), platform::InstanceLock::Status::Acquired);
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

#if defined(YOHA_DATA_PATH) && defined(YOHA_SAMPLE_DATA)
// The sample data folder made by yoha-data takes the program to the title, whose script says
// so in the log; the run ends by itself after its frames.
TEST_F(MainProgram, TheSampleDataReachesTheTitle) {
    const std::string make = std::string("'") + YOHA_DATA_PATH + "' make '" + YOHA_SAMPLE_DATA + "' '" +
                             (mBinDir / "dataWin").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(start("en_US.UTF-8", "YOHA_EXIT_AFTER_FRAMES=240"), 0) << standardError();
    const std::string text = log();
    const size_t line = text.find("sScript[Script/title/Title.vxs] : Title");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_EQ(text.find("sScript[Script/title/Title.vxs] : Title", line + 1), std::string::npos);
}

// A fresh run of the sample data for 900 frames (past the moment the title builds the home
// stage) reports no error: the stage database has "Home" and the common archive the world
// map's landmark table.
TEST_F(MainProgram, AFreshSampleRunLogsNoError) {
    const std::string make = std::string("'") + YOHA_DATA_PATH + "' make '" + YOHA_SAMPLE_DATA + "' '" +
                             (mBinDir / "dataWin").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(start("en_US.UTF-8", "YOHA_EXIT_AFTER_FRAMES=900"), 0) << standardError();
    const std::string text = log();
    ASSERT_NE(text.find("sScript[Script/title/Title.vxs] : Title"), std::string::npos) << text;
    EXPECT_EQ(text.find("[ERROR"), std::string::npos) << text;
}

// A title script that picks the in-game process and finishes the title: the root opens the
// in-game process instead of a second title.
TEST_F(MainProgram, ATitleThatPicksTheGameOpensItInsteadOfAnotherTitle) {
    const std::string source = (mRuntimeDir / "src").string();
    std::filesystem::copy(YOHA_SAMPLE_DATA, source, std::filesystem::copy_options::recursive);
    mRuntimeDir.write("src/Title.arc/Script/title/Title.vxs.txt",
                      ".script 1 0 4\n    0.4 \"Title\"\n    18.15 \"\"\n    18.12\n    0.0\n");
    const std::string make = std::string("'") + YOHA_DATA_PATH + "' make '" + source + "' '" +
                             (mBinDir / "dataWin").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(start("en_US.UTF-8", "YOHA_EXIT_AFTER_FRAMES=240"), 0) << standardError();
    const std::string text = log();
    const size_t line = text.find("sScript[Script/title/Title.vxs] : Title");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_EQ(text.find("sScript[Script/title/Title.vxs] : Title", line + 1), std::string::npos) << text;
}

// The sample title with a start stage in its text table starts play there: the stage's own
// script runs after the title's line.
TEST_F(MainProgram, TheSampleTitleStartsTheStageItsTextNames) {
    const std::string source = (mRuntimeDir / "src").string();
    std::filesystem::copy(YOHA_SAMPLE_DATA, source, std::filesystem::copy_options::recursive);
    mRuntimeDir.write("src/Text.arc/Text/Start.csvtxt",
                      "Code,Japanese,English,ChineseT,ChineseS,Korean,Spanish\r"
                      "StartStage,SampleField,SampleField,SampleField,SampleField,SampleField,SampleField");
    const std::string make = std::string("'") + YOHA_DATA_PATH + "' make '" + source + "' '" +
                             (mBinDir / "dataWin").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    ASSERT_EQ(start("en_US.UTF-8", "YOHA_EXIT_AFTER_FRAMES=300"), 0) << standardError();
    const std::string text = log();
    const size_t title = text.find("sScript[Script/title/Title.vxs] : Title");
    ASSERT_NE(title, std::string::npos) << text;
    EXPECT_NE(text.find("sScript[Script/stage/SampleField.vxs] : SampleField", title), std::string::npos)
        << text;
}
#endif

}  // namespace
