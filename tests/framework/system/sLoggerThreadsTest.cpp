/*
 * Lets eight threads write through the global logger macros at once, then takes the finished file
 * apart line by line. The threads are joined before the counters are checked, and the logger is
 * destroyed before the file is read. Which errors get written depends on scheduling, so only their
 * number is checked.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LoggerTestSupport.h"
#include "support/TempDir.h"
#include "system/sLogger.h"

namespace {

using yoha::test::maskedBanner;
using yoha::test::TempDir;

TEST(sLoggerThreads, EveryLineHasItsOwnNumberAndOnlyThreeErrorsAreWritten) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    TempDir dir(true);
    testing::internal::CaptureStdout();
    {
        Vx::sLogger logger("App");
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kRounds; ++i) {
                    VX_LOG("t%d i%d", t, i);
                    VX_ERROR("t%d i%d", t, i);
                    VX_WARNING("t%d i%d", t, i);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        EXPECT_EQ(logger.getErrorCount(), static_cast<uint32_t>(kThreads * kRounds));
        // Each of the 320 rounds takes one number for its log line and one for its warning, and
        // the three written errors take one each: 8 * 40 * 2 + 3 = 643.
        EXPECT_EQ(logger.getLineNumber(), static_cast<uint32_t>(kThreads * kRounds * 2 + 3));
    }
    testing::internal::GetCapturedStdout();

    const std::string file = TempDir::read(dir / "App.log");
    // Masking can shorten the text, so spare bytes are taken here and cut off again below.
    const std::string banner = yoha::test::maskLogTimes(file.substr(0, maskedBanner("App").size() + 30));
    ASSERT_EQ(banner.substr(0, maskedBanner("App").size()), maskedBanner("App"));

    std::istringstream lines(file);
    std::string text;
    for (int i = 0; i < 5; ++i) std::getline(lines, text);  // banner
    uint32_t expectedNumber = 0;
    int errors = 0;
    std::set<std::string> seen;
    while (std::getline(lines, text)) {
        char kind[16] = {};
        unsigned number = 0, thread = 0, round = 0;
        int length = 0;
        // The skipped time fields and %n do not count towards the 4. Comparing the length with the
        // whole line then catches text of another thread that got in at the end.
        ASSERT_EQ(std::sscanf(text.c_str(), "[%15[A-Z] #%u](%*2d:%*2d:%*2d) t%u i%u%n", kind, &number,
                              &thread, &round, &length),
                  4)
            << text;
        ASSERT_EQ(static_cast<size_t>(length), text.size()) << text;
        // Numbers are taken under the output lock, so they also come in file order.
        EXPECT_EQ(number, expectedNumber++);
        if (std::string(kind) == "ERROR") ++errors;
        EXPECT_TRUE(
            seen.insert(std::string(kind) + std::to_string(thread) + "/" + std::to_string(round)).second)
            << text;
    }
    EXPECT_EQ(errors, 3);
    EXPECT_EQ(expectedNumber, static_cast<uint32_t>(kThreads * kRounds * 2 + 3));
}

}  // namespace
