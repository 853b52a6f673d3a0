// A character's ghost capsule leaves the physics world while the physics task steps it on
// another thread: both sides hold the physics lock.
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <atomic>
#include <memory>
#include <thread>

#include "character/cChrGhost.h"
#include "character/ChrScriptState.h"
#include "character/tCharacter.h"
#include "collision/sPhysics.h"
#include "flow/tPhysics.h"

namespace {

TEST(ChrGhostThreads, GhostsLeaveWhileTheWorldSteps) {
    Vx::sPhysics physics;
    physics.rebuildWorld();
    std::atomic<bool> done{false};
    tPhysics stepper;
    std::thread steps([&] {
        while (!done.load()) stepper.updateA();
    });
    for (int round = 0; round < 200; ++round) {
        auto character = std::make_unique<tCharacter>();
        std::unique_ptr<cChrGhost>& ghost = character->mScriptState.mGhost;
        ghost = cChrGhost::create(10.0f, 20.0f, 2);
        ASSERT_NE(ghost, nullptr);
        // The character's end takes its ghost out of the world.
        character.reset();
    }
    done = true;
    steps.join();
    EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), 0);
}

}  // namespace
