/*
 * Checks quaternion construction, matrix conversion and interpolation against hand-worked values
 * and against the same rotations built as matrices. Results expected to carry no rounding are
 * compared exactly, the others through near with a small tolerance. The matrix round trip compares
 * through sameRotation, because a matrix cannot tell q from -q. The tests share constants and
 * helpers but no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/math/MathExpect.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"

namespace {

using mathtest::near;
using Vx::Matrix;
using Vx::Quaternion;
using Vx::Vec3;

constexpr float kHalfPi = 1.5707964f;
// Sine and cosine of 45 degrees. A quaternion holds the half angle, so a quarter turn about Z has
// this value in both z and w.
constexpr float kRoot2 = 0.70710678f;

Quaternion negated(const Quaternion& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

// q and -q are the same rotation.
::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& b, float tol) {
    // On failure the message describes a against b as given, not against the negated b, so a sign
    // difference may show up in it as well.
    if (near(a, b, tol) || near(a, negated(b), tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << near(a, b, tol).message();
}

TEST(Quaternion, DefaultIsIdentity) {
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(Quaternion::toMatrix(Quaternion()), Matrix::identity);
}

TEST(Quaternion, FromAxisAngle) {
    EXPECT_TRUE(
        near(Quaternion::fromAxisAngle(Vec3(0, 0, 1), kHalfPi), Quaternion(0, 0, kRoot2, kRoot2), 1e-6f));
    // The axis has length 3 but y comes out as 1, so the axis is normalized first. The half angle
    // is pi / 2, whose cosine leaves w at zero within the tolerance.
    EXPECT_TRUE(near(Quaternion::fromAxisAngle(Vec3(0, 3, 0), 3.1415927f), Quaternion(0, 1, 0, 0), 1e-6f));
    EXPECT_EQ(Quaternion::fromAxisAngle(Vec3(2, 0, 0), 0.4f), Quaternion::fromAxisAngle(Vec3(1, 0, 0), 0.4f));
    // The sine of a zero half angle clears x, y and z whatever the axis, so the identity is met
    // exactly.
    EXPECT_EQ(Quaternion::fromAxisAngle(Vec3(1, 1, 1), 0.0f), Quaternion(0, 0, 0, 1));
    // A zero axis gives a pure scalar quaternion.
    EXPECT_TRUE(
        near(Quaternion::fromAxisAngle(Vec3(0, 0, 0), 1.0f), Quaternion(0, 0, 0, 0.87758256f), 1e-6f));
}

TEST(Quaternion, ToMatrixMatchesTheAxisAngleMatrix) {
    // The last two axes are not of unit length and the last angle is past a half turn backwards,
    // so both conversions must normalize and wrap in the same way.
    const struct {
        Vec3 axis;
        float angle;
    } cases[] = {
        {{0, 0, 1}, kHalfPi}, {{1, 0, 0}, 0.3f}, {{1, -2, 0.5f}, 2.1f}, {{0.2f, 0.9f, -0.4f}, -4.0f}};
    for (const auto& c : cases) {
        EXPECT_TRUE(near(Quaternion::toMatrix(Quaternion::fromAxisAngle(c.axis, c.angle)),
                         Matrix::fromAxisAngle(c.axis, c.angle), 2e-6f))
            << c.angle;
    }
    // A quarter turn about Z takes X to Y.
    const Matrix m = Quaternion::toMatrix(Quaternion(0, 0, kRoot2, kRoot2));
    // Vectors are rows multiplied from the left, so transforming X picks out the first row of m.
    EXPECT_TRUE(near(Vec3::transformNormal(Vec3(1, 0, 0), m), Vec3(0, 1, 0), 1e-6f));
    // A rotation alone has no translation and leaves the w column at zero.
    EXPECT_EQ(m.r3, Vx::Vec4(0, 0, 0, 1));
    EXPECT_EQ(m.r0.w, 0.0f);
    EXPECT_EQ(m.r2.w, 0.0f);
}

TEST(Quaternion, MatrixRoundTripCoversEveryBranch) {
    // At 3 radians w is cos(1.5), about 0.07, so the main axis component dominates. At 0.4 radians
    // w is cos(0.2), about 0.98, and dominates instead. The last entry is an exact half turn with
    // w = 0.
    const Quaternion cases[] = {
        Quaternion::fromAxisAngle(Vec3(1, 0.1f, 0), 3.0f),     // largest x
        Quaternion::fromAxisAngle(Vec3(0.1f, 1, 0), 3.0f),     // largest y
        Quaternion::fromAxisAngle(Vec3(0, 0.1f, 1), 3.0f),     // largest z
        Quaternion::fromAxisAngle(Vec3(0.3f, 0.5f, 1), 0.4f),  // largest w
        Quaternion::fromAxisAngle(Vec3(-1, 2, -3), -2.5f),    Quaternion(0, 0, 0, 1), Quaternion(1, 0, 0, 0),
    };
    for (const Quaternion& q : cases) {
        // Each rotation entry of the matrix is built from products of two components, so the sign
        // of q is lost and back may be -q.
        const Quaternion back = Quaternion::fromMatrix(Quaternion::toMatrix(q));
        EXPECT_TRUE(sameRotation(back, q, 2e-6f));
        EXPECT_NEAR(std::sqrt(back.x * back.x + back.y * back.y + back.z * back.z + back.w * back.w), 1.0f,
                    1e-6f);
    }
    EXPECT_EQ(Quaternion::fromMatrix(Matrix::identity), Quaternion(0, 0, 0, 1));
    // Only the upper 3 x 3 is read.
    Matrix m = Quaternion::toMatrix(cases[4]);
    // A translation and a stray w value are written over the finished matrix; the quaternion read
    // back must still be that of cases[4].
    m.r3 = {5, 6, 7, 1};
    m.r0.w = 9.0f;
    EXPECT_TRUE(sameRotation(Quaternion::fromMatrix(m), cases[4], 2e-6f));
}

TEST(Quaternion, FromEulerMatchesRollPitchYaw) {
    // The first three triples turn about one axis each, so a swapped angle shows up alone; the
    // last two mix all three and go past a quarter turn.
    const Vec3 anglesList[] = {
        {0.5f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f}, {0.3f, -1.2f, 2.0f}, {-2.5f, 3.0f, 0.7f}};
    for (const Vec3& a : anglesList) {
        // With row vectors the leftmost matrix acts first: a.z about Z, then a.x about X, then a.y
        // about Y. Swapping the factors changes the expected rotation in the mixed cases.
        const Matrix expected = Matrix::multiply(Matrix::multiply(Matrix::fromAxisAngle(Vec3(0, 0, 1), a.z),
                                                                  Matrix::fromAxisAngle(Vec3(1, 0, 0), a.x)),
                                                 Matrix::fromAxisAngle(Vec3(0, 1, 0), a.y));
        EXPECT_TRUE(near(Quaternion::toMatrix(Quaternion::fromEuler(a)), expected, 2e-6f))
            << a.x << " " << a.y << " " << a.z;
    }
    EXPECT_EQ(Quaternion::fromEuler(Vec3(0, 0, 0)), Quaternion(0, 0, 0, 1));
}

TEST(Quaternion, FromArc) {
    EXPECT_TRUE(
        near(Quaternion::fromArc(Vec3(1, 0, 0), Vec3(0, 1, 0)), Quaternion(0, 0, kRoot2, kRoot2), 1e-6f));
    const Vec3 from = Vec3::normalize(Vec3(1, 2, 3));
    const Vec3 to = Vec3::normalize(Vec3(-2, 0.5f, 1));
    // Unit vectors at a general angle: the rotation must carry the first onto the second, which
    // also fixes the direction of the turn.
    const Matrix m = Quaternion::toMatrix(Quaternion::fromArc(from, to));
    EXPECT_TRUE(near(Vec3::transformNormal(from, m), to, 1e-6f));

    // Parallel inputs have no axis.
    EXPECT_EQ(Quaternion::fromArc(Vec3(0, 1, 0), Vec3(0, 1, 0)), Quaternion(0, 0, 0, 1));
    // Opposite inputs have a zero cross product and a half-angle cosine of 0, so all four parts
    // end at or near zero. Such a result has no usable length and does not stand for a half turn.
    const Quaternion opposite = Quaternion::fromArc(Vec3(0, 1, 0), Vec3(0, -1, 0));
    EXPECT_EQ(opposite.x, 0.0f);
    EXPECT_EQ(opposite.y, 0.0f);
    EXPECT_EQ(opposite.z, 0.0f);
    EXPECT_NEAR(opposite.w, 0.0f, 1e-6f);
}

TEST(Quaternion, Slerp) {
    const Quaternion a = Quaternion::fromAxisAngle(Vec3(0, 0, 1), 0.0f);
    const Quaternion b = Quaternion::fromAxisAngle(Vec3(0, 0, 1), kHalfPi);
    EXPECT_TRUE(near(Quaternion::slerp(a, b, 0.0f), a, 1e-6f));
    EXPECT_TRUE(near(Quaternion::slerp(a, b, 1.0f), b, 1e-6f));
    // The parameter scales the angle evenly: 0.5 of the quarter turn is 45 degrees and 0.25 is
    // 22.5 degrees.
    EXPECT_TRUE(
        near(Quaternion::slerp(a, b, 0.5f), Quaternion::fromAxisAngle(Vec3(0, 0, 1), kHalfPi * 0.5f), 1e-6f));
    EXPECT_TRUE(near(Quaternion::slerp(a, b, 0.25f),
                     Quaternion::fromAxisAngle(Vec3(0, 0, 1), kHalfPi * 0.25f), 1e-6f));

    // The shorter arc: -b is the same rotation and gives the same path.
    EXPECT_TRUE(near(Quaternion::slerp(a, negated(b), 0.3f), Quaternion::slerp(a, b, 0.3f), 1e-6f));

    // q and -q: the sign flip makes them equal, so every t returns q.
    const Quaternion q = Quaternion::fromAxisAngle(Vec3(1, 2, 3), 1.1f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        EXPECT_TRUE(near(Quaternion::slerp(q, negated(q), t), q, 1e-6f)) << t;
    }

    // Nearly equal quaternions fall back to linear weights; the ends are exact there.
    const Quaternion c = Quaternion::fromAxisAngle(Vec3(0, 1, 0), 0.001f);
    EXPECT_EQ(Quaternion::slerp(a, c, 0.0f), a);
    // Linear weights at t = 0.5 average the components: y is half of c.y because a.y is 0, and w
    // is the mean of 1 and c.w.
    EXPECT_TRUE(near(Quaternion::slerp(a, c, 0.5f), Quaternion(0, (c.y) * 0.5f, 0, (1 + c.w) * 0.5f), 1e-7f));
}

}  // namespace
