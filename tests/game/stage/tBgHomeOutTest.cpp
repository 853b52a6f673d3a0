#include "stage/tBgHomeOut.h"

#include <gtest/gtest.h>

#include "game/stage/StageTestSupport.h"
#include "stage/tBg.h"

namespace yoha::test {
namespace {

// Only a live village outdoor stage is taken as one; it carries the paddy (kind 0, default
// size) and its soil.
TEST(BgHomeOutTest, AsHomeOutAcceptsOnlyALiveVillageStage) {
    EXPECT_EQ(tBgHomeOut::asHomeOut(nullptr), nullptr);
    const std::unique_ptr<cBgDatabase> field = makeStageDatabase("Dungeon");
    tBg dungeon(*field);
    EXPECT_FALSE(dungeon.isHomeOut());
    EXPECT_EQ(tBgHomeOut::asHomeOut(&dungeon), nullptr);

    const std::unique_ptr<cBgDatabase> village = makeStageDatabase("Home");
    tBgHomeOut home(*village);
    EXPECT_EQ(home.getName(), "Home");
    EXPECT_EQ(tBgHomeOut::asHomeOut(&home), &home) << "a new task counts as live";
    ASSERT_NE(home.getTanbo(), nullptr);
    ASSERT_NE(home.getSoil(), nullptr);
    EXPECT_EQ(home.getTanbo()->getKind(), tTanbo::KIND_PADDY);
    EXPECT_EQ(home.getTanbo()->getSize().x, 1000.0f);
    EXPECT_EQ(home.getTanbo()->getSize().y, 1000.0f);
    home.kill();
    EXPECT_EQ(tBgHomeOut::asHomeOut(&home), nullptr);

    // A size of its own is kept.
    EXPECT_EQ(tTanbo(tTanbo::KIND_SEEDLING_BOX, Vx::Vec2{200.0f, 100.0f}).getSize().x, 200.0f);
}

// The water surface's requests wait in order; a paddy left running keeps only the latest.
TEST(BgHomeOutTest, WaterSurfaceRequestsAreKeptBounded) {
    tTanbo paddy(tTanbo::KIND_PADDY);
    for (int i = 0; i < 100; ++i) paddy.addWaterEffect("clw%", 30, static_cast<float>(i), 1.0f, 1.0f);
    ASSERT_EQ(paddy.getWaterEffects().size(), 64u);
    EXPECT_EQ(paddy.getWaterEffects().front().mStrength, 36.0f);
    EXPECT_EQ(paddy.getWaterEffects().back().mStrength, 99.0f);
    paddy.clearWaterEffects();
    EXPECT_TRUE(paddy.getWaterEffects().empty());
}

}  // namespace
}  // namespace yoha::test
