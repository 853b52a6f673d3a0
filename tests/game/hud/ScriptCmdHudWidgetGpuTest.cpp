// A HUD script task resizing a blur panel's targets from a job thread: the targets' GL objects
// come on the main thread before the panel first draws with them.
#include <gtest/gtest.h>

#include <thread>

#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RendererShaderTable.h"
#include "graphics/RendererShaders.h"
#include "framework/widget/HudGpuFixture.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "hud/HudScriptArgs.h"
#include "hud/tScriptCmdHud.h"
#include "script/VxsAssembler.h"
#include "widget/tHudGauss.h"

namespace yoha::test {
namespace {

using Vx::tHudGauss;
namespace colors = hud_colors;

// Holds a red source texture and a blur panel centred at (640, 360) with a size of 1280 x 720. A
// test only has to link the two and call frame() to get a drawn result.
class HudWidgetGaussGpu : public HudGpuScreenFixture {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        HudGpuScreenFixture::SetUp();
        Vx::createRendererShaders();
        mSource = HudTexture::solid("Hud/Icon/Red.zktex", 8, 8, 0xFF0000FFu);
        mPanel.mPos[0].setValue(640.0f);
        mPanel.mPos[1].setValue(360.0f);
        mPanel.mWidth = 1280.0f;
        mPanel.mHeight = 720.0f;
    }
    void TearDown() override {
        // The panel lets go of the source by resolving an id of 0 before the texture is destroyed.
        // The shaders go before the base fixture is torn down.
        mPanel.mSrcTextureHash = 0;
        mPanel.resolveSource();
        mSource.reset();
        Zarnik::clearRendererShaders();
        HudGpuScreenFixture::TearDown();
    }
    // One frame by hand: both update passes come before the render state is applied, and drawing
    // comes last.
    void frame() {
        mPanel.setFrameDelta(1.0f / 60.0f);
        mPanel.updateA();
        mPanel.updateC();
        mPanel.applyRenderState();
        mPanel.render();
    }

    std::unique_ptr<HudTexture> mSource;
    tHudGauss mPanel;
};

TEST_F(HudWidgetGaussGpu, TargetsMadeByAScriptOnAJobThreadDrawOnTheMainThread) {
    const auto result = yoha::tools::assembleVxs(".script 1 8 16\n    59.79 r10, $32, $16\n    59.103\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    tScriptCmdHud script(result.mImage, "Blur.vxs", 1, nullptr);
    script.setFixedDelta(1.0f);
    // The script has no lookup of its own, so the panel's handle is written into r10 of thread 1
    // before the first update reads it.
    script.getThreadRecord(1)[10] = hudScript::handOut(&mPanel);
    std::thread job([&] { script.updateA(); });
    // Joining first means the checks and the drawing below never run beside the job.
    job.join();
    ASSERT_NE(mPanel.getImageTarget(), nullptr);
    // The sizes can already be read here, before any frame has been drawn.
    EXPECT_EQ(mPanel.getImageTarget()->getData()->getWidth(), 32);
    EXPECT_EQ(mPanel.getWorkTarget()->getData()->getHeight(), 16);

    // A blurred source goes through both targets.
    mPanel.mSrcTextureHash = mSource->id();
    mPanel.resolveSource();
    mPanel.mDispersion.setValue(1.0f);
    clear();
    frame();
    // The count shows that the blur pass ran, so the red pixel below comes from the panel's
    // targets.
    EXPECT_EQ(mPanel.getCaptureCount(), 1u);
    EXPECT_TRUE(near(at(64, 36), colors::kRed)) << at(64, 36);
}

}  // namespace
}  // namespace yoha::test
