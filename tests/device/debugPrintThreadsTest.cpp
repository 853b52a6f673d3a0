/*
 * Checks that Zarnik::debugPrint formats as printf does, ends each call's text with one newline,
 * and keeps lines whole when several threads print at once. Both tests capture stdout; the second
 * parses it back, rebuilding each expected body from the thread and line number in front of it.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/debugPrint.h"

namespace {

TEST(debugPrint, FormatsOneLine) {
    testing::internal::CaptureStdout();
    Zarnik::debugPrint("SteamAPI_Init: %s", "Failure");
    // 2.25 is exact in binary and rounds to even, 2.2, then is zero-padded to five characters:
    // 002.2.
    Zarnik::debugPrint("%d-%05.1f-%c", -3, 2.25, 'x');
    std::string long_(20000, 'L');
    Zarnik::debugPrint("[%s]", long_.c_str());
    Zarnik::debugPrint("short");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SteamAPI_Init: Failure\n-3-002.2-x\n[" + long_ + "]\nshort\n");
}

TEST(debugPrint, LinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kLines = 100;
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                // Lengths vary so the shared buffer grows while others print.
                std::string body(static_cast<size_t>((i * 37 + t * 101) % 3000), static_cast<char>('a' + t));
                Zarnik::debugPrint("T%d:%d:%s", t, i, body.c_str());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::istringstream output(testing::internal::GetCapturedStdout());

    std::vector<int> next(kThreads, 0);
    std::string line;
    int count = 0;
    while (std::getline(output, line)) {
        int t = -1, i = -1, offset = 0;
        // %n stores where the body starts and is not counted in the result, hence 2. For t = 1 and
        // i = 2 the body is 74 + 101 = 175 times 'b'.
        ASSERT_EQ(std::sscanf(line.c_str(), "T%d:%d:%n", &t, &i, &offset), 2) << line.substr(0, 40);
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++);  // each thread's lines in its own order
        std::string expected(static_cast<size_t>((i * 37 + t * 101) % 3000), static_cast<char>('a' + t));
        EXPECT_EQ(line.substr(static_cast<size_t>(offset)), expected);
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
