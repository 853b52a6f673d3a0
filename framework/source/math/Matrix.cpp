/*
 * Builds and combines row-vector frames: products, rotations, scales, look-at frames, an
 * orthographic projection and the general inverse. The builders return new matrices, while the
 * rotate and scale members multiply this matrix in place, and the side the new factor stands on
 * decides whether it acts in outer axes or in the frame's own. Matrix products go through the
 * static multiply, whose SSE and plain bodies add in the same order. The screen functions sit on
 * top: one multiplies view by projection, the other inverts that same product.
 */
#include "math/Matrix.h"

#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "math/Quaternion.h"
#include "math/ScalarMath.h"

namespace Vx {

namespace {

#if !defined(__SSE__)
// One row of a product: the row's four weights on b's rows, summed in pairs
// (x + z) + (y + w) to keep the rounding error small.
Vec4 rowTimes(const Vec4& row, const Matrix& b) {
    const Vec4 vx = b.r0 * row.x;
    const Vec4 vy = b.r1 * row.y;
    const Vec4 vz = b.r2 * row.z;
    const Vec4 vw = b.r3 * row.w;
    return (vx + vz) + (vy + vw);
}
#endif

// p as a point through m, divided by the resulting w.
Vec3 transformCoord(const Vec3& p, const Matrix& m) {
    // The point's w is taken as 1, so r3 is added unweighted. A resulting w of zero is not caught
    // and gives infinities or NaN.
    const Vec4 q = ((m.r0 * p.x + m.r1 * p.y) + m.r2 * p.z) + m.r3;
    return {q.x / q.w, q.y / q.w, q.z / q.w};
}

// Works on its own copy of m and leaves r3.w as m has it; only the position is replaced.
Matrix withTranslation(Matrix m, const Vec4& r3) {
    m.r3.x = r3.x;
    m.r3.y = r3.y;
    m.r3.z = r3.z;
    return m;
}

Matrix diagonal(float x, float y, float z) {
    return {{x, 0.0f, 0.0f, 0.0f}, {0.0f, y, 0.0f, 0.0f}, {0.0f, 0.0f, z, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
}

// With w = 0 the row adds nothing to the w column, which keeps the frame affine.
Vec4 direction(const Vec3& v) {
    return {v.x, v.y, v.z, 0.0f};
}

}  // namespace

#if defined(__SSE__)
namespace {

// One row of a product: the row's four weights on b's rows, summed in pairs
// (x + z) + (y + w) to keep the rounding error small; four lanes at once.
inline __m128 rowTimes4(__m128 row, __m128 b0, __m128 b1, __m128 b2, __m128 b3) {
    // Each shuffle copies one component of row into all four lanes, so a whole row of b is
    // weighted by it.
    const __m128 vx = _mm_mul_ps(b0, _mm_shuffle_ps(row, row, _MM_SHUFFLE(0, 0, 0, 0)));
    const __m128 vy = _mm_mul_ps(b1, _mm_shuffle_ps(row, row, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128 vz = _mm_mul_ps(b2, _mm_shuffle_ps(row, row, _MM_SHUFFLE(2, 2, 2, 2)));
    const __m128 vw = _mm_mul_ps(b3, _mm_shuffle_ps(row, row, _MM_SHUFFLE(3, 3, 3, 3)));
    return _mm_add_ps(_mm_add_ps(vx, vz), _mm_add_ps(vy, vw));
}

}  // namespace

// b's rows are loaded once and the result is built in a local, so the member form can pass this
// matrix as a and then overwrite it. The loads are unaligned because Matrix promises no 16-byte
// alignment, and the size assert backs reading four floats from each row's x.
Matrix Matrix::multiply(const Matrix& a, const Matrix& b) {
    static_assert(sizeof(Vec4) == 16);
    const __m128 b0 = _mm_loadu_ps(&b.r0.x);
    const __m128 b1 = _mm_loadu_ps(&b.r1.x);
    const __m128 b2 = _mm_loadu_ps(&b.r2.x);
    const __m128 b3 = _mm_loadu_ps(&b.r3.x);
    Matrix out;
    _mm_storeu_ps(&out.r0.x, rowTimes4(_mm_loadu_ps(&a.r0.x), b0, b1, b2, b3));
    _mm_storeu_ps(&out.r1.x, rowTimes4(_mm_loadu_ps(&a.r1.x), b0, b1, b2, b3));
    _mm_storeu_ps(&out.r2.x, rowTimes4(_mm_loadu_ps(&a.r2.x), b0, b1, b2, b3));
    _mm_storeu_ps(&out.r3.x, rowTimes4(_mm_loadu_ps(&a.r3.x), b0, b1, b2, b3));
    return out;
}
#else
Matrix Matrix::multiply(const Matrix& a, const Matrix& b) {
    return {rowTimes(a.r0, b), rowTimes(a.r1, b), rowTimes(a.r2, b), rowTimes(a.r3, b)};
}
#endif

Vec3 Matrix::getAxis(AxisCode code) const {
    switch (code) {
        case AxisX:
            return {r0.x, r0.y, r0.z};
        case AxisY:
            return {r1.x, r1.y, r1.z};
        case AxisZ:
            return {r2.x, r2.y, r2.z};
        case AxisTranslation:
            return {r3.x, r3.y, r3.z};
        case AxisNegX:
            return {-r0.x, -r0.y, -r0.z};
        case AxisNegY:
            return {-r1.x, -r1.y, -r1.z};
        case AxisNegZ:
            return {-r2.x, -r2.y, -r2.z};
        default:
            return {0.0f, 0.0f, 0.0f};
    }
}

// Columns, not rows, because scaleAxes multiplies on the right and so scales columns: a pure
// rotation followed by scaleAxes({2, 3, 4}) reads back (2, 3, 4). An uneven scale applied on the
// left, before a rotation, would come out mixed between the axes.
bool Matrix::getScale(Vec3* out) const {
    if (!out) return true;
    out->x = std::sqrt((r0.x * r0.x + r1.x * r1.x) + r2.x * r2.x);
    out->y = std::sqrt((r0.y * r0.y + r1.y * r1.y) + r2.y * r2.y);
    out->z = std::sqrt((r0.z * r0.z + r1.z * r1.z) + r2.z * r2.z);
    return true;
}

// Uses the scalar sinCos, not the lane version the quaternion code calls, so the two routes to one
// rotation may differ in the last bits. Example: axis Z and 90 degrees give s = 1, c = 0, hence
// row 0 is about (0, 1, 0) and row 1 about (-1, 0, 0), turning X onto Y.
Matrix Matrix::fromAxisAngle(const Vec3& axis, float angle) {
    const Vec3 n = Vec3::normalize(axis);
    float s = 0.0f;
    float c = 0.0f;
    sinCos(angle, &s, &c);
    const float c2 = 1.0f - c;

    // (1 - c) times the cross products yz, zx, xy, and the diagonal terms.
    const Vec3 v0{(c2 * n.y) * n.z, (c2 * n.z) * n.x, (c2 * n.x) * n.y};
    const Vec3 diag{(c2 * n.x) * n.x + c, (c2 * n.y) * n.y + c, (c2 * n.z) * n.z + c};
    // The off-diagonal terms come in pairs that differ only in the sign of the sine part; each is
    // stored under the axis its row and column leave out.
    const Vec3 plus{s * n.x + v0.x, s * n.y + v0.y, s * n.z + v0.z};
    const Vec3 minus{v0.x - s * n.x, v0.y - s * n.y, v0.z - s * n.z};

    return {{diag.x, plus.z, minus.y, 0.0f},
            {minus.z, diag.y, plus.x, 0.0f},
            {plus.y, minus.x, diag.z, 0.0f},
            {0.0f, 0.0f, 0.0f, 1.0f}};
}

Matrix Matrix::fromEulerDegrees(const Vec3& anglesDeg) {
    const Vec3 radians{anglesDeg.x * kDegToRad, anglesDeg.y * kDegToRad, anglesDeg.z * kDegToRad};
    return Quaternion::toMatrix(Quaternion::fromEuler(radians));
}

// The rotation stands on the right, so it turns the translation row as well. Putting the old r3
// back stops the frame from orbiting the origin.
void Matrix::rotateAxisDegrees(const Vec3& axis, float deg) {
    *this = withTranslation(multiply(*this, fromAxisAngle(axis, deg * kDegToRad)), r3);
}

// The rotation stands on the left, so it acts in the frame's own axes.
void Matrix::rotatePitchYaw(const Vec3& anglesDeg) {
    *this = withTranslation(multiply(fromEulerDegrees(anglesDeg), *this), r3);
}

// Standing on the right, the scale also moves the position: a translation of (1, 2, 3) scaled by 2
// becomes (2, 4, 6).
void Matrix::scaleAxes(const Vec3& s) {
    multiply(diagonal(s.x, s.y, s.z));
}

void Matrix::scale(float s) {
    multiply(diagonal(s, s, s));
}

Matrix Matrix::fromDirection(AxisCode code, const Vec3& dir) {
    const Vec3 n = Vec3::normalize(dir);
    // Beyond 0.9, within about 26 degrees of the vertical, the cross product with +Y would get
    // short and lose precision, so +X takes over. The unit copy n serves this test alone.
    const Vec3 up = std::fabs(n.y) > 0.9f ? Vec3{1.0f, 0.0f, 0.0f} : Vec3{0.0f, 1.0f, 0.0f};
    const Vec3 side = Vec3::normalize(Vec3::cross(dir, up));
    const Vec3 other = Vec3::normalize(Vec3::cross(side, dir));
    const Vec4 w{0.0f, 0.0f, 0.0f, 1.0f};
    // Each arrangement keeps row 0 x row 1 pointing along row 2, so the choice of code never
    // mirrors the frame.
    switch (code) {
        case AxisX:
            return {direction(dir), direction(other), direction(side), w};
        case AxisY:
            return {direction(side), direction(dir), direction(other), w};
        case AxisZ:
            return {direction(other), direction(side), direction(dir), w};
        default:
            return identity;
    }
}

// Unlike fromDirection there is no substitute up vector, so the caller must keep dir away from up.
// The up side lands on row 0: up (0, 1, 0) with dir (0, 0, 1) gives the rows (0, 1, 0), (-1, 0,
// 0), (0, 0, 1). The length of dir stays in row 2.
Matrix Matrix::lookRotation(const Vec3& up, const Vec3& dir) {
    const Vec3 side = Vec3::normalize(Vec3::cross(dir, up));
    const Vec3 other = Vec3::normalize(Vec3::cross(side, dir));
    return {direction(other), direction(side), direction(dir), {0.0f, 0.0f, 0.0f, 1.0f}};
}

Matrix Matrix::lookRotationUpY(const Vec3& dir) {
    // Unit axes in axis-code order.
    static const Vec3 kAxes[8] = {{1.0f, 0.0f, 0.0f},  {0.0f, 1.0f, 0.0f},  {0.0f, 0.0f, 1.0f},
                                  {0.0f, 0.0f, 0.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f},
                                  {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 0.0f}};
    return lookRotation(kAxes[AxisY], dir);
}

Matrix Matrix::lookAt(const Vec3& eye, const Vec3& dir, const Vec3& up) {
    const Vec3 a2 = Vec3::normalize(dir);
    const Vec3 a0 = Vec3::normalize(Vec3::cross(up, a2));
    // Needs no normalising: a2 and a0 are already unit length and perpendicular.
    const Vec3 a1 = Vec3::cross(a2, a0);
    // Negated as 0 - eye, so a zero component stays +0.
    const Vec3 negEye{0.0f - eye.x, 0.0f - eye.y, 0.0f - eye.z};
    const float d0 = Vec3::dot(a0, negEye);
    const float d1 = Vec3::dot(a1, negEye);
    const float d2 = Vec3::dot(a2, negEye);
    // A view matrix is the inverse of the camera's frame, so the axes go into columns and the last
    // row is the negated eye measured along each axis. An eye at (0, 0, -5) looking along +Z gives
    // d2 = 5, the depth of the world origin.
    return {{a0.x, a1.x, a2.x, 0.0f}, {a0.y, a1.y, a2.y, 0.0f}, {a0.z, a1.z, a2.z, 0.0f}, {d0, d1, d2, 1.0f}};
}

Matrix inverseMatrix(Vec4* det, const Matrix& m) {
    const float m00 = m.r0.x, m01 = m.r0.y, m02 = m.r0.z, m03 = m.r0.w;
    const float m10 = m.r1.x, m11 = m.r1.y, m12 = m.r1.z, m13 = m.r1.w;
    const float m20 = m.r2.x, m21 = m.r2.y, m22 = m.r2.z, m23 = m.r2.w;
    const float m30 = m.r3.x, m31 = m.r3.y, m32 = m.r3.z, m33 = m.r3.w;

    // 2 x 2 minors of the upper-right and lower-left column pairs.
    const float a0 = m02 * m23 - m22 * m03;
    const float a1 = m02 * m33 - m32 * m03;
    const float a2 = m12 * m23 - m22 * m13;
    const float a3 = m12 * m33 - m32 * m13;
    // The b minors use columns 0 and 1 on the same row pairs as the a minors: 0-2, 0-3, 1-2 and
    // 1-3. The c minors supply the pairs 0-1 and 2-3 for both column pairs.
    const float b0 = m00 * m21 - m20 * m01;
    const float b1 = m00 * m31 - m30 * m01;
    const float b2 = m10 * m21 - m20 * m11;
    const float b3 = m10 * m31 - m30 * m11;
    const float c0 = m02 * m13 - m12 * m03;
    const float c1 = m22 * m33 - m32 * m23;
    const float c2 = m00 * m11 - m10 * m01;
    const float c3 = m20 * m31 - m30 * m21;

    // Cofactors, already transposed into the rows of the adjugate.
    const Vec4 k0{((m11 * c1) - (m21 * a3)) + (m31 * a2), ((m21 * a1) - (m31 * a0)) - (m01 * c1),
                  ((m01 * a3) - (m11 * a1)) + (m31 * c0), ((m11 * a0) - (m21 * c0)) - (m01 * a2)};
    const Vec4 k1{((m20 * a3) - (m30 * a2)) - (m10 * c1), ((m00 * c1) - (m20 * a1)) + (m30 * a0),
                  ((m10 * a1) - (m30 * c0)) - (m00 * a3), ((m00 * a2) - (m10 * a0)) + (m20 * c0)};
    const Vec4 k2{((m13 * c3) - (m23 * b3)) + (m33 * b2), ((m23 * b1) - (m33 * b0)) - (m03 * c3),
                  ((m03 * b3) - (m13 * b1)) + (m33 * c2), ((m13 * b0) - (m23 * c2)) - (m03 * b2)};
    const Vec4 k3{((m22 * b3) - (m32 * b2)) - (m12 * c3), ((m02 * c3) - (m22 * b1)) + (m32 * b0),
                  ((m12 * b1) - (m32 * c2)) - (m02 * b3), ((m02 * b2) - (m12 * b0)) + (m22 * c2)};

    // Determinant along the first column, summed (x + z) + (y + w).
    const float determinant = ((k0.x * m00) + (k0.z * m20)) + ((k0.y * m10) + (k0.w * m30));
    if (det) *det = {determinant, determinant, determinant, determinant};
    // For diag(2, 4, 8, 1), k0.x is 4 * 8 = 32 and the determinant 64, so the first entry becomes
    // 32 / 64 = 0.5.
    const float inv = 1.0f / determinant;
    return {k0 * inv, k1 * inv, k2 * inv, k3 * inv};
}

Matrix makeOrthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ) {
    const float reciprocalWidth = 1.0f / (right - left);
    const float reciprocalHeight = 1.0f / (top - bottom);
    const float range = 1.0f / (farZ - nearZ);
    // Maps left..right and bottom..top to -1..1 and nearZ..farZ to 0..1. With left 0 and right
    // 800, x = 800 gives 800 * 0.0025 - 1 = 1. The two bounds of a pair must differ, or the
    // reciprocal is infinite.
    return {{reciprocalWidth + reciprocalWidth, 0.0f, 0.0f, 0.0f},
            {0.0f, reciprocalHeight + reciprocalHeight, 0.0f, 0.0f},
            {0.0f, 0.0f, range, 0.0f},
            {reciprocalWidth * -(left + right), reciprocalHeight * -(top + bottom), range * -nearZ, 1.0f}};
}

Vec3 projectToScreen(const Vec3& p, float width, float height, const Matrix& projection, const Matrix& view) {
    const float halfWidth = width * 0.5f;
    const float halfHeight = height * 0.5f;
    // The world matrix is the identity; it still takes part in the product so that signed
    // zeros and infinities come out as they would with a real world matrix.
    const Matrix transform = Matrix::multiply(Matrix::multiply(Matrix::identity, view), projection);
    const Vec3 q = transformCoord(p, transform);
    constexpr float kMinZ = 0.0f;
    constexpr float kMaxZ = 1.0f;
    // On an 800 x 600 viewport, (0.5, 0.5) lands at x = 0.5 * 400 + 400 = 600 and y = 0.5 * -300 +
    // 300 = 150. Points outside the viewport or behind the eye are not rejected here.
    return {q.x * halfWidth + (0.0f + halfWidth), q.y * -halfHeight + (0.0f + halfHeight),
            q.z * (kMaxZ - kMinZ) + kMinZ};
}

Vec3 unprojectFromScreen(const Vec3& s, float x0, float y0, float width, float height, float zMin, float zMax,
                         const Matrix& projection, const Matrix& view) {
    // Scale and offset undo the viewport step of projectToScreen: on 800 x 600 at (0, 0), the
    // pixel (600, 150) returns to (0.5, 0.5). A zero width or height, or equal zMin and zMax,
    // makes a scale infinite.
    const Vec3 scale{1.0f / (width * 0.5f), 1.0f / (-height * 0.5f), 1.0f / (zMax - zMin)};
    const Vec3 offset{scale.x * -x0 + -1.0f, scale.y * -y0 + 1.0f, scale.z * -zMin + 0.0f};
    const Matrix transform =
        inverseMatrix(nullptr, Matrix::multiply(Matrix::multiply(Matrix::identity, view), projection));
    const Vec3 clip{s.x * scale.x + offset.x, s.y * scale.y + offset.y, s.z * scale.z + offset.z};
    // The divide by w is needed here too, since the inverse of a perspective product generally
    // yields a w other than 1.
    return transformCoord(clip, transform);
}

}  // namespace Vx
