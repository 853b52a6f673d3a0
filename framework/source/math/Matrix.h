#pragma once
#include <type_traits>

#include "math/Vector.h"

namespace Vx {

// A frame for row vectors: r0, r1 and r2 are its X, Y and Z axes and r3 = (tx, ty, tz, 1)
// its translation. A point p maps to p.x r0 + p.y r1 + p.z r2 + r3, and A x B applies A
// first. Left-handed; projections map depth to 0..1.
struct Matrix {
    Vec4 r0{1.0f, 0.0f, 0.0f, 0.0f};
    Vec4 r1{0.0f, 1.0f, 0.0f, 0.0f};
    Vec4 r2{0.0f, 0.0f, 1.0f, 0.0f};
    Vec4 r3{0.0f, 0.0f, 0.0f, 1.0f};

    constexpr Matrix() = default;
    constexpr Matrix(const Vec4& row0, const Vec4& row1, const Vec4& row2, const Vec4& row3)
        : r0(row0), r1(row1), r2(row2), r3(row3) {}

    static const Matrix identity;

    // a x b. The member form replaces this matrix with this x b.
    static Matrix multiply(const Matrix& a, const Matrix& b);
    static void multiply(const Matrix& a, const Matrix& b, Matrix* out) { *out = multiply(a, b); }
    void multiply(const Matrix& b) { *this = multiply(*this, b); }
    Matrix operator*(const Matrix& b) const { return multiply(*this, b); }

    void copy(const Matrix& src) { *this = src; }
    void store(const Vec4& row0, const Vec4& row1, const Vec4& row2, const Vec4& row3) {
        r0 = row0;
        r1 = row1;
        r2 = row2;
        r3 = row3;
    }
    // The four rows as sixteen floats, row after row (as shader constants take them).
    void storeFloats(float* out) const {
        const Vec4* rows[4] = {&r0, &r1, &r2, &r3};
        for (int i = 0; i < 4; ++i) {
            out[i * 4 + 0] = rows[i]->x;
            out[i * 4 + 1] = rows[i]->y;
            out[i * 4 + 2] = rows[i]->z;
            out[i * 4 + 3] = rows[i]->w;
        }
    }
    constexpr Vec3 getTranslation() const { return {r3.x, r3.y, r3.z}; }
    static constexpr Vec4 unitX() { return {1.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vec4 zeroVector() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    // Row by axis code: X, Y, Z, the translation, or a negated axis; zero for other codes.
    Vec3 getAxis(AxisCode code) const;

    // Lengths of the first three columns. Returns true; writes nothing when out is null.
    bool getScale(Vec3* out) const;

    // Rotation about axis (normalised here) by angle radians.
    static Matrix fromAxisAngle(const Vec3& axis, float angle);

    // Rotation from (pitch, yaw, roll) in degrees, applied roll, then pitch, then yaw.
    static Matrix fromEulerDegrees(const Vec3& anglesDeg);

    // Turns the frame about a world-oriented axis through its own position.
    void rotateAxisDegrees(const Vec3& axis, float deg);

    // Turns the frame in its own axes by (pitch, yaw, roll) degrees, keeping its position.
    void rotatePitchYaw(const Vec3& anglesDeg);

    // this := this x diag(s.x, s.y, s.z, 1), and the uniform form; the translation row
    // scales too.
    void scaleAxes(const Vec3& s);
    void scale(float s);

    // A frame with dir (as given, not normalised) on the row chosen by code (0, 1 or 2); the
    // identity for other codes. A helper up vector switches to +X when dir is near vertical.
    static Matrix fromDirection(AxisCode code, const Vec3& dir);

    // Rows (other, side, dir) with side = normalize(dir x up) and other = normalize(side x dir).
    // A dir parallel to up gives zero rows.
    static Matrix lookRotation(const Vec3& up, const Vec3& dir);
    static Matrix lookRotationUpY(const Vec3& dir);

    // Left-handed view matrix looking from eye along dir.
    static Matrix lookAt(const Vec3& eye, const Vec3& dir, const Vec3& up);

    constexpr bool operator==(const Matrix& o) const {
        return r0 == o.r0 && r1 == o.r1 && r2 == o.r2 && r3 == o.r3;
    }
};

inline constexpr Matrix Matrix::identity{};

static_assert(sizeof(Matrix) == 64);
static_assert(std::is_trivially_copyable_v<Matrix> && std::is_standard_layout_v<Matrix>);

// General 4 x 4 inverse by cofactors. det, when given, receives the determinant in all four
// lanes. A singular matrix is not detected: the result holds infinities or NaN.
Matrix inverseMatrix(Vec4* det, const Matrix& m);
inline Matrix inverseMatrix(const Matrix& m) {
    return inverseMatrix(nullptr, m);
}

// Left-handed off-centre orthographic projection with depth 0..1.
Matrix makeOrthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ);

// p through view x projection with the divide by w, onto a viewport at (0, 0) of the given
// size with depth 0..1. Screen y grows downward.
Vec3 projectToScreen(const Vec3& p, float width, float height, const Matrix& projection, const Matrix& view);

// The reverse of a projection onto the viewport (x0, y0, width, height, zMin..zMax).
Vec3 unprojectFromScreen(const Vec3& s, float x0, float y0, float width, float height, float zMin, float zMax,
                         const Matrix& projection, const Matrix& view);

}  // namespace Vx
