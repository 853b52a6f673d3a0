/*
 * Checks the physics wrapper on a real Bullet world: body ids, deferred adding, removal, debris
 * callbacks, wake points and the conversion of transforms. The fixture builds a world before each
 * test, create() puts equal boxes in it or on the pending list, and step() advances the simulation
 * and then runs the debris. Removal by id is only asked for at first and takes effect in update(),
 * while removal by group acts at once. The last test runs the same drop in a Bullet world set up
 * by hand and expects identical results.
 */
#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "collision/PhysicsMatrix.h"
#include "collision/sPhysics.h"
#include "framework/file/FileTestSupport.h"

namespace {

using Vx::Matrix;
using Vx::sPhysics;
using Vx::Vec3;
using Vx::Vec4;
using yoha::test::contains;

// The shape is handed over to whoever receives it; createRigidBody() takes it even when it refuses
// to make the body.
btBoxShape* box(float half = 10.0f) {
    return new btBoxShape(btVector3(half, half, half));
}

Matrix at(float x, float y, float z) {
    Matrix m;
    m.r3 = Vec4(x, y, z, 1.0f);
    return m;
}

// Counts only what is in the world, so pending bodies are left out, and a missing world counts as
// 0.
int bodyCount(const sPhysics& physics) {
    return physics.getWorld() ? physics.getWorld()->getNumCollisionObjects() : 0;
}

// Needs a world. It compares addresses and never reads through the body, so the pointer of a body
// that is already gone may be passed.
bool inWorld(const sPhysics& physics, const btRigidBody* body) {
    const btCollisionObjectArray& objects = physics.getWorld()->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i] == body) return true;
    }
    return false;
}

class PhysicsWorld : public yoha::test::FileFixture {
protected:
    void SetUp() override {
        FileFixture::SetUp();
        mPhysics = std::make_unique<sPhysics>();
        mPhysics->rebuildWorld();
    }
    void TearDown() override {
        // The reverse of SetUp(): the physics object goes first, while what FileFixture set up is
        // still there.
        mPhysics.reset();
        FileFixture::TearDown();
    }

    btRigidBody* create(float y = 0.0f, bool defer = false, float mass = 1.0f) {
        // Group 8 and mask 3 share no bit, so Bullet lets these bodies pass through each other.
        // Tests can therefore put several at the same spot without one pushing another.
        return mPhysics->createRigidBody(box(), at(0.0f, y, 0.0f), mass, 8, 3, defer);
    }
    void step(int times = 1) {
        for (int i = 0; i < times; ++i) {
            // The time passed equals the fixed step and one substep is allowed, so each call makes
            // exactly one simulation step.
            mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
            mPhysics->runDebris();
        }
    }

    std::unique_ptr<sPhysics> mPhysics;
};

// Ids are not restarted by a rebuild, so an id kept from an old world cannot match a body in the
// new one.
TEST_F(PhysicsWorld, IdsCountOnAcrossRebuiltWorlds) {
    EXPECT_EQ(sPhysics::getBodyId(*create()), 1u);
    EXPECT_EQ(sPhysics::getBodyId(*create()), 2u);
    mPhysics->rebuildWorld();
    EXPECT_EQ(bodyCount(*mPhysics), 0);
    const btRigidBody* third = create();
    EXPECT_EQ(sPhysics::getBodyId(*third), 3u);
    EXPECT_EQ(sPhysics::getRemoveGroup(*third), sPhysics::kStageGroup);
    EXPECT_EQ(mPhysics->getLastBodyId(), 3);
}

TEST_F(PhysicsWorld, RemovalByIdWaitsForTheUpdateAndHappensOnce) {
    btRigidBody* a = create();
    btRigidBody* b = create();
    const uint32_t id = sPhysics::getBodyId(*a);
    mPhysics->requestRemove(id, nullptr);
    // Neither the repeated request nor the one for an unknown id may disturb the update: one body
    // goes, the other stays and the queue ends empty.
    mPhysics->requestRemove(id, nullptr);
    mPhysics->requestRemove(999, nullptr);
    EXPECT_EQ(bodyCount(*mPhysics), 2);
    mPhysics->update();
    EXPECT_EQ(bodyCount(*mPhysics), 1);
    EXPECT_TRUE(inWorld(*mPhysics, b));
    EXPECT_EQ(mPhysics->getRemoveQueueSize(), 0u);
    mPhysics->update();
    EXPECT_EQ(bodyCount(*mPhysics), 1);
}

