// One frame of a stage's grass field (65,535 blades in 64 x 64 cells, half of them behind the
// camera, a four-entry thinning table) against the same culling and thinning over plain
// arrays; and one processor snow step of 2048 flakes against the same arithmetic in a plain
// loop.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/cResourceGrass.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "grass/cGrassWriter.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgGrass.h"
#include "stage/iBgObject.h"
#include "stage/tBg.h"
#include "stage/tWRSnow.h"
#include "system/Hash.h"
#include "system/cRandom.h"
#include "system/sTimer.h"

namespace {

using Vx::Vec3;

// 64 x 64 cells of 16 blades would make 65,536, one more than a u16 can count, so raising the side
// or the blades per cell breaks the u16 blade ids.
constexpr uint16_t kSide = 64;
constexpr float kCell = 100.0f;

// An occluder that hides nothing, so every cell's turn runs the whole test.
class OpenOccluder : public iBgObject {
public:
    // Must be true for the object to count as an occluder, while markOccluded leaves all eight
    // corner flags as the caller set them.
    bool hasOccluder() const override { return true; }
    void markOccluded(const Vec3 (&)[8], bool (&)[8]) const override {}
};

// Each grass bench builds its own scene, so both start from the same field, camera and table.
// Member order matters: mDatabase is declared before the mStage that refers to it, and mBytes
// before the mResource built over its data, so both outlive their users.
struct GRASS_SCENE_T {
    std::unique_ptr<Vx::sTimer> mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
    std::unique_ptr<Vx::sCamera> mCameras = std::make_unique<Vx::sCamera>(1280, 720);
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<cBgDatabase> mDatabase = std::make_unique<cBgDatabase>();
    std::unique_ptr<tBg> mStage;
    OpenOccluder mOccluder;
    std::vector<uint8_t> mBytes;
    std::unique_ptr<Vx::cResourceGrass> mResource;
    std::vector<cBgGrass::THINNING_T> mThinning;

