/*
 * Starts this test program again as a child, lets it crash in a chosen way, and reads the report
 * the child left in its log. runCrashingChild hands the crash name and folder over in environment
 * variables; CrashReportChild.Run picks them up, installs the logger and the exception filter, and
 * crashes. The parent judges the wait status and takes the log apart with small text helpers. The
 * remaining tests run in process, on symbol lookup and on the texts exceptions build.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "system/cAppException.h"
#include "system/sLogger.h"
#include "system/sMainWindows.h"

namespace {

using yoha::test::TempDir;

volatile int* volatile gNowhere = nullptr;

// The sanitizers would report the null load themselves; the crash report must see the fault.
__attribute__((noinline, no_sanitize("undefined", "address"))) int faultDeep(int depth) {
    // The fault lands in the innermost call: faultDeep(0) faults in its own single frame,
    // faultDeep(400) under 401 frames of this function.
    if (depth == 0) return *gNowhere;
    // The addition after the call keeps every level a real frame.
    return faultDeep(depth - 1) + depth;
}

// The crashes, by name. Each runs in a child process: this test program started again with
// the sanitizers' own signal handling off, running only CrashReportChild.Run.
void crashByName(const std::string& name) {
    if (name == "null") faultDeep(0);
    if (name == "deep") faultDeep(400);
    if (name == "throw") throw std::runtime_error("nobody catches this");
    if (name == "bus") raise(SIGBUS);
}

int runCrashingChild(const TempDir& dir, const char* crash) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("YOHA_CRASH_CASE", crash, 1);
        setenv("YOHA_CRASH_DIR", dir.path().c_str(), 1);
        // The sanitizer runtime reads its options at process start, so they must be in the
        // environment before execl.
        setenv("ASAN_OPTIONS",
               "detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
               "allow_user_segv_handler=1:use_sigaltstack=0",
               1);
        // Failures leave through _exit, which neither runs the parent's exit handlers nor flushes
        // stdio buffers copied by fork. Codes 126 and 127 are normal exits, so the callers'
        // WIFSIGNALED checks fail on them.
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        if (!freopen("/dev/null", "w", stderr)) _exit(126);
        // Without gtest_catch_exceptions=0 the framework would catch the exception of the "throw"
        // case and it would never reach std::terminate.
        execl("/proc/self/exe", "crash-child", "--gtest_filter=CrashReportChild.Run",
              "--gtest_catch_exceptions=0", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// One crash with the report installed, logging into the folder the parent gave.
TEST(CrashReportChild, Run) {
    const char* crash = std::getenv("YOHA_CRASH_CASE");
    const char* folder = std::getenv("YOHA_CRASH_DIR");
    if (!crash || !folder) GTEST_SKIP() << "runs only as the child of a crash test";
    ASSERT_EQ(chdir(folder), 0);
    // Not deleted, so the logger still exists when the crash is reported.
    new Vx::sLogger("Crash");
    Vx::sMainWindows::installExceptionFilter();
    crashByName(crash);
    // Reached only if no crash happened; the normal exit then fails the parent's WIFSIGNALED
    // check.
    _exit(0);
}

// "  <16 hex digits> | <symbol> | <file> (<decimal>)"
bool isFrameLine(const std::string& line) {
    // The shortest line has 28 characters: two spaces, 16 digits, two separators of three, and "
    // (0)", with symbol and file empty. The check also keeps the fixed indexes below inside the
    // string.
    if (line.size() < 2 + 16 + 3 + 3 + 4 || line.compare(0, 2, "  ") != 0) return false;
    for (size_t i = 2; i < 18; ++i) {
        const char c = line[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    if (line.compare(18, 3, " | ") != 0 || line.find(" | ", 21) == std::string::npos) return false;
    // Searched from the end, because a symbol or file name may contain the same two characters.
    // The last condition asks for at least one digit: in " (0)" the closing bracket stands at open
    // + 3.
    const size_t open = line.rfind(" (");
    if (open == std::string::npos || line.back() != ')' || open + 3 > line.size() - 1) return false;
    for (size_t i = open + 2; i + 1 < line.size(); ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
    }
    return true;
}

bool hasReportHeading(const std::string& log) {
    const std::string start =
        "\n\n[Application Error] Exception @ Vx::sMainWindows::ExceptionFilter[framework/source/system/"
        "sMainWindowsException.cpp:";
    const size_t at = log.find(start);
    if (at == std::string::npos) return false;
    size_t i = at + start.size();
    const size_t digits = i;
    while (i < log.size() && log[i] >= '0' && log[i] <= '9') ++i;
    // The source line may be any number but must be there, so edits that move the filter do not
    // break the test.
    return i > digits && log.compare(i, 20, "]\n[Stack Traces] : \n") == 0;
}

// Takes every line after the heading, blank or foreign ones too, so stray output fails the
// caller's isFrameLine check.
std::vector<std::string> frameLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    bool inFrames = false;
    while (std::getline(in, line)) {
        if (line == "[Stack Traces] : ") {
            inFrames = true;
        } else if (inFrames) {
            lines.push_back(line);
        }
    }
    return lines;
}

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(CrashReport, FaultsAndUncaughtExceptionsLeaveOneReportAndEndByTheirSignal) {
    struct Case {
        const char* mCrash;
        int mSignal;
        bool mbFaultFrame;  // the first frame is the faulting instruction in this file
    };
    // An uncaught exception ends in std::terminate and abort, hence SIGABRT. Only "null" faults in
    // this file's own code; raise sends its signal from inside the C library.
    const Case cases[] = {{"null", SIGSEGV, true}, {"throw", SIGABRT, false}, {"bus", SIGBUS, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mCrash);
        TempDir dir;
        const int status = runCrashingChild(dir, c.mCrash);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.mSignal);
        const std::string log = TempDir::read(dir / "Crash.log");
        EXPECT_EQ(count(log, "[Application Error] "), 1u) << log;
        EXPECT_TRUE(hasReportHeading(log)) << log;
        const std::vector<std::string> lines = frameLines(log);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) EXPECT_TRUE(isFrameLine(line)) << line;
        if (c.mbFaultFrame) {
            EXPECT_NE(lines[0].find("faultDeep(int) | "), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("CrashReportTest.cpp"), std::string::npos) << lines[0];
        }
    }
}

TEST(CrashReport, ADeepStackReportsItsInnermostFrames) {
    TempDir dir;
    const int status = runCrashingChild(dir, "deep");
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> lines = frameLines(TempDir::read(dir / "Crash.log"));
    // The 401 frames of faultDeep must fill the whole report. Had the outermost frames been kept
    // instead, callers such as crashByName would show up here.
    ASSERT_EQ(lines.size(), Vx::kMaxStackFrames);
    for (const std::string& line : lines) EXPECT_NE(line.find("faultDeep(int) |"), std::string::npos) << line;
}

TEST(CrashReport, FrameLinesAreRecognised) {
    EXPECT_TRUE(isFrameLine("  0000000000000010 |  |  (0)"));
    EXPECT_TRUE(isFrameLine("  00007f00deadbeef | f(int) | a.cpp (12)"));
    EXPECT_FALSE(isFrameLine("  00007F00DEADBEEF | f | a.cpp (12)"));
    EXPECT_FALSE(isFrameLine("  00007f00deadbeef | f | a.cpp (x)"));
}

TEST(CrashReport, FramesWithoutSymbolsKeepTheirLine) {
    const uint64_t addresses[] = {0x10, reinterpret_cast<uintptr_t>(&faultDeep)};
    std::vector<Vx::STACK_FRAME_T> frames;
    Vx::resolveStackFrames(addresses, 2, 2, frames);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].mAddress, 0x10u);
    EXPECT_EQ(frames[0].mSymbol, "");
    EXPECT_EQ(frames[0].mFile, "");
    EXPECT_EQ(frames[0].mLine, 0);
    EXPECT_NE(frames[1].mSymbol.find("faultDeep(int)"), std::string::npos) << frames[1].mSymbol;
    EXPECT_NE(frames[1].mFile.find("CrashReportTest.cpp"), std::string::npos);
    EXPECT_GT(frames[1].mLine, 0);

    Vx::cAppException error("Broken");
    error.report({frames[0]});
    EXPECT_EQ(error.getReport(),
              "[Application Error] Broken\n[Stack Traces] : \n  0000000000000010 |  |  (0)\n");
}

TEST(CrashReport, WhatWithAndWithoutALocation) {
    const Vx::iException plain("Plain");
    EXPECT_STREQ(plain.what(), "Plain");
    const Vx::iException located("Located", "a/b.cpp", "Vx::f", 42);
    EXPECT_STREQ(located.what(), "Located @ Vx::f[a/b.cpp:42]");

    Vx::cAppException noLocation("Message");
    noLocation.report();
    EXPECT_STREQ(noLocation.what(), "Message");
    // rfind with position 0 tests for a prefix; the two trailing spaces are the indent of the
    // first frame line.
    EXPECT_EQ(noLocation.getReport().rfind("[Application Error] Message\n[Stack Traces] : \n  ", 0), 0u);

    Vx::cAppException withLocation("Message", "x.cpp", "Vx::g", 7);
    withLocation.report();
    EXPECT_EQ(std::string(withLocation.what()).rfind("[Application Error] Message @ Vx::g[x.cpp:7]\n", 0),
              0u);
    // After report(), what() gives the whole report if the exception has a location; without one
    // it stays the bare message, as above.
    EXPECT_EQ(withLocation.what(), withLocation.getReport());
}

}  // namespace
