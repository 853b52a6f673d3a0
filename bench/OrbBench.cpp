// 50 orbs of 32 x 32 segments with twist, a shift and three colour stops: each element's update
// (its easings, placement and phase) and its vertices written into a flat array, against the
// same easings, colour stops, placement and vertex colours of the same grids computed in a
// plain loop. No GPU: the manager runs in tool mode and only the vertex bytes are made.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "effect/EFT_ORB_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftOrb.h"
#include "math/Color.h"
#include "math/cAttachment.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace {

// Both benchmarks take their parameters from describe(), so a change there moves the engine's side
// and the hand-written side together. The engine side uses a scene built on first use: its
// constructor starts the task and effect systems, puts one orb record into a chain, spawns the
// orbs from it and runs a few frames before anything is timed. Each timed frame then updates the
// orbs in turn and packs their vertices into one shared buffer. The baseline keeps just a position
// and a time per orb and works out the rest inside its loop.
constexpr int kOrbs = 50;
constexpr int kSegments = 32;
// A ring has one vertex more than it has segments, because its last vertex repeats the first to
// close it: 33 x 32 = 1056 per orb.
constexpr uint32_t kVertices = (kSegments + 1) * kSegments;
constexpr float kPi = 3.14159265f;
// Long enough that no run reaches the end: 32,000 frames of life, then as many fading.
constexpr float kDuration = 64000.0f;

// Life and fade-out add up to kDuration, which the baseline divides by, so change the three
// together.
void describe(Vx::EFT_ORB_T& p) {
    p.mFadeIn = 0;
    p.mLife = 32000;
    p.mFadeOut = 32000;
    p.mSegmentU = kSegments;
    p.mSegmentV = kSegments;
    p.mFlag = 0x1 | 0x8;
    p.mTwist = 12;
    // A percentage: the baseline multiplies it by 0.01, so 80 sweeps 0.8 of the half turn between
    // the poles.
    p.mOrbRate = 80;
    p.mRadius[0] = 20.0f;
    p.mRadius[1] = 80.0f;
    p.mHeight[0] = 30.0f;
    p.mHeight[1] = 60.0f;
    // Each of the three stops has a start and an end colour. The baseline blends each pair over
    // the orb's life, then blends between neighbouring stops from ring to ring.
    p.mRgba[0][0] = 0xFFFF0000u;
    p.mRgba[0][1] = 0x80FFFF00u;
    p.mRgba[1][0] = 0xFF00FF00u;
    p.mRgba[1][1] = 0xFF00FFFFu;
    p.mRgba[2][0] = 0xFF0000FFu;
    p.mRgba[2][1] = 0x00FFFFFFu;
    p.mForward = {0.0f, 40.0f, 0, 95};
}

struct OrbScene {
    OrbScene() {
        // Set before the systems are built, so it already holds while they start and the orbs
        // spawn.
        Vx::gAppSetup.mbToolMode = true;
        tasks = std::make_unique<Vx::sTask>(1);
        effect = std::make_unique<Vx::sEffect>();
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_ORB);
        // The cast holds because the record was created with the orb kind. Fill it here, before
        // the move hands it to the chain.
        describe(static_cast<Vx::EFT_ORB_T&>(*record));
        chain.addRecord(std::move(record));
        for (int i = 0; i < kOrbs; ++i) {
            const Vx::Vec3 at(static_cast<float>(i % 10) * 50.0f, static_cast<float>(i / 10) * 50.0f, 300.0f);
            Vx::cEftGroup* group = effect->spawn(&chain, Vx::cAttachmentRot(at, Vx::Vec3()));
            // The chain has a single orb record, so the first element is the orb. A failed spawn
            // is left out and shows up in the benchmark's size check.
            if (group) orbs.push_back(static_cast<Vx::tEftOrb*>(group->getElements().at(0)));
        }
        for (int i = 0; i < 3; ++i) {
            effect->updateGroups();
            tasks->updateFrame();
        }
        vertices.resize(static_cast<size_t>(kOrbs) * kVertices);
    }

    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sEffect> effect;
    Vx::cEftResChain chain;
    std::vector<Vx::tEftOrb*> orbs;
    std::vector<Vx::tEftOrb::VTX_T> vertices;
};

OrbScene& scene() {
    // Never deleted. The library may call a benchmark function several times, and each call goes
    // on with the same orbs, further along their lives.
    static OrbScene* made = new OrbScene();
    return *made;
}

