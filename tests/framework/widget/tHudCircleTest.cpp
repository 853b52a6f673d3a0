#include "widget/tHudCircle.h"

#include <gtest/gtest.h>

namespace {

TEST(tHudCircle, IndicesAreFourClosedFansOfSixteenTriangles) {
    const auto indices = Vx::tHudCircle::makeIndices();
    ASSERT_EQ(sizeof(indices), 384u);
    for (uint32_t fan = 0; fan < 4; ++fan) {
        const uint16_t centre = static_cast<uint16_t>(17 * fan);
        for (uint32_t j = 0; j < 16; ++j) {
            const size_t at = (fan * 16 + j) * 3;
            EXPECT_EQ(indices[at], centre);
            EXPECT_EQ(indices[at + 1], centre + j + 1);
            EXPECT_EQ(indices[at + 2], j == 15 ? centre + 1 : centre + j + 2) << fan << " " << j;
        }
    }
    EXPECT_EQ(indices.back(), 52u);  // the last fan closes on its first rim vertex
}

}  // namespace
