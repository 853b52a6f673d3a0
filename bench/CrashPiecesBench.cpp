// One physics step of 50 broken rocks (800 pieces): the pieces' post-step callbacks rebuilding
// their instance lists and the pieces' own updates (view test, removal), against the same
// world with the same bodies stepped alone.
#include <benchmark/benchmark.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "AllocCounter.h"
#include "collision/sPhysics.h"
#include "event/cEvComCrash.h"
#include "event/cEventObject.h"
#include "event/iCrashObject.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/cBgObjectBox.h"
#include "system/JsonGetters.h"

namespace {

constexpr int kRocks = 50;

// Builds the broken rocks in a world of their own. The random source and the crash database are
// shared by all iCrashObject users, so the constructor sets them and the destructor clears them;
// only one RockField should exist at a time.
struct RockField {
    RockField() {
        physics = std::make_unique<Vx::sPhysics>();
        physics->rebuildWorld();
        // Without gravity the pieces don't fall, and only the motion from the break carries them.
        physics->getWorld()->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        cameras = std::make_unique<Vx::sCamera>(1280, 720);
        camera = std::make_unique<Vx::tCamera>(0);
        cameras->registCamera(camera.get());
        cameras->setCurrent(0);
        // Far enough back that every piece stays in view for the whole run.
        camera->mPosition = Vx::Vec3(0.0f, 0.0f, -400000.0f);
        camera->mTarget = Vx::Vec3(0.0f, 0.0f, 0.0f);
        camera->updateMatrices();
        uint32_t seed = 99;
        // The seed starts at 99 in each RockField and the arithmetic wraps at 32 bits, so both
        // benchmarks draw the same numbers and break the rocks alike.
        iCrashObject::setRandomSource([seed]() mutable { return seed = seed * 1664525u + 1013904223u; });
        const std::string text =
            R"({"Model":{"CrashObject":[{"Type":"Rock","Objects":[{"mSize":"6,6,6","mMass":"3",)"
            R"("mRadius":"5,10","mForce":"300,400"}]}]}})";
        picojson::value root;
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        // The database must be loaded before the first crash() below; clearing it first leaves
        // only this one rock entry.
        iCrashObject::clearDatabase();
        iCrashObject::loadDatabase(root, "bench");
        for (int i = 0; i < kRocks; ++i) {
            auto rock = std::make_unique<cBgObjectBox>();
            // Ten rocks to a row, 400 apart, with integer division for the row: rock 23 stands at
            // (1200, 800, 0).
            rock->mPosition =
                Vx::Vec3(static_cast<float>(i % 10) * 400.0f, static_cast<float>(i / 10) * 400.0f, 0.0f);
            rock->updateTransform();
            rock->mpEventObject = std::make_unique<cEventObject>(rock.get(), cEventObject::OWNER_BG);
            auto crash = std::make_unique<cEvComCrash>(rock->mpEventObject.get());
            crash->mCrashType = cEvComCrash::CRASH_ROCK;
            // The raw pointer is taken before the move. The event object then owns the component,
            // so the pointers in crashes hold only as long as the rocks do.
            crashes.push_back(crash.get());
            rock->mpEventObject->addComponent(std::move(crash));
            crashes.back()->crash();
            rocks.push_back(std::move(rock));
        }
        physics->addPendingBodies();
        btCollisionObjectArray& all = physics->getWorld()->getCollisionObjectArray();
        // Keeps Bullet from putting slow bodies to sleep, which would make later steps cheaper. It
        // has to follow addPendingBodies(), because the loop reaches only bodies already in the
        // world.
        for (int i = 0; i < all.size(); ++i) all[i]->setActivationState(DISABLE_DEACTIVATION);
    }
    ~RockField() {
        // The rocks go first, while the physics world and the cameras still exist, and the physics
        // update follows their removal.
        rocks.clear();
        physics->update();
        iCrashObject::setRandomSource({});
        iCrashObject::clearDatabase();
        // Members are destroyed in reverse order, camera before cameras, so the camera must leave
        // the list here.
        cameras->unlistCamera(camera.get());
    }
    // The time step equals the fixed step and at most one substep is allowed, so each call
    // advances the simulation by a single substep.
    void step() const { physics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f); }

    std::unique_ptr<Vx::sPhysics> physics;
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::tCamera> camera;
    std::vector<std::unique_ptr<cBgObjectBox>> rocks;
    std::vector<cEvComCrash*> crashes;
};

void BM_CrashPieces_Step(benchmark::State& state) {
    RockField field;
    // The instance lists grow in the first callbacks; the measured frames reuse them.
    for (int i = 0; i < 2; ++i) {
        field.step();
        field.physics->runDebris();
    }
    yoha::bench::runFramesCountingAllocs(state, [&field] {
        field.step();
        field.physics->runDebris();
        // Updates run after the step and the debris pass, so they work on this frame's positions.
        for (cEvComCrash* crash : field.crashes) crash->update(1.0f);
    });
    // Read after the run. The baseline reports the same counter, and a lower number here would
    // mean that pieces were removed and the two loads differ.
    state.counters["bodies"] = static_cast<double>(field.physics->getWorld()->getNumCollisionObjects());
}
BENCHMARK(BM_CrashPieces_Step)->Unit(benchmark::kMillisecond);

// Steps the same bodies but leaves out runDebris() and the crash updates, so the difference
// between the two times is roughly their cost.
void BM_CrashPieces_Step_Baseline(benchmark::State& state) {
    RockField field;
    for (auto _ : state) field.step();
    state.counters["bodies"] = static_cast<double>(field.physics->getWorld()->getNumCollisionObjects());
}
BENCHMARK(BM_CrashPieces_Step_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