void BM_OrbVertexFill(benchmark::State& state) {
    OrbScene& s = scene();
    if (s.orbs.size() != kOrbs) {
        state.SkipWithError("the orbs did not spawn");
        return;
    }
    uint64_t frames = 0;
    yoha::bench::startCountingAllocs();
    for (auto _ : state) {
        Vx::tEftOrb::VTX_T* out = s.vertices.data();
        for (Vx::tEftOrb* orb : s.orbs) {
            orb->updateA();
            // The return value is the step to the next orb's first vertex, so the orbs lie one
            // behind the other without gaps.
            out += orb->writeVertices(out, Vx::tEftOrb::VERTEX_PLAIN, {});
        }
        benchmark::DoNotOptimize(s.vertices.data());
        ++frames;
    }
    const uint64_t allocs = yoha::bench::stopCountingAllocs();
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
    state.SetItemsProcessed(state.iterations() * kOrbs);
}
BENCHMARK(BM_OrbVertexFill)->Unit(benchmark::kMicrosecond);

// --- the baseline: the same grid values from plain arrays ---

struct PlainOrb {
    float position[3];
    float time = 0.0f;
};

struct PlainVertex {
    float position[3];
    uint8_t color[4];
};

void BM_OrbVertexFill_Baseline(benchmark::State& state) {
    Vx::EFT_ORB_T p{};
    describe(p);
    std::vector<PlainOrb> orbs(kOrbs);
    for (int i = 0; i < kOrbs; ++i) {
        orbs[i].position[0] = static_cast<float>(i % 10) * 50.0f;
        orbs[i].position[1] = static_cast<float>(i / 10) * 50.0f;
        orbs[i].position[2] = 300.0f;
    }
    std::vector<PlainVertex> vertices(static_cast<size_t>(kOrbs) * kVertices);
    const float rate = static_cast<float>(p.mOrbRate) * 0.01f;
    const float step = 2.0f * kPi / static_cast<float>(kSegments);
    // Degrees per ring turned into radians: ring 10 is rotated by 10 x 12 = 120 degrees.
    const float twist = static_cast<float>(p.mTwist) * kPi / 180.0f;
    for (auto _ : state) {
        PlainVertex* out = vertices.data();
        for (PlainOrb& orb : orbs) {
            // The three linear easings.
            const float t = orb.time / kDuration;
            // Advanced after t is read, so the first frame has t = 0. At time 16000, t is 0.25 and
            // the radius 20 + 60 x 0.25 = 35.
            orb.time += 1.0f;
            const float radius = p.mRadius[0] + (p.mRadius[1] - p.mRadius[0]) * t;
            const float height = p.mHeight[0] + (p.mHeight[1] - p.mHeight[0]) * t;
            const float forward = p.mForward.mStart + (p.mForward.mEnd - p.mForward.mStart) * t;
            Vx::Color stops[3];
            for (int k = 0; k < 3; ++k)
                Vx::lerpColor(Vx::Color(p.mRgba[k][0]), stops[k], Vx::Color(p.mRgba[k][1]), t);
            for (uint32_t i = 0; i < kSegments; ++i) {
                // Dividing by 31 rather than 32 lets the last ring reach the full rate: w runs
                // from 0 to 0.8, and the angle from 0 to 144 degrees.
                const float w = static_cast<float>(i) / static_cast<float>(kSegments - 1) * rate;
                const float a = w * kPi;
                // Zero on ring 0, so all 33 of its vertices fall on one point.
                const float sinA = std::sin(a);
                const float z = (std::cos(a) - 1.0f) * height + forward + orb.position[2];
                // Spreads the rings over the two colour spans, 0 to 2. Ring 15 gives 30/31 and
                // blends the first two stops; ring 16 gives 32/31 and blends the last two at 1/31.
                const float g = 2.0f * w / rate;
                Vx::Color c;
                if (g < 1.0f) {
                    Vx::lerpColor(stops[0], c, stops[1], g);
                } else {
                    Vx::lerpColor(stops[1], c, stops[2], g - 1.0f);
                }
                // Only the last ring passes and turns transparent: ring 30 has w of about 0.774
                // against 0.8. The small margin absorbs rounding.
                if (w > rate - 0.00001f) c.setA(0);
                for (uint32_t j = 0; j <= kSegments; ++j) {
                    // The first and last j are a full turn apart and so meet at the same place.
                    const float theta =
                        step * static_cast<float>(j) - kPi * 0.5f + twist * static_cast<float>(i);
                    out->position[0] = std::sin(theta) * radius * sinA + orb.position[0];
                    out->position[1] = std::cos(theta) * radius * sinA + orb.position[1];
                    out->position[2] = z;
                    out->color[0] = c.r();
                    out->color[1] = c.g();
                    out->color[2] = c.b();
                    out->color[3] = c.a();
                    ++out;
                }
            }
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * kOrbs);
}
BENCHMARK(BM_OrbVertexFill_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