    GRASS_SCENE_T() {
        yoha::tools::GRASS_DESC_T desc;
        desc.columns = kSide;
        desc.rows = kSide;
        uint32_t blade = 0;
        for (uint16_t r = 0; r < kSide; ++r) {
            for (uint16_t c = 0; c < kSide; ++c) {
                yoha::tools::GRASS_CELL_DESC_T cell;
                // Bounds run min x, min z, max x, max z: row 2, column 3 gives 300, 200, 400, 300.
                cell.bounds[0] = c * kCell;
                cell.bounds[1] = r * kCell;
                cell.bounds[2] = (c + 1) * kCell;
                cell.bounds[3] = (r + 1) * kCell;
                // 16 blades a cell, the last cell one short: a u16 counts 65,535 at most.
                const uint16_t count = (r == kSide - 1 && c == kSide - 1) ? 15 : 16;
                for (uint16_t b = 0; b < count; ++b) {
                    // Blades sit on a 4 x 4 lattice at the centres of 25-unit squares. Blade 6 of
                    // a cell has b % 4 = 2 and b / 4 = 1, so it stands 62.5 along x and 37.5 along
                    // z from the cell's corner.
                    const float x = c * kCell + (b % 4 + 0.5f) * kCell / 4.0f;
                    const float z = r * kCell + (b / 4 + 0.5f) * kCell / 4.0f;
                    desc.blades.push_back(yoha::tools::makeGrassBlade(x, 0.0f, z, 1.0f, 0));
                    // Ids run on across cells and end at 65,534, so the narrowing cast loses
                    // nothing.
                    cell.indices.push_back(static_cast<uint16_t>(blade++));
                }
                desc.cells.push_back(std::move(cell));
            }
        }
        mBytes = yoha::tools::writeGrass(desc);
        mResource = std::make_unique<Vx::cResourceGrass>(mBytes.data(), mBytes.size(), "Grass00.grs");
        mCamera = std::make_unique<Vx::tCamera>(0);
        // The eye stands over the middle of the 6,400-unit field and looks along +x, which leaves
        // the columns below x = 3200 behind it. The matrices are updated only after both points
        // are set.
        mCamera->mPosition = Vec3(3200.0f, 300.0f, 3200.0f);
        mCamera->mTarget = Vec3(6400.0f, 0.0f, 3200.0f);
        mCamera->updateMatrices();
        mDatabase->mName = "Field";
        mDatabase->mNameHash = Vx::hashString("Field");
        mStage = std::make_unique<tBg>(*mDatabase);
        mStage->registerObject(tBg::kRegistrationOccluder, &mOccluder);
        // Farthest entry first, because the lookup stops at the first distance the blade reaches.
        // Distances are stored squared to spare a square root per blade.
        for (const auto& [distance, step] :
             {std::pair{4000.0f, 16}, {3000.0f, 8}, {2400.0f, 4}, {1800.0f, 2}})
            mThinning.push_back({distance * distance, static_cast<uint8_t>(step)});
    }
};

void BM_GrassUpdate(benchmark::State& state) {
    GRASS_SCENE_T scene;
    cBgGrass grass(scene.mResource.get());
    grass.buildCells();
    grass.mThinning = scene.mThinning;
    for (auto _ : state) {
        // The scene's clock is stopped, so the frame number is advanced by hand; the occlusion
        // turns rotate with it.
        ++scene.mTimer->mFrameCount;
        grass.update(scene.mStage.get());
        benchmark::DoNotOptimize(grass.getVisible().data());
    }
    // Taken from the last frame; the baseline reports the same counter, so a difference shows that
    // the two no longer do equal work.
    state.counters["visible"] = static_cast<double>(grass.getVisible().size());
}
BENCHMARK(BM_GrassUpdate);

// The same cells as plain boxes, ids and positions; the same planes, turns and table.
void BM_GrassUpdate_Baseline(benchmark::State& state) {
    GRASS_SCENE_T scene;
    struct BOX_T {
        Vec3 mMin, mMax;
        Vec3 mCorners[8];
        int32_t mId;
        bool mbHidden;
        std::vector<uint16_t> mIndices;
        std::vector<Vec3> mPositions;
    };
    std::vector<BOX_T> boxes;
    {
        // The source grass lives only in this block, so the timed loop reads nothing but the
        // copied boxes.
        cBgGrass source(scene.mResource.get());
        source.buildCells();
        for (const cBgGrass::CELL_T& cell : source.getCells()) {
            BOX_T box{cell.mMin, cell.mMax, {}, cell.mId, false, cell.mIndices, cell.mPositions};
            for (int i = 0; i < 8; ++i) box.mCorners[i] = cell.mCorners[i];
            boxes.push_back(std::move(box));
        }
    }
    const std::vector<cBgGrass::THINNING_T>& table = scene.mThinning;
    std::vector<uint16_t> visible;
    for (auto _ : state) {
        const uint64_t frame = ++scene.mTimer->mFrameCount;
        // Clearing keeps the capacity, so later frames append without allocating.
        visible.clear();
        const Vec3 eye = scene.mCamera->mPosition;
        for (BOX_T& box : boxes) {
            if (scene.mCamera->cullBox(box.mMin, box.mMax)) continue;
            // A box not hidden is tested on one frame in five: id 7 has its turn when frame % 5 is
            // 2. A hidden box is tested every frame, so it can reappear at once.
            if ((box.mbHidden || frame % 5 == static_cast<uint32_t>(box.mId) % 5) &&
                scene.mStage->isHiddenByOccluders(box.mCorners)) {
                box.mbHidden = true;
                continue;
            }
            for (size_t i = 0; i < box.mIndices.size(); ++i) {
                const Vec3 d = box.mPositions[i] - eye;
                const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
                uint32_t step = 1;
                // A blade 2,500 units away has d2 = 6,250,000, below 3000² and 4000² but above
                // 2400², so its step is 4. Nearer than 1,800 no entry matches and the step stays
                // 1.
                for (const cBgGrass::THINNING_T& entry : table) {
                    if (entry.mDistance2 <= d2) {
                        step = entry.mStep;
                        break;
                    }
                }
                // Thinning counts positions within the cell, not blade ids: step 4 keeps 0, 4, 8
                // and 12 of 16. A step of 0 drops the blade, and testing it first avoids a modulo
                // by zero.
                if (step != 0 && i % step == 0) visible.push_back(box.mIndices[i]);
            }
        }
        benchmark::DoNotOptimize(visible.data());
    }
    state.counters["visible"] = static_cast<double>(visible.size());
}
BENCHMARK(BM_GrassUpdate_Baseline);

iWeatherRenderer::FRAME_CONTEXT_T snowContext() {
    iWeatherRenderer::FRAME_CONTEXT_T context;
    context.mCentre = Vec3(10.0f, 20.0f, 30.0f);
    context.mSpreadLength = 600.0f;
    context.mHeight = 300.0f;
    context.mLife = Vx::cRangeValue<float>(90.0f, 360.0f);
    context.mWindFactor = 2.0f;
    context.mDelta = 1.0f;
    context.mWindDrift = Vec3(0.3f, 0.0f, -0.1f);
    return context;
}

void BM_SnowSimulate(benchmark::State& state) {
    tWRSnow snow(nullptr, false);
    // The same seed as the baseline's generator.
    snow.seedRandom(99);
    const iWeatherRenderer::FRAME_CONTEXT_T context = snowContext();
    for (auto _ : state) {
        snow.simulate(context);
        benchmark::DoNotOptimize(snow.getFlakes());
    }
}
BENCHMARK(BM_SnowSimulate);

void BM_SnowSimulate_Baseline(benchmark::State& state) {
    struct FLAKE_T {
        float life, vx, vy, vz, x, y, z;
    };
    // Flakes start with zero life, so the first step spawns them all; with lives of 90 or more and
    // a delta of 1, later steps mostly just move them.
    std::vector<FLAKE_T> flakes(tWRSnow::kCpuFlakeCount, FLAKE_T{});
    Vx::cRandom random(Vx::cRandom::TYPE_XOROSHIRO128);
    random.setSeed(99);
    const iWeatherRenderer::FRAME_CONTEXT_T c = snowContext();
    for (auto _ : state) {
        const float driftX = c.mWindDrift.x * c.mWindFactor;
        const float driftZ = c.mWindDrift.z * c.mWindFactor;
        for (FLAKE_T& f : flakes) {
            if (f.life < 1e-5f) {
                // The draws come in the order life, z, x, y; changing it gives other flakes for
                // the same seed.
                f.life = random.rangeFloat(c.mLife.mMin, c.mLife.mMax);
                f.z = c.mCentre.z + c.mSpreadLength * random.rangeFloat(-1.0f, 1.0f);
                f.x = c.mCentre.x + c.mSpreadLength * random.rangeFloat(-1.0f, 1.0f);
                f.y = c.mCentre.y + c.mHeight * random.rangeFloat(-1.0f, 1.5f);
                // The fall speed spreads mHeight over the whole life: 300 units in 90 steps is
                // about 3.33 a step, in 360 about 0.83. Velocities stay fixed until the next
                // spawn.
                f.vy = -c.mHeight / f.life;
                f.vx = driftX;
                f.vz = driftZ;
            }
            // A flake spawned in this step also moves and ages in it.
            f.x += f.vx * c.mDelta;
            f.y += f.vy * c.mDelta;
            f.z += f.vz * c.mDelta;
            f.life -= c.mDelta;
        }
        benchmark::DoNotOptimize(flakes.data());
    }
}
BENCHMARK(BM_SnowSimulate_Baseline);

}  // namespace
