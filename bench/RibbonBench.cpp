// The cloth ribbon's frame: four ribbons (two stowed, two thrown) stepped and their bands
// built, against the same rope sums and band writes over plain arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/tRizavodi.h"
#include "math/Matrix.h"
#include "math/Vector.h"

namespace {

using Vx::Vec3;

constexpr int kRibbons = 4;
constexpr int kPoints = 11;
constexpr int kFrames = 1000;

// The anchors' offsets in the owner's frame, roughly around a body.
Vec3 anchorOffset(int i) {
    return Vec3(-40.0f + 8.0f * static_cast<float>(i), 150.0f - 6.0f * static_cast<float>(i),
                (i % 2) ? 10.0f : -10.0f);
}

// Owners walking in circles.
Vx::Matrix ownerMatrix(int ribbon, int frame) {
    Vx::Matrix m;
    // At 0.02 radians a frame, a circle of radius 80 takes about 314 frames. Adding the ribbon
    // number shifts each owner by one radian, so they do not move in step.
    const float a = 0.02f * static_cast<float>(frame) + static_cast<float>(ribbon);
    m.r3 = Vx::Vec4(300.0f * static_cast<float>(ribbon) + 80.0f * std::cos(a), 0.0f, 80.0f * std::sin(a), 1.0f);
    return m;
}

// The ribbons keep pointers into mOwners, so this object must stay where it was built; moving it
// would leave them reading the old matrices. mOwners is declared first and thus outlives the
// ribbons.
struct Ribbons {
    Vx::Matrix mOwners[kRibbons];
    std::vector<std::unique_ptr<tRizavodi>> mRibbons;
    int mFrame = 0;

    Ribbons() {
        for (int r = 0; r < kRibbons; ++r) {
            mOwners[r] = ownerMatrix(r, 0);
            tRizavodi::PARAM_T param;
            const Vx::Matrix* owner = &mOwners[r];
            // The explicit return type matters: a deduced one would return a copy of the matrix
            // instead of a reference to the live owner.
            param.mMatrixFunc = [owner]() -> const Vx::Matrix& { return *owner; };
            auto ribbon = std::make_unique<tRizavodi>(param, 13);
            for (int i = 0; i < kPoints; ++i) {
                RIZAVODI_ANCHOR_T anchor;
                anchor.mAttachment = Vx::cAttachment(owner, anchorOffset(i));
                anchor.mDirection = Vec3(0.0f, 0.0f, 1.0f);
                anchor.mFollowRate = (i == 0 || i == kPoints - 1) ? 0.0f : 0.4f;
                ribbon->addPoint(anchor);
            }
            ribbon->start();
            ribbon->setFrameDelta(1.0f);
            mRibbons.push_back(std::move(ribbon));
        }
    }
    // Ribbons 2 and 3 are out, aimed ahead of their owners, without hit tests.
    void throwOut() {
        for (int r = 2; r < kRibbons; ++r) {
            tRizavodi& ribbon = *mRibbons[r];
            cRizavodiTopEx& tip = *ribbon.mTip;
            // The attachment is replaced first because the target on the next line is measured
            // from its position.
            tip.mAnchorAttachment = Vx::cAttachment(&mOwners[r], anchorOffset(0));
            tip.setTarget(tip.mAnchorAttachment.getPosition() + Vec3(400.0f, 0.0f, 0.0f));
            tip.mStretchDirection = Vec3(1.0f, 0.0f, 0.0f);
            ribbon.setState(tRizavodi::STATE_OUT);
            // Cleared after the state change, so the flag is off when stepping begins whatever
            // entering the state does to it.
            tip.mbHitTest = false;
        }
    }
    void frame() {
        ++mFrame;
        for (int r = 0; r < kRibbons; ++r) {
            // The owner moves before its ribbon is updated, since the ribbon reads the matrix
            // through its pointer. The band is built last, from the stepped points.
            mOwners[r] = ownerMatrix(r, mFrame);
            mRibbons[r]->updateA();
            mRibbons[r]->buildBand();
        }
    }
};

void BM_RibbonStep(benchmark::State& state) {
    Ribbons ribbons;
    // One resting frame, the throw and ten more frames run before counting starts, which keeps
    // their allocations out of the result.
    ribbons.frame();
    ribbons.throwOut();
    for (int i = 0; i < 10; ++i) ribbons.frame();
    uint64_t frames = 0;
    yoha::bench::startCountingAllocs();
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) ribbons.frame();
        frames += kFrames;
        benchmark::DoNotOptimize(ribbons.mRibbons[0]->mVertices);
    }
    // One benchmark iteration is 1000 frames, so the division uses the frame total and not the
    // iteration count.
    state.counters["allocs_per_frame"] =
        static_cast<double>(yoha::bench::stopCountingAllocs()) / static_cast<double>(frames);
    state.SetItemsProcessed(static_cast<int64_t>(frames) * kRibbons);
}
BENCHMARK(BM_RibbonStep)->Unit(benchmark::kMillisecond);

// The same work over plain arrays in one loop: anchors from the owner's matrix, two ropes of
// 24 (or a stretched line of 64) points, a spline of nine windows of nine steps, written as
// vertex pairs with the same slerp and Catmull-Rom sums.
struct PlainVertex {
    Vec3 mPosition;
    uint32_t mColor;
    float mU;
    float mV;
};

