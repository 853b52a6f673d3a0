// 1,000 frames of the farming heroine's work rules in the village paddy of 400 rice hills, 30
// stones and 60 weeds: the paddy and target search (acts 1 and 4 in turn, so the stones and the
// weeds are both searched, the hills every frame), the field's edges in the movement hook and
// the ground kind. She walks a circle that crosses the field's edge. The baseline runs the same
// searches (hills within reach sorted by distance and by angle, the nearest stone or weed),
// clamps and ground-kind test over plain arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchDataFolder.h"
#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSpecTanboWater.h"
#include "farming/iSpecTanboLive.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBgHomeOut.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"

namespace {

constexpr int kFrames = 1000;
constexpr int kHills = 400;
constexpr int kStones = 30;
constexpr int kWeeds = 60;

// Where everything lies, in paddy units: hills on a 20 x 20 grid, stones and weeds scattered.
struct LAYOUT_T {
    std::vector<Vx::Vec3> mHills;
    std::vector<Vx::Vec2> mStones;  // paddy sides
    std::vector<Vx::Vec2> mWeeds;   // paddy sides, kinds 8..11 in turn
};

// Builds the same layout on each call because the seed is fixed, which lets both benchmarks search
// identical data. Hills are 50 units apart from -475 to 475 on both axes; hill 21, for example,
// lies in column 1, row 1, at (-425, 0, -425).
LAYOUT_T makeLayout() {
    LAYOUT_T layout;
    for (int i = 0; i < kHills; ++i)
        layout.mHills.emplace_back(-475.0f + 50.0f * static_cast<float>(i % 20), 0.0f,
                                   -475.0f + 50.0f * static_cast<float>(i / 20));
    uint32_t seed = 12345;
    // Steps a linear congruential generator that wraps at 32 bits. Dropping the low 8 bits leaves
    // 24, which a float holds exactly, and dividing by 2^24 then subtracting 0.5 gives a value
    // from -0.5 up to but not including 0.5.
    const auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    };
    // Stones and weeds draw from one sequence, so changing kStones also moves the weeds.
    for (int i = 0; i < kStones; ++i) layout.mStones.emplace_back(next(), next());
    for (int i = 0; i < kWeeds; ++i) layout.mWeeds.emplace_back(next(), next());
    return layout;
}

// The heroine's point on frame i: a circle of radius 480 about the centre.
Vx::Vec3 walkPoint(int i) {
    // At 0.02 radians per frame, 1,000 frames cover 20 radians, a little over three turns.
    const float a = static_cast<float>(i) * 0.02f;
    return {480.0f * std::cos(a), 0.0f, 480.0f * std::sin(a)};
}

// Owns the managers, the stage and the heroine for one benchmark run. The database is declared
// before the stage that is built from it, so it is also destroyed after it.
struct FarmWorld {
    BenchDataFolder folder;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::cRandomPool> random;
    std::unique_ptr<sSpec> spec;
    std::unique_ptr<sBg> bg;
    cBgDatabase database;
    std::unique_ptr<tBgHomeOut> stage;
    std::unique_ptr<tYoruneFarm> heroine;

    FarmWorld() {
        // No scheduler: the stage is never started, so killing it queues nothing to delete.
        timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        timer->mFixedDelta = 1.0f;
        file = std::make_unique<Vx::sFile>(1);
        random = std::make_unique<Vx::cRandomPool>(1, 12345);
        spec = std::make_unique<sSpec>();
        bg = std::make_unique<sBg>();
        database.mName = "Mura";
        database.mFolder = "Param/Bg/Mura";
        stage = std::make_unique<tBgHomeOut>(database);
        // The manager receives a raw pointer while the unique_ptr here keeps ownership, which is
        // why the destructor has to call killTasks before it frees the stage.
        bg->addTask(stage.get());
        const LAYOUT_T layout = makeLayout();
        cSpecTanboSoil& soil = *spec->getTanbo()->getSoil();
        for (const Vx::Vec3& at : layout.mHills) {
            cSpecTanboInakabu& hill = soil.Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
            hill.mMatrix = Vx::Matrix::identity;
            // The hill's position goes in the fourth row. It has to follow the identity
            // assignment, which would overwrite it.
            hill.mMatrix.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
        }
        for (const Vx::Vec2& at : layout.mStones) {
            // Stones keep their coordinates as fractions of the paddy's side; the baseline
            // multiplies the same values by 1,000 to get units.
            cSpecTanboSoil::STONE_T stone;
            stone.mX = at.x;
            stone.mZ = at.y;
            soil.Stones.push_back(stone);
        }
        for (size_t i = 0; i < layout.mWeeds.size(); ++i) {
            // Kinds cycle through 8 to 11, so weed 5 goes to kind 9 and each kind is offered 15
            // plants. A kind that is not a weed object casts to null and its plants are skipped.
            auto* weed = dynamic_cast<cSpecTanboLiveWeed*>(soil.getLive(static_cast<uint8_t>(8 + i % 4)));
            if (!weed) continue;
            cSpecTanboLiveWeed::PLANT_T plant;
            plant.mX = layout.mWeeds[i].x;
            plant.mY = layout.mWeeds[i].y;
            weed->Plants.push_back(plant);
        }
        // The baseline passes the same 0.1 to groundKindFor.
        spec->getTanbo()->getWater()->mVolume = 0.1f;
        heroine = std::make_unique<tYoruneFarm>();
    }
    // The heroine goes first, while the spec and the stage still exist. The manager then drops its
    // tasks before the stage is freed. The other members follow in reverse order of declaration.
    ~FarmWorld() {
        heroine.reset();
        if (bg) bg->killTasks();
        stage.reset();
        bg.reset();
    }
    // Places the heroine directly for frame i, then runs the three steps being measured. The
    // matrix is updated after position and angle are set and before those steps run. The angle is
    // in degrees, as the baseline's conversion of the same i shows: frame 90 is 1.57 radians
    // there.
    void frame(int i) {
        const Vx::Vec3 at = walkPoint(i);
        heroine->setPosition(at);
        heroine->mGroundPos = at;
        heroine->mAngle.y = static_cast<float>(i);
        heroine->updateMatrix();
        // Odd frames use act 4 and even frames act 1, matching the baseline's choice of weeds on
        // odd frames and stones on even ones.
        heroine->mAct = (i & 1) ? 4 : 1;
        heroine->updateWorkTargets();
        heroine->moveHook();
        heroine->postUpdate();
    }
};

