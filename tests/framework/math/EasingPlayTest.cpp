/*
 * Holds the free function playEasing to the same results as the member cEasing::play. Each case
 * copies one easing that is already running, starts a new pass on one copy through each route, and
 * compares the fields of the two. Beginning from a used easing matters, because a field that only
 * one route writes would go unnoticed if both began from defaults.
 */
#include "math/EasingPlay.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "math/Vector.h"
#include "math/cEasing.h"

namespace {

using Vx::cEasing;
using Vx::iEasing;

// An easing part-way through another pass, so that what a play leaves alone shows.
template <class T>
cEasing<T> runningEasing(const T& from, const T& to) {
    // The ends go in swapped, so the old pass starts at `to`. They must differ, since an unforced
    // play with equal ends does not start a pass.
    cEasing<T> e;
    e.play(iEasing::Loop, 7.0f, iEasing::Elastic, 0.0f, to, from, false);
    e.mParam = 0.75f;
    e.update(2.5f);
    return e;
}

// The comparison is exact, with no tolerance. The three values go through the traits, so one
// template serves floats and vectors, and the checks are non-fatal so that one run reports each
// field that differs.
template <class T>
void expectSameState(const cEasing<T>& inlined, const cEasing<T>& played, const char* what) {
    EXPECT_EQ(inlined.mMode, played.mMode) << what;
    EXPECT_EQ(inlined.mKind, played.mKind) << what;
    EXPECT_EQ(inlined.mParam, played.mParam) << what;
    EXPECT_EQ(inlined.mDirection, played.mDirection) << what;
    EXPECT_EQ(inlined.mTime, played.mTime) << what;
    EXPECT_EQ(inlined.mDuration, played.mDuration) << what;
    EXPECT_TRUE(cEasing<T>::Traits::equals(inlined.mCurrent, played.mCurrent)) << what;
    EXPECT_TRUE(cEasing<T>::Traits::equals(inlined.mStart, played.mStart)) << what;
    EXPECT_TRUE(cEasing<T>::Traits::equals(inlined.mEnd, played.mEnd)) << what;
}

// Every kind, the three direction bands of param, each mode, equal and unequal ends with and
// without force: the inlined play leaves what play leaves.
TEST(EasingPlayTest, LeavesTheStatePlayLeaves) {
    // The small values lie on both sides of zero, so the two routes must agree on where a param
    // stops counting as zero.
    const float params[] = {-2.0f, -1e-5f, -1e-6f, 0.0f, 1e-6f, 1e-5f, 3.0f};
    const uint8_t modes[] = {iEasing::NoActive, iEasing::Normal, iEasing::Repeat, iEasing::Loop};
    // The loop runs one past Bounce, to cover a kind beyond the named curves used here.
    for (uint8_t kind = 0; kind <= iEasing::Bounce + 1; ++kind) {
        for (const float param : params) {
            for (const uint8_t mode : modes) {
                for (const bool force : {false, true}) {
                    // The start is 1.5, so 4.0 gives unequal ends and 1.5 gives equal ones, where
                    // force decides whether a pass begins.
                    for (const float to : {4.0f, 1.5f}) {
                        SCOPED_TRACE(testing::Message()
                                     << "kind " << int{kind} << ", param " << param << ", mode " << int{mode}
                                     << ", force " << force << ", to " << to);
                        // The second easing is copied before either play, so both routes see the
                        // same earlier state.
                        cEasing<float> inlined = runningEasing(1.5f, 9.0f);
                        cEasing<float> played = inlined;
                        Vx::playEasing(inlined, mode, 12.0f, kind, param, 1.5f, to, force);
                        played.play(mode, 12.0f, kind, param, 1.5f, to, force);
                        expectSameState(inlined, played, "float");
                    }
                }
            }
        }
    }
}

TEST(EasingPlayTest, VectorEndsThatDifferInOneComponentStartAPass) {
    struct Case {
        const char* mWhat;
        Vx::Vec3 mTo;
        bool mbForce;
        bool mbActive;
    };
    const Vx::Vec3 from(1.0f, 2.0f, 3.0f);
    const Case cases[] = {
        {"equal ends stop", from, false, false},
        {"equal ends forced", from, true, true},
        {"z differs", Vx::Vec3(1.0f, 2.0f, 3.5f), false, true},
        {"x differs", Vx::Vec3(0.0f, 2.0f, 3.0f), false, true},
        // Every component apart from its start, so that one end's field written from the other
        // shows.
        {"all differ", Vx::Vec3(-1.0f, -2.0f, -3.0f), false, true},
    };
    for (const Case& c : cases) {
        cEasing<Vx::Vec3> inlined = runningEasing(from, Vx::Vec3(5.0f, 6.0f, 7.0f));
        cEasing<Vx::Vec3> played = inlined;
        Vx::playEasing(inlined, iEasing::Normal, 60.0f, iEasing::Parabolic, -1.0f, from, c.mTo, c.mbForce);
        played.play(iEasing::Normal, 60.0f, iEasing::Parabolic, -1.0f, from, c.mTo, c.mbForce);
        expectSameState(inlined, played, c.mWhat);
        // Matching states alone would also pass if both routes made the same wrong choice, so the
        // expected activity is checked separately.
        EXPECT_EQ(inlined.isActive(), c.mbActive) << c.mWhat;
    }
}

}  // namespace
