/*
 * Exercises the screen-edge masks of cColorCinesco in their plane, ring and flip-ring forms. An
 * object holds two meshes of one type, each calculating its own shape and colours, and once
 * registered and enabled it draws them over the scene. Some tests render a frame and sample pixels
 * or the shader's buffer, others call the calculations directly without drawing. Changing the type
 * replaces both meshes, so mesh pointers must be fetched again afterwards.
 */
#include "graphics/cColorCinesco.h"

#include <gtest/gtest.h>

#include <vector>

#include "FilterGpuFixture.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

class ColorCinescoGpu : public yoha::test::FilterGpuFixture {
protected:
    Vx::cColorCinesco* registerCinesco(uint8_t type) {
        auto* cinesco = new Vx::cColorCinesco(type);
        cinesco->regist();
        // A new object starts disabled and would draw nothing without this.
        cinesco->setEnabled(true);
        return cinesco;
    }
    // Black at the edge, fading inwards.
    static void blacken(Vx::cColorCinesco& cinesco) {
        for (uint32_t m = 0; m < 2; ++m) {
            // The cast is valid only while the type is MESH_PLANE.
            auto* plane = static_cast<Vx::cColorCinesco::cMeshPlane*>(cinesco.getMesh(m));
            // Colours come as two rows of three, first the points on the screen's edge, then the
            // inner ones. calcStrip() orders its points differently, alternating edge and inner.
            // Alpha is the top byte, so the band runs from opaque black to nothing.
            for (int i = 0; i < 3; ++i) plane->mColors[i] = 0xFF000000u;
            for (int i = 3; i < 6; ++i) plane->mColors[i] = 0x00000000u;
        }
    }
};

TEST_F(ColorCinescoGpu, PlanesWithRotateZeroDarkenTheTopAndBottomOnly) {
    Vx::cColorCinesco* cinesco = registerCinesco(Vx::cColorCinesco::MESH_PLANE);
    blacken(*cinesco);
    frame();
    // A band of a quarter of clip space (8 rows) at each edge, opaque at the edge.
    EXPECT_LE(scene(32, 0)[0], 16) << scene(32, 0);
    EXPECT_LE(scene(32, 63)[0], 16) << scene(32, 63);
    EXPECT_LT(scene(32, 4)[0], 110);
    EXPECT_TRUE(near(scene(32, 32), mSceneColor)) << scene(32, 32);
    EXPECT_TRUE(near(scene(0, 32), mSceneColor)) << scene(0, 32);
    EXPECT_TRUE(near(scene(63, 32), mSceneColor)) << scene(63, 32);
    EXPECT_TRUE(near(scene(32, 10), mSceneColor)) << scene(32, 10);

    // Scale equal to space: no band.
    for (uint32_t m = 0; m < 2; ++m) cinesco->getMesh(m)->mScale = cinesco->mSpace;
    frame();
    EXPECT_TRUE(near(scene(32, 0), mSceneColor)) << scene(32, 0);
    EXPECT_TRUE(near(scene(32, 63), mSceneColor)) << scene(32, 63);
}

TEST_F(ColorCinescoGpu, PlaneStripTurnsWithRotate) {
    Vx::cColorCinesco cinesco;
    float strip[6][2];
    static_cast<Vx::cColorCinesco::cMeshPlane*>(cinesco.getMesh(1))->calcStrip(cinesco, strip);
    // Mask 1 at the bottom edge, reaching up by scale - space.
    const float bottom[6][2] = {{1, -1}, {1, -0.75f}, {0, -1}, {0, -0.75f}, {-1, -1}, {-1, -0.75f}};
    // Points come in pairs, edge then inner, from right to left. The inner y is -1 + 0.25 = -0.75.
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(strip[i][0], bottom[i][0], 1e-6) << i;
        EXPECT_NEAR(strip[i][1], bottom[i][1], 1e-6) << i;
    }
    // A quarter turn puts mask 0 on the right edge.
    cinesco.mRotate = 1.5707964f;
    static_cast<Vx::cColorCinesco::cMeshPlane*>(cinesco.getMesh(0))->calcStrip(cinesco, strip);
    EXPECT_NEAR(strip[2][0], 1.0f, 1e-6);
    EXPECT_NEAR(strip[2][1], 0.0f, 1e-6);
    EXPECT_NEAR(strip[3][0], 0.75f, 1e-6);
}

