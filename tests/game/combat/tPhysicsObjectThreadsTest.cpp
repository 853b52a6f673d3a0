#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <memory>

#include "combat/sPhysics.h"
#include "combat/tPhysicsObject.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace {

using Piece = tPhysicsObject::PIECE_T;

constexpr int kJobs = 8;
constexpr int kRounds = 20;

struct Shared {
    ::sPhysics* physics;
    tPhysicsObject* object;
};

// Job 0 is the object's own update, which removes the pieces that have faded (they fade at their
// third update); the others spawn pieces, and make and queue the removal of loose bodies.
void job(void* object, uint64_t index) {
    auto* shared = static_cast<Shared*>(object);
    if (index == 0) {
        for (int i = 0; i < kRounds * 3; ++i) shared->object->updateA();
        return;
    }
    for (int i = 0; i < kRounds; ++i) {
        tPhysicsObject::SPAWN_T request;
        request.mCount = 3;
        request.mScatterRadius.set(0.0f, 500.0f);
        request.mImpulse.set(0.0f, 10.0f);
        request.mFadeStart = 1;
        Piece::createRigidbody(shared->object, request);
        Vx::Matrix at;
        at.r3 = Vx::Vec4(static_cast<float>(index) * 100.0f, 0.0f, 0.0f, 1.0f);
        btRigidBody* loose = shared->physics->createRigidBody(new btBoxShape(btVector3(5, 5, 5)), at, 1.0f, 8,
                                                              3, (i & 1) != 0);
        shared->physics->requestRemove(Vx::sPhysics::getBodyId(*loose), nullptr);
        shared->physics->addWakePoint(at.getTranslation());
    }
}

TEST(PhysicsObjectThreads, PiecesAreCreatedFromJobThreadsWhileRemovalsAreQueued) {
    Vx::cRandomPool random(kJobs, 77);
    Vx::sTask scheduler(kJobs);
    ::sPhysics physics;
    physics.rebuildWorld();
    auto object = std::make_unique<tPhysicsObject>("Rock", 1u, std::vector<std::shared_ptr<Vx::cModel>>{});
    Shared shared{&physics, object.get()};

    for (uint64_t i = 0; i < kJobs; ++i) scheduler.addJob(&shared, job, i);
    scheduler.runJobs(false);

    // Every loose body was taken out (or never entered a world); the pieces left go with three
    // more updates of their own.
    physics.update();
    const int pieces = static_cast<int>(object->getPieceCount());
    EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), pieces);
    EXPECT_TRUE(physics.getPendingBodies().empty());
    EXPECT_EQ(physics.getWakePoints().size(), static_cast<size_t>((kJobs - 1) * kRounds));
    for (int i = 0; i < 3; ++i) object->updateA();
    physics.update();
    EXPECT_EQ(object->getPieceCount(), 0u);
    EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), 0);
    EXPECT_TRUE(physics.getDebris().empty());
    EXPECT_EQ(physics.getLastBodyId(), (kJobs - 1) * kRounds * 4);
}

}  // namespace
