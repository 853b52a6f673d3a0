#include "character/tYoruneFarm.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stage/tTanbo.h"
#include "system/Hash.h"

namespace {

TEST(tYoruneFarmTest, TheFarmingHeroineByNameAndMode) {
    tYoruneFarm heroine;
    const struct {
        uint8_t mMode;
        bool mbHeroine;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {0x11, true}, {0x13, true}, {4, false}};
    for (const auto& c : cases) {
        heroine.mPlayerMode = c.mMode;
        EXPECT_EQ(tYoruneFarm::asFarmHeroine(&heroine) == &heroine, c.mbHeroine) << int(c.mMode);
    }
    heroine.mNameHash = Vx::hashString("Zuro");
    EXPECT_EQ(tYoruneFarm::asFarmHeroine(&heroine), nullptr);
    tPlayer player;
    player.mNameHash = Vx::hashString("Yorune");
    player.mPlayerMode = 1;
    EXPECT_EQ(tYoruneFarm::asFarmHeroine(&player), nullptr);
    EXPECT_EQ(tYoruneFarm::asFarmHeroine(nullptr), nullptr);
}

TEST(tYoruneFarmTest, WorkPositionInThePaddysCoordinates) {
    tYoruneFarm heroine;
    heroine.setPosition(Vx::Vec3(110.0f, 5.0f, 220.0f));
    const Vx::Vec3 none = heroine.getWorkPosition(Vx::Vec3());
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));

    tTanbo paddy(tTanbo::KIND_PADDY);
    paddy.mWorld.r3 = Vx::Vec4(100.0f, 0.0f, 200.0f, 1.0f);
    heroine.mPaddy = &paddy;
    const Vx::Vec3 local = heroine.getWorkPosition(Vx::Vec3(0.0f, 0.0f, 50.0f));
    EXPECT_FLOAT_EQ(local.x, 10.0f);
    EXPECT_FLOAT_EQ(local.y, 5.0f);
    EXPECT_FLOAT_EQ(local.z, 70.0f);
}

}  // namespace