void BM_FarmHeroineUpdate(benchmark::State& state) {
    FarmWorld world;
    // One untimed frame proves that the setup works. Without a paddy or hills in reach the
    // searches would have nothing to do and the timing would mean little.
    world.frame(0);
    if (!world.heroine->mPaddy || world.heroine->mNearHills.empty()) {
        state.SkipWithError("the heroine is not in the paddy");
        return;
    }
    for (auto _ : state) {
        // One iteration is 1,000 frames, so the reported microseconds per iteration read directly
        // as nanoseconds per frame.
        for (int i = 0; i < kFrames; ++i) world.frame(i);
        benchmark::DoNotOptimize(world.heroine->mTargetStone);
    }
}
BENCHMARK(BM_FarmHeroineUpdate)->Unit(benchmark::kMicrosecond);

void BM_FarmHeroineUpdate_Baseline(benchmark::State& state) {
    const LAYOUT_T layout = makeLayout();
    std::vector<Vx::Vec3> stones, weeds;
    // Converts paddy sides to units once, before timing: 0.25 becomes 250.
    for (const Vx::Vec2& s : layout.mStones) stones.emplace_back(s.x * 1000.0f, 0.0f, s.y * 1000.0f);
    for (const Vx::Vec2& w : layout.mWeeds) weeds.emplace_back(w.x * 1000.0f, 0.0f, w.y * 1000.0f);
    struct NEAR_T {
        int16_t mIndex;
        float mDistance, mAngle;
    };
    // These buffers live outside the loop and are only cleared per frame, so their capacity is
    // reused and allocation soon stops.
    std::vector<NEAR_T> near;
    std::vector<int16_t> byDistance, byAngle;
    uint8_t groundKind = 0;
    int16_t target = -1;
    Vx::Vec3 position;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i) {
            const Vx::Vec3 p = walkPoint(i);
            const float yaw = static_cast<float>(i) * 0.017453292f;
            // Yaw 0 faces along negative z.
            const Vx::Vec3 f(-std::sin(yaw), 0.0f, -std::cos(yaw));
            near.clear();
            byDistance.clear();
            byAngle.clear();
            const bool inside = std::fabs(p.x) <= 500.0f && std::fabs(p.z) <= 500.0f;
            if (inside) {
                for (size_t h = 0; h < layout.mHills.size(); ++h) {
                    const Vx::Vec3 d = layout.mHills[h] - p;
                    const float distance = d.length();
                    // A hill at exactly 100 still counts. On frame 0 she stands at (480, 0, 0),
                    // and hills 199 and 219, at (475, 0, -25) and (475, 0, 25), are both about
                    // 25.5 away.
                    if (distance > 100.0f) continue;
                    const Vx::Vec3 u = distance > 0.0f ? d * (1.0f / distance) : Vx::Vec3();
                    // Rounding can push the dot product slightly past 1, where acos returns NaN
                    // and would break the ordering the sort relies on; the clamp prevents that.
                    near.push_back({static_cast<int16_t>(h), distance,
                                    std::acos(std::clamp(Vx::Vec3::dot(f, u), -1.0f, 1.0f))});
                }
                // A stable sort keeps equal distances in index order, so on frame 0 hill 199 comes
                // before hill 219.
                std::stable_sort(near.begin(), near.end(),
                                 [](const NEAR_T& a, const NEAR_T& b) { return a.mDistance < b.mDistance; });
                for (const NEAR_T& n : near) byDistance.push_back(n.mIndex);
                // Reorders the list already sorted by distance, so hills at equal angles stay
                // nearest first.
                std::stable_sort(near.begin(), near.end(),
                                 [](const NEAR_T& a, const NEAR_T& b) { return a.mAngle < b.mAngle; });
                for (const NEAR_T& n : near) byAngle.push_back(n.mIndex);
                const std::vector<Vx::Vec3>& list = (i & 1) ? weeds : stones;
                // Starting at the reach of 100 with a strict comparison leaves out anything at
                // exactly 100 and keeps the earlier index on a tie. The target stays -1 when
                // nothing is closer.
                float best = 100.0f;
                target = -1;
                for (size_t s = 0; s < list.size(); ++s) {
                    const float distance = (list[s] - p).length();
                    if (distance < best) {
                        best = distance;
                        target = static_cast<int16_t>(s);
                    }
                }
                position = tYoruneFarm::clampToField(p);
                // The previous result is fed back in, so the value carries over from frame to
                // frame.
                groundKind = tYoruneFarm::groundKindFor(0.1f, 1.0f, groundKind);
            }
        }
        benchmark::DoNotOptimize(target);
        benchmark::DoNotOptimize(position);
        benchmark::DoNotOptimize(byAngle.data());
        benchmark::DoNotOptimize(groundKind);
    }
}
BENCHMARK(BM_FarmHeroineUpdate_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
