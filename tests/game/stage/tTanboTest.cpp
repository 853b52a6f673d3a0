#include "stage/tTanbo.h"

#include <gtest/gtest.h>

namespace {

TEST(tTanboTest, TheFieldBox) {
    tTanbo paddy(tTanbo::KIND_PADDY, Vx::Vec2(200.0f, 100.0f));
    // Turned a quarter about y and moved: local x runs along world -z.
    paddy.mWorld = Vx::Matrix::fromEulerDegrees(Vx::Vec3(0.0f, 90.0f, 0.0f));
    paddy.mWorld.r3 = Vx::Vec4(1000.0f, 0.0f, 0.0f, 1.0f);
    const Vx::Vec3 alongX = Vx::Vec3::transform(Vx::Vec3(99.0f, 0.0f, 0.0f), paddy.mWorld);
    const Vx::Vec3 pastX = Vx::Vec3::transform(Vx::Vec3(101.0f, 0.0f, 0.0f), paddy.mWorld);
    const Vx::Vec3 alongZ = Vx::Vec3::transform(Vx::Vec3(0.0f, 0.0f, 49.0f), paddy.mWorld);
    const Vx::Vec3 pastZ = Vx::Vec3::transform(Vx::Vec3(0.0f, 0.0f, 51.0f), paddy.mWorld);
    EXPECT_TRUE(paddy.hitTestField(alongX));
    EXPECT_FALSE(paddy.hitTestField(pastX));
    EXPECT_TRUE(paddy.hitTestField(alongZ));
    EXPECT_FALSE(paddy.hitTestField(pastZ));
    EXPECT_TRUE(paddy.hitTestField(pastZ, Vx::Vec2(0.0f, 4.0f))) << "a margin widens the box";
    EXPECT_TRUE(paddy.hitTestField(Vx::Vec3(1000.0f, 49.0f, 0.0f)));
    EXPECT_FALSE(paddy.hitTestField(Vx::Vec3(1000.0f, 51.0f, 0.0f))) << "50 above the field";
}

}  // namespace
