/*
 * Checks the wind on its own and as a model drives it. The first test calls calc directly over
 * several times and seeds, first without sway and then with it. The second builds models from a
 * strength, a yaw and a pitch, updates each once with a world matrix and compares the resulting
 * wind with a direction worked out separately in the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/model/ModelInstanceSupport.h"
#include "math/Matrix.h"
#include "model/cModel.h"
#include "model/cWind.h"

namespace {

using Vx::cWind;
using Vx::Matrix;
using Vx::Vec3;

TEST(WindForceTest, StillWindIsHalfTheVectorAndADisabledOneNothing) {
    cWind wind;
    // Halves of these values are exact in binary, so plain equality works; the unequal parts would
    // show swapped axes.
    wind.mVector = {2.0f, -3.0f, 0.5f};
    wind.mPeriod = 37.0f;
    for (const double time : {0.0, 1.0, 13.5, 1000.25}) {
        // The last seed does not fit a signed 32-bit integer.
        for (const uint32_t seed : {0u, 1u, 5u, 4000000000u}) {
            wind.mbEnable = 1;
            EXPECT_EQ(wind.calc(time, seed), Vec3(1.0f, -1.5f, 0.25f)) << time << " " << seed;
            wind.mbEnable = 0;
            EXPECT_EQ(wind.calc(time, seed), Vec3(0.0f, 0.0f, 0.0f));
        }
    }
    // Swaying wind changes over time and differs between seeds.
    wind.mbEnable = 1;
    wind.mSwayAmplitude = 0.8f;
    wind.mGustAmplitude = 0.4f;
    EXPECT_NE(wind.calc(3.0, 0).x, wind.calc(20.0, 0).x);
    EXPECT_NE(wind.calc(3.0, 0).x, wind.calc(3.0, 1).x);
}

class ModelWindTest : public yoha::test::ModelInstanceFixture {};

TEST_F(ModelWindTest, FollowsTheWorldMatrixTurnedByYawAndPitch) {
    struct Case {
        const char* name;
        Matrix world;
        float yaw, pitch;  // degrees
    };
    // No turn, only a translation in the last row, which must not affect a direction.
    const Matrix moved{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {30, -4, 8, 1}};
    const Case cases[] = {
        {"at the origin", Matrix::identity, 0, 0},
        {"moved only", moved, 0, 0},
        {"yaw", Matrix::identity, 90, 0},
        {"pitch", Matrix::identity, 0, 30},
        {"a tilted model: yaw about the world's up axis", Matrix::fromAxisAngle({1, 0, 0}, 0.6f) * moved, 90,
         0},
        {"all of it",
         Matrix::fromAxisAngle({0, 0, 1}, -0.4f) * Matrix::fromAxisAngle({1, 0, 0}, 0.6f) * moved, 40, -25},
    };
    constexpr float kStrength = 2.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yoha::tools::MDL_DESC_T d;
        d.joints.push_back(yoha::test::joint("Root"));
        // Strength, yaw and pitch come first, with the angles in degrees.
        d.modelParams = {kStrength, c.yaw, c.pitch, 60.0f, 0.0f, 0.0f};
        auto model = makeModel(d);
        ASSERT_NE(model->mpWind, nullptr);
        model->update(c.world, 1.0f);
        // The model's Z axis turned about the world's Y axis, then about the world's X axis...
        // composed as a row vector: z x W, turned by yaw, then by pitch.
        const Vec3 z(c.world.r2.x, c.world.r2.y, c.world.r2.z);
        const Vec3 yawed = Vec3::transformNormal(z, Matrix::fromAxisAngle({0, 1, 0}, c.yaw * 0.017453292f));
        // With the identity matrix and a pitch of 30 the z part is 2.5 * cos 30, about 2.165.
        const Vec3 expected =
            Vec3::transformNormal(yawed, Matrix::fromAxisAngle({1, 0, 0}, c.pitch * 0.017453292f)) *
            kStrength;
        const cWind& wind = *model->mpWind;
        EXPECT_NEAR(wind.mVector.x, expected.x, 1e-5f);
        EXPECT_NEAR(wind.mVector.y, expected.y, 1e-5f);
        EXPECT_NEAR(wind.mVector.z, expected.z, 1e-5f);
        EXPECT_NEAR(wind.mStrength, kStrength, 1e-5f);
        // The turned axis keeps its unit length, so dividing by the strength gives the direction.
        EXPECT_NEAR(wind.mDirection.x, expected.x / kStrength, 1e-5f);
        // The model holds the resulting force, half the vector, just as calc returns it for still
        // wind.
        EXPECT_NEAR(model->mWindVector.x, expected.x * 0.5f, 1e-5f);
        EXPECT_NEAR(model->mWindVector.z, expected.z * 0.5f, 1e-5f);
    }
}

}  // namespace
