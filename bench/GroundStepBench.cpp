// The characters' ground and movement steps against the same work done directly.
//
// BM_GroundStep: one frame's ground jobs of the post-process pass and the phase-C ground step
// for 200 characters standing on a stage of 2,048 triangles, with job threads; the baseline
// casts the same ceiling and floor rays straight on the stage's grid and does the same snap
// arithmetic in a plain loop on one thread. Both count the process's CPU time.
//
// BM_MovementStep: 200 characters' movement step with two live velocities and a move target,
// against the same sums over plain structs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchDataFolder.h"
#include "BenchTerrain.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "collision/cResourceCollisionGrid.h"
#include "file/sFile.h"
#include "math/ScalarMath.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;
using Vx::Vec3;

constexpr int kCharacters = 200;
using Floor = yoha::bench::BenchStageFloor;
constexpr float kSpan = Floor::kSpan;
constexpr float kHeight = 100.0f;
const char* const kKinds[] = {"Villager"};

// 200 "Villager" characters (height 100) standing at random points of the stage, the stage the
// current one, in a scheduler with the given processors.
struct GroundWorld {
    explicit GroundWorld(uint32_t processors) {
        data.writeEnemyRecords(kKinds);
        tasks = std::make_unique<Vx::sTask>(processors);
        timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        timer->mFixedDelta = 1.0f;
        file = std::make_unique<Vx::sFile>(1);
        characters = std::make_unique<sCharacter>();
        characters->setupDatabase();
        if (cChrDatabase* record = characters->findDatabase(Vx::hashString("Villager"))) record->mHeight = 100;
        stages = std::make_unique<sBg>();
        grid = Floor::makeGrid();
        database.mName = "Ground";
        stage = new tBg(database);
        stages->addTask(stage);
        stage->setStaticGrid(grid.get());
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> place(200.0f, kSpan - 200.0f);
        for (int i = 0; i < kCharacters; ++i) {
            cChrCreateParamPlayer param("Villager");
            param.mCtrl = iChrCreateParam::CTRL_PLAIN;
            const float x = place(rng), z = place(rng);
            param.mPos = Vec3(x, Floor::heightAt(x, z), z);
            param.mGround = 3;
            tCharacter* made = characters->createCharacterInstance(param);
            made->setFrameDelta(1.0f);
            all.push_back(made);
        }
        tasks->applyAdds();
    }
    ~GroundWorld() {
        stages->killTasks();
        characters.reset();
        tasks.reset();
        stages.reset();
        file.reset();
        timer.reset();
    }

    BenchDataFolder data;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<sCharacter> characters;
    std::unique_ptr<sBg> stages;
    cBgDatabase database;
    std::unique_ptr<Grid> grid;
    tBg* stage = nullptr;
    std::vector<tCharacter*> all;
};

void groundStepJob(void* object) {
    static_cast<tCharacter*>(object)->updateGround();
}

