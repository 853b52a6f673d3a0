#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionObb.h"
#include "collision/cCollisionPlane.h"
#include "collision/cCollisionSphere.h"
#include "graphics/sPrim.h"
#include "system/sTimer.h"

namespace {

using Vx::iCollision;
using Vx::Vec2;
using Vx::Vec3;
using HIT_T = iCollision::HIT_T;

std::shared_ptr<Vx::cCollisionSphere> sphere(const Vec3& c, float r) {
    auto s = std::make_shared<Vx::cCollisionSphere>();
    s->mAttachment = Vx::cAttachment(c);
    s->mRadius = r;
    s->mbEnabled = s->mbActive = true;
    return s;
}

std::shared_ptr<Vx::cCollisionCapsule> capsule(const Vec3& a, const Vec3& b, float r) {
    auto s = std::make_shared<Vx::cCollisionCapsule>();
    s->mAttachment = Vx::cAttachment(a);
    s->mAttachment2 = Vx::cAttachment(b);
    s->mRadius = r;
    s->mbEnabled = s->mbActive = true;
    return s;
}

std::shared_ptr<Vx::cCollisionPlane> plane(const Vec3& p, const Vec2& half, const Vec3& n) {
    auto s = std::make_shared<Vx::cCollisionPlane>();
    s->setPlane(Vx::cAttachment(p), half, n);
    return s;
}

std::shared_ptr<Vx::cCollisionObb> box(const Vec3& centre, const Vec3& half) {
    auto s = std::make_shared<Vx::cCollisionObb>();
    s->setBox(Vx::cAttachment(centre), -half, half);
    return s;
}

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Each pair, tested in both orders, with and without a record: the mirror gives the same
// answer.
TEST(cCollisionShapes, PairsHitOrMissTheSameWayInBothOrders) {
    auto disabledBox = box({0, 0, 0}, {1, 1, 1});
    disabledBox->mbEnabled = disabledBox->mbActive = false;
    auto inactiveSphere = sphere({0, 0, 0}, 1);
    inactiveSphere->mbActive = false;
    const Vec3 up{0, 1, 0};
    const Vec3 towardsCamera{0, 0, -1};
    const struct {
        const char* name;
        std::shared_ptr<iCollision> a, b;
        bool hit;
    } cases[] = {
        {"spheres touching", sphere({0, 0, 0}, 1), sphere({2, 0, 0}, 1), true},
        {"spheres apart", sphere({0, 0, 0}, 1), sphere({2.0001f, 0, 0}, 1), false},
        {"spheres coinciding", sphere({1, 2, 3}, 1), sphere({1, 2, 3}, 1), true},
        {"inactive sphere", inactiveSphere, sphere({0, 0, 0}, 1), false},
        {"tiny sphere - sphere", sphere({0, 0, 0}, 1e-6f), sphere({0, 0, 0}, 1), false},
        {"tiny sphere - plane", sphere({0, 0, 0}, 1e-6f), plane({0, 0, 0}, {0, 0}, up), false},
        {"tiny sphere - capsule", sphere({0, 0, 0}, 1e-6f), capsule({-1, 0, 0}, {1, 0, 0}, 1), true},
        {"tiny sphere - box", sphere({0, 0, 0}, 1e-6f), box({0, 0, 0}, {1, 1, 1}), true},
        {"sphere at capsule middle", sphere({5, 1.5f, 0}, 1), capsule({0, 0, 0}, {10, 0, 0}, 1), true},
        {"sphere beside capsule start", sphere({0, 2.5f, 0}, 1), capsule({0, 0, 0}, {10, 0, 0}, 1), false},
        {"sphere beside capsule end", sphere({10, 2.5f, 0}, 1), capsule({0, 0, 0}, {10, 0, 0}, 1), false},
        {"sphere past capsule end", sphere({11.5f, 0, 0}, 1), capsule({0, 0, 0}, {10, 0, 0}, 1), true},
        {"parallel capsules", capsule({0, 0, 0}, {10, 0, 0}, 1), capsule({0, 1.5f, 0}, {10, 1.5f, 0}, 1), true},
        {"capsules apart", capsule({0, 0, 0}, {10, 0, 0}, 1), capsule({0, 2.1f, 0}, {10, 2.1f, 0}, 1), false},
        {"capsule along the plane normal", capsule({0, -1, 0}, {0, 1, 0}, 0.5f), plane({0, 0, 0}, {0, 0}, up),
         false},
        {"capsule against the plane normal", capsule({0, 1, 0}, {0, -1, 0}, 0.5f), plane({0, 0, 0}, {0, 0}, up),
         true},
        {"sphere over bounded plane middle", sphere({0, 0, -0.5f}, 1), plane({0, 0, 0}, {1, 1}, towardsCamera),
         true},
        {"sphere over point (1.5, 0)", sphere({1.5f, 0, -0.5f}, 1), plane({0, 0, 0}, {1, 1}, towardsCamera), false},
        {"sphere over unbounded plane far out", sphere({500, -300, -0.5f}, 1),
         plane({0, 0, 0}, {0, 0}, towardsCamera), true},
        {"sphere in front of plane", sphere({0, 0, -1.5f}, 1), plane({0, 0, 0}, {0, 0}, towardsCamera), false},
        {"disabled box - plane", disabledBox, plane({0, 0.5f, 0}, {0, 0}, up), true},
        {"box - plane apart", box({0, 0, 0}, {1, 1, 1}), plane({0, 1.5f, 0}, {0, 0}, up), false},
        {"box - box", box({0, 0, 0}, {1, 1, 1}), box({0, 0, 0}, {1, 1, 1}), false},
        {"plane - plane", plane({0, 0, 0}, {0, 0}, up), plane({0, 0, 0}, {0, 0}, up), false},
        {"sphere - box", sphere({1.5f, 0, 0}, 1), box({0, 0, 0}, {1, 1, 1}), true},
        {"sphere - box apart", sphere({5, 0, 0}, 1), box({0, 0, 0}, {1, 1, 1}), false},
        {"segment through box", capsule({-5, 0, 0}, {5, 0, 0}, 0), box({0, 0, 0}, {1, 1, 1}), true},
        {"segment beside box", capsule({-5, 2, 0}, {5, 2, 0}, 0), box({0, 0, 0}, {1, 1, 1}), false},
        {"capsule through box", capsule({-5, 0, 0}, {5, 0, 0}, 0.5f), box({0, 0, 0}, {1, 1, 1}), true},
        {"capsule above box", capsule({-5, 3, 0}, {5, 3, 0}, 0.5f), box({0, 0, 0}, {1, 1, 1}), false},
        {"capsule grazing box", capsule({-5, 1.4f, 0}, {5, 1.4f, 0}, 0.5f), box({0, 0, 0}, {1, 1, 1}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HIT_T hit;
        EXPECT_EQ(c.a->test(*c.b, nullptr), c.hit);
        EXPECT_EQ(c.b->test(*c.a, nullptr), c.hit);
        EXPECT_EQ(c.a->test(*c.b, &hit), c.hit);
        EXPECT_EQ(c.b->test(*c.a, &hit), c.hit);
    }
}

TEST(cCollisionShapes, SphereRecords) {
    HIT_T hit;
    ASSERT_TRUE(sphere({0, 0, 0}, 1)->test(*sphere({2, 0, 0}, 1), &hit));
    EXPECT_EQ(hit.mDepth, 0.0f);
    expectNear(hit.mNormal, {-1, 0, 0});
    expectNear(hit.mPosition, {1, 0, 0});

    hit.mReserved = 7;
    ASSERT_TRUE(sphere({1, 2, 3}, 1)->test(*sphere({1, 2, 3}, 2), &hit));
    EXPECT_EQ(hit.mFlags, 1u);
    EXPECT_EQ(hit.mNormal, Vec3(0, 1, 0));
    EXPECT_EQ(hit.mPosition, Vec3(1, 2, 3));
    EXPECT_EQ(hit.mDepth, 3.0f);
    EXPECT_EQ(hit.mReserved, 0u);

    // Touching the end and the middle of a capsule: the end's distance is the one reported.
    hit = HIT_T{};
    ASSERT_TRUE(sphere({10.5f, 0.5f, 0}, 1)->test(*capsule({0, 0, 0}, {10, 0, 0}, 1), &hit));
    EXPECT_NEAR(hit.mDepth, 2.0f - std::sqrt(0.5f), 1e-5f);

    // Over the middle only: the depth from the axis.
    hit = HIT_T{};
    ASSERT_TRUE(sphere({5, 1.5f, 0}, 1)->test(*capsule({0, 0, 0}, {10, 0, 0}, 1), &hit));
    EXPECT_NEAR(hit.mDepth, 0.5f, 1e-5f);

    // Over a bounded plane: the foot point and the plane normal.
    hit = HIT_T{};
    ASSERT_TRUE(sphere({0.5f, 0.25f, -0.5f}, 1)->test(*plane({0, 0, 0}, {1, 1}, {0, 0, -2}), &hit));
    expectNear(hit.mPosition, {0.5f, 0.25f, 0});
    expectNear(hit.mNormal, {0, 0, -1});
    EXPECT_NEAR(hit.mDepth, 0.5f, 1e-6f);

    // Sphere-box writes its record on a miss too, leaving flags and reserved alone.
    hit = HIT_T{};
    hit.mFlags = 5;
    hit.mReserved = 9;
    EXPECT_FALSE(box({0, 0, 0}, {1, 1, 1})->test(*sphere({5, 0, 0}, 1), &hit));
    EXPECT_FLOAT_EQ(hit.mDepth, -3.0f);
    expectNear(hit.mNormal, {-1, 0, 0});
    expectNear(hit.mPosition, {1, 0, 0});
    EXPECT_EQ(hit.mFlags, 5u);
    EXPECT_EQ(hit.mReserved, 9u);
}

TEST(cCollisionShapes, CapsuleRecords) {
    HIT_T hit;
    hit.mFlags = 3;
    hit.mReserved = 4;
    ASSERT_TRUE(capsule({0, 0, 0}, {10, 0, 0}, 1)->test(*capsule({0, 1.5f, 0}, {10, 1.5f, 0}, 1), &hit));
    EXPECT_FLOAT_EQ(hit.mDepth, 0.25f);
    expectNear(hit.mNormal, {0, 1, 0});
    expectNear(hit.mPosition, {0, 0.75f, 0});
    EXPECT_EQ(hit.mFlags, 0u);
    EXPECT_EQ(hit.mReserved, 0u);

    // Crossing axes give no direction.
    ASSERT_TRUE(capsule({-1, 0, 0}, {1, 0, 0}, 1)->test(*capsule({0, 0, -1}, {0, 0, 1}, 1), &hit));
    EXPECT_EQ(hit.mFlags, 1u);
    EXPECT_EQ(hit.mNormal, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(hit.mDepth, 1.0f);

    // Against a plane: where the axis crosses, the axis mirrored in the plane.
    hit = HIT_T{};
    ASSERT_TRUE(capsule({0, 1, 0}, {0, -1, 0}, 0.5f)->test(*plane({0, 0, 0}, {0, 0}, {0, 1, 0}), &hit));
    expectNear(hit.mPosition, {0, 0, 0});
    expectNear(hit.mNormal, {0, 1, 0});
    EXPECT_FLOAT_EQ(hit.mDepth, 0.5f);

    // A segment through a box: where it enters, along the axis, the length inside.
    hit = HIT_T{};
    ASSERT_TRUE(capsule({-5, 0.5f, 0}, {5, 0.5f, 0}, 0)->test(*box({0, 0, 0}, {1, 1, 1}), &hit));
    expectNear(hit.mPosition, {-1, 0.5f, 0});
    expectNear(hit.mNormal, {1, 0, 0});
    EXPECT_FLOAT_EQ(hit.mDepth, 2.0f);

    // With a radius, GJK: the box point nearest the axis middle, the axis, depth 1.
    hit = HIT_T{};
    ASSERT_TRUE(capsule({-5, 1.2f, 3}, {5, 1.2f, 3}, 0.5f)->test(*box({0, 0, 3}, {1, 1, 1}), &hit));
    expectNear(hit.mPosition, {0, 1, 3});
    expectNear(hit.mNormal, {1, 0, 0});
    EXPECT_EQ(hit.mDepth, 1.0f);

    // Plane-box: R - |s| with the box centre in front, |s| + R behind.
    hit = HIT_T{};
    ASSERT_TRUE(plane({0, -0.5f, 0}, {0, 0}, {0, 1, 0})->test(*box({0, 0, 0}, {1, 1, 1}), &hit));
    EXPECT_FLOAT_EQ(hit.mDepth, 0.5f);
    expectNear(hit.mPosition, {0, -0.5f, 0});
    expectNear(hit.mNormal, {0, 1, 0});
    ASSERT_TRUE(box({0, 0, 0}, {1, 1, 1})->test(*plane({0, 0.5f, 0}, {0, 0}, {0, 1, 0}), &hit));
    EXPECT_FLOAT_EQ(hit.mDepth, 1.5f);
    // A disabled plane acts through the origin.
    auto disabled = plane({0, 5, 0}, {0, 0}, {0, 1, 0});
    disabled->mbEnabled = false;
    EXPECT_TRUE(box({0, 0, 0}, {1, 1, 1})->test(*disabled, &hit));
    EXPECT_EQ(hit.mPosition, Vec3(0, 0, 0));
}

// A capsule shorter than 1e-5 answers every pair like a sphere at its end.
TEST(cCollisionShapes, ShortCapsuleActsAsASphere) {
    const Vec3 start{0.3f, 0.2f, 0}, end{0.3f + 1e-6f, 0.2f, 0};
    const std::shared_ptr<iCollision> others[] = {
        sphere({1.5f, 0.5f, 0}, 1),           sphere({3, 0, 0}, 1),
        capsule({1, -3, 0}, {1, 3, 0}, 0.5f), capsule({3, -3, 0}, {3, 3, 0}, 0.5f),
        plane({0, 0, 0.5f}, {0, 0}, {0, 0, -1}), plane({0, 0, 2}, {0, 0}, {0, 0, -1}),
        box({1.5f, 0, 0}, {1, 1, 1}),         box({3, 0, 0}, {1, 1, 1}),
    };
    for (const auto& other : others) {
        SCOPED_TRACE(std::to_string(other->getType()) + " at " + std::to_string(other->getPosition().x));
        auto shortCapsule = capsule(start, end, 0.8f);
        auto asSphere = sphere(end, 0.8f);
        HIT_T a, b;
        const bool hit = shortCapsule->test(*other, &a);
        // Against a sphere the record is written from the other sphere's side.
        const bool sphereHit = other->getType() == iCollision::TYPE_SPHERE ? other->test(*asSphere, &b)
                                                                          : asSphere->test(*other, &b);
        EXPECT_EQ(hit, sphereHit);
        EXPECT_EQ(other->test(*shortCapsule, nullptr), hit);
        if (!hit) continue;
        // Capsule-capsule puts the stand-in on the capsule's start, a micron away.
        expectNear(a.mPosition, b.mPosition, 1e-4f);
        expectNear(a.mNormal, b.mNormal, 1e-3f);
        EXPECT_NEAR(a.mDepth, b.mDepth, 1e-4f);
    }
}

// GJK gives up after its iteration limit and reports a miss. On these capsules (found by a
// search) the simplex keeps turning: no step separates the shapes or encloses the origin.
TEST(cCollisionShapes, CapsuleBoxStopsAtTheIterationLimit) {
    const struct {
        Vec3 a, b;
        float r;
    } cases[] = {
        {{-0.5f, -4, 2.5f}, {3.5f, -1, -1.5f}, 1.5f},
        {{-4, 0, 3}, {0, -3, -1.5f}, 1},
        {{2.5f, -0.5f, -0.5f}, {-1, -3, -2.5f}, 0.5f},
    };
    for (const auto& c : cases) {
        HIT_T hit;
        hit.mDepth = -5;
        auto unitBox = box({0, 0, 0}, {1, 1, 1});
        EXPECT_FALSE(capsule(c.a, c.b, c.r)->test(*unitBox, &hit));
        EXPECT_FALSE(unitBox->test(*capsule(c.a, c.b, c.r), nullptr));
        EXPECT_EQ(hit.mDepth, -5.0f);
    }
}

TEST(cCollisionShapes, BoxQueries) {
    // The box on a frame turned 90 degrees about y and moved, centre offset in world axes.
    const Vx::Matrix frame{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {10, 0, 0, 1}};
    Vx::cCollisionObb b;
    b.setBox(Vx::cAttachment(&frame, {}), {-1, -2, -3}, {3, 2, 3});
    EXPECT_TRUE(b.mbEnabled && b.mbActive);
    EXPECT_EQ(b.mHalfExtents, Vec3(2, 2, 3));
    EXPECT_EQ(b.mCenterOffset, Vec3(1, 0, 0));
    EXPECT_EQ(b.getCenter(), Vec3(11, 0, 0));
    EXPECT_EQ(b.getPosition(), Vec3(10, 0, 0));
    EXPECT_EQ(b.getBoundingRadius(), 3.0f);
    // Local x (half 2) runs along world -z, local z (half 3) along world x.
    for (const bool exact : {false, true}) {
        EXPECT_TRUE(b.containsPoint({11, 0, 1.9f}, exact));
        EXPECT_FALSE(b.containsPoint({11, 0, 2.1f}, exact));
        EXPECT_TRUE(b.containsPoint({13.9f, 0, 0}, exact));
        EXPECT_FALSE(b.containsPoint({14.1f, 0, 0}, exact));
    }
    expectNear(b.getClosestPoint({20, 5, -9}), {14, 2, -2});
    expectNear(b.getClosestPoint({11.5f, 1, 0}), {11.5f, 1, 0});
    expectNear(b.getSupportPoint({1, -1, 1}), {14, -2, 2});

    auto c = capsule({0, 0, 0}, {0, 4, 0}, 1);
    expectNear(c->getSupportPoint({0, 2, 0}), {0, 5, 0});
    expectNear(c->getSupportPoint({0, -3, 0}), {0, -1, 0});
    EXPECT_EQ(c->getPosition(), Vec3(0, 4, 0));
    EXPECT_EQ(c->getStartPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(c->getBoundingRadius(), 5.0f);
    c->mbEnabled = false;
    EXPECT_EQ(c->getEndPosition(), Vec3(0, 0, 0));

    // Planes: corners and edges around the middle, or unbounded.
    auto p = plane({0, 0, 5}, {2, 1}, {0, 0, -3});
    EXPECT_EQ(p->getNormal(), Vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(p->mDistance, 5.0f);
    Vec3 corners[4], edges[4];
    p->getEdges(corners, edges);
    expectNear(corners[0], {-2, -1, 5});
    expectNear(corners[2], {2, 1, 5});
    expectNear(edges[1], {4, 0, 0});
    EXPECT_EQ(p->getBoundingRadius(), 2.0f);
    auto open = plane({0, 0, 5}, {0, 0}, {0, 0, 0});
    open->getEdges(corners, edges);
    EXPECT_EQ(open->getNormal(), Vec3());
    EXPECT_EQ(corners[3], Vec3());
    EXPECT_EQ(edges[3], Vec3(0, 1, 0));
}

class CollisionDebugDraw : public ::testing::Test {
protected:
    template <class T>
    const T& only() {
        mQueued = mPrim.takePrims();
        EXPECT_EQ(mQueued.size(), 1u);
        const T* prim = mQueued.empty() ? nullptr : dynamic_cast<const T*>(mQueued[0].mpPrim.get());
        EXPECT_NE(prim, nullptr);
        static const T empty{};
        return prim ? *prim : empty;
    }

    Vx::sPrim mPrim;
    std::vector<Vx::sPrim::PRIM_ENTRY_T> mQueued;
};

TEST_F(CollisionDebugDraw, ColourFollowsTheFlags) {
    const struct {
        bool enabled, active;
        size_t count;
        uint32_t colour;
    } cases[] = {{true, true, 1, 0xFFFF0000u}, {true, false, 1, 0xFF0000FFu}, {false, true, 0, 0}, {false, false, 0, 0}};
    for (const auto& c : cases) {
        auto s = sphere({1, 2, 3}, 4);
        s->mbEnabled = c.enabled;
        s->mbActive = c.active;
        s->drawDebug(0x8u);
        const auto queued = mPrim.takePrims();
        ASSERT_EQ(queued.size(), c.count);
        if (!c.count) continue;
        const auto* circle = dynamic_cast<const Vx::cPrimCircle*>(queued[0].mpPrim.get());
        ASSERT_NE(circle, nullptr);
        EXPECT_EQ(circle->mColor.value, c.colour);
        EXPECT_EQ(circle->mFlags, 0u);
        EXPECT_EQ(queued[0].mCameraMask, 0x8u);
        EXPECT_EQ(queued[0].mPriority, 0u);
    }
}

TEST_F(CollisionDebugDraw, EachShapeQueuesItsPrimitive) {
    sphere({1, 2, 3}, 4)->draw(Vx::Color(0x80FFFFFFu), Vx::iPrim::FLAG_FILL, 0);
    const auto& circle = only<Vx::cPrimCircle>();
    EXPECT_EQ(circle.mCenter, Vec3(1, 2, 3));
    EXPECT_EQ(circle.mRadius, 4.0f);
    EXPECT_EQ(circle.mSegments, 16u);
    EXPECT_EQ(circle.mFlags, Vx::iPrim::FLAG_FILL);
    EXPECT_EQ(mQueued[0].mCameraMask, 1u);

    capsule({1, 0, 0}, {1, 5, 0}, 0.5f)->drawDebug(2);
    const auto& cap = only<Vx::cPrimCapsule>();
    EXPECT_EQ(cap.mA, Vec3(1, 0, 0));
    EXPECT_EQ(cap.mB, Vec3(1, 5, 0));
    EXPECT_EQ(cap.mRadius, 0.5f);

    // Corners in transformBoxCorners order, the centre offset moving them.
    Vx::cCollisionObb b;
    b.setBox(Vx::cAttachment(Vec3(10, 0, 0)), {0, 0, 0}, {2, 4, 6});
    b.drawDebug(0);
    const auto& wire = only<Vx::cPrimBoxWire>();
    const Vec3 expected[8] = {{10, 0, 0}, {12, 0, 0}, {12, 4, 0}, {10, 4, 0},
                              {10, 0, 6}, {12, 0, 6}, {12, 4, 6}, {10, 4, 6}};
    for (int i = 0; i < 8; ++i) expectNear(wire.mCorners[i], expected[i]);

    plane({0, 0, 0}, {2, 1}, {0, 0, -1})->drawDebug(0);
    const auto& quad = only<Vx::cPrimPlaneWire>();
    // The size's second half goes along the first axis.
    expectNear(quad.mCorners[0], {-1, -2, 0});
    expectNear(quad.mCorners[3], {1, 2, 0});
}

TEST_F(CollisionDebugDraw, UnboundedPlanePulsesWithTheElapsedSeconds) {
    Vx::sTimer timer;
    const struct {
        float seconds;
        float half;
    } cases[] = {{0.0f, 5.2335956f}, {29.5f, 100.0f}, {59.0f, 0.0f}, {44.0f, 70.710678f}, {119.0f, 0.0f}, {149.0f, 100.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        timer.mTotalTime = c.seconds * 60.0f;
        plane({0, 0, 0}, {0, 0}, {0, 0, -1})->drawDebug(0);
        const auto& quad = only<Vx::cPrimPlaneWire>();
        EXPECT_NEAR(std::fabs(quad.mCorners[3].x), c.half, 1e-3f);
        EXPECT_NEAR(std::fabs(quad.mCorners[3].y), c.half, 1e-3f);
    }
}

}  // namespace
