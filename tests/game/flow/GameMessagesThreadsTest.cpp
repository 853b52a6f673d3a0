#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flow/sAction.h"
#include "items/cDbItem.h"
#include "items/cMaterialDatabase.h"

namespace {

// Jobs of eight threads add log lines, got items, system messages and hit stops while the
// main thread steps the clock and the messages.
TEST(GameMessagesThreads, EightJobsAddWhileTheFrameRuns) {
    sAction game;
    std::vector<std::unique_ptr<cMaterialDatabase>> entries;
    std::vector<std::unique_ptr<cDbItem>> items;
    for (int i = 0; i < 4; ++i) {
        entries.push_back(std::make_unique<cMaterialDatabase>("M" + std::to_string(i), 0));
        items.push_back(std::make_unique<cDbItem>(entries.back().get(), 0));
    }
    constexpr int kJobs = 8;
    constexpr int kRounds = 200;
    std::atomic<int> done{0};
    std::vector<std::thread> jobs;
    for (int j = 0; j < kJobs; ++j) {
        jobs.emplace_back([&, j] {
            for (int i = 0; i < kRounds; ++i) {
                game.mMsgLog.addMessage("Job " + std::to_string(j), -1, 0, (i & 1) ? cMsgLog::FLAG_ONCE : 0u);
                game.mMsgLog.addGetItem(*items[(i + j) % items.size()], 1, true);
                game.mMsgSystem.addMessage("System", -1);
                game.mTime.requestHitStop(1 + i % 5, 0.5f, &game, nullptr);
            }
            ++done;
        });
    }
    while (done.load() < kJobs) {
        game.mTime.update(1.0f);
        game.mMsgLog.update(1.0f, false);
        game.mMsgSystem.update(1.0f);
    }
    for (std::thread& job : jobs) job.join();
    // Every got item merged into at most one line per entry that is still in the log.
    size_t gotLines = 0;
    for (const auto& message : game.mMsgLog.mMessages) gotLines += message->mpUserdata ? 1 : 0;
    EXPECT_LE(gotLines, items.size());
    EXPECT_EQ(game.mMsgSystem.mQueue.size(), static_cast<size_t>(kJobs * kRounds));
}

}  // namespace
