/*
 * Checks box growth, merging and corner order, then ray, triangle and plane tests against
 * hand-worked numbers, then projection through a camera onto a plane. The camera tests share
 * hidden state: a tCamera built while an sCamera exists is found through it without being passed
 * in, and sCollision reaches the current camera the same way. The order in which these objects are
 * created and destroyed is therefore part of those tests.
 */
#include "collision/Aabb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "collision/sCollision.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"

namespace {

using Vx::Aabb;
using Vx::Vec3;

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

const Vx::Matrix kTurnY90 = Vx::Matrix::fromAxisAngle({0, 1, 0}, 1.5707964f);

TEST(Aabb, GrowsMergesAndTransforms) {
    Aabb box;
    const Vec3 point{1, -2, 3};
    // Zero points leave the box empty, with its minimum at the largest float, so the first point
    // added replaces it.
    Aabb::extend(&box, &point, 0);
    EXPECT_EQ(box.mMin.x, 3.4028235e38f);
    Aabb::extend(&box, &point, 1);
    EXPECT_EQ(box.mMin, point);
    EXPECT_EQ(box.mMax, point);

    const Vec3 more[2] = {{-1, 5, 0}, {2, 0, 4}};
    Aabb::extend(&box, more, 2);
    EXPECT_EQ(box.mMin, Vec3(-1, -2, 0));
    EXPECT_EQ(box.mMax, Vec3(2, 5, 4));
    const Aabb grown = box;
    Aabb::merge(&box, Aabb());
    EXPECT_EQ(box.mMin, grown.mMin);
    EXPECT_EQ(box.mMax, grown.mMax);
    Aabb other;
    other.mMin = {-3, 0, 0};
    other.mMax = {0, 0, 9};
    Aabb::merge(&box, other);
    EXPECT_EQ(box.mMin, Vec3(-3, -2, 0));
    EXPECT_EQ(box.mMax, Vec3(2, 5, 9));

    // The box is overwritten, not grown: its old maximum z of 9 is gone.
    Aabb::setTransformedBox(&box, Vx::Matrix::identity, {-1, -2, -3}, {1, 2, 3});
    EXPECT_EQ(box.mMin, Vec3(-1, -2, -3));
    EXPECT_EQ(box.mMax, Vec3(1, 2, 3));
    // A quarter turn about y swaps the x and z extents, so half sizes (1, 2, 3) become (3, 2, 1).
    Aabb::setTransformedBox(&box, kTurnY90, {-1, -2, -3}, {1, 2, 3});
    expectNear(box.mMin, {-3, -2, -1});
    expectNear(box.mMax, {3, 2, 1});
}

TEST(Aabb, CornerOrder) {
    Vx::Matrix m;
    m.r3 = {10, 20, 30, 1};
    Vec3 corners[8];
    Vx::transformBoxCorners(corners, m, {0, 0, 0}, {1, 2, 3});
    // The corners go round the face at minimum z, starting at minimum x and y and stepping along x
    // first, then repeat the round at maximum z.
    const Vec3 expected[8] = {{10, 20, 30}, {11, 20, 30}, {11, 22, 30}, {10, 22, 30},
                              {10, 20, 33}, {11, 20, 33}, {11, 22, 33}, {10, 22, 33}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(Aabb, RayTriangle) {
    // Facing -z: normal (t1 - t0) x (t2 - t0) = (0, 0, -2), so rays along +z see its front.
    const Vec3 t0{0, 0, 0}, t1{0, 2, 0}, t2{1, 0, 0};
    const Vec3 forward{0, 0, 1};
    // t counts in lengths of the direction: from z = -4, a direction of length 2 arrives at t = 2.
    // Vertices, edges and t = 0 count as hits, but a hit exactly at the maximum distance does not.
    const struct {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
        bool hit;
        float t;
    } cases[] = {
        {"middle", {0.25f, 0.25f, -4}, forward, 100, true, 4},
        {"direction length counts", {0.25f, 0.25f, -4}, forward * 2, 100, true, 2},
        {"vertex", {0, 0, -1}, forward, 100, true, 1},
        {"edge u + v = 1", {0.5f, 1, -1}, forward, 100, true, 1},
        {"edge v = 0", {0.5f, 0, -1}, forward, 100, true, 1},
        {"outside", {1, 1, -1}, forward, 100, false, 0},
        {"at the maximum distance", {0.25f, 0.25f, -4}, forward, 4, false, 0},
        {"just inside the maximum", {0.25f, 0.25f, -4}, forward, 4.0001f, true, 4},
        {"starting on it", {0.25f, 0.25f, 0}, forward, 100, true, 0},
        {"behind the origin", {0.25f, 0.25f, 1}, forward, 100, false, 0},
        {"back face", {0.25f, 0.25f, 4}, -forward, 100, false, 0},
        {"parallel", {0.25f, 0.25f, -1}, {1, 0, 0}, 100, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float t = -1;
        EXPECT_EQ(Vx::intersectRayTriangle(t0, t1, t2, c.origin, c.direction, &t, c.maxDistance), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t);
        }
        EXPECT_EQ(Vx::intersectRayTriangle(t0, t1, t2, c.origin, c.direction, nullptr, c.maxDistance), c.hit);
    }
}

TEST(Aabb, TriangleAndPlaneAgainstBox) {
    Aabb box;
    box.mMin = {-1, -1, -1};
    box.mMax = {1, 1, 1};
    // Touching a face is no overlap. In the corner pair the nearest edge lies on x + y = 3.5 and
    // then on x + y = 1.5, while the box reaches x + y = 2, so just the second one cuts in.
    const struct {
        const char* name;
        Vec3 t0, t1, t2;
        bool overlap;
    } triangles[] = {
        {"through the middle", {-2, 0, -2}, {0, 0, 2}, {2, 0, -2}, true},
        {"on the top face", {-0.5f, 1, -0.5f}, {0, 1, 0.5f}, {0.5f, 1, -0.5f}, false},
        {"crossing the top face", {-0.5f, 0.9f, -0.5f}, {0, 1.2f, 0.5f}, {0.5f, 1.2f, -0.5f}, true},
        {"above", {-0.5f, 1.5f, -0.5f}, {0, 1.5f, 0.5f}, {0.5f, 1.5f, -0.5f}, false},
        {"inside", {-0.1f, 0, 0}, {0, 0.1f, 0}, {0.1f, 0, 0}, true},
        // Its bounding box meets the box but the triangle passes by a corner.
        {"past a corner", {0.5f, 3, 0}, {3, 0.5f, 0}, {3, 3, 0}, false},
        {"across a corner", {0, 1.5f, 0}, {1.5f, 0, 0}, {3, 3, 0}, true},
        // Its plane cuts the box's bounding region but not the box.
        {"tilted past an edge", {1.2f, -2, 1.2f}, {1.2f, 2, 1.2f}, {3, 0, -0.5f}, false},
    };
    for (const auto& c : triangles) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Vx::overlapTriangleAabb(c.t0, c.t1, c.t2, box), c.overlap);
    }

    const Vec3 up{0, 1, 0};
    // Depth is how far the box reaches behind the plane: its lowest point is y = -1, so a plane at
    // y = 0.5 gives 1.5. Touching counts on both sides, giving 0 and 2, but a box wholly behind
    // the plane is a miss.
    const struct {
        const char* name;
        Vec3 point;
        bool hit;
        float depth;
    } planes[] = {
        {"box resting in front", {0, -1, 0}, true, 0},
        {"box resting behind", {0, 1, 0}, true, 2},
        {"through the middle", {0, 0.5f, 0}, true, 1.5f},
        {"apart", {0, 1.5f, 0}, false, -7},
    };
    for (const auto& c : planes) {
        SCOPED_TRACE(c.name);
        // A miss must leave depth untouched, so the marker -7 has to survive it.
        float depth = -7;
        EXPECT_EQ(Vx::intersectPlaneAabb(c.point, up, box, &depth), c.hit);
        EXPECT_FLOAT_EQ(depth, c.depth);
    }
    // A turned normal: the projected radius of a unit cube along the diagonal is sqrt 3.
    float depth = 0;
    const Vec3 diagonal = Vec3::normalize({1, 1, 1});
    // The centre is 1.7 in front of the plane and the radius about 1.732, so the box reaches about
    // 0.032 behind it. At 1.8 it falls short.
    EXPECT_TRUE(Vx::intersectPlaneAabb(diagonal * -1.7f, diagonal, box, &depth));
    EXPECT_NEAR(depth, std::sqrt(3.0f) - 1.7f, 1e-5f);
    EXPECT_FALSE(Vx::intersectPlaneAabb(diagonal * -1.8f, diagonal, box, nullptr));
}

TEST(sCollision, ProjectsAlongTheLineOfSight) {
    Vx::sCollision collision;
    const Vec3 point{1, 1, -5};
    // No camera registry at all.
    collision.mPlane = {0, 0, -1, 0};
    EXPECT_EQ(collision.projectToPlane(point), point);

    Vx::sCamera cameras(1280, 720);
    // A registry without the current camera.
    Vx::tCamera other(1);
    other.mPosition = {0, 0, -10};
    EXPECT_EQ(collision.projectToPlane(point), point);

    Vx::tCamera camera(0);
    camera.mPosition = {0, 0, -10};
    // The result is eye + t * (point - eye) on the plane n.p + w = 0. From the eye at z = -10, the
    // point (1, 1, -5) covers 5 of the 10 units to z = 0, so t = 2 and x and y double. With no
    // single crossing the point comes back unchanged.
    const struct {
        const char* name;
        Vx::Vec4 plane;
        bool noProjection;
        Vec3 point, expected;
    } cases[] = {
        {"between eye and plane (t = 2)", {0, 0, -1, 0}, false, {1, 1, -5}, {2, 2, 0}},
        {"behind the plane (t = 0.5)", {0, 0, -1, 0}, false, {2, 2, 10}, {1, 1, 0}},
        {"on the plane", {0, 0, -1, 0}, false, {3, -4, 0}, {3, -4, 0}},
        {"plane through z = 5", {0, 0, -1, 5}, false, {1, 1, -5}, {3, 3, 5}},
        {"projection switched off", {0, 0, -1, 0}, true, {1, 1, -5}, {1, 1, -5}},
        {"all-zero plane", {0, 0, 0, 0}, false, {1, 1, -5}, {1, 1, -5}},
        {"line of sight along the plane", {0, 0, -1, 0}, false, {5, 0, -10}, {5, 0, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        collision.mPlane = c.plane;
        collision.mbNoProjection = c.noProjection;
        expectNear(collision.projectToPlane(c.point), c.expected);
    }

    // The current camera is the one whose eye counts.
    collision.mPlane = {0, 0, -1, 0};
    collision.mbNoProjection = false;
    other.mPosition = {0, 0, -20};
    cameras.setCurrent(1);
    // From z = -20 the point is halfway to the plane, so t = 2. From camera 0 at z = -10 the line
    // would run along the plane and leave the point unchanged, so using the wrong eye fails here.
    expectNear(collision.projectToPlane({1, 1, -10}), {2, 2, 0});
}

TEST(sCamera, FindsTheCurrentCamera) {
    Vx::sCamera cameras(1280, 720);
    EXPECT_EQ(cameras.findCameraByMask(0), nullptr);
    auto first = std::make_unique<Vx::tCamera>(0);
    Vx::tCamera second(3);
    // Mask 0 asks for the current camera; otherwise bit n stands for id n, so 0x8 finds camera 3.
    // With bits 0 and 3 both set, camera 0 is returned.
    EXPECT_EQ(cameras.findCameraByMask(0), first.get());
    EXPECT_EQ(cameras.findCameraByMask(0x8u), &second);
    EXPECT_EQ(cameras.findCameraByMask(0x9u), first.get());
    EXPECT_EQ(cameras.findCameraByMask(0x2u), nullptr);

    // A camera with a taken id replaces the older one, which dies.
    Vx::tCamera replacement(0);
    EXPECT_EQ(first->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(cameras.findCameraByMask(0), &replacement);
    // Destroying the replaced camera must not unregister the new one, though both have id 0.
    first.reset();
    EXPECT_EQ(cameras.findCameraByMask(0), &replacement);

    // Removing the current camera makes the first one left current.
    {
        Vx::tCamera current(7);
        cameras.setCurrent(7);
        EXPECT_EQ(cameras.findCameraByMask(0), &current);
    }
    // First means registry order, not lowest id: camera 3 is chosen although the replacement with
    // id 0 is still there.
    EXPECT_EQ(cameras.getCurrent(), 3u);
    EXPECT_EQ(cameras.findCameraByMask(0), &second);
}

TEST(AabbRayTests, TrianglesAreHitFromTheFrontOnlyAndBoxesFromInside) {
    const Vec3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    float t = -1.0f;
    // Winding decides the front: (b - a) x (c - a) points along +z, so a ray along -z meets it.
    EXPECT_TRUE(Vx::rayTestTriangle(Vec3(0.25f, 0.25f, 1), Vec3(0, 0, -1), a, b, c, &t));
    EXPECT_FLOAT_EQ(t, 1.0f);
    EXPECT_FALSE(Vx::rayTestTriangle(Vec3(0.25f, 0.25f, -1), Vec3(0, 0, 1), a, b, c, nullptr)) << "the back";
    EXPECT_FALSE(Vx::rayTestTriangle(Vec3(0.25f, 0.25f, -1), Vec3(0, 0, -1), a, b, c, nullptr)) << "behind";
    EXPECT_FALSE(Vx::rayTestTriangle(Vec3(0.75f, 0.75f, 1), Vec3(0, 0, -1), a, b, c, nullptr)) << "outside";

    // The long axis, half length 50, is turned 45 degrees about z. The point (145, 0) is then
    // about 32 off that axis, past the half width of 10, though an unturned box would contain it.
    // The point (130, 30) lies on the axis, about 42.4 from the centre.
    Vx::Matrix turned = Vx::Matrix::fromAxisAngle(Vec3(0, 0, 1), 0.7853982f);
    turned.r3 = Vx::Vec4(100, 0, 0, 1);
    const Vec3 h(50, 10, 10);
    struct Case {
        const char* name;
        Vec3 origin, direction;
        bool hit;
    };
    const Case cases[] = {
        {"from inside", Vec3(100, 0, 0), Vec3(0, 0, 1), true},
        {"through", Vec3(100, 0, -500), Vec3(0, 0, 1), true},
        {"away", Vec3(100, 0, -500), Vec3(0, 0, -1), false},
        {"along a slab, outside it", Vec3(100, 30, -500), Vec3(0, 0, 1), false},
        {"past the turned end", Vec3(145, 0, -500), Vec3(0, 0, 1), false},
        {"inside the turned end", Vec3(130, 30, -500), Vec3(0, 0, 1), true},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Vx::rayTestOrientedBox(k.origin, k.direction, turned, -h, h), k.hit) << k.name;
    }
}

TEST(AabbRayTests, MeshCornersStartAtMinXMaxYMinZ) {
    Vx::Matrix moved;
    moved.r3 = Vx::Vec4(10, 0, 0, 1);
    Vec3 corners[8];
    Vx::transformBoxCornersForMesh(corners, moved, Vec3(-1, -2, -3), Vec3(1, 2, 3));
    // The round starts at maximum y here, so corners 0 and 1 are corners 3 and 2 of
    // transformBoxCorners. The two orders are not interchangeable.
    const Vec3 expected[8] = {{9, 2, -3}, {11, 2, -3}, {11, -2, -3}, {9, -2, -3},
                              {9, 2, 3},  {11, 2, 3},  {11, -2, 3},  {9, -2, 3}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << i;
}

}  // namespace
