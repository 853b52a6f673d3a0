#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "farming/cSpecTanbo.h"
#include "game/state/SpecTestSupport.h"
#include "stage/tTanbo.h"

namespace yoha::test {
namespace {

class tTanboThreadsTest : public SpecFixture {};

// The village's paddy scripts plant, cut and clear hills on a job thread while the field's
// update takes its snapshot: every snapshot is one state of the paddy (the standing count
// matches the hills it holds) and the field's matrices follow the snapshot's count.
TEST_F(tTanboThreadsTest, SnapshotIsOneStateOfThePaddyWhileHillsChange) {
    cSpecTanbo& paddy = *makeSpec().getTanbo();
    cSpecTanboSoil& soil = *paddy.getSoil();
    cSpecTanboIneGrow& grow = soil.getIneGrow();
    grow.mPhase = 5;
    grow.mProgress = 0.5f;
    paddy.mCurrentSoilwork = 5;
    std::atomic<bool> done{false};
    std::atomic<int> framesRun{0};
    std::thread scripts([&] {
        for (int round = 0; round < 30; ++round) {
            for (int i = 0; i < 40; ++i) {
                std::lock_guard<std::recursive_mutex> lock(paddy.getMutex());
                soil.Inakabus.emplace_back(static_cast<float>(i), 0.0f, static_cast<float>(round));
                if (i % 4 == 3) soil.Inakabus[soil.Inakabus.size() - 2].mbCut = true;
                soil.refreshInakabuCount();
            }
            // A whole frame of the field runs after each round, so the frames see every
            // round's hills however the threads are scheduled.
            const int seen = framesRun.load();
            while (framesRun.load() < seen + 2) std::this_thread::yield();
            if (round % 10 == 9) {
                std::lock_guard<std::recursive_mutex> lock(paddy.getMutex());
                soil.Inakabus.clear();
                soil.refreshInakabuCount();
            }
        }
        done.store(true);
    });
    tTanbo field(tTanbo::KIND_PADDY);
    int frames = 0;
    bool sawHills = false;
    while (!done.load() || frames < 2) {
        field.updateA();
        const tTanbo::PADDY_SNAPSHOT_T& snapshot = field.getSnapshot();
        size_t standing = 0;
        for (const tTanbo::HILL_T& hill : snapshot.mHills) standing += hill.mbCut ? 0 : 1;
        ASSERT_EQ(snapshot.mStandingCount, standing) << "frame " << frames;
        ASSERT_EQ(field.mHillMatrices.size(), snapshot.mHills.size()) << "frame " << frames;
        sawHills = sawHills || !snapshot.mHills.empty();
        ++frames;
        framesRun.store(frames);
    }
    scripts.join();
    field.updateA();
    EXPECT_TRUE(sawHills);
    EXPECT_EQ(field.getSnapshot().mHills.size(), 0u) << "the last round cleared the field";
    EXPECT_EQ(field.mPhase, 5);
}

}  // namespace
}  // namespace yoha::test
