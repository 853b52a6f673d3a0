/*
 * Steps the physics task over a real Bullet world, then runs it inside the in-game process. In the
 * first half two counters tell sub-steps from callbacks: Bullet's tick callback counts steps that
 * were simulated, and a debris callback counts updates that reached the world at all. The tick
 * callback belongs to the world, so rebuildWorld() must be followed by watch() or no step is
 * counted. In the second half sAction creates the world and the task, pieces fall and fade over
 * many frames, and exit() takes everything away again.
 */
#include "flow/tPhysics.h"

#include <gtest/gtest.h>

#include <memory>

#include "flow/sAction.h"
#include "game/combat/PhysicsTestSupport.h"
#include "graphics/cBtDebugDraw.h"
#include "system/sPause.h"
#include "system/sTimer.h"

namespace {

using Piece = tPhysicsObject::PIECE_T;
using yoha::test::translation;

struct Ticks {
    int steps = 0;
    int callbacks = 0;
    // Bullet calls this once for each sub-step it really simulates. The counter comes back out of
    // the world's user info, where watch() put it.
    static void onTick(btDynamicsWorld* world, btScalar) {
        ++static_cast<Ticks*>(world->getWorldUserInfo())->steps;
    }
    static void onStep(void* self) { ++static_cast<Ticks*>(self)->callbacks; }
};

class PhysicsTask : public yoha::test::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        watch();
        // Added to the physics manager and not to the world, so unlike the tick callback it
        // survives rebuildWorld().
        mPhysics->addDebris({&Ticks::onStep, &mTicks});
    }
    void watch() {
        if (mPhysics->getWorld()) mPhysics->getWorld()->setInternalTickCallback(&Ticks::onTick, &mTicks);
    }

    Vx::sTimer mTimer{Vx::sTimer::stoppedClock()};
    Vx::sPause mPause;
    tPhysics mTask;
    Ticks mTicks;
};

TEST_F(PhysicsTask, SubStepsFollowTheStepTimeAndSkipsStepNothing) {
    struct Case {
        const char* name;
        float stepTime;
        uint32_t pauseFlags;
        float rawDelta;  // below 0: the timer's own
        int steps;
        // The callbacks follow every step that ran, even one that Bullet kept for later.
        int callbacks;
    };
    const Case cases[] = {
        {"one frame", 1.0f, 0, -1.0f, 1, 1},
        {"two frames", 2.0f, 0, -1.0f, 2, 1},
        {"a quarter frame, kept for later", 0.25f, 0, -1.0f, 0, 1},
        {"nearly stopped", 0.000009f, 0, -1.0f, 0, 0},
        {"stopped", 0.0f, 0, -1.0f, 0, 0},
        {"paused", 1.0f, Vx::sPause::FLAG_PAUSED, -1.0f, 0, 0},
        {"paused, stepping a frame", 1.0f, Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP, -1.0f, 1, 1},
        {"no measured frame", 1.0f, 0, 0.0f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world starts with no time left over; otherwise the quarter frame that Bullet keeps
        // would count toward the next case.
        mPhysics->rebuildWorld();
        watch();
        mTicks = {};
        mPhysics->mTimeScale = c.stepTime;
        mPause.setFlags(c.pauseFlags);
        mTimer.mRawDeltaCache = c.rawDelta;
        mTask.updateA();
        EXPECT_EQ(mTicks.steps, c.steps);
        EXPECT_EQ(mTicks.callbacks, c.callbacks);
    }
}

TEST_F(PhysicsTask, WithoutAWorldNothingRuns) {
    mPhysics->destroyWorld();
    mTask.updateA();
    mTask.draw();
    EXPECT_EQ(mTicks.callbacks, 0);
}

TEST_F(PhysicsTask, StepArguments) {
    struct Case {
        float stepTime;
        float raw;
        float timeStep;
        int maxSubSteps;
        float fixed;
    };
    // The time step is the step time divided by 60. The sub-step limit is rounded up with some
    // slack: 1.02 still allows one, 1.04 already two. The fixed step is the measured frame, 0.02
    // here, unless that is nearly zero, as 0.0000009 is, and then 1/60 stands in.
    const Case cases[] = {
        {1.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1, 1.0f / 60.0f},
        {2.0f, 0.02f, 2.0f / 60.0f, 2, 0.02f},
        {1.02f, 0.02f, 1.02f / 60.0f, 1, 0.02f},
        {1.04f, 0.02f, 1.04f / 60.0f, 2, 0.02f},
        {0.5f, 0.0f, 0.5f / 60.0f, 1, 1.0f / 60.0f},
        {1.0f, 0.0000009f, 1.0f / 60.0f, 1, 1.0f / 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepTime);
        const tPhysics::STEP_T step = tPhysics::calcStep(c.stepTime, c.raw, 60.0f);
        EXPECT_FLOAT_EQ(step.mTimeStep, c.timeStep);
        EXPECT_EQ(step.mMaxSubSteps, c.maxSubSteps);
        EXPECT_FLOAT_EQ(step.mFixedTimeStep, c.fixed);
    }
}

TEST_F(PhysicsTask, DrawAsksTheWorldForDebugLinesWhenTheDrawerIsOn) {
    mPhysics->createRigidBody(new btBoxShape(btVector3(10, 10, 10)), translation(0, 0, 0), 1.0f, 8, 3, false);
    mTask.draw();
    auto* drawer = new Vx::cBtDebugDraw();
    mPhysics->setDebugDraw(drawer);
    mTask.draw();
    EXPECT_TRUE(drawer->getLines().empty());
    drawer->mbEnabled = 1;
    mTask.draw();
    EXPECT_FALSE(drawer->getLines().empty());
    // A new world takes the drawer.
    mPhysics->rebuildWorld();
    EXPECT_EQ(mPhysics->getWorld()->getDebugDrawer(), drawer);
}

// ---- the in-game process ------------------------------------------------------------------

class GamePhysics : public yoha::test::PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        // The base fixture has a world already; it is removed so that the world a test finds is
        // the one create() built.
        mPhysics->destroyWorld();
    }
    // One frame in the main loop's order: processes, the physics update, the task phases.
    void frame(iGame& game) {
        game.update();
        mPhysics->update();
        mTasks->updateFrame();
        mTasks->draw();
    }
};

