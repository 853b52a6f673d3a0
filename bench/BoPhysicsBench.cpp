// One physics step of 1,000 stone bodies falling onto a floor: with their stage objects (pose
// read back, impact test, collision entry) against the same world read in a plain loop.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <memory>
#include <string>
#include <vector>

#include "collision/PhysicsMatrix.h"
#include "collision/sPhysics.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBoPhysics.h"

namespace {

constexpr int kStones = 1000;
constexpr int kColumns = 40;
constexpr float kSpacing = 60.0f;

// A stone of half size 10 at grid place i, 300 above the floor, turned a little.
Vx::Vec3 stonePlace(int i) {
    // Centres the grid on the origin: 12.5 is half of the 25 rows that 1,000 stones in 40 columns
    // make, so it has to change with either constant. Stone 0 lands at x = (0 - 20) * 60 = -1200,
    // z = -12.5 * 60 = -750, and stone 999 (column 39, row 24) at 1140 and 690.
    return {(static_cast<float>(i % kColumns) - kColumns * 0.5f) * kSpacing, 300.0f,
            (static_cast<float>(i / kColumns) - 12.5f) * kSpacing};
}

// Holds the physics and, for the stage run, the objects built on it. The destructor drops the
// objects while the physics still exists and gives it one last update() before it goes too.
struct StoneWorld {
    StoneWorld() {
        physics = std::make_unique<Vx::sPhysics>();
        physics->rebuildWorld();
    }
    ~StoneWorld() {
        objects.clear();
        physics->update();
    }
    // The time passed in equals the fixed step and one substep is the limit, so a call simulates
    // one step with nothing left over for the next.
    void step() const { physics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f); }
    // Bodies that never sleep, so every step does the same work.
    void keepAwake() const {
        // Reaches just the bodies already in the world's array, so it is called after the last
        // body has been added. The static floor is left as it is.
        btCollisionObjectArray& all = physics->getWorld()->getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            if (!all[i]->isStaticObject()) all[i]->setActivationState(DISABLE_DEACTIVATION);
        }
    }

    std::unique_ptr<Vx::sPhysics> physics;
    std::vector<std::unique_ptr<cBgObjectBox>> objects;
};

void BM_BoPhysicsStep(benchmark::State& state) {
    StoneWorld world;
    auto floor = std::make_unique<cBgObjectBox>();
    floor->mPosition = Vx::Vec3(0.0f, -100.0f, 0.0f);
    // This scale answers to the baseline's half extents of 3000, 100 and 3000, as the stones' 0.1
    // does to 10. With the centre at y = -100 the floor's top lies at y = 0.
    floor->mScale = Vx::Vec3(30.0f, 1.0f, 30.0f);
    floor->mpPhysics = std::make_unique<cBoPhysics>(floor.get());
    floor->updateTransform();
    floor->mpPhysics->createRigidBody();
    world.objects.push_back(std::move(floor));
    for (int i = 0; i < kStones; ++i) {
        auto stone = std::make_unique<cBgObjectBox>();
        stone->mBgMaterial = iBgObject::BGMAT_STONE;
        stone->mPosition = stonePlace(i);
        stone->mRotation = Vx::Vec3(10.0f, static_cast<float>(i % 90), 5.0f);
        stone->mScale = Vx::Vec3(0.1f, 0.1f, 0.1f);
        stone->mpPhysics = std::make_unique<cBoPhysics>(stone.get());
        stone->mpPhysics->mMass = 1.0f;
        stone->mpPhysics->mRestitution = 0.5f;
        stone->updateTransform();
        stone->mpPhysics->createRigidBody();
        world.objects.push_back(std::move(stone));
    }
    // keepAwake() walks the world's array, so pending bodies have to be in it first.
    world.physics->addPendingBodies();
    world.keepAwake();
    for (auto _ : state) {
        world.step();
        world.physics->runDebris();
        // The floor is in this list as well, so 1,001 objects are updated after a step.
        for (auto& object : world.objects) object->mpPhysics->update();
    }
    benchmark::DoNotOptimize(world.objects.back()->mPosition);
}
BENCHMARK(BM_BoPhysicsStep)->Unit(benchmark::kMillisecond);

void BM_BoPhysicsStep_Baseline(benchmark::State& state) {
    StoneWorld world;
    Vx::Matrix floorPose;
    floorPose.r3 = Vx::Vec4(0.0f, -100.0f, 0.0f, 1.0f);
    world.physics->createRigidBody(new btBoxShape(btVector3(3000.0f, 100.0f, 3000.0f)), floorPose, 0.0f, 1,
                                   14, false);
    std::vector<btRigidBody*> bodies;
    for (int i = 0; i < kStones; ++i) {
        // Same angles as the stage objects get, so both runs drop their stones at the same tilt.
        // The translation row r3 is filled in afterwards.
        Vx::Matrix pose = cBoPhysics::rotationOf(Vx::Vec3(10.0f, static_cast<float>(i % 90), 5.0f), false);
        const Vx::Vec3 p = stonePlace(i);
        pose.r3 = Vx::Vec4(p.x, p.y, p.z, 1.0f);
        btRigidBody* body = world.physics->createRigidBody(new btBoxShape(btVector3(10.0f, 10.0f, 10.0f)),
                                                           pose, 1.0f, 2, 15, false);
        body->setRestitution(0.5f);
        body->setFriction(0.5f);
        bodies.push_back(body);
    }
    world.keepAwake();
    std::vector<Vx::Vec3> positions(kStones), angles(kStones), velocities(kStones), previous(kStones);
    std::vector<uint8_t> impacts(kStones);
    for (auto _ : state) {
        world.step();
        for (int i = 0; i < kStones; ++i) {
            const btRigidBody& body = *bodies[static_cast<size_t>(i)];
            const Vx::Matrix pose = Vx::toMatrix(body.getWorldTransform());
            angles[static_cast<size_t>(i)] = cBoPhysics::anglesOf(pose, false);
            const Vx::Vec3 p(pose.r3.x, pose.r3.y, pose.r3.z);
            const btVector3& v = body.getLinearVelocity();
            const Vx::Vec3 velocity(v.x(), v.y(), v.z());
            // The impact test takes last step's velocity and the distance moved since, so it has
            // to run before the arrays are overwritten below.
            impacts[static_cast<size_t>(i)] = cBoPhysics::isImpact(velocities[static_cast<size_t>(i)],
                                                                   p - positions[static_cast<size_t>(i)]);
            previous[static_cast<size_t>(i)] = positions[static_cast<size_t>(i)];
            positions[static_cast<size_t>(i)] = p;
            velocities[static_cast<size_t>(i)] = velocity;
        }
    }
    benchmark::DoNotOptimize(angles.data());
    benchmark::DoNotOptimize(impacts.data());
}
BENCHMARK(BM_BoPhysicsStep_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
