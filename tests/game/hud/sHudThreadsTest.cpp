// HUD scripts are started, found and killed by tasks on the job threads while the main thread
// keeps the running list between the task phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "HudTestSupport.h"
#include "hud/iHudPlaneSelector.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

TEST(HudScriptThreadsTest, TaskIdsAreUniqueAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 64;
    std::vector<std::vector<int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kPerThread; ++i) {
                tScriptCmdHud script(std::vector<uint8_t>{}, "Hud.vxs", 1, nullptr);
                ids[t].push_back(script.getTaskId());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<int32_t> all;
    for (const auto& list : ids) all.insert(list.begin(), list.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(kThreads * kPerThread));
    EXPECT_GE(*all.begin(), 1);
    EXPECT_EQ(*all.rbegin() - *all.begin() + 1, kThreads * kPerThread) << "no number skipped";
}

class HudSpawnThreadsTest : public GameHudFixture {
protected:
    HudSpawnThreadsTest() : GameHudFixture(4) {}
};

// Each driver starts a script a frame, looks scripts up and kills its older ones by id or by
// group; the main thread drops ended scripts and updates selectors between frames.
class Driver : public Vx::Task {
public:
    Driver(uint32_t key, uint8_t groupKey) : mKey(key), mGroupKey(groupKey) {}
    void updateA() override {
        ::sHud* hud = ::sHud::get();
        const bool runNow = (mFrame & 1) != 0;
        if (tScriptCmdHud* script = hud->spawnInternal(mKey, nullptr, mGroupKey, runNow)) {
            mIds.push_back(script->getTaskId());
            ++mSpawned;
        }
        hud->findScript("Idle.vxs");
        if (mIds.size() > 2) {
            hud->killScript(mIds.front());
            mIds.erase(mIds.begin());
        }
        if (mFrame % 7 == 6) hud->killGroup(mGroupKey);
        if (mFrame % 5 == 0) hud->addPlaneSelector(std::make_unique<Selector>());
        ++mFrame;
    }

    int mSpawned = 0;

private:
    class Selector : public iHudPlaneSelector {
    public:
        Selector() { setCloseTimer(2.0f); }
        uint8_t getKind() const override { return 3; }
    };

    uint32_t mKey;
    uint8_t mGroupKey;
    int mFrame = 0;
    std::vector<int32_t> mIds;
};

TEST_F(HudSpawnThreadsTest, SpawnsAndKillsFromJobThreadsWithHousekeepingBetweenPhases) {
    loadScript("Script/hud/Idle.vxs", idleScriptImage());
    setUpScripts({"Script/hud/Idle.vxs"});
    const uint32_t key = Vx::hashString("Script/hud/Idle.vxs");
    std::vector<Driver*> drivers;
    for (uint8_t i = 0; i < 8; ++i) {
        drivers.push_back(new Driver(key, static_cast<uint8_t>(1 + i % 2)));
        mTasks->add(drivers.back(), 0);
    }
    for (int frame = 0; frame < 40; ++frame) {
        mHud->dropEndedTasks();
        mHud->updatePlaneSelectors();
        mTasks->updateFrame();
    }
    mHud->dropEndedTasks();
    int spawned = 0;
    for (const Driver* driver : drivers) spawned += driver->mSpawned;
    EXPECT_EQ(spawned, 8 * 40);
    // Every script still listed runs; at most the last two of each driver survive.
    EXPECT_LE(mHud->getRunningCount(), 16u);
    EXPECT_LE(mHud->getPlaneSelectorCount(), 16u);
    tScriptCmdHud* found = mHud->findScript("Idle.vxs");
    if (found) {
        EXPECT_EQ(found->getState(), Vx::Task::STATE_LIVE);
    }
}

}  // namespace
}  // namespace yoha::test