TEST_F(GamePhysics, CreateBuildsTheWorldAndTheTaskAndExitTakesThemAway) {
    sAction game;
    game.create();
    ASSERT_NE(mPhysics->getWorld(), nullptr);
    EXPECT_EQ(mPhysics->getWorld()->getGravity(), btVector3(0.0f, -980.0f, 0.0f));
    ASSERT_NE(game.mPhysicsTask, nullptr);
    // A new task waits in the pending adds, so the list doesn't hold it until these are applied.
    mTasks->applyAdds();
    ASSERT_EQ(mTasks->getList(tPhysics::kTaskList).size(), 1u);
    EXPECT_EQ(mTasks->getList(tPhysics::kTaskList)[0], game.mPhysicsTask);

    // The clock's time stop reaches the physics step time.
    game.mTime.mStopTime = 40.0f;
    game.update();
    EXPECT_FLOAT_EQ(mPhysics->mTimeScale, 0.1f);

    tPhysicsObject* rock = this->rock();
    Piece::createRigidbody(rock, still(0, 0, 0, 3));
    Vx::Task* task = game.mPhysicsTask;
    game.exit();
    EXPECT_TRUE(game.isExited());
    EXPECT_EQ(mPhysics->getWorld(), nullptr);
    EXPECT_EQ(task->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(rock->getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(mPhysics->getObjects().empty());
}

TEST_F(GamePhysics, BurstFallsOntoTheFloorFadesAndLeavesTheWorldEmpty) {
    sAction game;
    game.create();
    // Mass 0 makes the floor static. It is centred at y -100 with a half height of 100, so its top
    // lies at y 0 and the pieces' heights below are measured from there.
    mPhysics->createRigidBody(new btBoxShape(btVector3(1000, 100, 1000)), translation(0, -100, 0), 0.0f, 1,
                              14, false);
    tPhysicsObject* rock = this->rock();
    tPhysicsObject::SPAWN_T burst = still(0, 200, 0, 12);
    burst.mScatterRadius.set(0.0f, 60.0f);
    burst.mImpulse.set(5.0f, 20.0f);
    burst.mSpin.set(1.0f, 2.0f);
    burst.mFadeStart = 120;
    burst.mFadeDuration = 60;
    Piece::createRigidbody(rock, burst);
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), 13);

    for (int i = 0; i < 110; ++i) frame(game);
    ASSERT_EQ(rock->getPieceCount(), 12u);
    for (const Piece* piece : rock->getPieces()) {
        const float y = piece->mpBody->getWorldTransform().getOrigin().y();
        // On the floor's top, a box of half size 10 resting on a face, an edge or a corner.
        EXPECT_GT(y, 5.0f);
        EXPECT_LT(y, 25.0f);
        EXPECT_EQ(piece->mAlpha, 1.0f);
    }
    EXPECT_FALSE(rock->mModels[0].mMatrices.empty());

    // 110 frames plus 80 make 190, past the 120 before the fade and the 60 it lasts. The check at
    // 110 comes before the fade, so alpha is still 1 there.
    for (int i = 0; i < 80; ++i) frame(game);
    EXPECT_EQ(rock->getPieceCount(), 0u);
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), 1);
    EXPECT_TRUE(mPhysics->getDebris().empty());

    game.exit();
    frame(game);
    EXPECT_EQ(mPhysics->getWorld(), nullptr);
    EXPECT_TRUE(mPhysics->getObjects().empty());
}

}  // namespace
