/*
 * Times a frame of on-screen placement for sixteen balloons, first through the HUD class and then
 * through a loop over plain records. Both sides use the same camera, speaker points and balloon
 * sizes, set up before timing starts. In the plain loop a balloon's anchor is projected, its
 * rectangle is tried against the boxes in four directions, the shortest push is taken, and the
 * result is clamped to the screen before the offset and beak angle follow. Only the offset carries
 * over between iterations; the target is rebuilt from the anchor.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "hud/tHudFukidashi.h"
#include "math/Matrix.h"

namespace {

constexpr int kBalloons = 16;

// Sixteen speakers in a row, four abreast, close enough for their balloons to meet.
Vx::Vec3 speakerPoint(int i) {
    // Columns stand at x = -90, -30, 30 and 90, and rows are 40 apart: speaker 5 is at (-30, 40,
    // 0).
    return {static_cast<float>(i % 4) * 60.0f - 90.0f, static_cast<float>(i / 4) * 40.0f, 0.0f};
}

struct CameraWorld {
    CameraWorld() {
        cameras = std::make_unique<Vx::sCamera>(1280, 720);
        camera = std::make_unique<Vx::tCamera>(0);
        camera->mPosition = Vx::Vec3(0, 60, -500);
        camera->mTarget = Vx::Vec3(0, 60, 0);
        // Comes after the position and target are set, since the baseline reads its
        // view-projection matrix from this camera.
        camera->updateMatrices();
    }
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::tCamera> camera;
};

// One frame of placement for 16 live balloons: projection, clamps, pairwise avoidance of the
// 16 speakers' boxes and the beak.
void BM_BalloonUpdate(benchmark::State& state) {
    CameraWorld world;
    std::vector<Vx::Vec3> points;
    for (int i = 0; i < kBalloons; ++i) points.push_back(speakerPoint(i) + Vx::Vec3(0, 30, 0));
    std::vector<std::unique_ptr<tHudFukidashi>> balloons;
    for (int i = 0; i < kBalloons; ++i) {
        auto balloon = std::make_unique<tHudFukidashi>();
        balloon->mHudF |= Vx::tHudBase::HUDF_3DATTACH2D;
        balloon->mAlign = Vx::tHudBase::CB;
        balloon->mWidth = 180.0f;
        balloon->mHeight = 60.0f;
        balloon->mAttachment = Vx::cAttachment(speakerPoint(i) + Vx::Vec3(0, 40, 0));
        balloon->mBeakTarget = speakerPoint(i);
        balloon->mbFacesAway = (i & 1) != 0;
        balloon->mMouthPoints = points;
        balloon->setFrameDelta(1.0f);
        balloons.push_back(std::move(balloon));
    }
    for (auto _ : state) {
        for (auto& balloon : balloons) balloon->updateC();
        benchmark::DoNotOptimize(balloons.front()->mTarget);
    }
}

// The same arithmetic on plain structs: projection, target and clamps, the boxes of the 16
// points and the beak target, four sides of pairwise rectangle tests, the lagging offset and
// the beak angle.
struct PLAIN_T {
    Vx::Vec3 anchorWorld;
    Vx::Vec3 beakWorld;
    Vx::Vec2 target;
    Vx::Vec2 offset;
    float w, h;
    bool away;
};

// Treats the point as a row vector with the translation in r3, then maps -1..1 to a 1280 x 720
// screen with y pointing down: x / w = 0.5 gives 960 and y / w = 0.5 gives 180. A w close to zero
// is replaced to avoid dividing by it.
Vx::Vec2 projectPlain(const Vx::Vec3& p, const Vx::Matrix& m) {
    const float x = p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x;
    const float y = p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y;
    float w = p.x * m.r0.w + p.y * m.r1.w + p.z * m.r2.w + m.r3.w;
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    return {(x / w + 1.0f) * 640.0f, (1.0f - y / w) * 360.0f};
}

void BM_BalloonUpdate_Baseline(benchmark::State& state) {
    CameraWorld world;
    const Vx::Matrix m = world.camera->getViewProjectionMatrix();
    // Adding and subtracting this diagonal gives opposite corners of a 40-unit square that faces
    // the camera.
    const Vx::Vec3 d = (world.camera->getUp() + world.camera->getRight()) * 20.0f;
    std::vector<Vx::Vec3> points;
    for (int i = 0; i < kBalloons; ++i) points.push_back(speakerPoint(i) + Vx::Vec3(0, 30, 0));
    std::vector<PLAIN_T> plain(kBalloons);
    for (int i = 0; i < kBalloons; ++i) {
        plain[i] = {
            speakerPoint(i) + Vx::Vec3(0, 40, 0), speakerPoint(i), {}, {}, 180.0f, 60.0f, (i & 1) != 0};
    }
    struct BOX_T {
        Vx::Vec2 mn, mx;
    };
    std::vector<BOX_T> boxes(kBalloons + 1);
    for (auto _ : state) {
        for (PLAIN_T& b : plain) {
            // Half extents of the balloon, the height padded by 16: 180 x 60 gives t = 90 and B =
            // 46.
            const float t = b.w * 0.5f, B = b.h * 0.5f + 16.0f;
            const Vx::Vec2 anchor = projectPlain(b.anchorWorld, m);
            b.target = {anchor.x + (b.away ? -1.0f : 1.0f) * std::min(t, 96.0f), anchor.y - 15.0f - B};
            for (int k = 0; k <= kBalloons; ++k) {
                // The extra last box belongs to this balloon's own beak target.
                const Vx::Vec3& p = k < kBalloons ? points[k] : b.beakWorld;
                const Vx::Vec2 a = projectPlain(p - d, m), c = projectPlain(p + d, m);
                boxes[k] = {{std::min(a.x, c.x), std::min(a.y, c.y)},
                            {std::max(a.x, c.x), std::max(a.y, c.y)}};
            }
            float push[4] = {0, 0, 0, 0};
            for (int side = 0; side < 4; ++side) {
                // Each side starts again from the unpushed rectangle, so the four totals are
                // independent. Sides 0 to 3 move it down, up, right and left.
                BOX_T copy{{b.target.x - t, b.target.y - B}, {b.target.x + t, b.target.y + B}};
                // Leaving one box can run into another, so the boxes are gone through again, at
                // most four times. Rectangles that merely touch count as meeting and add a move of
                // zero.
                for (int pass = 0; pass < 4; ++pass) {
                    bool any = false;
                    for (const BOX_T& o : boxes) {
                        if (o.mx.x < copy.mn.x || o.mx.y < copy.mn.y || o.mn.x > copy.mx.x ||
                            o.mn.y > copy.mx.y)
                            continue;
                        any = true;
                        const float move = side == 0   ? o.mx.y - copy.mn.y
                                           : side == 1 ? o.mn.y - copy.mx.y
                                           : side == 2 ? o.mx.x - copy.mn.x
                                                       : o.mn.x - copy.mx.x;
                        if (side < 2) {
                            copy.mn.y += move;
                            copy.mx.y += move;
                        } else {
                            copy.mn.x += move;
                            copy.mx.x += move;
                        }
                        push[side] += move;
                    }
                    if (!any) break;
                }
            }
            int chosen = -1;
            for (int side = 0; side < 4; ++side) {
                // The shortest push wins and a tie goes to the later side: pushes of 30, -20, 50
                // and -20 choose side 3. With no push at all, chosen stays -1 and the target is
                // left alone.
                if (push[side] != 0.0f && (chosen < 0 || std::fabs(push[side]) <= std::fabs(push[chosen])))
                    chosen = side;
            }
            if (chosen >= 0) (chosen < 2 ? b.target.y : b.target.x) += push[chosen];
            // Clamping comes after the push, so staying on screen outranks avoiding a box. Here x
            // ends within 90..1190 and y within 46..662.
            b.target = {std::min(std::max(b.target.x, t), 1280.0f - t),
                        std::min(std::max(b.target.y, B), 720.0f - B - 12.0f)};
            const Vx::Vec2 q(b.target.x, std::min(std::max(b.target.y + B, 2.0f * B), 720.0f));
            // Closes a tenth of the remaining gap per iteration: with a steady gap of 50 from
            // zero, the offset goes to 5 and then 9.5.
            b.offset = {b.offset.x + ((q.x - anchor.x) - b.offset.x) * 0.1f,
                        b.offset.y + ((q.y - anchor.y) - b.offset.y) * 0.1f};
            const Vx::Vec2 km = projectPlain(b.beakWorld, m);
            const float angle = std::atan2(b.target.y - km.y, b.target.x - km.x);
            // The angle is stored nowhere, so without this the compiler could drop its
            // computation.
            benchmark::DoNotOptimize(angle);
        }
        benchmark::DoNotOptimize(plain.front().target);
    }
}

BENCHMARK(BM_BalloonUpdate);
BENCHMARK(BM_BalloonUpdate_Baseline);

}  // namespace
