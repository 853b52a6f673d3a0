// One frame of 200 flying shots (100 bullets, 100 homing missiles) over a stage whose static
// collision grid holds 10,000 triangles: phase A (movement, field rays, segments, volumes)
// and phase B (owner check, attack update, hit pass) of every shot, with nothing to hit.
// The baseline moves 200 points the same way and casts the same field rays straight at the
// grid. allocs_per_frame counts operator new calls of the measured frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "character/tCharacter.h"
#include "collision/cResourceCollisionGrid.h"
#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "combat/tShotMissile.h"
#include "combat/tShotVulcan.h"
#include "file/cPath.h"
#include "flow/iGame.h"
#include "particle/sEffect.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"

namespace {

using Vx::Vec3;
using Grid = Vx::cResourceCollisionGrid;

constexpr int kShots = 200;
constexpr float kSpeed = 4.0f;
// Shots are put back at their start this often, so they stay over the grid.
constexpr int kLap = 256;

const char* const kShotFile = R"({
	"Bullet":[{
		"Basic":[{ "Type": "Vulcan", "mLife": "-1", "Flag": "ClipDisable", "_e": "0" }],
		"Move":[{ "mSpeed": "4", "Collisions":[{ "mRadius": "10", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}],
	"Homer":[{
		"Basic":[{ "Type": "Missile", "mLife": "-1", "Flag": "ClipDisable", "_e": "0" }],
		"Move":[{ "mSpeed": "4", "mHomingTurn": "0.02", "mAllroundHomingBegin": "0", "mAllroundHomingEnd": "-1",
			"Collisions":[{ "mRadius": "10", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}]
})";

// A floor of 50 x 100 quads (10,000 triangles) over x and z in [-2500, 2500] at y = 0, with
// a gentle wave so that the triangles are not all in one plane.
std::unique_ptr<Grid> makeStageGrid() {
    Grid::HEADER_T header;
    header.mPlane = Grid::PLANE_XZ;
    header.mCellSize = 250.0f;
    header.mColumns = 20;
    header.mRows = 20;
    header.mOriginU = -2500.0f;
    header.mOriginV = -2500.0f;
    auto grid = std::make_unique<Grid>(header);
    constexpr int kColumns = 50;
    constexpr int kRows = 100;
    std::vector<Vec3> vertices;
    for (int r = 0; r <= kRows; ++r) {
        for (int c = 0; c <= kColumns; ++c) {
            const float x = -2500.0f + 5000.0f * static_cast<float>(c) / kColumns;
            const float z = -2500.0f + 5000.0f * static_cast<float>(r) / kRows;
            vertices.emplace_back(x, 5.0f * std::sin(x * 0.01f) * std::cos(z * 0.01f), z);
        }
    }
    std::vector<uint32_t> triangles;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const uint32_t a = static_cast<uint32_t>(r * (kColumns + 1) + c);
            const uint32_t b = a + 1;
            const uint32_t d = a + kColumns + 1;
            const uint32_t e = d + 1;
            triangles.insert(triangles.end(), {a, d, b, b, d, e});
        }
    }
    // The owner record counts at most 65535 vertices and triangles; split the floor by rows.
    constexpr int kRowsPerOwner = 20;
    for (int part = 0; part < kRows / kRowsPerOwner; ++part) {
        const uint32_t firstVertex = static_cast<uint32_t>(part * kRowsPerOwner * (kColumns + 1));
        const std::vector<Vec3> partVertices(
            vertices.begin() + firstVertex,
            vertices.begin() + firstVertex + (kRowsPerOwner + 1) * (kColumns + 1));
        std::vector<uint32_t> partTriangles;
        const size_t firstIndex = static_cast<size_t>(part) * kRowsPerOwner * kColumns * 6;
        for (size_t i = firstIndex; i < firstIndex + static_cast<size_t>(kRowsPerOwner) * kColumns * 6; ++i)
            partTriangles.push_back(triangles[i] - firstVertex);
        grid->addOwner(partVertices, partTriangles, {}, static_cast<uint16_t>(part), nullptr);
    }
    return grid;
}

Vec3 startOf(int i) {
    return {-2000.0f + static_cast<float>(i % 20) * 40.0f, 60.0f + static_cast<float>(i / 20) * 30.0f, 0.0f};
}
Vec3 directionOf(int i) {
    return i % 2 ? Vec3(1, 0, 0) : Vec3(1, -0.05f, 0);
}

struct Target : tCharacter {};

class ShotStage {
public:
    ShotStage() {
        mShots = std::make_unique<sShot>();
        mEffects = std::make_unique<::sEffect>();
        mStages = std::make_unique<sBg>();
        mGame = std::make_unique<iGame>();
        mGrid = makeStageGrid();
        mStageDatabase = std::make_unique<cBgDatabase>();
        mStageDatabase->mName = "Bench";
        mStageDatabase->mNameHash = Vx::hashString("Bench");
        mStage = new tBg(*mStageDatabase);
        mStage->setStaticGrid(mGrid.get());
        mStages->addTask(mStage);
        const std::string text = kShotFile;
        mResource = std::make_unique<cResourceShot>(reinterpret_cast<const uint8_t*>(text.data()),
                                                    text.size(), Vx::cPath("Bench.shot"));
        mTarget.mTargetPoints.resize(1);
        mTarget.mTargetPoints[0].mPosition = Vec3(2500, 300, 0);
        mTarget.mTargetPoints[0].mpCharacter = &mTarget;
        for (int i = 0; i < kShots; ++i) {
            const cResourceShotElem* e = mResource->findShot(i % 2 ? "Homer" : "Bullet");
            // Made as the manager makes them, but stepped here rather than by the scheduler.
            auto shot = std::unique_ptr<iShot>(makeShot(e));
            mShots->addShot(shot.get());
            mOwned.push_back(std::move(shot));
        }
        reset();
    }
    ~ShotStage() {
        mShots->finishAll();
        mOwned.clear();
        // No scheduler owns the stage task: the stage manager lets go of it first.
        mStages.reset();
        delete mStage;
    }

    void reset() {
        for (int i = 0; i < kShots; ++i) {
            iShot& shot = *mOwned[i];
            shot.setTransform(startOf(i), directionOf(i), 0.0f);
            if (i % 2) {
                shot.mTarget.mKind = cAttackTarget::KIND_CHARACTER;
                shot.mTarget.mpTarget = &mTarget.mTargetPoints[0];
            }
            if (!shot.isStarted()) shot.initialize();
        }
    }
    void frame() {
        if (++mFrame % kLap == 0) reset();
        for (const auto& shot : mOwned) shot->updateA();
        for (const auto& shot : mOwned) shot->updateB();
    }

    const Grid& grid() const { return *mGrid; }

private:
    static iShot* makeShot(const cResourceShotElem* e);

    std::unique_ptr<sShot> mShots;
    std::unique_ptr<::sEffect> mEffects;
    std::unique_ptr<sBg> mStages;
    std::unique_ptr<iGame> mGame;
    std::unique_ptr<Grid> mGrid;
    std::unique_ptr<cBgDatabase> mStageDatabase;
    tBg* mStage = nullptr;
    std::unique_ptr<cResourceShot> mResource;
    Target mTarget;
    std::vector<std::unique_ptr<iShot>> mOwned;
    int mFrame = 0;
};

iShot* ShotStage::makeShot(const cResourceShotElem* e) {
    sShot* shots = sShot::get();
    if (e->getBasic().Type == cShotDataBasic::TYPE_MISSILE) return new tShotMissile(shots->newId(), e);
    return new tShotVulcan(shots->newId(), e);
}

void BM_ShotUpdate(benchmark::State& state) {
    ShotStage stage;
    for (int i = 0; i < 4; ++i) stage.frame();
    yoha::bench::startCountingAllocs();
    for (auto _ : state) stage.frame();
    state.counters["allocs_per_frame"] =
        static_cast<double>(yoha::bench::stopCountingAllocs()) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ShotUpdate);

// The same moves as plain vector steps and the same field rays as direct grid calls.
void BM_ShotUpdate_Baseline(benchmark::State& state) {
    const std::unique_ptr<Grid> grid = makeStageGrid();
    std::vector<Vec3> positions(kShots);
    std::vector<Vec3> velocities(kShots);
    std::vector<float> lengths(kShots, 0.0f);
    const auto reset = [&] {
        for (int i = 0; i < kShots; ++i) {
            positions[i] = startOf(i);
            velocities[i] = Vec3::normalize(directionOf(i)) * kSpeed;
        }
    };
    reset();
    int frame = 0;
    uint32_t hits = 0;
    for (auto _ : state) {
        if (++frame % kLap == 0) reset();
        for (int i = 0; i < kShots; ++i) {
            const Vec3 previous = positions[i];
            positions[i] = previous + velocities[i];
            const float speed = Vec3::length(velocities[i]);
            lengths[i] += speed;
            Grid::RAY_QUERY_T query;
            query.mRay.mOrigin = previous;
            query.mRay.mDirection = velocities[i] * (1.0f / speed);
            query.mLength = speed;
            const Grid::RAY_RESULT_T result = grid->raycast(query);
            hits += result.mDistance < Grid::kNoHit ? 1u : 0u;
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ShotUpdate_Baseline);

}  // namespace
