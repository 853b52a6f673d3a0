// One frame of spiral work: 100 elements of 7 winding trails of 16 points, updated through the
// task phases and written as ribbons (three vertices a point), against the same ring stepping,
// easings, circle points, side vectors, colours and vertices in a plain loop over flat arrays.
// Both report the allocations of their timed frames as "allocs" per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "effect/EFT_SPIRAL_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftSpiral.h"
#include "math/Color.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace {

// One frame handles 700 trails, which is 11,200 points and 33,600 vertices.
constexpr int kElements = 100;
constexpr int kTrails = 7;
// Must stay a power of two, because the baseline wraps its ring indices with kPoints - 1 as a bit
// mask.
constexpr uint32_t kPoints = 16;

// Fills the record for both benchmarks. The baseline repeats the speed, radius, widths and curve
// number as literals in its setup, so a change here has to be made there too.
void setRecord(Vx::EFT_SPIRAL_T& p) {
    p.mPrimNum = kTrails;
    p.mGenNum = kTrails;
    p.mGenLife = -1;
    p.mFadeIn = 0;
    p.mLife = -1;
    p.mLocus[0] = p.mLocus[1] = kPoints;
    p.mSegment = 1;
    p.mMove[0] = p.mMove[1] = 2.0f;
    p.mRadius = {50.0f, 200.0f, 0, 95};
    p.mWidthS = {2.0f, 6.0f, 0, 95};
    p.mWidthE = {10.0f, 15.0f, 0, 95};
}

struct SpiralScene {
    SpiralScene() {
        // A global setting that stays on after the scene is built.
        Vx::gAppSetup.mbToolMode = true;
        tasks = std::make_unique<Vx::sTask>(1);
        effect = std::make_unique<Vx::sEffect>();
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_SPIRAL);
        setRecord(static_cast<Vx::EFT_SPIRAL_T&>(*record));
        // The chain takes over the record, which must not be used through this pointer afterwards.
        chain.addRecord(std::move(record));
        for (int i = 0; i < kElements; ++i) {
            // A grid of ten columns at z = 500. Element 37, for example, sits at (700, 300, 500).
            const Vx::Vec3 at(static_cast<float>(i % 10) * 100.0f, static_cast<float>(i / 10) * 100.0f,
                              500.0f);
            Vx::cEftGroup* group = effect->spawn(&chain, Vx::cAttachmentRot(at, Vx::Vec3()));
            // The cast is unchecked. It holds because the chain's single record is of the spiral
            // kind.
            elements.push_back(static_cast<Vx::tEftSpiral*>(group->getElements()[0]));
        }
        // Warm-up outside the timing: 20 frames are more than the 16 points of a trail.
        for (int i = 0; i < 20; ++i) frame();
        // One element's budget is enough, since all elements come from the same chain and each one
        // overwrites the buffer in turn.
        vertices.resize(elements[0]->getRibbonVertexBudget());
    }
    // Groups are updated before the tasks run, in the warm-up and in the timed loop alike.
    void frame() {
        effect->updateGroups();
        tasks->updateFrame();
    }

    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sEffect> effect;
    Vx::cEftResChain chain;
    std::vector<Vx::tEftSpiral*> elements;
    std::vector<Vx::nEftTrail::VTX_PC_T> vertices;
};

void BM_SpiralRibbonFill(benchmark::State& state) {
    // Built once and never deleted. The library may call this function several times while it
    // settles on an iteration count, and the trails then carry on from where they were.
    static SpiralScene* scene = new SpiralScene();
    const Vx::nEftTrail::VIEW_T view;
    uint64_t allocs = 0;
    for (auto _ : state) {
        // Counting covers both the update and the vertex writing of this iteration.
        yoha::bench::startCountingAllocs();
        scene->frame();
        uint32_t written = 0;
        for (const Vx::tEftSpiral* element : scene->elements) {
            written +=
                element->writeRibbonVertices(scene->vertices.data(), Vx::tEftSpiral::VERTEX_PLAIN, view);
            benchmark::DoNotOptimize(scene->vertices.data());
        }
        allocs += yoha::bench::stopCountingAllocs();
        benchmark::DoNotOptimize(written);
    }
    // kAvgIterations divides the sum by the iteration count, giving allocations per frame.
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpiralRibbonFill)->Unit(benchmark::kMicrosecond);

