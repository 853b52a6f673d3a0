/*
 * Checks the matrix type and the camera helpers built on it against results worked out by hand.
 * The convention throughout is row vectors: rows 0 to 2 hold a frame's axes, row 3 its position,
 * and in a product the left matrix acts first. Small integers and powers of two are compared
 * exactly, while results of trigonometry or long chains of roundings get a tolerance. The local
 * helpers write their matrices out by element, so expected values do not lean on the functions
 * under test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/math/MathExpect.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"

namespace {

using mathtest::near;
using mathtest::xyz;
using Vx::Matrix;
using Vx::Vec3;
using Vx::Vec4;

// The nearest float to a quarter turn is not exact, so its cosine is a tiny non-zero number and
// turned vectors need a tolerance.
constexpr float kHalfPi = 1.5707964f;

Matrix translation(float x, float y, float z) {
    return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}};
}

// Quarter turn about +Z written out: X -> Y, Y -> -X.
const Matrix kQuarterZ{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Left-handed perspective with depth 0..1, as the renderer's cameras build it.
Matrix perspective(float fovY, float aspect, float n, float f) {
    // Row 2 copies view z into w. At z = n the depth is range * n - range * n = 0, and at z = f it
    // is range * (f - n) / f = 1.
    const float ys = 1.0f / std::tan(fovY * 0.5f);
    const float xs = ys / aspect;
    const float range = f / (f - n);
    return {{xs, 0, 0, 0}, {0, ys, 0, 0}, {0, 0, range, 1}, {0, 0, -range * n, 0}};
}

// Looks at the xyz part of the three axis rows only. A mirrored frame passes as well, since
// handedness is not tested.
bool isOrthonormal(const Matrix& m, float tol) {
    const Vec3 a = xyz(m.r0), b = xyz(m.r1), c = xyz(m.r2);
    return std::fabs(Vec3::length(a) - 1) < tol && std::fabs(Vec3::length(b) - 1) < tol &&
           std::fabs(Vec3::length(c) - 1) < tol && std::fabs(Vec3::dot(a, b)) < tol &&
           std::fabs(Vec3::dot(b, c)) < tol && std::fabs(Vec3::dot(a, c)) < tol;
}

TEST(Matrix, IdentityAndDefault) {
    const Matrix expected{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(Matrix::identity, expected);
    EXPECT_EQ(Matrix(), expected);
    EXPECT_EQ(Matrix::unitX(), Vec4(1, 0, 0, 0));
    EXPECT_EQ(Matrix::zeroVector(), Vec4(0, 0, 0, 0));
}

TEST(Matrix, ProductAppliesTheLeftMatrixFirst) {
    const Matrix a = translation(1, 0, 0);
    const Matrix& b = kQuarterZ;
    const Vec3 origin{0, 0, 0};
    // The move takes the origin to (1, 0, 0) and the turn carries that to (0, 1, 0). In the other
    // order the turn leaves the origin alone and only the move shows.
    EXPECT_EQ(Vec3::transform(origin, Matrix::multiply(a, b)), Vec3(0, 1, 0));  // move, then turn
    EXPECT_EQ(Vec3::transform(origin, Matrix::multiply(b, a)), Vec3(1, 0, 0));  // turn, then move

    // The member form puts its own matrix on the left, so it must agree with multiply(a, b) and
    // not with multiply(b, a).
    Matrix inPlace = a;
    inPlace.multiply(b);
    Matrix third;
    Matrix::multiply(a, b, &third);
    EXPECT_EQ(inPlace, Matrix::multiply(a, b));
    EXPECT_EQ(third, Matrix::multiply(a, b));
    EXPECT_EQ(a * b, Matrix::multiply(a, b));

    const Matrix m{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    EXPECT_EQ(Matrix::multiply(m, Matrix::identity), m);
    EXPECT_EQ(Matrix::multiply(Matrix::identity, m), m);
    // Row 0 of m times m: 1*r0 + 2*r1 + 3*r2 + 4*r3.
    EXPECT_EQ(Matrix::multiply(m, m).r0, Vec4(90, 100, 110, 120));
}

TEST(Matrix, CopyStoreAndTranslation) {
    const Matrix m{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    Matrix c;
    c.copy(m);
    EXPECT_EQ(c, m);
    Matrix s;
    s.store(m.r0, m.r1, m.r2, m.r3);
    EXPECT_EQ(s, m);
    EXPECT_EQ(m.getTranslation(), Vec3(13, 14, 15));
}

TEST(Matrix, GetAxisByCode) {
    const Matrix m{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    // Negative codes return the negated row, and values outside the named codes give a zero
    // vector.
    const struct {
        Vx::AxisCode code;
        Vec3 expected;
    } cases[] = {
        {Vx::AxisX, {1, 2, 3}},
        {Vx::AxisY, {5, 6, 7}},
        {Vx::AxisZ, {9, 10, 11}},
        {Vx::AxisTranslation, {13, 14, 15}},
        {Vx::AxisNegX, {-1, -2, -3}},
        {Vx::AxisNegY, {-5, -6, -7}},
        {Vx::AxisNegZ, {-9, -10, -11}},
        {static_cast<Vx::AxisCode>(7), {0, 0, 0}},
        {static_cast<Vx::AxisCode>(255), {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(m.getAxis(c.code), c.expected) << int(c.code);
}

TEST(Matrix, GetScaleMeasuresColumns) {
    Vec3 s;
    // The position 7, 8, 9 must not enter the lengths; with it the x scale would be the root of 4
    // + 49 instead of 2.
    const Matrix scaled{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {7, 8, 9, 1}};
    EXPECT_TRUE(scaled.getScale(&s));
    EXPECT_EQ(s, Vec3(2, 3, 4));
    // With a shear the column lengths differ from the row lengths.
    const Matrix sheared{{1, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Column y is (2, 1, 0), of length root 5, whereas measuring rows would put that length in x.
    EXPECT_TRUE(sheared.getScale(&s));
    EXPECT_EQ(s, Vec3(1, std::sqrt(5.0f), 1));
    // The output pointer is optional.
    EXPECT_TRUE(scaled.getScale(nullptr));
}

TEST(Matrix, InverseOfRegularMatrices) {
    // The set covers a scale with a position, a general matrix with a filled w column, a rigid
    // frame and a projection, so an inverse that assumes the last column is 0, 0, 0, 1 fails.
    const Matrix cases[] = {
        {{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {1, 2, 3, 1}},
        {{0.3f, -1.2f, 2.0f, 0.1f}, {1.5f, 0.7f, -0.4f, 0.0f}, {-2.2f, 0.9f, 1.1f, 0.5f}, {3, -4, 5, 1}},
        Matrix::multiply(Matrix::fromAxisAngle(Vec3(1, 2, 3), 0.7f), translation(-5, 6, 2)),
        perspective(1.0f, 1.7777778f, 0.1f, 1000.0f),
    };
    for (const Matrix& m : cases) {
        Vec4 det;
        const Matrix inv = Vx::inverseMatrix(&det, m);
        // The determinant is repeated across the components of the vector.
        EXPECT_EQ(det.x, det.y);
        EXPECT_EQ(det.x, det.w);
        EXPECT_TRUE(near(Matrix::multiply(m, inv), Matrix::identity, 2e-5f));
        EXPECT_TRUE(near(Matrix::multiply(inv, m), Matrix::identity, 2e-5f));
        EXPECT_EQ(Vx::inverseMatrix(m), inv);
    }

    Vec4 det;
    const Matrix inv = Vx::inverseMatrix(&det, cases[0]);
    // The determinant is 2 * 4 * 8 = 64. The inverse position is the negated one times the
    // reciprocal scales: -1 * 0.5, -2 * 0.25, -3 * 0.125. Powers of two keep it all exact.
    EXPECT_EQ(det, Vec4(64, 64, 64, 64));
    EXPECT_EQ(inv, Matrix({0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {-0.5f, -0.5f, -0.375f, 1}));
}

TEST(Matrix, InverseOfSingularMatrixIsNotFinite) {
    // Row 1 is twice row 0, so the determinant is exactly 0.
    const Matrix singular{{1, 2, 3, 0}, {2, 4, 6, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Filled with 9 beforehand, so that a determinant left unwritten shows.
    Vec4 det{9, 9, 9, 9};
    const Matrix inv = Vx::inverseMatrix(&det, singular);
    EXPECT_EQ(det.x, 0.0f);
    // At least one of the sampled elements must be infinite or NaN. Callers who may pass a
    // singular matrix have to look at the determinant, as the result is not replaced by a
    // fallback.
    EXPECT_FALSE(std::isfinite(inv.r0.x) && std::isfinite(inv.r0.y) && std::isfinite(inv.r1.x) &&
                 std::isfinite(inv.r2.z));
}

TEST(Matrix, FromAxisAngleTurnsLeftHanded) {
    const struct {
        Vec3 axis;
        Vec3 from;
        Vec3 to;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        const Matrix r = Matrix::fromAxisAngle(c.axis, kHalfPi);
        EXPECT_TRUE(near(Vec3::transformNormal(c.from, r), c.to, 1e-6f));
        EXPECT_EQ(r.r3, Vec4(0, 0, 0, 1));
        EXPECT_EQ(r.r0.w, 0.0f);
    }
    // The axis is normalised first.
    EXPECT_EQ(Matrix::fromAxisAngle(Vec3(0, 0, 5), 0.3f), Matrix::fromAxisAngle(Vec3(0, 0, 1), 0.3f));
    // With an axis off the coordinate axes each element of the rotation is in play, so the rows
    // are tested for unit length and right angles instead of against written-out numbers.
    const Matrix general = Matrix::fromAxisAngle(Vec3(1, -2, 0.5f), 2.1f);
    EXPECT_TRUE(isOrthonormal(general, 1e-6f));
    // Points on the axis stay where they are.
    EXPECT_TRUE(near(Vec3::transformNormal(Vec3(2, -4, 1), general), Vec3(2, -4, 1), 1e-5f));
}

TEST(Matrix, FromEulerDegreesAppliesRollThenPitchThenYaw) {
    // The vector holds pitch about X, yaw about Y and roll about Z. Each quarter turn alone
    // carries one axis onto the next: Y to Z, Z to X, X to Y.
    EXPECT_TRUE(near(Vec3::transformNormal(Vec3(0, 1, 0), Matrix::fromEulerDegrees(Vec3(90, 0, 0))),
                     Vec3(0, 0, 1), 1e-6f));
    EXPECT_TRUE(near(Vec3::transformNormal(Vec3(0, 0, 1), Matrix::fromEulerDegrees(Vec3(0, 90, 0))),
                     Vec3(1, 0, 0), 1e-6f));
    EXPECT_TRUE(near(Vec3::transformNormal(Vec3(1, 0, 0), Matrix::fromEulerDegrees(Vec3(0, 0, 90))),
                     Vec3(0, 1, 0), 1e-6f));

    const Vec3 angles{30, 45, 60};
    // Degrees to radians.
    const float d = 0.017453292f;
    // The leftmost factor acts first, so this reads roll, pitch, yaw.
    const Matrix expected = Matrix::multiply(Matrix::multiply(Matrix::fromAxisAngle(Vec3(0, 0, 1), 60 * d),
                                                              Matrix::fromAxisAngle(Vec3(1, 0, 0), 30 * d)),
                                             Matrix::fromAxisAngle(Vec3(0, 1, 0), 45 * d));
    EXPECT_TRUE(near(Matrix::fromEulerDegrees(angles), expected, 1e-6f));
    EXPECT_EQ(Matrix::fromEulerDegrees(Vec3(0, 0, 0)), Matrix::identity);
}

TEST(Matrix, RotateAxisDegreesTurnsAboutTheFramesOwnPosition) {
    // The position has components that floats cannot hold exactly, so moving to the origin and
    // back could lose bits that the exact comparison below would notice.
    Matrix m = Matrix::multiply(Matrix::fromAxisAngle(Vec3(1, 1, 0), 0.4f), translation(3.3f, -7.1f, 2.9f));
    const Matrix before = m;
    m.rotateAxisDegrees(Vec3(0, 1, 0), 90.0f);
    EXPECT_EQ(m.getTranslation(), before.getTranslation());
    EXPECT_EQ(m.r3.w, 1.0f);
    // The turn is multiplied on the right, so it is about the world's Y axis. That product also
    // swings row 3 round the origin, which is why only axis rows are compared with it.
    const Matrix expected =
        Matrix::multiply(before, Matrix::fromAxisAngle(Vec3(0, 1, 0), 90.0f * 0.017453292f));
    EXPECT_TRUE(near(xyz(m.r0), xyz(expected.r0), 0.0f));
    EXPECT_TRUE(near(xyz(m.r2), xyz(expected.r2), 0.0f));
}

TEST(Matrix, RotatePitchYawTurnsInTheFramesOwnAxes) {
    Matrix m = Matrix::multiply(Matrix::fromAxisAngle(Vec3(0, 1, 0), kHalfPi), translation(5, 6, 7));
    // This turn is taken in the frame's own axes, unlike rotateAxisDegrees. A turn about world X
    // would send row 1 to world +Z instead of +X.
    m.rotatePitchYaw(Vec3(90, 0, 0));
    EXPECT_EQ(m.getTranslation(), Vec3(5, 6, 7));
    // The frame's own Y axis turns onto its own Z axis, which pointed along world +X.
    EXPECT_TRUE(near(xyz(m.r1), Vec3(1, 0, 0), 1e-6f));
    // Its X axis (world -Z) is the pitch axis and stays.
    EXPECT_TRUE(near(xyz(m.r0), Vec3(0, 0, -1), 1e-6f));
}

TEST(Matrix, ScaleAxesScalesColumnsIncludingTranslation) {
    Matrix m{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {10, 11, 12, 1}};
    // Each factor multiplies a whole column, so x values 1, 4, 7, 10 become 2, 8, 14, 20 and the
    // position is scaled too. The w column stays as it was.
    m.scaleAxes(Vec3(2, 3, 4));
    EXPECT_EQ(m, Matrix({2, 6, 12, 0}, {8, 15, 24, 0}, {14, 24, 36, 0}, {20, 33, 48, 1}));
    m.scale(0.5f);
    EXPECT_EQ(m, Matrix({1, 3, 6, 0}, {4, 7.5f, 12, 0}, {7, 12, 18, 0}, {10, 16.5f, 24, 1}));
}

TEST(Matrix, FromDirection) {
    const Vec4 w{0, 0, 0, 1};
    // Near-vertical direction: the helper up switches to +X.
    EXPECT_EQ(Matrix::fromDirection(Vx::AxisY, Vec3(0, 2, 0)),
              Matrix({0, 0, -1, 0}, {0, 2, 0, 0}, {1, 0, 0, 0}, w));
    // The direction is stored in the row that the code names with its length kept, here 2, while
    // the other two rows come out as unit vectors.
    EXPECT_EQ(Matrix::fromDirection(Vx::AxisX, Vec3(2, 0, 0)),
              Matrix({2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, w));
    EXPECT_EQ(Matrix::fromDirection(Vx::AxisZ, Vec3(0, 0, 1)),
              Matrix({0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, w));
    // A code that names no axis row yields the identity and the direction is ignored.
    EXPECT_EQ(Matrix::fromDirection(Vx::AxisTranslation, Vec3(1, 2, 3)), Matrix::identity);
    EXPECT_EQ(Matrix::fromDirection(static_cast<Vx::AxisCode>(9), Vec3(1, 2, 3)), Matrix::identity);

    // An arbitrary direction lands on its row and the other two rows are unit and orthogonal.
    const Vec3 dir{0.3f, 0.5f, -0.8f};
    const Matrix m = Matrix::fromDirection(Vx::AxisZ, dir);
    EXPECT_EQ(xyz(m.r2), dir);
    const Vec3 n = Vec3::normalize(dir);
    // Row 2 holds the direction at its own length of about 0.99, so its unit form stands in for it
    // in the orthonormality test.
    EXPECT_TRUE(isOrthonormal(Matrix(m.r0, m.r1, {n.x, n.y, n.z, 0}, w), 1e-6f));
}

TEST(Matrix, LookRotation) {
    // The up vector ends up in row 0 and the direction in row 2; row 1 is perpendicular to both.
    const Matrix expected{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(Matrix::lookRotation(Vec3(0, 1, 0), Vec3(0, 0, 1)), expected);
    EXPECT_EQ(Matrix::lookRotationUpY(Vec3(0, 0, 1)), expected);
    EXPECT_EQ(Matrix::lookRotationUpY(Vec3(0, 0, 3)).r2, Vec4(0, 0, 3, 0));  // dir as given
    // No guard against a direction parallel to up: the other rows collapse to zero.
    const Matrix parallel = Matrix::lookRotationUpY(Vec3(0, 2, 0));
    // The cross product of parallel vectors is zero and is not replaced. fromDirection differs
    // here, as it changes its helper up for a near-vertical direction.
    EXPECT_EQ(parallel.r0, Vec4(0, 0, 0, 0));
    EXPECT_EQ(parallel.r1, Vec4(0, 0, 0, 0));
}

TEST(Matrix, LookAtIsALeftHandedView) {
    // The second argument is a direction, not a point to look at. The point (1, 2, 0) lies 5 ahead
    // of the eye, hence z = 5.
    const Matrix v = Matrix::lookAt(Vec3(0, 0, -5), Vec3(0, 0, 1), Vec3(0, 1, 0));
    EXPECT_EQ(Vec3::transform(Vec3(0, 0, -5), v), Vec3(0, 0, 0));
    EXPECT_EQ(Vec3::transform(Vec3(1, 2, 0), v), Vec3(1, 2, 5));

    // Looking along +X from (1, 2, 3): ahead is +z, world -Z is to the right (+x), up stays up.
    const Matrix side = Matrix::lookAt(Vec3(1, 2, 3), Vec3(4, 0, 0), Vec3(0, 1, 0));
    // The direction was given with length 4, yet a point 10 units ahead lands at z = 10, so the
    // view normalises it.
    EXPECT_TRUE(near(Vec3::transform(Vec3(11, 2, 3), side), Vec3(0, 0, 10), 1e-6f));
    EXPECT_TRUE(near(Vec3::transform(Vec3(1, 2, 1), side), Vec3(2, 0, 0), 1e-6f));
    EXPECT_TRUE(near(Vec3::transform(Vec3(1, 5, 3), side), Vec3(0, 3, 0), 1e-6f));
    EXPECT_EQ(side.r0.w, 0.0f);
    EXPECT_EQ(side.r3.w, 1.0f);
    // The view is the inverse of the camera frame.
    EXPECT_TRUE(near(Matrix::multiply(side, Vx::inverseMatrix(side)), Matrix::identity, 1e-6f));
}

TEST(Matrix, OrthoMapsTheBoxToClipSpaceWithDepthZeroToOne) {
    // The bottom edge is 720 and the top 0, so y grows downward on the input side and y = 0 maps
    // to +1. Depth 51 gives (51 - 1) / 100 = 0.5.
    const Matrix p = Vx::makeOrthoMatrix(0.0f, 1280.0f, 720.0f, 0.0f, 1.0f, 101.0f);
    EXPECT_TRUE(near(Vec3::transform(Vec3(0, 0, 1), p), Vec3(-1, 1, 0), 1e-6f));
    EXPECT_TRUE(near(Vec3::transform(Vec3(1280, 720, 101), p), Vec3(1, -1, 1), 1e-6f));
    EXPECT_TRUE(near(Vec3::transform(Vec3(640, 360, 51), p), Vec3(0, 0, 0.5f), 1e-6f));
    EXPECT_EQ(p.r0.x, 2.0f / 1280.0f);
    // Offsets are products with the reciprocals, not quotients.
    EXPECT_EQ(p.r3.x, (1.0f / 1280.0f) * -1280.0f);
    EXPECT_EQ(p.r3.z, (1.0f / 100.0f) * -1.0f);
    EXPECT_EQ(p.r3.w, 1.0f);
    EXPECT_EQ(p.r2.w, 0.0f);
}

TEST(Matrix, ProjectToScreenPutsYDownward) {
    // With identity matrices the points are already in clip space, so only the viewport step
    // remains: x becomes (1 + x) * 640, y becomes (1 - y) * 360, and depth passes through.
    const Matrix& id = Matrix::identity;
    EXPECT_EQ(Vx::projectToScreen(Vec3(0, 0, 0.25f), 1280, 720, id, id), Vec3(640, 360, 0.25f));
    EXPECT_EQ(Vx::projectToScreen(Vec3(1, 1, 0), 1280, 720, id, id), Vec3(1280, 0, 0));
    EXPECT_EQ(Vx::projectToScreen(Vec3(-1, -1, 1), 1280, 720, id, id), Vec3(0, 720, 1));

    // The view is applied before the projection, and w divides.
    const Matrix view = translation(0, 0, 10);
    const Matrix proj = perspective(kHalfPi, 1.0f, 1.0f, 100.0f);
    // The view moves the point to z = 10, so w is 10 and x and y become 0.5. On a 200 pixel screen
    // that is 1.5 * 100 = 150 across and 0.5 * 100 = 50 down.
    const Vec3 s = Vx::projectToScreen(Vec3(5, 5, 0), 200, 200, proj, view);
    EXPECT_TRUE(near(s, Vec3(150, 50, 100.0f / 99.0f * (1 - 1.0f / 10.0f)), 1e-4f));
}

TEST(Matrix, UnprojectReversesProject) {
    const Matrix view = Matrix::lookAt(Vec3(3, 4, -10), Vec3(-0.2f, -0.3f, 1), Vec3(0, 1, 0));
    const Matrix proj = perspective(1.0f, 16.0f / 9.0f, 0.5f, 500.0f);
    const Vec3 points[] = {{0, 0, 0}, {5, -2, 8}, {-3, 7, 40}};
    for (const Vec3& p : points) {
        const Vec3 s = Vx::projectToScreen(p, 1280, 720, proj, view);
        // The depth in s.z has to be carried along, since x and y alone only fix a ray.
        // Perspective depth is compressed far from the near plane, so the round trip needs a wider
        // tolerance than the other tests.
        const Vec3 back = Vx::unprojectFromScreen(s, 0, 0, 1280, 720, 0, 1, proj, view);
        EXPECT_TRUE(near(back, p, 2e-3f)) << p.x << " " << p.y << " " << p.z;
    }
    // A viewport offset and depth range are undone too.
    const Vec3 s = Vx::projectToScreen(Vec3(5, -2, 8), 1280, 720, proj, view);
    // Depth 0 to 1 is squeezed into 0.2 to 0.7, the same range and offsets that are then passed to
    // the unprojection, so the original point must come back.
    const Vec3 shifted{s.x + 100, s.y + 50, 0.2f + s.z * 0.5f};
    EXPECT_TRUE(near(Vx::unprojectFromScreen(shifted, 100, 50, 1280, 720, 0.2f, 0.7f, proj, view),
                     Vec3(5, -2, 8), 2e-3f));
}

}  // namespace