// Debris is a plain function with an argument, so the static function casts the argument back. The
// same address also serves as the owner given to requestRemove().
struct Counter {
    int calls = 0;
    static void onStep(void* self) { ++static_cast<Counter*>(self)->calls; }
};

TEST_F(PhysicsWorld, RemovedOwnerIsSkippedAtOnceAndDroppedAtTheUpdate) {
    Counter kept;
    Counter removed;
    btRigidBody* body = create();
    mPhysics->addDebris({&Counter::onStep, &kept});
    mPhysics->addDebris({&Counter::onStep, &removed});
    step();
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(removed.calls, 1);

    mPhysics->requestRemove(sPhysics::getBodyId(*body), &removed);
    step(2);
    EXPECT_EQ(kept.calls, 3);
    EXPECT_EQ(removed.calls, 1);
    // The entry stays in the list until update(); only its call is skipped. The two steps took the
    // kept counter from 1 to 3 while the removed one stayed at 1.
    EXPECT_EQ(mPhysics->getDebris().size(), 2u);

    mPhysics->update();
    ASSERT_EQ(mPhysics->getDebris().size(), 1u);
    EXPECT_EQ(mPhysics->getDebris()[0].mpArgument, &kept);
    step();
    EXPECT_EQ(kept.calls, 4);
    EXPECT_EQ(removed.calls, 1);
}

// A body goes when its tag shares a bit with the group or is 0. For group 2, tag 6 shares a bit
// and goes, while tag 5 shares none and stays.
TEST_F(PhysicsWorld, GroupRemovalTakesMatchingZeroAndUntaggedBodies) {
    btRigidBody* stage = create();  // tag 2
    btRigidBody* zero = create();
    sPhysics::setRemoveGroup(*zero, 0);
    btRigidBody* other = create();
    sPhysics::setRemoveGroup(*other, 1 | 4);
    btRigidBody* both = create();
    sPhysics::setRemoveGroup(*both, 2 | 4);
    // Made outside createRigidBody: Bullet's default tag -1 matches every group.
    btDefaultMotionState* state = new btDefaultMotionState();
    auto* untagged = new btRigidBody(1.0f, state, box());
    mPhysics->getWorld()->addRigidBody(untagged);
    (void)stage;

    mPhysics->removeBodiesByGroup(2);
    ASSERT_EQ(bodyCount(*mPhysics), 1);
    EXPECT_TRUE(inWorld(*mPhysics, other));

    // With all bits set, the group matches any tag, so the body with tag 5 goes too.
    mPhysics->removeBodiesByGroup(-1);
    EXPECT_EQ(bodyCount(*mPhysics), 0);
}

TEST_F(PhysicsWorld, DeferredBodyWaitsForTheDrainThenFalls) {
    btRigidBody* early = create(0.0f, true);
    btRigidBody* now = create(0.0f, false);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(bodyCount(*mPhysics), 1);
    ASSERT_EQ(mPhysics->getPendingBodies().size(), 1u);
    EXPECT_EQ(mPhysics->getPendingBodies()[0].mGroup, 8);
    EXPECT_EQ(mPhysics->getPendingBodies()[0].mMask, 3);
    step(10);
    // Ten steps have passed without moving it, because a pending body is not part of the
    // simulation.
    EXPECT_EQ(early->getWorldTransform().getOrigin().y(), 0.0f);

    mPhysics->addPendingBodies();
    EXPECT_TRUE(mPhysics->getPendingBodies().empty());
    EXPECT_TRUE(inWorld(*mPhysics, early));
    EXPECT_EQ(early->getBroadphaseHandle()->m_collisionFilterGroup, 8);
    EXPECT_EQ(early->getBroadphaseHandle()->m_collisionFilterMask, 3);
    // Taken after the other body's first ten steps. Both start at rest from the same height and do
    // not touch, so the same steps give the same number and the comparison can be exact.
    const float before = now->getWorldTransform().getOrigin().y();
    step(10);
    // Ten steps behind, it falls as the other did over its first ten.
    EXPECT_EQ(early->getWorldTransform().getOrigin().y(), before);
}

