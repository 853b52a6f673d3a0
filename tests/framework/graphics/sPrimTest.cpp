/*
 * Checks how sPrim queues primitives, without drawing them. Each add call stores a copy with a
 * layer, a priority and a camera mask, the layer being picked from the table by opacity, flags and
 * dimension. The tests then look at the queue, either through getQueued, which leaves it in place,
 * or through takePrims, which empties it and hands over copies that outlive the frame. Casting an
 * entry back to its concrete type shows which form was stored.
 */
#include "graphics/sPrim.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(sPrim, QueuedCopiesGoToTheirLayerWithTheirPriorityAndMask) {
    Vx::sPrim prim;
    // One byte per layer. From the lowest byte up, the expected layers in these tests are 6 for
    // 2D, 2 for opaque, 3 for translucent and 8 for overlay.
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
    // Counts up with the cases, so an entry's priority equals its index and also proves that the
    // order was kept.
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

TEST(sPrim, TwoDimensionalCopiesGoToTheTwoDLayerUnlessOverlaid) {
    Vx::sPrim prim;
    prim.setLayerTable(0x08030206u);
    // Half-transparent, yet it stays in layer 6: alpha does not choose the layer in 2D.
    prim.addPrim2Rect(Vx::cPrim2Rect(1, 2, 3, 4, Vx::Color(0x80FFFFFFu)), 9);
    prim.addPrim2Line(Vx::cPrim2Line({0, 0}, {1, 1}, Vx::Color(0xFFFFFFFFu), Vx::Color(0xFFFFFFFFu), 0x2));
    const auto queued = prim.getQueued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].mLayer, 6);
    EXPECT_EQ(queued[0].mPriority, 9u);
    EXPECT_EQ(queued[1].mLayer, 8);
    prim.endFrame();
    EXPECT_EQ(prim.getPrimCount(), 0u);
}

TEST(sPrim, RectanglesKeepTheirOrderFromFrameToFrameAndTakenOnesOutliveTheFrame) {
    Vx::sPrim prim;
    prim.setLayerTable(0x08030206u);
    // More rectangles than one block of the frame's store holds, with other copies among them.
    const auto addFrame = [&prim](int count, float base) {
        for (int i = 0; i < count; ++i) {
            prim.addPrim2Rect(base + static_cast<float>(i), 1, 2, 3, 0xFF000000u | static_cast<uint32_t>(i),
                              100u + static_cast<uint32_t>(i));
            // A line follows rectangles 0, 50 and 100, so the order has to hold across different
            // types too.
            if (i % 50 == 0)
                prim.addPrim2Line(
                    Vx::cPrim2Line({base, 0}, {1, 1}, Vx::Color(0xFFFFFFFFu), Vx::Color(0xFFFFFFFFu)));
        }
    };
    const auto expectFrame = [&prim](int count, float base) {
        const auto queued = prim.getQueued();
        // Rounds up to the number of lines: 150 rectangles bring (150 + 49) / 50 = 3 lines, 153
        // entries in all.
        ASSERT_EQ(queued.size(), static_cast<size_t>(count + (count + 49) / 50));
        size_t at = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const auto* rect = dynamic_cast<const Vx::cPrim2Rect*>(queued[at].mpPrim);
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(rect->mX, base + static_cast<float>(i));
            EXPECT_EQ(rect->mColor.value, 0xFF000000u | static_cast<uint32_t>(i));
            EXPECT_EQ(queued[at].mPriority, 100u + static_cast<uint32_t>(i));
            EXPECT_EQ(queued[at].mLayer, 6);
            ++at;
            // The line sits right behind its rectangle, so the cursor moves on once more.
            if (i % 50 == 0) EXPECT_NE(dynamic_cast<const Vx::cPrim2Line*>(queued[at++].mpPrim), nullptr);
        }
    };
    addFrame(150, 0.0f);
    expectFrame(150, 0.0f);
    prim.endFrame();
    addFrame(70, 1000.0f);
    expectFrame(70, 1000.0f);

    // A taken rectangle is its own copy: the frames after it reuse the store.
    const auto taken = prim.takePrims();
    EXPECT_EQ(prim.getPrimCount(), 0u);
    // Added while the taken copies are still held: if they shared storage with the queue, their x
    // would now start at 5000.
    addFrame(70, 5000.0f);
    // 70 rectangles and the lines after numbers 0 and 50. The last entry is rectangle 69, with x
    // 1000 + 69 and priority 100 + 69.
    ASSERT_EQ(taken.size(), 72u);
    const auto* first = dynamic_cast<const Vx::cPrim2Rect*>(taken[0].mpPrim.get());
    const auto* last = dynamic_cast<const Vx::cPrim2Rect*>(taken.back().mpPrim.get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(first->mX, 1000.0f);
    EXPECT_EQ(last->mX, 1069.0f);
    EXPECT_EQ(taken.back().mPriority, 169u);
    EXPECT_NE(dynamic_cast<const Vx::cPrim2Line*>(taken[1].mpPrim.get()), nullptr);
    expectFrame(70, 5000.0f);
}

