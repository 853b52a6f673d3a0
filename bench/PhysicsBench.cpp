#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btMotionState.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "combat/sPhysics.h"
#include "combat/tPhysicsObject.h"
#include "flow/tPhysics.h"
#include "system/cRandomPool.h"

namespace {

constexpr int kPieces = 300;
// One spawn request makes at most 255 pieces (its count is a byte).
constexpr int kPiecesPerRequest = 150;
static_assert(kPieces % kPiecesPerRequest == 0);
// Five seconds of simulation: the boxes fall, land, tumble and come to rest.
constexpr int kSteps = 300;

Vx::Matrix at(float x, float y, float z) {
    Vx::Matrix m;
    m.r3 = Vx::Vec4(x, y, z, 1.0f);
    return m;
}

// 300 boxes scattered above a static floor, made as breakable pieces with a seeded pool, so the
// two benchmarks step the same scene.
struct Scene {
    Vx::cRandomPool random{1, 4242};
    ::sPhysics physics;
    std::unique_ptr<tPhysicsObject> object;

    Scene() {
        physics.rebuildWorld();
        physics.createRigidBody(new btBoxShape(btVector3(2000, 100, 2000)), at(0, -100, 0), 0.0f, 1, 14,
                                false);
        // Model entries without models: the callbacks collect their matrices as for a drawn
        // model.
        std::vector<std::shared_ptr<Vx::cModel>> models(2);
        object = std::make_unique<tPhysicsObject>("Bench", 1u, models);
        tPhysicsObject::SPAWN_T request;
        request.mCount = kPiecesPerRequest;
        request.mMatrix = at(0, 400, 0);
        request.mMatrix.r3.w = std::numeric_limits<float>::quiet_NaN();
        request.mScatterBox = {800.0f, 300.0f, 800.0f};
        request.mImpulse.set(0.0f, 20.0f);
        request.mSpin.set(0.5f, 1.0f);
        for (int i = 0; i < kPieces / kPiecesPerRequest; ++i)
            tPhysicsObject::PIECE_T::createRigidbody(object.get(), request);
        for (tPhysicsObject::PIECE_T* piece : object->getPieces()) piece->mbOutside = 0;
    }
    ~Scene() { object.reset(); }
};

void BM_PhysicsStep(benchmark::State& state) {
    Scene scene;
    tPhysics task;
    for (auto _ : state) {
        task.updateA();
        // The objects' own update empties the lists each frame.
        for (tPhysicsObject::MODEL_T& model : scene.object->mModels) model.mMatrices.clear();
    }
    state.SetItemsProcessed(state.iterations() * kPieces);
}
BENCHMARK(BM_PhysicsStep)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep_Baseline(benchmark::State& state) {
    Scene scene;
    btDiscreteDynamicsWorld* world = scene.physics.getWorld();
    for (auto _ : state) world->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * kPieces);
}
BENCHMARK(BM_PhysicsStep_Baseline)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

constexpr int kBodies = 500;
constexpr int kRemoved = 50;

// 500 boxes in the world; each iteration takes out every tenth body of the list and, untimed,
// puts as many new ones back, so the bodies taken move through the world's array.
struct RemoveScene {
    Vx::sPhysics physics;
    std::vector<btRigidBody*> bodies;

    RemoveScene() {
        physics.rebuildWorld();
        for (int i = 0; i < kBodies; ++i) bodies.push_back(make(i));
    }
    btRigidBody* make(int i) {
        return physics.createRigidBody(
            new btBoxShape(btVector3(5, 5, 5)),
            at(static_cast<float>(i % 50) * 30.0f, 0.0f, static_cast<float>(i / 50) * 30.0f), 1.0f, 8, 3,
            false);
    }
    // The bodies to take out this round, and new ones in their places of the list.
    std::vector<btRigidBody*> takeOut(int round) {
        std::vector<btRigidBody*> out;
        for (int k = 0; k < kRemoved; ++k) {
            const int i = (k * 10 + round) % kBodies;
            out.push_back(bodies[i]);
            bodies[i] = nullptr;
        }
        return out;
    }
    void refill() {
        for (int i = 0; i < kBodies; ++i) {
            if (!bodies[i]) bodies[i] = make(i);
        }
    }
};

void BM_PhysicsRemove(benchmark::State& state) {
    RemoveScene scene;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (btRigidBody* body : scene.takeOut(round++)) {
            scene.physics.requestRemove(Vx::sPhysics::getBodyId(*body), nullptr);
        }
        state.ResumeTiming();
        scene.physics.update();
        state.PauseTiming();
        scene.refill();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRemoved);
}
BENCHMARK(BM_PhysicsRemove)->Unit(benchmark::kMicrosecond);

void BM_PhysicsRemove_Baseline(benchmark::State& state) {
    RemoveScene scene;
    btDiscreteDynamicsWorld* world = scene.physics.getWorld();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<btRigidBody*> out = scene.takeOut(round++);
        state.ResumeTiming();
        // The update's work takes the manager's lock once; so does this.
        Vx::cScopedLock lock(scene.physics);
        for (btRigidBody* body : out) {
            world->removeRigidBody(body);
            delete body->getMotionState();
            delete body->getCollisionShape();
            delete body;
        }
        state.PauseTiming();
        scene.refill();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRemoved);
}
BENCHMARK(BM_PhysicsRemove_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
