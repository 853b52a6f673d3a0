/*
 * Runs real loggers in temporary directories and compares what reaches the log file, standard
 * output and a pseudo-terminal. Times differ from run to run, so lines that carry them go through
 * maskLogTimes() before they are compared. A logger registers itself as the global instance and
 * lives in an inner scope or a helper, so that it is gone before its output is read. The colour
 * tests also depend on the global gAppSetup, which they restore.
 */
#include "system/sLogger.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LoggerTestSupport.h"
#include "support/TempDir.h"
#include "system/APP_SETUP_T.h"
#include "system/StringUtil.h"

namespace {

using yoha::test::maskedBanner;
using yoha::test::maskLogTimes;
using yoha::test::TempDir;

TEST(sLogger, WritesBannerAndNumberedLinesToFileAndStdout) {
    TempDir dir(true);
    // With no logger alive the macro has to do nothing; the error count of 4 further down shows
    // that this one was not counted.
    VX_ERROR("no logger yet: %s", "ignored");

    testing::internal::CaptureStdout();
    {
        Vx::sLogger logger("App");
        EXPECT_EQ(Vx::sLogger::get(), &logger);
        EXPECT_EQ(logger.getLogPath(), "App.log");
        logger.log("first %d", 1);
        logger.warning("careful with %s", "this");
        logger.error("broken %c", 'x');
        VX_ERROR("%s", "second");
        logger.error("third");
        // Only the first three errors are written, and VX_ERROR() shares the count with error().
        // This call raises the count to 4 but takes no line number, so the next line is #005.
        logger.error("fourth is only counted");
        // The percent signs arrive as an argument and must come out unchanged, which would fail if
        // the composed line were used as a format string again.
        logger.log("%s", "file%s%d.txt");
        VX_PRINT("raw %d\n", 5);
        VX_LOG("after");
        EXPECT_EQ(logger.getErrorCount(), 4u);
        // Numbers 0 to 6 are used up; the raw print and the fourth error take none.
        EXPECT_EQ(logger.getLineNumber(), 7u);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Vx::sLogger::get(), nullptr);
    VX_LOG("gone again");

    const std::string file = TempDir::read(dir / "App.log");
    EXPECT_EQ(maskLogTimes(file), maskedBanner("App") +
                                      "[LOG #000](<time>) first 1\n"
                                      "[WARNING #001](<time>) careful with this\n"
                                      "[ERROR #002](<time>) broken x\n"
                                      "[ERROR #003](<time>) second\n"
                                      "[ERROR #004](<time>) third\n"
                                      "[LOG #005](<time>) file%s%d.txt\n"
                                      "raw 5\n"
                                      "[LOG #006](<time>) after\n");
    // Without a console, standard output carries exactly the file's text.
    EXPECT_EQ(out, file);
}

TEST(sLogger, BannerAndTimesCarryTheClock) {
    TempDir dir(true);
    testing::internal::CaptureStdout();
    { Vx::sLogger logger("Yoha"); }
    testing::internal::GetCapturedStdout();
    const std::string file = TempDir::read(dir / "Yoha.log");

    Vx::TIME_STAMP_T stamp{};
    Vx::getTimeStamp(&stamp);
    const std::string execute =
        Vx::formatString("Execute : %4d/%02d/%02d ", stamp.mYear, stamp.mMonth, stamp.mDay);
    // A run across midnight between the two readings is not worth a flaky test.
    if (stamp.mHour != 0 || stamp.mMinute != 0) {
        EXPECT_NE(file.find(execute), std::string::npos) << file;
    }
    EXPECT_GE(stamp.mYear, 2024);
    EXPECT_LE(stamp.mMonth, 12);
    EXPECT_LE(stamp.mDayOfWeek, 6);
    EXPECT_LT(stamp.mMilliseconds, 1000);
    const std::string time = Vx::getTimeString();
    EXPECT_EQ(time.size(), 8u);
    EXPECT_TRUE(yoha::test::hasShape(time, 0, "dd:dd:dd")) << time;
}

TEST(sLogger, StartsEachRunWithAnEmptyFile) {
    TempDir dir(true);
    dir.write("App.log", "line of the last run\n");
    testing::internal::CaptureStdout();
    { Vx::sLogger logger("App"); }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(maskLogTimes(TempDir::read(dir / "App.log")), maskedBanner("App"));
}

TEST(sLogger, NumbersGrowPastThreeDigits) {
    TempDir dir(true);
    testing::internal::CaptureStdout();
    {
        Vx::sLogger logger("App");
        // Numbers start at 0, so it takes 1001 lines to reach #1000, the first with four digits.
        for (int i = 0; i < 1001; ++i) logger.log("n");
    }
    testing::internal::GetCapturedStdout();
    const std::string file = maskLogTimes(TempDir::read(dir / "App.log"));
    EXPECT_NE(file.find("\n[LOG #999](<time>) n\n[LOG #1000](<time>) n\n"), std::string::npos);
}

TEST(sLogger, CutsLongMessagesAndLines) {
    TempDir dir(true);
    testing::internal::CaptureStdout();
    {
        Vx::sLogger logger("App");
        logger.print("%s", std::string(600, 'x').c_str());
        logger.log("%s", std::string(600, 'y').c_str());
        logger.log("next");
    }
    testing::internal::GetCapturedStdout();
    // The message keeps 511 bytes; a composed line keeps 511 bytes and so loses its
    // newline: the next line follows on the same text line.
    const std::string prefix = "[LOG #000](<time>) ";
    // The real prefix is 21 bytes long, since a time such as 12:34:56 has 8 while its mask has 6.
    // That leaves 511 - 21 = 490 bytes for the message.
    EXPECT_EQ(maskLogTimes(TempDir::read(dir / "App.log")), maskedBanner("App") + std::string(511, 'x') +
                                                                prefix + std::string(511 - 21, 'y') +
                                                                "[LOG #001](<time>) next\n");
}

TEST(sLogger, EmptyNameWritesNothing) {
    // A null name must behave like an empty one: no file, no output and no numbers used.
    for (const char* name : {"", static_cast<const char*>(nullptr)}) {
        TempDir dir(true);
        testing::internal::CaptureStdout();
        {
            Vx::sLogger logger(name);
            EXPECT_FALSE(logger.isOpen());
            logger.log("log");
            logger.warning("warning");
            logger.error("error");
            logger.print("print\n");
            EXPECT_EQ(logger.getLineNumber(), 0u);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST(sLogger, UnwritableFileFallsBackToDebugOutput) {
    TempDir dir(true);
    testing::internal::CaptureStdout();
    {
        // The directory does not exist, so the file cannot be created. The logger still counts as
        // open and numbers its lines, which then go to standard output alone.
        Vx::sLogger logger("missing/App");
        EXPECT_TRUE(logger.isOpen());
        logger.log("still on %s", "stdout");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // No banner; the debug output (standard output here) tells why the file is missing.
    EXPECT_EQ(maskLogTimes(out),
              "ログファイルが作成できませんでした\n"
              "[LOG #000](<time>) still on stdout\n"
              "ログファイルが開けません\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

// Standard output on a pseudo-terminal, so the logger sees a console it may colour.
class TerminalStdout {
public:
    // Each early return leaves mSaved at -1, so ok() is false and standard output has not been
    // touched. The destructor closes whichever descriptors were opened.
    TerminalStdout() {
        mMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (mMaster < 0 || grantpt(mMaster) != 0 || unlockpt(mMaster) != 0) return;
        mSlave = open(ptsname(mMaster), O_RDWR | O_NOCTTY);
        if (mSlave < 0) return;
        termios raw{};
        tcgetattr(mSlave, &raw);
        cfmakeraw(&raw);  // no newline translation
        tcsetattr(mSlave, TCSANOW, &raw);
        // Text still buffered belongs to the old output and has to leave before the descriptor is
        // switched.
        std::fflush(stdout);
        mSaved = dup(STDOUT_FILENO);
        dup2(mSlave, STDOUT_FILENO);
    }
    ~TerminalStdout() {
        restore();
        if (mSlave >= 0) close(mSlave);
        if (mMaster >= 0) close(mMaster);
    }
    TerminalStdout(const TerminalStdout&) = delete;
    TerminalStdout& operator=(const TerminalStdout&) = delete;

    // False where the machine offers no pseudo-terminals.
    bool ok() const { return mSaved >= 0; }

    // Puts the old output back, then reads what the terminal received. mSlave stays open until the
    // destructor, so the end of the text shows as 200 ms of silence and not as a hang-up. Nothing
    // is read while the logger writes, so the text has to fit into the terminal's buffer.
    std::string finish() {
        restore();
        std::string text;
        char buffer[4096];
        pollfd fd{mMaster, POLLIN, 0};
        while (poll(&fd, 1, 200) > 0 && (fd.revents & POLLIN)) {
            const ssize_t n = read(mMaster, buffer, sizeof(buffer));
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

private:
    // Runs from finish() and again from the destructor; mSaved at -1 makes the second call do
    // nothing. The flush comes first so that the logger's buffered text still reaches the
    // terminal.
    void restore() {
        if (mSaved < 0) return;
        std::fflush(stdout);
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
        mSaved = -1;
    }
    int mMaster = -1;
    int mSlave = -1;
    int mSaved = -1;
};

// Puts the global settings back at the end of the scope, also when a test leaves early through
// GTEST_SKIP(), so that later tests see the old values.
struct AppSetupGuard {
    Vx::APP_SETUP_T saved = Vx::gAppSetup;
    ~AppSetupGuard() { Vx::gAppSetup = saved; }
};

// One line of each level, then three whose text itself can bring a colour. The logger ends on
// return, so callers read the complete output.
void logColourSample() {
    Vx::sLogger logger("App");
    logger.log("plain");
    logger.warning("careful");
    logger.error("broken");
    logger.log("[ section ]");
    logger.log("\xE2\x96\xA1 box");
    logger.warning("==== inside a warning");
}

const char* const kPlainSample =
    "[LOG #000](<time>) plain\n"
    "[WARNING #001](<time>) careful\n"
    "[ERROR #002](<time>) broken\n"
    "[LOG #003](<time>) [ section ]\n"
    "[LOG #004](<time>) \xE2\x96\xA1 box\n"
    "[WARNING #005](<time>) ==== inside a warning\n";

TEST(sLogger, DevelopmentConsoleColoursTheTerminalOnly) {
    AppSetupGuard guard;
    Vx::gAppSetup.mbDevelop = true;
    Vx::gAppSetup.mbNoConsole = false;
    TempDir dir(true);

    TerminalStdout terminal;
    if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal";
    logColourSample();
    const std::string shown = maskLogTimes(terminal.finish());

    const std::string title = "\x1b]0;ログ出力\x07";
    const std::string green = "\x1b[0;92m", yellow = "\x1b[0;93m", red = "\x1b[0;97;41m", reset = "\x1b[0m";
    // A coloured line ends by going back to the state before it. An error also sets the window
    // title again ahead of its reset. In the last line the ==== turns the warning green, and
    // yellow returns before the final reset, so the inner colour nests in the outer one.
    EXPECT_EQ(shown, title + green + maskedBanner("App") + reset +              //
                         "[LOG #000](<time>) plain\n" +                         //
                         yellow + "[WARNING #001](<time>) careful\n" + reset +  //
                         red + "[ERROR #002](<time>) broken\n" + title + reset + green +
                         "[LOG #003](<time>) [ section ]\n" + reset + green +
                         "[LOG #004](<time>) \xE2\x96\xA1 box\n" + reset +  //
                         yellow + green + "[WARNING #005](<time>) ==== inside a warning\n" + yellow + reset);

    // The file never sees the colours.
    EXPECT_EQ(maskLogTimes(TempDir::read(dir / "App.log")), maskedBanner("App") + kPlainSample);
}

TEST(sLogger, NoColoursWithoutTheDevelopmentConsole) {
    AppSetupGuard guard;
    // Either setting is enough to turn colours off: develop is off in the first pair, the console
    // in the second. The window title is left out as well.
    for (const auto& [develop, noConsole] : {std::pair{false, false}, std::pair{true, true}}) {
        Vx::gAppSetup.mbDevelop = develop;
        Vx::gAppSetup.mbNoConsole = noConsole;
        TempDir dir(true);
        TerminalStdout terminal;
        if (!terminal.ok()) GTEST_SKIP() << "no pseudo-terminal";
        logColourSample();
        EXPECT_EQ(maskLogTimes(terminal.finish()), maskedBanner("App") + kPlainSample);
    }
}

}  // namespace