void BM_RibbonStep_Baseline(benchmark::State& state) {
    struct Plain {
        Vec3 mAnchors[kPoints];
        Vec3 mTails[kPoints];
        // Rope 0 hangs from the last anchor and rope 1 from the first. All 64 slots are needed
        // only by a stretched rope 1; the others use 24.
        Vec3 mRope[2][64][3];  // display, previous, velocity
        PlainVertex mVertices[576];
    };
    std::vector<Plain> plain(kRibbons);
    for (int r = 0; r < kRibbons; ++r) {
        const Vx::Matrix m = ownerMatrix(r, 0);
        for (int i = 0; i < kPoints; ++i) plain[r].mAnchors[i] = plain[r].mTails[i] = Vec3::transform(anchorOffset(i), m);
        for (auto& end : plain[r].mRope)
            for (auto& p : end) p[0] = p[1] = plain[r].mAnchors[0], p[2] = Vec3();
    }
    int frame = 0;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            ++frame;
            for (int r = 0; r < kRibbons; ++r) {
                Plain& p = plain[r];
                const Vx::Matrix m = ownerMatrix(r, frame);
                const Vec3 origin = m.getTranslation();
                for (int i = 0; i < kPoints; ++i) {
                    p.mAnchors[i] = Vec3::transform(anchorOffset(i), m);
                    // Factor 0.4 starts at the new anchor's direction and turns 40 percent of the
                    // way back to the old tail, which makes the tail lag. Only directions are
                    // blended; the next line restores the anchor's distance from the origin.
                    const Vec3 s = Vec3::slerp(Vec3::normalize(p.mAnchors[i] - origin),
                                               Vec3::normalize(p.mTails[i] - origin), 0.4f);
                    p.mTails[i] = origin + s * Vec3::distance(p.mAnchors[i], origin);
                }
                const bool out = r >= 2;
                for (int e = 0; e < 2; ++e) {
                    const Vec3 a = p.mAnchors[e == 0 ? kPoints - 1 : 0];
                    const int n = (e == 1 && out) ? 64 : 24;
                    Vec3 from = a;
                    for (int i = 0; i < n; ++i) {
                        Vec3* q = p.mRope[e][i];
                        if (e == 1 && out) {
                            // Dividing by 63, one less than the point count, puts the last point
                            // exactly 400 units from the anchor.
                            q[0] = a + Vec3(400.0f, 0.0f, 0.0f) * (static_cast<float>(i) / 63.0f);
                            continue;
                        }
                        // The old position must be saved before it is overwritten, because the
                        // velocity at the end of the step is the distance really moved, after the
                        // spacing has been enforced.
                        q[1] = q[0];
                        q[2] = q[2] * 0.7f + Vec3(0.0f, -0.2f, 0.0f);
                        const Vec3 moved = q[0] + q[2];
                        const Vec3 offset = moved - from;
                        // The fallback avoids normalizing a zero vector. It is needed in the very
                        // first step: the points start on one spot with equal velocity, so the
                        // second point's offset is zero.
                        const Vec3 u = Vec3::length(offset) < 1e-5f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3::normalize(offset);
                        // Direction comes from the free positions, but placement from the
                        // corrected predecessor, so neighbours stay 6.25 apart. Over 24 points the
                        // rope measures 150 along its length.
                        q[0] = (i == 0 ? a : p.mRope[e][i - 1][0]) + u * 6.25f;
                        q[2] = q[0] - q[1];
                        from = moved;
                    }
                }
                uint32_t k = 0;
                // Both vertices of a pair share the u taken before k advances, so u grows by 2 /
                // 36 per pair and reaches 1 after 18 pairs. A thrown ribbon writes 64 + 81 + 24 =
                // 169 pairs, or 338 vertices, within the 576 available.
                const auto pair = [&](const Vec3& c, const Vec3& side) {
                    const float uv = static_cast<float>(k) / 36.0f;
                    p.mVertices[k++] = {c + side, 0xFFFFFFFFu, uv, 0.0f};
                    p.mVertices[k++] = {c - side, 0xFFFFFFFFu, uv, 1.0f};
                };
                const int tipCount = out ? 64 : 24;
                // Walked from the free end back to the first anchor, so the band continues into
                // the body and then out along rope 0. d is 0 at the free end and 1 at the anchor,
                // turning the side from y to z.
                for (int e = tipCount - 1; e >= 0; --e) {
                    const float d = 1.0f - static_cast<float>(e) / static_cast<float>(tipCount - 1);
                    pair(p.mRope[1][e][0], Vec3::slerp(Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f), d) * 15.0f);
                }
                for (int i = 0; i + 3 < kPoints + 1; ++i) {
                    // Clamping repeats the last point: the ninth window, i = 8, asks for points 8,
                    // 9, 10 and 11 and gets 10 twice. That lets the curve reach point 10.
                    const auto at = [&](int j) { return p.mTails[std::min(j, kPoints - 1)]; };
                    // t stops at 8 / 9 because the next window starts on the point where t would
                    // be 1.
                    for (int j = 0; j < 9; ++j) {
                        const float t = static_cast<float>(j) / 9.0f;
                        pair(Vx::catmullRom(at(i), at(i + 1), at(i + 2), at(i + 3), t),
                             Vec3::slerp(Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.1f, 1.0f), t) * 10.0f);
                    }
                }
                for (int i = 0; i < 24; ++i) {
                    const float b = static_cast<float>(i) / 23.0f;
                    pair(p.mRope[0][i][0], Vec3::slerp(Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 1.0f, 0.0f), b) * 15.0f);
                }
                benchmark::DoNotOptimize(p.mVertices);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames * kRibbons);
}
BENCHMARK(BM_RibbonStep_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
