// One frame of the shikon pickups: 64 of them spun, bobbed and tested against the heroine,
// who stands outside all of them; against a plain loop over 64 positions doing the same
// distance test, turn and bob.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "math/Matrix.h"
#include "stage/cBgShikonManager.h"
#include "state/sSpec.h"

namespace {

// Sets both the database rows and the baseline's array, so the two benchmarks handle the same
// number of pickups.
constexpr int kPickups = 64;

struct ShikonWorld {
    ShikonWorld() {
        spec = std::make_unique<sSpec>();
        cSpecDb& db = *spec->getDb();
        for (int i = 0; i < kPickups; ++i) {
            // The rows are registered before the manager is created below, and the benchmark then
            // checks that 64 pickups came out of it.
            cSpecDb::REQUIREMENT_ITEM_T row{db.registDatabase(
                makeDatabaseEntry(5, "Shikon" + std::to_string(i), static_cast<uint16_t>(i)))};
            row.mRequirements[0] = 1;
            db.mRequirementList.push_back(row);
        }
        characters = std::make_unique<sCharacter>();
        heroine = std::make_unique<tPlayer>();
        heroine->mPlayerNo = 0;
        // At a height of 5000 she is far above the pickups, so no frame collects one and the
        // workload stays constant.
        heroine->setPosition(Vx::Vec3(0.0f, 5000.0f, 0.0f));
        characters->getTeam(0).add(heroine.get());
        manager = cBgShikonManager::create(Vx::Matrix::identity, Vx::Vec2(100.0f, 400.0f));
    }
    ~ShikonWorld() {
        // The order matters: the manager goes first, and the team drops its raw pointer before the
        // heroine it points to is freed.
        manager.reset();
        characters->getTeam(0).clear();
        heroine.reset();
        characters.reset();
        spec.reset();
    }
    std::unique_ptr<sSpec> spec;
    std::unique_ptr<sCharacter> characters;
    std::unique_ptr<tPlayer> heroine;
    std::unique_ptr<cBgShikonManager> manager;
};

void BM_ShikonUpdate(benchmark::State& state) {
    ShikonWorld world;
    // The count is checked before timing because items processed assumes kPickups, and back()
    // needs a list that is not empty.
    if (!world.manager || world.manager->getPickups().size() != kPickups) {
        state.SkipWithError("pickups not placed");
        return;
    }
    for (auto _ : state) {
        world.manager->update(1.0f);
        benchmark::DoNotOptimize(world.manager->getPickups().back()->mWorld);
    }
    state.SetItemsProcessed(state.iterations() * kPickups);
}

void BM_ShikonUpdate_Baseline(benchmark::State& state) {
    struct PICKUP_T {
        Vx::Vec3 mBase;
        float mYaw;
        Vx::Matrix mWorld;
    };
    std::array<PICKUP_T, kPickups> pickups{};
    for (int i = 0; i < kPickups; ++i) {
        const float a = static_cast<float>(i) * 0.3f;
        // Places the pickups on a circle of radius 250, 0.3 radians apart.
        pickups[i].mBase = Vx::Vec3(std::sin(a) * 250.0f, 0.0f, std::cos(a) * 250.0f);
        pickups[i].mYaw = a;
    }
    const Vx::Vec3 heroine(0.0f, 5000.0f, 0.0f);
    float time = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kPickups; ++i) {
            PICKUP_T& p = pickups[i];
            const float dx = heroine.x - p.mBase.x;
            const float dz = heroine.z - p.mBase.z;
            // 1600 is a reach of 40 squared, which avoids a square root. Here the height
            // difference is 5000, so the first test fails, the continue is not taken and each
            // pickup is turned and bobbed.
            if (std::fabs(heroine.y - p.mBase.y) < 100.0f && dx * dx + dz * dz <= 1600.0f) continue;
            // The index shifts the phase so pickups do not move in step. For i = 2 and time = 5, s
            // is 79: the yaw gains 0.79 and the bob is sin(2.37) * 10, about 7, so the height is
            // base + 82.
            const float s = static_cast<float>(i) * 37.0f + time;
            const Vx::Matrix turn = Vx::Matrix::fromAxisAngle(Vx::Vec3(0.0f, 1.0f, 0.0f), p.mYaw + s * 0.01f);
            // The first three rows hold the rotation and the fourth the position with w = 1.
            p.mWorld.r0 = turn.r0;
            p.mWorld.r1 = turn.r1;
            p.mWorld.r2 = turn.r2;
            p.mWorld.r3 =
                Vx::Vec4(p.mBase.x, p.mBase.y + 75.0f + std::sin(s * 0.03f) * 10.0f, p.mBase.z, 1.0f);
        }
        // Advances by the same 1.0f that the measured update() receives per frame.
        time += 1.0f;
        benchmark::DoNotOptimize(pickups.back().mWorld);
    }
    state.SetItemsProcessed(state.iterations() * kPickups);
}

}  // namespace

BENCHMARK(BM_ShikonUpdate);
BENCHMARK(BM_ShikonUpdate_Baseline);