TEST_F(PhysicsWorld, BodiesPastTheBroadphaseOrWithoutAWorldAreRefused) {
    // The boxes are 20 high and 30 apart, so no two overlap. One place is left over for the
    // pending body, which brings the total to the limit.
    for (int i = 0; i < sPhysics::kMaxBodies - 1; ++i)
        ASSERT_NE(create(static_cast<float>(i) * 30.0f), nullptr);
    // The pending list counts too.
    ASSERT_NE(create(0.0f, true), nullptr);
    const int32_t lastId = mPhysics->getLastBodyId();
    mark();
    // The refused shape is deleted here; the leak check would see it otherwise.
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(create(0.0f, true), nullptr);
    // A refused body uses up no id.
    EXPECT_EQ(mPhysics->getLastBodyId(), lastId);
    EXPECT_TRUE(contains(logSinceMark(), "sPhysics::createRigidBody: Too many bodies (1024)"))
        << logSinceMark();

    mPhysics->destroyWorld();
    EXPECT_TRUE(mPhysics->getPendingBodies().empty());
    mark();
    EXPECT_EQ(create(), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "sPhysics::createRigidBody: No world")) << logSinceMark();
    // Deferred, a body may wait without a world; a new world starts empty all the same.
    ASSERT_NE(create(0.0f, true), nullptr);
    mPhysics->addPendingBodies();
    // Without a world the drain keeps the body waiting and does not drop it; it is the rebuild
    // that clears the list.
    EXPECT_EQ(mPhysics->getPendingBodies().size(), 1u);
    mPhysics->rebuildWorld();
    EXPECT_TRUE(mPhysics->getPendingBodies().empty());
    mPhysics->addPendingBodies();
    EXPECT_EQ(bodyCount(*mPhysics), 0);
}

TEST_F(PhysicsWorld, PendingBodyRemovedByIdNeverEntersAWorld) {
    btRigidBody* pending = create(0.0f, true);
    Counter owner;
    mPhysics->addDebris({&Counter::onStep, &owner});
    mPhysics->requestRemove(sPhysics::getBodyId(*pending), &owner);
    // A pending body is taken off at once, without an update. Its owner's debris still waits for
    // update(), as it does for a body in the world.
    EXPECT_TRUE(mPhysics->getPendingBodies().empty());
    mPhysics->addPendingBodies();
    EXPECT_EQ(bodyCount(*mPhysics), 0);
    mPhysics->update();
    EXPECT_TRUE(mPhysics->getDebris().empty());
}

