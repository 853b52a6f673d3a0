/*
 * Checks three queries on the farming heroine without a running game: whether a character counts
 * as her, where she works in paddy coordinates, and where her target hill stands in the world. The
 * work point is mapped from world to paddy, the target from paddy to world. Both depend on mPaddy,
 * which the tests set by hand; without it they give not-a-number and the identity matrix.
 */
#include "character/tYoruneFarm.h"

#include <gtest/gtest.h>

#include <cmath>

#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "stage/tTanbo.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

TEST(tYoruneFarmTest, TheFarmingHeroineByNameAndMode) {
    tYoruneFarm heroine;
    // Modes 1 and 3 count, with or without bit 4 (0x11, 0x13).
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
    // The right name and mode are not enough: the object must really be a tYoruneFarm.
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
    // (110, 5, 220) plus the offset is (110, 5, 270); less the paddy's origin (100, 0, 200) that
    // is (10, 5, 70).
    const Vx::Vec3 local = heroine.getWorkPosition(Vx::Vec3(0.0f, 0.0f, 50.0f));
    EXPECT_FLOAT_EQ(local.x, 10.0f);
    EXPECT_FLOAT_EQ(local.y, 5.0f);
    EXPECT_FLOAT_EQ(local.z, 70.0f);
}

TEST(tYoruneFarmTest, TheWorkTargetIsHerHillThroughThePaddy) {
    sSpec spec;
    cSpecTanboInakabu hill(0.0f, 0.0f, 0.0f);
    hill.mMatrix = Vx::Matrix::identity;
    hill.mMatrix.r3 = Vx::Vec4(100.0f, 0.0f, 200.0f, 1.0f);
    spec.getTanbo()->getSoil()->Inakabus.push_back(hill);
    tTanbo paddy(tTanbo::KIND_PADDY);
    paddy.mWorld.r3 = Vx::Vec4(1000.0f, 10.0f, 0.0f, 1.0f);

    tYoruneFarm heroine;
    heroine.mTargetHill = 0;
    EXPECT_EQ(heroine.getWorkTargetMatrix(), Vx::Matrix::identity) << "outside a paddy";
    heroine.mPaddy = &paddy;
    EXPECT_EQ(heroine.getWorkTargetMatrix().r3, Vx::Vec4(1100.0f, 10.0f, 200.0f, 1.0f));
    // With one hill, index 0 is valid; -1 and 1 lie just outside on either side.
    for (int16_t index : {int16_t(-1), int16_t(1)}) {
        heroine.mTargetHill = index;
        EXPECT_EQ(heroine.getWorkTargetMatrix(), Vx::Matrix::identity) << index;
    }
}

}  // namespace