// The same trails in flat arrays.
struct FlatTrail {
    // Ring of finished points, each being the circle point plus its entry in offsets.
    Vx::Vec3 positions[kPoints];
    // The trail's centre line without the circle, kept apart so that the next point can continue
    // from it.
    Vx::Vec3 offsets[kPoints];
    // Index of the newest point. Higher indices, wrapped, are older.
    uint32_t head = 0;
    float angle = 0.0f;
    float angularSpeed = 0.0f;
    float speed = 0.0f;
    float time = 0.0f;
    // Multiplies the alpha of both colours. It stays at 1 here, so the work is done but the alpha
    // is unchanged.
    float rate = 1.0f;
    Vx::cEasing<float> radius;
    Vx::cEasing<float> widthHead;
    Vx::cEasing<float> widthTail;
    Vx::Matrix frame;
};

void BM_SpiralRibbonFill_Baseline(benchmark::State& state) {
    Vx::EFT_SPIRAL_T p{};
    Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_SPIRAL);
    setRecord(static_cast<Vx::EFT_SPIRAL_T&>(*record));
    // Only the four colours are read from this copy later on. setRecord() leaves them as
    // createEftParam() made them.
    p = static_cast<Vx::EFT_SPIRAL_T&>(*record);
    std::vector<FlatTrail> trails(kElements * kTrails);
    for (size_t i = 0; i < trails.size(); ++i) {
        FlatTrail& t = trails[i];
        t.frame.r3 = Vx::Vec4(static_cast<float>(i % 10) * 100.0f, 0.0f, 500.0f, 1.0f);
        // 8 degrees in radians, so a trail makes a full turn in 45 frames.
        t.angularSpeed = 8.0f * 0.017453292f;
        t.speed = 2.0f;
        t.radius.play(Vx::iEasing::Normal, 1000.0f, 0, Vx::decodeCurveParam(95, 0), 50.0f, 200.0f, false);
        t.widthHead.play(Vx::iEasing::Normal, 1000.0f, 0, Vx::decodeCurveParam(95, 0), 2.0f, 6.0f, false);
        t.widthTail.play(Vx::iEasing::Normal, 1000.0f, 0, Vx::decodeCurveParam(95, 0), 10.0f, 15.0f, false);
        // Twenty steps back from 0 in a ring of 16 leave head at 12.
        for (int f = 0; f < 20; ++f) {
            t.head = (t.head + kPoints - 1) & (kPoints - 1);
        }
        t.time = 20.0f;
    }
    // Room for one element: 7 * 16 * 3 = 336 vertices, overwritten by the next element.
    std::vector<Vx::nEftTrail::VTX_PC_T> vertices(kTrails * kPoints * 3);
    const Vx::Vec3 view(0.0f, 0.0f, 1.0f);
    const float d = 1.0f;
    for (auto _ : state) {
        uint32_t written = 0;
        for (size_t e = 0; e < kElements; ++e) {
            FlatTrail* element = &trails[e * kTrails];
            // All trails of an element are stepped before any of its vertices are written.
            for (int k = 0; k < kTrails; ++k) {
                FlatTrail& t = element[k];
                const uint32_t mask = kPoints - 1;
                t.radius.update(d);
                const uint32_t old = t.head;
                // Adding the mask steps back by one without going below zero: 12 becomes 11, and 0
                // becomes 15. The oldest point's slot is reused.
                t.head = (t.head + mask) & mask;
                t.offsets[t.head] = t.offsets[old];
                t.offsets[t.head].z += t.speed * d;
                const float r = t.radius.mCurrent;
                // The angle is advanced only after this use. An angle of 0 puts the point on the
                // +y side of the circle.
                t.positions[t.head] =
                    Vx::Vec3(std::sin(t.angle) * r, std::cos(t.angle) * r, 0.0f) + t.offsets[t.head];
                t.angle += t.angularSpeed * d;
                t.widthHead.update(d);
                t.widthTail.update(d);
                t.time += d;
            }
            written = 0;
            for (int k = 0; k < kTrails; ++k) {
                const FlatTrail& t = element[k];
                const uint32_t mask = kPoints - 1;
                // Number of segments the width and colour are spread over. The lower bound keeps
                // the division below away from zero. Time starts at 20, so in the timed loop the
                // result is 15.
                const float length =
                    std::max(0.00001f, std::min(static_cast<float>(kPoints) - 1.0f, t.time - 1.0f));
                const float h = t.widthHead.mCurrent;
                const float w = t.widthTail.mCurrent;
                for (uint32_t j = 0; j < kPoints; ++j) {
                    // Walks from newest to oldest. With head at 11, j = 7 reads slot 18 & 15 = 2.
                    const Vx::Vec3& local = t.positions[(t.head + j) & mask];
                    const Vx::Vec3 world = Vx::Vec3::transform(local, t.frame);
                    const float x = std::min(1.0f, static_cast<float>(j) / length);
                    // Half width goes from h at the newest point to w at the oldest. With h = 2, w
                    // = 10 and j = 3 of 15, x is 0.2 and the result 3.6.
                    const float half = h + (w - h) * x;
                    // The newest point has no newer neighbour, so it borrows the direction of the
                    // first segment. Using j = 0 directly would pair it with the oldest point
                    // across the ring's wrap.
                    const uint32_t q = j > 0 ? j : 1;
                    const Vx::Vec3 dir = Vx::Vec3::transformNormal(
                        t.positions[(t.head + q) & mask] - t.positions[(t.head + q - 1) & mask], t.frame);
                    Vx::Vec3 side;
                    const float dirLength = std::sqrt(Vx::Vec3::lengthSq(dir));
                    // Both length checks avoid dividing by almost nothing, when two points
                    // coincide or the segment runs along the view direction. Side then keeps its
                    // default value.
                    if (dirLength >= 0.00001f) {
                        const Vx::Vec3 across = Vx::Vec3::cross(dir * (1.0f / dirLength), view);
                        const float acrossLength = std::sqrt(Vx::Vec3::lengthSq(across));
                        // Normalises and scales in one step, giving a vector of length half.
                        if (acrossLength >= 0.00001f) side = across * (half / acrossLength);
                    }
                    Vx::Color centre;
                    Vx::Color edge;
                    Vx::lerpColor(Vx::Color(p.mRgbaC[0]), centre, Vx::Color(p.mRgbaC[1]), x);
                    Vx::lerpColor(Vx::Color(p.mRgba[0]), edge, Vx::Color(p.mRgba[1]), x);
                    // Clamped before the cast, because converting a float outside the range of
                    // uint8_t is undefined.
                    centre.setA(static_cast<uint8_t>(
                        std::clamp(static_cast<float>(centre.a()) * t.rate, 0.0f, 255.0f)));
                    edge.setA(static_cast<uint8_t>(
                        std::clamp(static_cast<float>(edge.a()) * t.rate, 0.0f, 255.0f)));
                    // Centre first, then the two edges. Index 0 takes the centre colour and the
                    // others the edge colour.
                    const Vx::Vec3 at[3] = {world, world + side, world - side};
                    for (int n = 0; n < 3; ++n) {
                        Vx::nEftTrail::VTX_PC_T& v = vertices[written++];
                        Vx::nEftTrail::writePosColor(v.mPos, v.mColor, at[n], n == 0 ? centre : edge);
                    }
                }
            }
            // Placed inside the element loop because the next element overwrites the same buffer.
            benchmark::DoNotOptimize(vertices.data());
        }
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_SpiralRibbonFill_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
