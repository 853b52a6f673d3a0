// 100 billboard slash trails (mLocus 16, mSegment 3: 49 points each) following owners that move
// every frame: the trail update, the B-spline resampling and the ribbon's vertices, against the
// same point shifts, spline, widths, side vectors, colours and vertices over flat arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "effect/EFT_ZANBBD_T.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftZanbbd.h"
#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"

namespace {

using Vx::Vec3;

constexpr int kTrails = 100;
constexpr uint32_t kLocus = 16;
constexpr uint32_t kSegment = 3;
// 16 * 3 + 1 = 49: 48 spans and the point that closes the last one.
constexpr uint32_t kPoints = kLocus * kSegment + 1;
// Frames run inside one benchmark iteration, so the harness's own loop cost is small beside the
// work.
constexpr int kFrames = 100;

// Owners swinging round circles of their own.
Vec3 ownerPoint(int trail, int frame) {
    // The trail number is also the phase in radians, so the owners are at different places on
    // their circles. A round takes about 42 frames (2 pi / 0.15).
    const float a = 0.15f * static_cast<float>(frame) + static_cast<float>(trail);
    return Vec3(40.0f * std::cos(a) + 3.0f * static_cast<float>(trail), 60.0f + 20.0f * std::sin(a),
                40.0f * std::sin(a));
}

// Looks along +z, the same direction as the baseline's view vector; the two must agree for the
// side vectors to match.
Vx::tEftShine::VIEW_T benchView() {
    Vx::tEftShine::VIEW_T view;
    view.mForward = Vec3(0.0f, 0.0f, 1.0f);
    return view;
}

// The trails point at their groups and at the shared record, and the groups at their matrix in
// mOwners. A Trails object must therefore stay at one address once it is built.
struct Trails {
    Vx::EftParamPtr mRecord;
    Vx::Matrix mOwners[kTrails];
    std::vector<std::unique_ptr<Vx::cEftGroup>> mGroups;
    std::vector<std::unique_ptr<Vx::tEftZanbbd>> mTrails;
    std::vector<uint8_t> mVertices;
    int mFrame = 0;

    Trails() {
        mRecord = Vx::createEftParam(Vx::EFT_KIND_ZANBBD);
        // The cast holds only because the record was created with the ZANBBD kind just above.
        auto& p = static_cast<Vx::EFT_ZANBBD_T&>(*mRecord);
        p.mLocus = kLocus;
        p.mSegment = kSegment;
        p.mFadeIn = 0;
        p.mLife = -1;
        Vx::EFT_GROUP_T header;
        header.setDefaults();
        for (int t = 0; t < kTrails; ++t) {
            // The owner is put on its circle before its group and trail are made, so start() does
            // not see it at the origin.
            const Vec3 at = ownerPoint(t, 0);
            mOwners[t].r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
            mGroups.push_back(std::make_unique<Vx::cEftGroup>(
                static_cast<uint32_t>(t + 1), header, Vx::cAttachmentRot(&mOwners[t], Vec3(), Vec3())));
            mTrails.push_back(std::make_unique<Vx::tEftZanbbd>(&p, mGroups.back().get()));
            mTrails.back()->start();
        }
        // 16 bytes a vertex: three floats and four colour bytes, as in PlainVertex. The first
        // trail's count serves for all, since they share one record, and each trail overwrites the
        // same buffer.
        mVertices.resize(static_cast<size_t>(mTrails[0]->getVertexCount()) * 16u);
    }
    ~Trails() {
        // The elements leave their groups first.
        mTrails.clear();
        mGroups.clear();
    }
    // The owner moves before updateA(), which has to pick up the new place before writeVertices()
    // turns the trail into a ribbon.
    void frame() {
        ++mFrame;
        const Vx::tEftShine::VIEW_T view = benchView();
        for (int t = 0; t < kTrails; ++t) {
            const Vec3 at = ownerPoint(t, mFrame);
            mOwners[t].r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
            mTrails[t]->updateA();
            mTrails[t]->writeVertices(mVertices.data(), Vx::tEftZanbbd::VERTEX_PLAIN, view);
        }
    }
};

void BM_ZanbbdTrailUpdate(benchmark::State& state) {
    Trails trails;
    // At three points a frame, 16 frames replace all 48 points behind the head, so 20 leave the
    // trails at full length before the timing.
    for (int i = 0; i < 20; ++i) trails.frame();
    uint64_t frames = 0;
    // Counting starts after the warm-up, so allocations made while the trails are built and first
    // filled are left out.
    yoha::bench::startCountingAllocs();
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) trails.frame();
        frames += kFrames;
        benchmark::DoNotOptimize(trails.mVertices.data());
    }
    // A frame here means all 100 trails, while the items below count single trail updates.
    state.counters["allocs_per_frame"] =
        static_cast<double>(yoha::bench::stopCountingAllocs()) / static_cast<double>(frames);
    state.SetItemsProcessed(static_cast<int64_t>(frames) * kTrails);
}
BENCHMARK(BM_ZanbbdTrailUpdate)->Unit(benchmark::kMillisecond);

