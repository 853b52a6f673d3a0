/*
 * Adds circles to one sPrim from eight threads at once and checks that none is lost, doubled or
 * mixed up. The queue is read after the joins and before endFrame empties it.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "graphics/sPrim.h"

namespace {

TEST(sPrimThreads, JobThreadsAddingAtOnceQueueEveryCopyOnceUntilTheFrameEnds) {
    Vx::sPrim prim;
    prim.setLayerTable(0x08030206u);
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&prim, t] {
            for (int i = 0; i < kEach; ++i) {
                // The centre holds the thread and the loop number, which makes each of the 1600
                // circles unique, and the priority repeats the thread.
                prim.addPrimCircle(Vx::cPrimCircle({static_cast<float>(t), static_cast<float>(i), 0}, 1.0f,
                                                   Vx::Color(0xFFFFFFFFu), 8),
                                   static_cast<uint32_t>(t), 1);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const auto queued = prim.getQueued();
    ASSERT_EQ(queued.size(), static_cast<size_t>(kThreads * kEach));
    std::set<std::pair<int, int>> seen;
    for (const auto& q : queued) {
        const auto* circle = dynamic_cast<const Vx::cPrimCircle*>(q.mpPrim);
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(q.mPriority, static_cast<uint32_t>(circle->mCenter.x));
        seen.emplace(static_cast<int>(circle->mCenter.x), static_cast<int>(circle->mCenter.y));
    }
    // A set drops duplicates, so equal sizes mean that no circle was queued twice.
    EXPECT_EQ(seen.size(), queued.size());
    prim.endFrame();
    EXPECT_EQ(prim.getPrimCount(), 0u);
}

}  // namespace
