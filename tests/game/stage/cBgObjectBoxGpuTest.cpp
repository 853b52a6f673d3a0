/*
 * Draws one stage box into a small off-screen target and reads pixels back to tell a solid box
 * from a wire frame. The fixture brings up the device, logger and graphics managers, then clears
 * the target and places the box. The test draws it bare first, then gives it an event object with
 * a component, which turns the same box into lines. Both passes share one target, so it is cleared
 * between them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../../device/GpuFixture.h"
#include "../../framework/graphics/GraphicsManagers.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "stage/cBgObjectBox.h"
#include "system/sLogger.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// Any component makes the box a wire frame.
class MarkComponent : public iEventComponent {
public:
    using iEventComponent::iEventComponent;
    std::unique_ptr<iEventComponent> clone() const override { return nullptr; }
    uint8_t getType() const override { return TYPE_FX; }
};

class cBgObjectBoxGpu : public yoha::test::GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mLogger = std::make_unique<Vx::sLogger>("T");
        Vx::initGraphics(kSize, kSize);
        mTarget = Zarnik::createRenderTarget(kSize, kSize, 0, 0, 1, 1);
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float clear[4] = {0, 0, 0, 0};
        Zarnik::clearRenderTarget(clear);
        // Without a camera the box draws in clip space: half extents 0.5 across, depths 0.3 to
        // 0.7.
        mBox.mScale = Vx::Vec3(0.005f, 0.005f, 0.002f);
        // The scale applies to a box reaching 100 each way: 0.002 gives 0.2 on either side of
        // depth 0.5.
        mBox.mPosition = Vx::Vec3(0.0f, 0.0f, 0.5f);
        mBox.updateTransform();
    }
    void TearDown() override {
        // The event object points back at the box and is released before the graphics managers go.
        mBox.mpEventObject.reset();
        mTarget.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        GpuFixture::TearDown();
    }
    Rgba at(int x, int y) const { return pixel(*mTarget, x, y); }

    static constexpr int32_t kSize = 64;
    std::unique_ptr<Vx::sLogger> mLogger;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
    cBgObjectBox mBox;
};

TEST_F(cBgObjectBoxGpu, SolidAndWireGreyBoxes) {
    const Rgba grey{{0x80, 0x80, 0x80, 255}};
    const Rgba blank{{0, 0, 0, 0}};
    mBox.draw(1);
    EXPECT_EQ(at(kSize / 2, kSize / 2), blank) << "boxes draw only in layers 0 and 2";
    mBox.draw(0);
    EXPECT_TRUE(near(at(kSize / 2, kSize / 2), grey)) << at(kSize / 2, kSize / 2);
    EXPECT_EQ(at(2, 2), blank) << "outside the box";

    const float clear[4] = {0, 0, 0, 0};
    // Without this the grey of the solid pass would still fill the middle.
    Zarnik::clearRenderTarget(clear);
    mBox.mpEventObject = std::make_unique<cEventBox>(&mBox, cEventObject::OWNER_BG);
    mBox.mpEventObject->addComponent(std::make_unique<MarkComponent>(mBox.mpEventObject.get()));
    mBox.draw(2);
    EXPECT_EQ(at(kSize / 2, kSize / 2), blank) << "a wire frame leaves the middle open";
    // The left edge at x = -0.5 runs through pixel column 16.
    bool edge = false;
    // Clip x -0.5 lands at (-0.5 + 1) / 2 * 64 = 16, a pixel boundary, so the line may fall on a
    // neighbouring column.
    for (int x = 15; x <= 17; ++x) edge = edge || near(at(x, kSize / 2), grey);
    EXPECT_TRUE(edge);
}

}  // namespace