TEST(sPrim, WireFormsAndOpacityRules) {
    Vx::sPrim prim;
    prim.setLayerTable(0x08030206u);
    const Vx::Color red(0xFFFF0000u);
    // The filled shape passed in is queued as its wire type, which the casts below confirm.
    prim.addPrimPlane(Vx::cPrimPlane(Vx::Matrix::identity, {1, 2}, red), 3, 0);
    prim.addPrim2QuadWire(Vx::cPrim2Quad({0, 0}, {1, 0}, {0, 1}, {1, 1}, red));
    // A fill alpha of 0 leaves the arrow opaque; a half-transparent fill does not.
    prim.addPrimArrow(Vx::cPrimArrow({0, 0, 0}, {0, 0, 1}, 10, red, Vx::Color(0x00FFFFFFu)), 0);
    prim.addPrimArrow(Vx::cPrimArrow({0, 0, 0}, {0, 0, 1}, 10, red, Vx::Color(0x80FFFFFFu)), 0);
    const auto queued = prim.getQueued();
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_NE(dynamic_cast<const Vx::cPrimPlaneWire*>(queued[0].mpPrim), nullptr);
    EXPECT_NE(dynamic_cast<const Vx::cPrim2QuadWire*>(queued[1].mpPrim), nullptr);
    // The shaft colour is opaque in both arrows, so the fill alpha alone separates layer 2 from
    // layer 3.
    EXPECT_EQ(queued[2].mLayer, 2);
    EXPECT_EQ(queued[3].mLayer, 3);
}

TEST(cPrimPlane, TheTwoConstructorsUseTheSizesCrosswise) {
    const Vx::Color c(0xFFFFFFFFu);
    const Vx::cPrimPlane fromMatrix(Vx::Matrix::identity, {1, 2}, c);
    // The sizes reach from the centre to each side: size.x = 1 gives x from -1 to 1 and size.y = 2
    // gives z from -2 to 2.
    const Vx::Vec3 expected[4] = {{-1, 0, -2}, {-1, 0, 2}, {1, 0, -2}, {1, 0, 2}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fromMatrix.mCorners[i], expected[i]) << i;
    // Facing +y (first row -z, third row +x), the direction form puts size.y along the
    // first row and size.x along the third.
    const Vx::cPrimPlane fromDirection({0, 0, 0}, {0, 1, 0}, {1, 2}, c);
    // Corner 0 goes back along both rows: minus 2 along -z is z = 2, and minus 1 along +x is x =
    // -1. The corner order is that of the matrix form.
    const Vx::Vec3 crosswise[4] = {{-1, 0, 2}, {1, 0, 2}, {-1, 0, -2}, {1, 0, -2}};
    for (int i = 0; i < 4; ++i) {
        // The rows are computed from the direction here, so a small rounding error is allowed.
        EXPECT_NEAR(Vx::Vec3::distance(fromDirection.mCorners[i], crosswise[i]), 0.0f, 1e-5f) << i;
    }
}

}  // namespace
