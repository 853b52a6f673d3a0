/*
 * Checks vector arithmetic, transforms, direction and angle helpers, curve interpolation, plane
 * intersection and random directions. Inputs with exactly representable answers are compared
 * exactly; rounded ones go through near. Many cases pin down what degenerate input returns, which
 * differs by function: a zero vector, a default direction, the second argument, false, or NaN in
 * all components as tested by allNaN. Callers have to know which of these signals applies before
 * they use a result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/math/MathExpect.h"
#include "math/Matrix.h"
#include "math/SegmentPlane.h"
#include "math/Vector.h"
#include "system/cRandomPool.h"

namespace {

using mathtest::allNaN;
using mathtest::near;
using Vx::Vec3;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Vec3, BasicOperations) {
    const Vec3 a{1.0f, 2.0f, 3.0f};
    const Vec3 b{4.0f, -5.0f, 6.0f};
    EXPECT_EQ(Vec3::subtract(a, b), Vec3(-3.0f, 7.0f, -3.0f));
    EXPECT_EQ(Vec3::dot(a, b), 12.0f);
    // By components: 2 * 6 - 3 * -5 = 27, 3 * 4 - 1 * 6 = 6 and 1 * -5 - 2 * 4 = -13.
    EXPECT_EQ(Vec3::cross(a, b), Vec3(27.0f, 6.0f, -13.0f));
    EXPECT_EQ(Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Vec3(0, 0, 1));
    EXPECT_EQ(Vec3::lengthSq(a), 14.0f);
    EXPECT_EQ(a.lengthSq(), 14.0f);
    EXPECT_EQ(Vec3::length(Vec3(3, 0, 4)), 5.0f);
    EXPECT_EQ(Vec3::distance(Vec3(1, 1, 1), Vec3(1, 4, 5)), 5.0f);
    EXPECT_TRUE(Vec3::equals(a, Vec3(1, 2, 3)));
    // The z value is the next float above 3, so equality has no tolerance.
    EXPECT_FALSE(Vec3::equals(a, Vec3(1, 2, 3.0000002f)));

    // Zero is included because -0 and +0 compare equal; only the sign bit shows that it was
    // flipped.
    const Vec3 n = Vec3::negate(Vec3(0.0f, 1.0f, -2.0f));
    EXPECT_TRUE(std::signbit(n.x));  // every sign bit flips, zero included
    EXPECT_EQ(n, Vec3(0.0f, -1.0f, 2.0f));
}

TEST(Vec3, NearlyZeroIsASquaredLengthBelowTheThreshold) {
    EXPECT_TRUE(Vec3::isNearlyZero(Vec3(0.003f, 0.0f, 0.0f)));   // 9e-6
    EXPECT_FALSE(Vec3::isNearlyZero(Vec3(0.004f, 0.0f, 0.0f)));  // 1.6e-5
}

TEST(Vec3, SetCopyZeroLoadStore) {
    Vec3 v;
    v.set(1, 2, 3);
    Vec3 w;
    w.copy(v);
    EXPECT_EQ(w, v);
    EXPECT_EQ(Vec3().assign(v), v);

    // zero() touches only the vector, never the field behind it.
    struct {
        Vec3 v{7, 8, 9};
        float after = 42.0f;
    } record;
    record.v.zero();
    EXPECT_EQ(record.v, Vec3(0, 0, 0));
    EXPECT_EQ(record.after, 42.0f);

    const Vx::Vec4 lanes = v.load();
    // Loading fills the fourth lane with 0, and the store below drops the fourth lane.
    EXPECT_EQ(lanes, Vx::Vec4(1, 2, 3, 0));
    Vec3 back;
    back.store(Vx::Vec4(4, 5, 6, 7));
    EXPECT_EQ(back, Vec3(4, 5, 6));
}

TEST(Vec3, NormalizeEdgeCases) {
    EXPECT_EQ(Vec3::normalize(Vec3(3, 0, 4)), Vec3(0.6f, 0.0f, 0.8f));
    const Vec3 z = Vec3::normalize(Vec3(0.0f, -0.0f, 0.0f));
    EXPECT_EQ(z, Vec3(0, 0, 0));
    EXPECT_FALSE(std::signbit(z.y));  // a zero vector comes back as +0
    // An infinite length spoils the whole vector: y and z become NaN too, although they were 0.
    EXPECT_TRUE(allNaN(Vec3::normalize(Vec3(kInf, 0, 0))));
    EXPECT_TRUE(allNaN(Vec3::normalize(Vec3(1e20f, 0, 0))));  // squared length overflows
    EXPECT_TRUE(allNaN(Vec3::normalize(Vec3(kNaN, 0, 0))));
    // Squaring gives 1e-60, below the smallest float, so this nonzero vector takes the same path
    // as a zero one and has no direction.
    const Vec3 tiny = Vec3::normalize(Vec3(1e-30f, 0, 0));  // squared length underflows to 0
    EXPECT_EQ(tiny, Vec3(0, 0, 0));
}

TEST(Vec3, TransformUsesRowVectors) {
    // Rows: X axis -> +Y, Y axis -> -X, Z stays, translation (10, 20, 30).
    const Vx::Matrix m{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}};
    // The rows are weighted by 1, 2 and 3 and summed: (0, 1, 0) + (-2, 0, 0) + (0, 0, 3) = (-2, 1,
    // 3). Adding the translation row gives (8, 21, 33); transformNormal stops before that step.
    EXPECT_EQ(Vec3::transform(Vec3(1, 2, 3), m), Vec3(8, 21, 33));
    EXPECT_EQ(Vec3::transformNormal(Vec3(1, 2, 3), m), Vec3(-2, 1, 3));
    // w of the result is ignored: no divide.
    const Vx::Matrix w{{1, 0, 0, 5}, {0, 1, 0, 5}, {0, 0, 1, 5}, {0, 0, 0, 5}};
    // The w sum here is 5 + 10 + 15 + 5 = 35, so a divide would be plain to see.
    EXPECT_EQ(Vec3::transform(Vec3(1, 2, 3), w), Vec3(1, 2, 3));
}

TEST(Vec3, FromAngles) {
    // The code 0, 1 or 2 picks X, Y or Z as the up axis. Both angles are in degrees, and polar is
    // measured from that axis, so 0 returns the axis itself. In the last row y is cos 60 = 0.5, x
    // is -sin 60 * cos 30 = -0.75 and z is sin 60 * sin 30 = 0.433.
    struct Case {
        uint8_t up;
        float polar;
        float azimuth;
        Vec3 expected;
    };
    const Case cases[] = {
        {1, 0.0f, 0.0f, {0, 1, 0}},   {1, 90.0f, 0.0f, {-1, 0, 0}},
        {1, 90.0f, 90.0f, {0, 0, 1}}, {0, 0.0f, 0.0f, {1, 0, 0}},
        {0, 90.0f, 0.0f, {0, 0, -1}}, {0, 90.0f, 90.0f, {0, 1, 0}},
        {2, 0.0f, 0.0f, {0, 0, 1}},   {2, 90.0f, 0.0f, {0, -1, 0}},
        {2, 90.0f, 90.0f, {1, 0, 0}}, {1, 60.0f, 30.0f, {-0.75f, 0.5f, 0.4330127f}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(near(Vec3::fromAngles(c.up, c.polar, c.azimuth), c.expected, 1e-6f))
            << int(c.up) << " " << c.polar << " " << c.azimuth;
    }
    // An axis code past 2 gives the zero vector, not a unit one.
    EXPECT_EQ(Vec3::fromAngles(3, 45.0f, 45.0f), Vec3(0, 0, 0));
}

TEST(Vec3, Slerp) {
    const Vec3 x{1, 0, 0};
    const Vec3 y{0, 1, 0};
    EXPECT_TRUE(near(Vec3::slerp(x, y, 0.5f), Vec3(0.70710678f, 0.70710678f, 0), 1e-6f));
    EXPECT_TRUE(near(Vec3::slerp(x, y, 0.0f), x, 1e-6f));
    EXPECT_TRUE(near(Vec3::slerp(x, y, 1.0f), y, 1e-6f));
    // A third of the way is 30 degrees, so the angle grows evenly with t. A straight blend of the
    // two vectors would point at about 26.6 degrees.
    const Vec3 third = Vec3::slerp(x, y, 1.0f / 3.0f);
    EXPECT_NEAR(std::atan2(third.y, third.x), 3.14159265f / 6.0f, 1e-6f);

    // Parallel and opposite directions return the second one as it is.
    const Vec3 x2{1.0f, 1e-8f, 0.0f};
    // With t at 0.3, getting x2 back exactly shows that t is ignored here.
    EXPECT_EQ(Vec3::slerp(x, x2, 0.3f), x2);
    EXPECT_EQ(Vec3::slerp(x, Vec3(-1, 0, 0), 0.3f), Vec3(-1, 0, 0));
}

TEST(Vec3, AddToAxis) {
    const struct {
        Vx::AxisCode code;
        Vec3 expected;
    } cases[] = {
        {Vx::AxisX, {3, 2, 3}},
        {Vx::AxisY, {1, 4, 3}},
        {Vx::AxisZ, {1, 2, 5}},
        {Vx::AxisNegX, {-1, 2, 3}},
        {Vx::AxisNegY, {1, 0, 3}},
        {Vx::AxisNegZ, {1, 2, 1}},
        {Vx::AxisTranslation, {1, 2, 3}},
        {static_cast<Vx::AxisCode>(7), {1, 2, 3}},
        {static_cast<Vx::AxisCode>(200), {1, 2, 3}},
    };
    for (const auto& c : cases) {
        Vec3 v{1, 2, 3};
        // The code is returned as passed, even when it names no axis and the vector stays
        // unchanged.
        EXPECT_EQ(v.addToAxis(c.code, 2.0f), c.code);
        EXPECT_EQ(v, c.expected) << int(c.code);
    }
}

TEST(Vec3, ArithmeticOperators) {
    const Vec3 a{1, 2, 3};
    const Vec3 b{0.5f, -1, 2};
    EXPECT_EQ(a + b, Vec3(1.5f, 1, 5));
    EXPECT_EQ(a - b, Vec3(0.5f, 3, 1));
    EXPECT_EQ(a * 2.0f, Vec3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vec3(2, 4, 6));
    EXPECT_EQ(a / 2.0f, Vec3(0.5f, 1, 1.5f));
    EXPECT_EQ(-a, Vec3(-1, -2, -3));
    // The steps give (1.5, 1, 5), then (0.5, -1, 2), then (1, -2, 4), each exact in binary.
    Vec3 c = a;
    c += b;
    c -= a;
    c *= 2.0f;
    EXPECT_EQ(c, Vec3(1, -2, 4));
    EXPECT_NE(a, b);

    const Vx::Vec2 p{1, 2};
    const Vx::Vec2 q{3, -4};
    EXPECT_EQ(p + q, Vx::Vec2(4, -2));
    EXPECT_EQ(p - q, Vx::Vec2(-2, 6));
    EXPECT_EQ(p * 3.0f, Vx::Vec2(3, 6));
    EXPECT_EQ(q / 2.0f, Vx::Vec2(1.5f, -2));
}

TEST(Vec3, LayoutIsPackedFloats) {
    const Vec3 v{1, 2, 3};
    float raw[3];
    std::memcpy(raw, &v, sizeof(raw));
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[2], 3.0f);
    // Four-byte alignment lets a vector sit behind any float, so code must not assume the 16-byte
    // alignment that some vector loads need.
    EXPECT_EQ(alignof(Vec3), 4u);
}

TEST(VectorHelpers, ToPitchYaw) {
    // Results are pitch, yaw and 0 in degrees. Yaw is 0 along +Z and 90 along +X, and pitch is
    // negative when looking up. A vertical direction has no yaw of its own and reports 90.
    const struct {
        Vec3 dir;
        Vec3 expected;
    } cases[] = {
        {{0, 0, 1}, {0, 0, 0}},    {{1, 0, 0}, {0, 90, 0}},   {{-1, 0, 0}, {0, -90, 0}},
        {{0, 1, 0}, {-90, 90, 0}}, {{0, -1, 0}, {90, 90, 0}}, {{0, 1, 1}, {-45, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(near(Vx::toPitchYaw(c.dir), c.expected, 1e-4f)) << c.dir.x << c.dir.y << c.dir.z;
    }
}

TEST(VectorHelpers, OffsetToLine) {
    // The arguments are a point on the line, its direction and the point to measure. The nearest
    // point on the line is (2, 0, 0), and the offset runs from the measured point to it: (0, -3,
    // 0).
    EXPECT_EQ(Vx::offsetToLine(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 3, 0)), Vec3(0, -3, 0));
    EXPECT_EQ(Vx::offsetToLine(Vec3(1, 1, 1), Vec3(0, 0, 1), Vec3(3, 1, 9)), Vec3(-2, 0, 0));
    // A point only 0.001 off the line gives NaN instead of a tiny offset, so the result needs a
    // test before use.
    EXPECT_TRUE(allNaN(Vx::offsetToLine(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(5, 0.001f, 0))));
}

TEST(VectorHelpers, GetDirection) {
    EXPECT_EQ(Vx::getDirection(Vec3(1, 1, 1), Vec3(1, 1, 4)), Vec3(0, 0, 1));
    // Points about 1e-6 apart count as coincident and give +Y, so the result is still a unit
    // vector.
    EXPECT_EQ(Vx::getDirection(Vec3(1, 1, 1), Vec3(1, 1, 1.000001f)), Vec3(0, 1, 0));
    EXPECT_EQ(Vx::getDirection(Vec3(2, 2, 2), Vec3(2, 2, 2)), Vec3(0, 1, 0));
    EXPECT_TRUE(near(Vx::getDirection(Vec3(0, 0, 0), Vec3(3, 4, 0)), Vec3(0.6f, 0.8f, 0), 1e-7f));
}

TEST(VectorHelpers, CatmullRom) {
    // The curve runs from p1 to p2; p0 and p3 only shape it and are not reached for t from 0 to 1.
    const Vec3 p0{-1, 5, 0};
    const Vec3 p1{0, 1, 2};
    const Vec3 p2{3, -2, 7};
    const Vec3 p3{9, 9, 9};
    EXPECT_EQ(Vx::catmullRom(p0, p1, p2, p3, 0.0f), p1);
    EXPECT_EQ(Vx::catmullRom(p0, p1, p2, p3, 1.0f), p2);
    // Evenly spaced points on a line give the linear interpolation.
    const Vec3 q[4] = {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}};
    EXPECT_TRUE(near(Vx::catmullRom(q[0], q[1], q[2], q[3], 0.25f), Vec3(1.25f, 2.5f, 3.75f), 1e-6f));
    // The weights at t = 0.5 are -1/16, 9/16, 9/16, -1/16.
    EXPECT_TRUE(near(Vx::catmullRom(p0, p1, p2, p3, 0.5f),
                     (p0 * -1.0f + p1 * 9.0f + p2 * 9.0f + p3 * -1.0f) / 16.0f, 1e-6f));
}

TEST(VectorHelpers, IntersectLinePlane) {
    const Vx::Vec4 planeY1{0, 1, 0, -1};  // y = 1
    EXPECT_EQ(Vx::intersectLinePlane(planeY1, Vec3(0, 0, 0), Vec3(0, 2, 0)), Vec3(0, 1, 0));
    // The distances to the plane are 2 and 1, so t = 2 / (2 - 1) = 2 and the point is (0, 3, 0) +
    // 2 * (2, -1, 4). The line is not cut off at its ends.
    EXPECT_EQ(Vx::intersectLinePlane(planeY1, Vec3(0, 3, 0), Vec3(2, 2, 4)), Vec3(4, 1, 8));  // beyond p2
    EXPECT_TRUE(near(Vx::intersectLinePlane(Vx::Vec4(1, 1, 1, -3), Vec3(0, 0, 0), Vec3(2, 2, 2)),
                     Vec3(1, 1, 1), 1e-6f));
    EXPECT_TRUE(allNaN(Vx::intersectLinePlane(planeY1, Vec3(0, 5, 0), Vec3(7, 5, 3))));
    // The parallel test allows a difference of one float epsilon in the plane distances.
    EXPECT_TRUE(allNaN(Vx::intersectLinePlane(planeY1, Vec3(0, 0.5f, 0), Vec3(7, 0.50000006f, 3))));
    // The y values differ by about 6e-8 above and 3e-7 here, on either side of the epsilon of
    // about 1.2e-7.
    EXPECT_FALSE(allNaN(Vx::intersectLinePlane(planeY1, Vec3(0, 0.5f, 0), Vec3(7, 0.5000003f, 3))));
}

TEST(VectorHelpers, IntersectSegmentPlaneCrossesOnlyBetweenTheEnds) {
    const Vx::Vec4 planeY1{0, 1, 0, -1};  // y = 1
    // The field mT is checked only where mbCrosses is true. Touching the plane with one end counts
    // as crossing, but lying inside it does not. In the second row t is (3 - 1) / (3 - 0) = 2 / 3.
    struct CASE_T {
        Vec3 mFrom, mTo;
        bool mbCrosses;
        float mT;
    } const cases[] = {
        {Vec3(0, 0, 0), Vec3(0, 2, 0), true, 0.5f},
        {Vec3(0, 3, 0), Vec3(4, 0, 0), true, 2.0f / 3.0f},  // from above
        {Vec3(0, 1, 0), Vec3(0, 5, 0), true, 0.0f},         // starts on the plane
        {Vec3(0, -4, 0), Vec3(0, 1, 0), true, 1.0f},        // ends on it
        {Vec3(0, 3, 0), Vec3(2, 2, 4), false, 0.0f},        // the line would cross beyond p2
        {Vec3(0, -3, 0), Vec3(0, -1, 0), false, 0.0f},      // short of it
        {Vec3(0, 5, 0), Vec3(7, 5, 3), false, 0.0f},        // parallel
        {Vec3(0, 1, 0), Vec3(7, 1, 3), false, 0.0f},        // inside the plane
    };
    for (const CASE_T& c : cases) {
        // The value -7 can never be a valid parameter, so finding it afterwards proves that a miss
        // leaves t unwritten.
        float t = -7.0f;
        EXPECT_EQ(Vx::intersectSegmentPlane(planeY1, c.mFrom, c.mTo, t), c.mbCrosses)
            << c.mFrom.y << " " << c.mTo.y;
        if (!c.mbCrosses) {
            EXPECT_EQ(t, -7.0f);
            continue;
        }
        EXPECT_NEAR(t, c.mT, 1e-6f);
        // The parameter puts the point on the plane, where the line routine puts it too.
        const Vec3 at = c.mFrom + (c.mTo - c.mFrom) * t;
        EXPECT_NEAR(at.y, 1.0f, 1e-5f);
        // Both routines must agree on the point, though only this one limits the result to the
        // segment.
        EXPECT_TRUE(near(at, Vx::intersectLinePlane(planeY1, c.mFrom, c.mTo), 1e-5f));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float t = 0.0f;
    // A NaN start point must be reported as a miss, not slip through the range checks as a
    // crossing.
    EXPECT_FALSE(Vx::intersectSegmentPlane(planeY1, Vec3(nan, nan, nan), Vec3(0, 2, 0), t));
}

}  // namespace

TEST(VectorRandom, RandomDirectionIsAUnitVectorCoveringBothSides) {
    // The pool is not passed to randomDirection, but it is created before the first call and lives
    // through the whole loop.
    Vx::cRandomPool pool(1, 12345u);
    int negativeX = 0, positiveX = 0;
    for (int i = 0; i < 200; ++i) {
        const Vx::Vec3 d = Vx::randomDirection();
        EXPECT_NEAR(Vx::Vec3::length(d), 1.0f, 1e-3f);
        (d.x < 0.0f ? negativeX : positiveX)++;
    }
    // An even spread would put about 100 of the 200 directions on each side. The bound of 20 is
    // loose and catches only a strongly one-sided result.
    EXPECT_GT(negativeX, 20);
    EXPECT_GT(positiveX, 20);
}
