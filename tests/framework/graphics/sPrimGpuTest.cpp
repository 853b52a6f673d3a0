/*
 * Draws primitives on a real device and reads the pixels back. The fixture sets up the managers
 * and a cleared render target for each test; queued primitives reach it through the draw list,
 * while the capsule test calls draw directly. Results are compared with colours at chosen pixels
 * or with the whole image of another primitive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../device/GpuFixture.h"
#include "GraphicsManagers.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "graphics/iPrim.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "system/sLogger.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

class sPrimGpu : public yoha::test::GpuFixture {
protected:
    // The logger exists before the managers start and, in TearDown, outlives them. The target is
    // bound before it is cleared, because the clear acts on the bound target.
    void SetUp() override {
        GpuFixture::SetUp();
        mLogger = std::make_unique<Vx::sLogger>("T");
        Vx::initGraphics(kWidth, kHeight);
        mTarget = Zarnik::createRenderTarget(kWidth, kHeight, 0, 0, 1, 1);
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float clear[4] = {0, 0, 0, 0};
        Zarnik::clearRenderTarget(clear);
    }
    void TearDown() override {
        mTarget.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        GpuFixture::TearDown();
    }
    Rgba at(int x, int y) const { return pixel(*mTarget, x, y); }

    static constexpr int32_t kWidth = 256;
    // 1.5 times the reference height of 720, so the scaling of 2D coordinates shows.
    static constexpr int32_t kHeight = 1080;
    std::unique_ptr<Vx::sLogger> mLogger;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
};

TEST_F(sPrimGpu, TwoDRectangleScalesWithTheRenderHeight) {
    Vx::sPrim::get()->addPrim2Rect(10, 20, 100, 50, 0xFF20C040u, 0);
    Vx::sGraphics::get()->getDrawList().run(~0u);
    // Scale 1.5: pixels 15..164 across and 30..104 down.
    const Rgba inside{{0x20, 0xC0, 0x40, 255}};
    const Rgba blank{{0, 0, 0, 0}};
    // The far edges are exclusive: (10 + 100) x 1.5 = 165 and (20 + 50) x 1.5 = 105, so 164 and
    // 104 are the last filled pixels.
    for (const auto& p : {std::pair{15, 30}, std::pair{164, 30}, std::pair{15, 104}, std::pair{164, 104}}) {
        EXPECT_TRUE(near(at(p.first, p.second), inside))
            << p.first << "," << p.second << " " << at(p.first, p.second);
    }
    for (const auto& p : {std::pair{14, 50}, std::pair{165, 50}, std::pair{80, 29}, std::pair{80, 105}}) {
        EXPECT_EQ(at(p.first, p.second), blank) << p.first << "," << p.second;
    }
    // The copy goes with the frame.
    Vx::sPrim::get()->endFrame();
    EXPECT_EQ(Vx::sPrim::get()->getPrimCount(), 0u);
}

TEST_F(sPrimGpu, ACapsuleWithCoincidingCentresIsASixteenSidedDisc) {
    // Without a camera the primitives draw in clip space: a disc of radius 0.5 in the middle.
    const Vx::Color green(0xFF00FF00u);
    // Clears first, so each returned image holds one primitive and two images can be compared byte
    // for byte.
    const auto drawn = [&](Vx::iPrim&& prim) {
        const float clear[4] = {0, 0, 0, 0};
        Zarnik::clearRenderTarget(clear);
        prim.draw();
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(mTarget->readPixels(bytes));
        return bytes;
    };
    const auto capsule = drawn(Vx::cPrimCapsule({0, 0, 0}, {0, 0, 0}, 0.5f, green, Vx::iPrim::FLAG_FILL));
    EXPECT_EQ(capsule, drawn(Vx::cPrimCircle({0, 0, 0}, 0.5f, green, 16, Vx::iPrim::FLAG_FILL)));
    // A disc of eight sides must differ, which shows that the comparison can tell side counts
    // apart.
    EXPECT_NE(capsule, drawn(Vx::cPrimCircle({0, 0, 0}, 0.5f, green, 8, Vx::iPrim::FLAG_FILL)));
    EXPECT_TRUE(near(at(kWidth / 2, kHeight / 2), Rgba{{0, 255, 0, 255}}));
    // Centres a hair apart still count as one.
    EXPECT_EQ(capsule,
              drawn(Vx::cPrimCapsule({0, 0, 0}, {0, 0.000001f, 0}, 0.5f, green, Vx::iPrim::FLAG_FILL)));
}

TEST_F(sPrimGpu, WireBoxIndicesComeWithTheGraphics) {
    ASSERT_NE(Vx::sPrim::get()->getWireBoxIndices(), nullptr);
    ASSERT_NE(Vx::sPrim::get()->getSolidBoxIndices(), nullptr);
    // The twelve edges each join corners of one face or the two faces.
    int used[8] = {};
    // Twelve edges have 24 ends, shared by 8 corners: 3 uses each.
    for (uint16_t i : Vx::sPrim::kWireBoxIndices) ++used[i];
    for (int count : used) EXPECT_EQ(count, 3);
}

}  // namespace