TEST_F(PhysicsWorld, WakePointIsCurrentForTheNextFrameOnly) {
    mPhysics->update();  // frame n's update
    // A new point is held back until the next update() makes it current, and the update after that
    // drops it, so each point is seen for one frame whenever in the frame it was added.
    mPhysics->addWakePoint({1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(mPhysics->getWakePoints().empty());
    mPhysics->update();  // frame n + 1
    ASSERT_EQ(mPhysics->getWakePoints().size(), 1u);
    EXPECT_EQ(mPhysics->getWakePoints()[0].y, 2.0f);
    mPhysics->update();  // frame n + 2
    EXPECT_TRUE(mPhysics->getWakePoints().empty());
}

TEST_F(PhysicsWorld, RebuiltWorldsAndShutdownLeaveNothingBehind) {
    // Bodies in the world, pending and queued for removal across two rebuilds and the
    // destructor; the leak check at exit finds anything left.
    for (int round = 0; round < 3; ++round) {
        create();
        create(0.0f, true);
        mPhysics->requestRemove(sPhysics::getBodyId(*create()), nullptr);
        mPhysics->rebuildWorld();
    }
    create();
    create(0.0f, true);
    EXPECT_EQ(bodyCount(*mPhysics), 1);
}

TEST_F(PhysicsWorld, EngineMatrixAndBodyTransformAgree) {
    // Three different angles keep the rotation from being symmetric, so a swap of rows and columns
    // cannot go unnoticed.
    Matrix m = Matrix::fromEulerDegrees({30.0f, 45.0f, 60.0f});
    m.r3 = Vec4(100.0f, -20.0f, 5.0f, 1.0f);
    btRigidBody* body = mPhysics->createRigidBody(box(), m, 1.0f, 8, 3, false);
    const btTransform& t = body->getWorldTransform();
    const Vec4* rows[3] = {&m.r0, &m.r1, &m.r2};
    for (int r = 0; r < 3; ++r) {
        const float engine[3] = {rows[r]->x, rows[r]->y, rows[r]->z};
        // The engine's rows are Bullet's columns, hence the swapped indices: the engine multiplies
        // a row vector from the left, Bullet a column vector from the right.
        for (int c = 0; c < 3; ++c) EXPECT_EQ(t.getBasis()[c][r], engine[c]) << r << "," << c;
    }
    EXPECT_EQ(t.getOrigin(), btVector3(100.0f, -20.0f, 5.0f));
    // A point through the engine matrix lands where Bullet's transform puts it.
    const Vec3 p = Vec3::transform({1.0f, 2.0f, 3.0f}, m);
    const btVector3 q = t * btVector3(1.0f, 2.0f, 3.0f);
    EXPECT_NEAR(p.x, q.x(), 1e-4f);
    EXPECT_NEAR(p.y, q.y(), 1e-4f);
    EXPECT_NEAR(p.z, q.z(), 1e-4f);
    EXPECT_EQ(Vx::toMatrix(t), m);
}

TEST_F(PhysicsWorld, DroppedBoxLandsWherePlainBulletPutsIt) {
    const Matrix start = at(0.0f, 500.0f, 0.0f);
    // Mass 0 makes the floor static, and with a half size of 100 around y -100 its top is at y 0.
    // Groups 1 and 8 are in each other's masks, 14 and 3, so the box and the floor collide.
    mPhysics->createRigidBody(box(100.0f), at(0.0f, -100.0f, 0.0f), 0.0f, 1, 14, false);
    btRigidBody* ours = mPhysics->createRigidBody(box(), start, 2.0f, 8, 3, false);

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    // Exact equality needs the same setup on both sides, from the broadphase bounds and gravity to
    // the inertia and the order in which the bodies are added.
    btAxisSweep3 broadphase(btVector3(-50000, -50000, -50000), btVector3(50000, 50000, 50000), 1024);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -980.0f, 0.0f));
    btBoxShape floorShape(btVector3(100.0f, 100.0f, 100.0f));
    btDefaultMotionState floorState(btTransform(btMatrix3x3::getIdentity(), btVector3(0.0f, -100.0f, 0.0f)));
    btRigidBody floor(0.0f, &floorState, &floorShape);
    world.addRigidBody(&floor, 1, 14);
    btBoxShape shape(btVector3(10.0f, 10.0f, 10.0f));
    btVector3 inertia;
    shape.calculateLocalInertia(2.0f, inertia);
    btDefaultMotionState state(btTransform(btMatrix3x3::getIdentity(), btVector3(0.0f, 500.0f, 0.0f)));
    btRigidBody plain(2.0f, &state, &shape, inertia);
    world.addRigidBody(&plain, 8, 3);

    // After 60 steps a free fall covers 980 / 3600 * 1830, about 498 units, so the box gets down
    // to the floor by the end.
    for (int i = 0; i < 60; ++i) {
        mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        world.stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    }
    // Without this, two boxes that both stayed in the air would also compare equal.
    EXPECT_LT(ours->getWorldTransform().getOrigin().y(), 500.0f);
    EXPECT_EQ(ours->getWorldTransform().getOrigin(), plain.getWorldTransform().getOrigin());
    EXPECT_EQ(Vx::toMatrix(ours->getWorldTransform()), Vx::toMatrix(plain.getWorldTransform()));
    // The bodies are locals declared after the world and destroyed before it, so they are taken
    // out first to leave it no dangling pointers.
    world.removeRigidBody(&plain);
    world.removeRigidBody(&floor);
}

}  // namespace
