#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "combat/sShot.h"
#include "game/combat/HitTestSupport.h"

namespace {

using Vx::Vec3;

class ShotThreadsTest : public yoha::test::HitFixture {};

// Job threads make shots while the main thread searches the list and finishes the shots of
// a team: every shot is listed once and gets a unique id.
TEST_F(ShotThreadsTest, JobThreadsCreateWhileSearchesAndFinishingRun) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    cResourceShotElem& ball = element({});
    cResourceShotElem& single = element({{"Flag", "Single"}});
    tCharacter& player = character(0, Vec3());
    for (int i = 0; i < 20; ++i) {
        iShot* s = mShots->createShot(&ball);
        s->setOwnerCharacter(player);
    }

    std::atomic<int> made{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> jobs;
    for (int t = 0; t < kThreads; ++t) {
        jobs.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                iShot* s = mShots->createShot(t % 2 ? &ball : &single);
                if (!s) continue;
                s->setTransform(Vec3(static_cast<float>(i), 0, 0), Vec3(1, 0, 0), 0.0f);
                s->initialize();
                made.fetch_add(1);
            }
        });
    }
    go.store(true);
    const char* name = ball.getName().c_str();
    int finds = 0;
    while (made.load() < kThreads * kPerThread) {
        if (mShots->findNearest(name, Vec3(), 1e9f)) ++finds;
        mShots->findNearestInCone(name, Vec3(), Vec3(1, 0, 0), 45.0f);
        mShots->findById(7);
        mShots->finishTeamShots(0);
    }
    for (std::thread& job : jobs) job.join();

    EXPECT_EQ(made.load(), kThreads * kPerThread);
    const std::vector<iShot*> shots = mShots->getShots();
    EXPECT_EQ(shots.size(), static_cast<size_t>(kThreads * kPerThread));
    std::vector<bool> seen(kThreads * kPerThread + 21, false);
    for (const iShot* s : shots) {
        ASSERT_LT(s->getId(), seen.size());
        EXPECT_FALSE(seen[s->getId()]);
        seen[s->getId()] = true;
        EXPECT_EQ(s->getOwner(), nullptr) << "only the player's first shots had owners";
    }
    (void)finds;
}

}  // namespace
