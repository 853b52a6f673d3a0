/*
 * Runs shot creation on eight threads against searches and team finishing on the main thread, then
 * checks the list that is left. The job threads wait on one flag so that their work overlaps, and
 * a shared counter tells the main thread when to stop searching. Shots made by the jobs have no
 * owner, so the finishing walks may take only those given to the player beforehand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "file/cPath.h"
#include "system/sTask.h"

namespace {

using Vx::Vec3;

// Written by hand: this program is built without the tools' writers.
const char* const kShots = R"({
	"Ball":[{
		"Basic":[{ "Type": "Vulcan", "_e": "0" }],
		"Move":[{ "Collisions":[{ "mRadius": "10", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}],
	"One":[{
		"Basic":[{ "Type": "Vulcan", "Flag": "Single", "_e": "0" }],
		"Move":[{ "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}]
})";

struct ThreadCharacter : tCharacter {};

// Job threads make shots while the main thread searches the list and finishes the shots of
// a team: every shot is listed once and gets a unique id.
TEST(ShotThreadsTest, JobThreadsCreateWhileSearchesAndFinishingRun) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    constexpr int kOwned = 20;
    auto tasks = std::make_unique<Vx::sTask>(1);
    auto shots = std::make_unique<sShot>();
    ThreadCharacter player;
    player.mId = 1;
    auto characters = std::make_unique<sCharacter>();
    characters->getTeam(0).add(&player);
    const std::string text = kShots;
    cResourceShot resource(reinterpret_cast<const uint8_t*>(text.data()), text.size(), Vx::cPath("T.shot"));
    const cResourceShotElem* ball = resource.findShot("Ball");
    const cResourceShotElem* single = resource.findShot("One");
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(single, nullptr);
    for (int i = 0; i < kOwned; ++i) shots->createShot(ball)->setOwnerCharacter(player);

    std::atomic<int> made{0};
    // Holds the jobs until all of them exist; otherwise the first could be done before the last is
    // started.
    std::atomic<bool> go{false};
    std::vector<std::thread> jobs;
    for (int t = 0; t < kThreads; ++t) {
        jobs.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kPerThread; ++i) {
                // Odd threads make the element the searches ask for, even ones the "Single"
                // element.
                iShot* s = shots->createShot(t % 2 ? ball : single);
                if (!s) continue;
                // Placing stays out: searches read the positions of listed shots.
                s->initialize();
                // Counts only shots that were made, so the main loop ends once all 8 * 200 = 1600
                // calls have given one.
                made.fetch_add(1);
            }
        });
    }
    go.store(true);
    while (made.load() < kThreads * kPerThread) {
        shots->findNearest("Ball", Vec3(), 1e9f);
        shots->findNearestInCone("Ball", Vec3(), Vec3(1, 0, 0), 45.0f);
        shots->findById(7);
        shots->finishTeamShots(0);
    }
    for (std::thread& job : jobs) job.join();
    // Needed once more because the loop above may not run at all if the jobs finish first.
    shots->finishTeamShots(0);

    const std::vector<iShot*> listed = shots->getShots();
    EXPECT_EQ(listed.size(), static_cast<size_t>(kThreads * kPerThread)) << "the player's shots are gone";
    // Ids run from 1 to 1600 + 20 = 1620, so 1621 entries let an id be its own index, with entry 0
    // unused.
    std::vector<bool> seen(kThreads * kPerThread + kOwned + 1, false);
    for (const iShot* s : listed) {
        ASSERT_LT(s->getId(), seen.size());
        EXPECT_FALSE(seen[s->getId()]);
        seen[s->getId()] = true;
    }
    // Characters and then tasks are torn down by hand while the player, the resource and the shot
    // manager still exist. Left to the end of the scope, the resource and the player would go
    // before the tasks.
    characters.reset();
    tasks.reset();
}

}  // namespace
