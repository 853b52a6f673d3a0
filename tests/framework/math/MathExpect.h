/*
 * Gives the maths tests component-wise comparisons whose failures print the values of both sides.
 * Quaternions and matrix rows are passed on to the four-component form, so they share its rules.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>

#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector.h"

// Component-wise comparisons for the maths tests: exact where a value is promised exactly,
// within a tolerance where it comes out of a polynomial or a chain of roundings.
namespace mathtest {

// The bound is inclusive, so a tolerance of 0 asks for equal components. A NaN on either side
// fails, because its difference compares false.
inline ::testing::AssertionResult near(const Vx::Vec3& a, const Vx::Vec3& b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult near(const Vx::Vec4& a, const Vx::Vec4& b, float tol) {
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
        std::fabs(a.w - b.w) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

// Signs count: q and -q describe the same rotation but do not compare as near.
inline ::testing::AssertionResult near(const Vx::Quaternion& a, const Vx::Quaternion& b, float tol) {
    return near(Vx::Vec4{a.x, a.y, a.z, a.w}, Vx::Vec4{b.x, b.y, b.z, b.w}, tol);
}

inline ::testing::AssertionResult near(const Vx::Matrix& a, const Vx::Matrix& b, float tol) {
    const Vx::Vec4* ra[] = {&a.r0, &a.r1, &a.r2, &a.r3};
    const Vx::Vec4* rb[] = {&b.r0, &b.r1, &b.r2, &b.r3};
    for (int i = 0; i < 4; ++i) {
        // Stops at the first row that differs and adds its index to the message.
        auto r = near(*ra[i], *rb[i], tol);
        if (!r) return r << " in row " << i;
    }
    return ::testing::AssertionSuccess();
}

inline bool allNaN(const Vx::Vec3& v) {
    return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z);
}

// Drops w without dividing by it.
inline Vx::Vec3 xyz(const Vx::Vec4& v) {
    return {v.x, v.y, v.z};
}

}  // namespace mathtest
