// The menu-preparation benchmark's baseline must do the work the food state does: both give
// the same five menus, round after round of the preparation counter.
#include <gtest/gtest.h>

#include <string>

#include "../../../bench/PrepareMenusBaseline.h"

namespace yoha::test {
namespace {

TEST(PrepareMenusBaseline, GivesTheFoodStatesMenus) {
    bench::MealKitchen kitchen;
    bench::FlatKitchen flat(*kitchen.mSpec->getDb());
    ASSERT_EQ(flat.mGranary.size(), bench::MealKitchen::kStacks);
    int dishes = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        kitchen.food().prepareMenus();
        flat.prepare();
        for (uint8_t slot = 0; slot < cSpecFood::kMenuCount; ++slot) {
            const std::string menu = bench::FlatKitchen::describe(kitchen.food().mMenus[slot]);
            EXPECT_EQ(menu, flat.describe(slot)) << int(slot);
            if (menu != "-") ++dishes;
        }
    }
    EXPECT_EQ(dishes, 30) << "every slot gets a dish in every round";
}

}  // namespace
}  // namespace yoha::test