TEST_F(ColorCinescoGpu, RingAlphaPeaksMidwayAndItsHueShiftsTowardsTheEnds) {
    Vx::cColorCinesco cinesco(Vx::cColorCinesco::MESH_RING);
    auto* ring = static_cast<Vx::cColorCinesco::cMeshRing*>(cinesco.getMesh(0));
    EXPECT_TRUE(ring->isVisible(cinesco));
    uint32_t outer = 0, inner = 0;
    ring->calcPairColors(0, outer, inner);
    EXPECT_EQ(outer, 0x00FFFFFFu);
    ring->calcPairColors(63, outer, inner);
    // Pairs run from 0 to 63, and both end pairs are fully transparent, so the ring has no hard
    // start or finish.
    EXPECT_EQ(outer >> 24, 0u);
    ring->calcPairColors(31, outer, inner);
    EXPECT_EQ(outer >> 24, 250u);  // 255 x (1 - 1/63)
    EXPECT_EQ(inner >> 24, 0u);

    // Red turns by the range's maximum (half a turn: near cyan) at the far end, by its minimum
    // (a quarter: yellow-green) at the near end, and hardly in the middle.
    ring->mEdgeColor = 0xFFFF0000u;
    ring->mHueRange.set(0.25f, 0.5f);
    // Unpacks the outer colour from alpha, red, green, blue bytes. Alpha is set to 0 on both sides
    // of the comparison because only the hue matters here.
    auto rgb = [&](uint32_t pair) {
        ring->calcPairColors(pair, outer, inner);
        return Rgba{static_cast<int>((outer >> 16) & 0xFF), static_cast<int>((outer >> 8) & 0xFF),
                    static_cast<int>(outer & 0xFF), 0};
    };
    EXPECT_TRUE(near(rgb(63), Rgba{0, 255, 249, 0})) << rgb(63);
    EXPECT_TRUE(near(rgb(0), Rgba{133, 255, 0, 0})) << rgb(0);
    // Pair 32 is 1/63 past the middle and takes about that share of the half turn: 180 / 63 = 2.9
    // degrees. From red towards yellow that is 2.9 / 60 x 255 = 12 of green.
    EXPECT_TRUE(near(rgb(32), Rgba{255, 12, 0, 0})) << rgb(32);
}

TEST_F(ColorCinescoGpu, RingAndFlipRingDrawAndTheFlipRingFillsItsBuffer) {
    Vx::cColorCinesco* cinesco = registerCinesco(Vx::cColorCinesco::MESH_RING);
    frame();
    // The ring whitens the screen's corners, not its middle.
    EXPECT_GT(scene(0, 0)[0], 150) << scene(0, 0);
    EXPECT_GT(scene(63, 63)[0], 150) << scene(63, 63);
    EXPECT_TRUE(near(scene(32, 32), mSceneColor)) << scene(32, 32);

    cinesco->setMesh(Vx::cColorCinesco::MESH_FLIP_RING);
    frame();
    // Both masks fill the same buffer in turn, so it must be read after the frame and shows the
    // later one.
    const std::vector<float> p = yoha::test::readRendererBuffer(8, 16);
    // Mask 1 (drawn last): black with alpha 0, opaque black; centre from radius 2.5 at angle 0.
    const float expected[16] = {64, 64, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0.5f, -0.75f, 0.5f, 1.75f};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
    // GL holds an error until it is asked for, so this one check also covers the calls made before
    // it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(cColorCinesco, SetMeshKeepsTheSameTypeAndReplacesOthers) {
    Vx::cColorCinesco cinesco;
    EXPECT_FALSE(cinesco.isEnabled());
    EXPECT_EQ(cinesco.getMeshType(), Vx::cColorCinesco::MESH_PLANE);
    Vx::cColorCinesco::iMesh* first = cinesco.getMesh(0);
    // A value unlike the default, to show that asking for the current type again keeps the tuned
    // mesh and does not rebuild it.
    first->mScale = 0.9f;
    cinesco.setMesh(Vx::cColorCinesco::MESH_PLANE);
    EXPECT_EQ(cinesco.getMesh(0), first);
    EXPECT_EQ(cinesco.getMesh(0)->mScale, 0.9f);

    cinesco.setMesh(Vx::cColorCinesco::MESH_FLIP_RING);
    ASSERT_NE(cinesco.getMesh(1), nullptr);
    EXPECT_EQ(cinesco.getMesh(0)->getHueFlag(), 2);
    EXPECT_EQ(cinesco.getMesh(0)->mBlendMode, 7);
    EXPECT_EQ(cinesco.getMesh(1)->mBlendMode, 5);
    EXPECT_EQ(cinesco.getMesh(1)->mScale, 0.5f);
    EXPECT_EQ(cinesco.getMesh(1)->mIndex, 1);
    cinesco.setMesh(Vx::cColorCinesco::MESH_RING);
    EXPECT_EQ(cinesco.getMesh(1)->getHueFlag(), 1);
    // An unknown type leaves no meshes at all, so getMesh() can return null and callers must be
    // ready for it.
    cinesco.setMesh(7);
    EXPECT_EQ(cinesco.getMesh(0), nullptr);
    EXPECT_EQ(cinesco.getMesh(1), nullptr);
}

}  // namespace