void BM_GroundStep(benchmark::State& state) {
    GroundWorld world(4);
    for (auto _ : state) {
        tChrPostProcess::runGroundJobs(world.all);
        for (tCharacter* character : world.all) world.tasks->addJob(character, &groundStepJob);
        world.tasks->runJobs(false);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_GroundStep)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_GroundStep_Baseline(benchmark::State& state) {
    GroundWorld world(1);
    struct FEET_T {
        Vec3 mPos;
        Vec3 mGround;
    };
    std::vector<FEET_T> feet;
    for (tCharacter* character : world.all) feet.push_back({character->getPosition(), Vec3()});
    const Grid& grid = *world.grid;
    for (auto _ : state) {
        for (FEET_T& f : feet) {
            Grid::RAY_QUERY_T up;
            up.mRay = {f.mPos, Vec3(0, 1, 0)};
            up.mLength = kHeight;
            float top = f.mPos.y + kHeight;
            const Grid::RAY_RESULT_T ceiling = grid.raycast(up);
            if (ceiling.mDistance < Grid::kNoHit) top = std::min(top, ceiling.mPosition.y);
            Grid::RAY_QUERY_T down;
            down.mRay = {Vec3(f.mPos.x, top, f.mPos.z), Vec3(0, -1, 0)};
            down.mLength = 10000000.0f;
            const Grid::RAY_RESULT_T floor = grid.raycast(down);
            if (floor.mDistance < Grid::kNoHit) {
                f.mGround = floor.mPosition;
                const bool gentle =
                    std::fabs(1.5707964f - std::atan2(floor.mNormal.y, floor.mNormal.x)) < 1.0471976f;
                if (gentle && std::fabs(f.mPos.y - f.mGround.y) < 40.0f) f.mPos.y = f.mGround.y;
            }
            // The landing test of the ground step.
            if ((f.mPos.y - f.mGround.y) < 20.0f) f.mPos.y = std::max(f.mPos.y, f.mGround.y);
        }
        benchmark::DoNotOptimize(feet.data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_GroundStep_Baseline)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// Walking in circles: a move target ahead that is moved back before it is reached, a
// locomotion speed along the yaw and a small upward speed cancelled by gravity each frame.
void setUpWalk(tCharacter& character, int i) {
    character.getVelocity(0)->setSpeed(2.0f);
    character.getVelocity(1)->setSpeed(0.5f);
    character.mMoveTarget->reset();
    character.mMoveTarget->mbSteeringOff = false;
    character.mMoveTarget->addPoint(character.getPosition() + Vec3(500.0f, 0.0f, 300.0f + i));
}

void BM_MovementStep(benchmark::State& state) {
    GroundWorld world(1);
    world.stages->killTasks();  // the fall reset's stage read is not part of this measure
    for (int i = 0; i < kCharacters; ++i) setUpWalk(*world.all[i], i);
    int frame = 0;
    for (auto _ : state) {
        for (tCharacter* character : world.all) character->updatePosition();
        if (++frame == 100) {
            state.PauseTiming();
            frame = 0;
            for (int i = 0; i < kCharacters; ++i) setUpWalk(*world.all[i], i);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_MovementStep)->Unit(benchmark::kMicrosecond);

// The same sums over plain structs: two components, the move target's clamp, turn and speed.
void BM_MovementStep_Baseline(benchmark::State& state) {
    struct MOVER_T {
        Vec3 mPos;
        float mYaw = -90.0f;
        float mSpeed[2] = {2.0f, 0.5f};
        Vec3 mTarget;
        Vx::Vec2 mPrev;
    };
    std::vector<MOVER_T> movers(kCharacters);
    const auto setUp = [&movers] {
        for (int i = 0; i < kCharacters; ++i) {
            movers[i] = MOVER_T();
            movers[i].mPos = Vec3(static_cast<float>(i), 0.0f, 0.0f);
            movers[i].mTarget = movers[i].mPos + Vec3(500.0f, 0.0f, 300.0f + i);
        }
    };
    setUp();
    int frame = 0;
    for (auto _ : state) {
        for (MOVER_T& m : movers) {
            Vec3 d;
            const float rad = m.mYaw * 0.017453292f;
            d.x -= std::sin(rad) * m.mSpeed[0];
            d.z -= std::cos(rad) * m.mSpeed[0];
            d.y += m.mSpeed[1];
            const float step = std::sqrt(d.x * d.x + d.z * d.z);
            const float tx = m.mTarget.x - m.mPos.x, tz = m.mTarget.z - m.mPos.z;
            if (std::sqrt(tx * tx + tz * tz) <= step) {
                d.x = tx;
                d.z = tz;
            }
            m.mPos = m.mPos + d;
            const float dx = m.mTarget.x - m.mPos.x, dz = m.mTarget.z - m.mPos.z;
            const float length = std::sqrt(dx * dx + dz * dz);
            const Vx::Vec2 n = length >= 1e-5f ? Vx::Vec2(dx / length, dz / length) : Vx::Vec2(dx, dz);
            if (m.mPrev.x * m.mPrev.x + m.mPrev.y * m.mPrev.y < 1e-5f) m.mPrev = n;
            if (m.mPrev.x * n.x + m.mPrev.y * n.y > 0.0f) {
                const float t = Vx::wrapAngleDeg(m.mYaw);
                float u = std::atan2(-n.y, n.x) * 57.295776f - 90.0f;
                if (std::fabs(t - u) >= 180.0f) u += u > t ? -360.0f : 360.0f;
                m.mYaw = t + (u - t) * 0.2f;
            }
        }
        benchmark::DoNotOptimize(movers.data());
        if (++frame == 100) {
            state.PauseTiming();
            frame = 0;
            setUp();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_MovementStep_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