// The same per-frame work in one loop over flat arrays: shift the points three times, set the
// head, resample the newest span on the B-spline, then per point the half-width, the side
// vector across the view, the two colours and three vertices.
struct PlainVertex {
    float mPos[3];
    uint8_t mColor[4];
};

void BM_ZanbbdTrailUpdate_Baseline(benchmark::State& state) {
    // mPoints runs from the newest point to the oldest. mHeads holds the last three owner
    // positions, newest first, which are the spline's control points.
    struct Plain {
        Vec3 mPoints[kPoints];
        Vec3 mHeads[3];
    };
    std::vector<Plain> plain(kTrails);
    for (int t = 0; t < kTrails; ++t) {
        const Vec3 at = ownerPoint(t, 0);
        // Starting all points at one place gives spans of zero length, which the direction search
        // below steps over.
        for (Vec3& p : plain[t].mPoints) p = at;
        for (Vec3& h : plain[t].mHeads) h = at;
    }
    std::vector<PlainVertex> vertices(3 * kPoints);
    const Vec3 view(0.0f, 0.0f, 1.0f);
    const Vx::Color inner[2] = {Vx::Color(0xFFFFFFFFu), Vx::Color(0xFFFFFFFFu)};
    const Vx::Color outer[2] = {Vx::Color(0x00FFFFFFu), Vx::Color(0x00FFFFFFu)};
    // Continues from the warm-up of the other benchmark, so both time the owners from frame 21 on.
    int frame = 20;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            ++frame;
            for (int t = 0; t < kTrails; ++t) {
                Plain& p = plain[t];
                Vx::Matrix owner;
                const Vec3 at = ownerPoint(t, frame);
                owner.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
                // The origin carried through the matrix lands on its translation row, the owner's
                // point.
                const Vec3 target = Vx::Vec3::transform(Vec3(), owner);
                // Three shifts by one, each from the tail down so that a point is read before it
                // is overwritten. Point 0 ends at 3, point 45 at 48, and the last three drop out.
                for (uint32_t rep = 0; rep < kSegment; ++rep)
                    for (uint32_t j = kPoints - 1; j >= 1; --j) p.mPoints[j] = p.mPoints[j - 1];
                p.mHeads[2] = p.mHeads[1];
                p.mHeads[1] = p.mHeads[0];
                p.mHeads[0] = target;
                p.mPoints[0] = target;
                // Points 1 to 3 take s = 0, 1/3 and 2/3. At s = 0 the weights are 0.5, 0.5 and 0,
                // the midpoint of the two newest heads. At s = 1 it would be the midpoint of the
                // older two, which is last frame's point 1, now shifted to 4, so the curve joins
                // up.
                for (uint32_t i = 0; i < kSegment; ++i) {
                    const float s = static_cast<float>(i) / static_cast<float>(kSegment);
                    p.mPoints[i + 1] = p.mHeads[0] * (0.5f * (1.0f - s) * (1.0f - s)) +
                                       p.mHeads[1] * ((1.0f - s) * s + 0.5f) + p.mHeads[2] * (0.5f * s * s);
                }
                for (uint32_t k = 0; k < kPoints; ++k) {
                    const float along = static_cast<float>(k) / static_cast<float>(kPoints - 1);
                    // 30 at the head, 15 at point 24, zero at the tail.
                    const float half = 30.0f - 30.0f * along;
                    // A point takes the direction of the span before it; point 0 has none and
                    // shares span 0 with point 1.
                    uint32_t i = k == 0 ? 0 : std::min(k - 1, kPoints - 2);
                    Vec3 d = p.mPoints[i] - p.mPoints[i + 1];
                    // Spans too short to give a direction are passed over towards the tail. The
                    // bound stops i at 47, so i + 1 stays within the 49 points.
                    while (Vec3::lengthSq(d) < 0.00001f && i + 2 < kPoints) {
                        ++i;
                        d = p.mPoints[i] - p.mPoints[i + 1];
                    }
                    // At right angles to both the trail and the view, so the ribbon turns its flat
                    // side to the viewer.
                    const Vec3 side = Vec3::normalize(Vec3::cross(d, view)) * half;
                    Vx::Color ci;
                    Vx::Color co;
                    Vx::lerpColor(inner[0], ci, inner[1], along);
                    Vx::lerpColor(outer[0], co, outer[1], along);
                    const Vec3 c = p.mPoints[k];
                    // Centre first, then the two edges: the centre takes the inner colour, the
                    // edges the outer one.
                    const Vec3 ends[3] = {c, c + side, c - side};
                    for (int e = 0; e < 3; ++e) {
                        PlainVertex& v = vertices[3 * k + static_cast<uint32_t>(e)];
                        v.mPos[0] = ends[e].x;
                        v.mPos[1] = ends[e].y;
                        v.mPos[2] = ends[e].z;
                        Vx::writeColorBytes(v.mColor, e == 0 ? ci : co);
                    }
                }
            }
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames * kTrails);
}
BENCHMARK(BM_ZanbbdTrailUpdate_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
