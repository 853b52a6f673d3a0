#include "graphics/sPrim.h"

#include <gtest/gtest.h>

namespace {

TEST(sPrim, QueuedCopiesGoToTheirLayerWithTheirPriorityAndMask) {
    Vx::sPrim prim;
    prim.setLayerTable(0x08030206u);
    const struct {
        const char* name;
        uint32_t color;
        uint32_t flags;
        uint32_t mask;
        uint8_t layer;
        uint32_t queuedMask;
    } cases[] = {
        {"opaque", 0xFF00FF00u, 0, 0x4, 2, 0x4},
        {"translucent", 0x8000FF00u, 0x1, 0x4, 3, 0x4},
        {"overlay though opaque", 0xFF00FF00u, 0x2, 0x4, 8, 0x4},
        {"overlay translucent", 0x0000FF00u, 0x6, 0x80000000u, 8, 0x80000000u},
        // No camera registry: camera 0.
        {"mask 0 is the current camera", 0xFF00FF00u, 0, 0, 2, 0x1},
    };
    uint32_t priority = 0;
    for (const auto& c : cases) {
        prim.addPrimCross(Vx::cPrimCross(Vx::Vec3(1, 2, 3), 4.0f, Vx::Color(c.color), c.flags), priority++,
                          c.mask);
    }
    EXPECT_EQ(prim.getPrimCount(), 5u);
    const auto queued = prim.takePrims();
    EXPECT_EQ(prim.getPrimCount(), 0u);
    ASSERT_EQ(queued.size(), 5u);
    for (size_t i = 0; i < queued.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto* cross = dynamic_cast<const Vx::cPrimCross*>(queued[i].mpPrim.get());
        ASSERT_NE(cross, nullptr);
        EXPECT_EQ(cross->mColor.value, cases[i].color);
        EXPECT_EQ(cross->mFlags, cases[i].flags);
        EXPECT_EQ(cross->mCenter, Vx::Vec3(1, 2, 3));
        EXPECT_EQ(queued[i].mLayer, cases[i].layer);
        EXPECT_EQ(queued[i].mPriority, i);
        EXPECT_EQ(queued[i].mCameraMask, cases[i].queuedMask);
    }
}

}  // namespace
