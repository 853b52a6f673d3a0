// The whole family registered in the game's order over a 1280 x 720 scene and in the large
// screenshot's frame.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FilterGpuFixture.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cColorGradient.h"
#include "graphics/cColorUniform.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cFxaa.h"
#include "graphics/cRadialBlur.h"
#include "graphics/cRasterScroll.h"
#include "graphics/cScreenColorDiff.h"
#include "graphics/cSrgbToLinear.h"
#include "graphics/cToneMap.h"
#include "system/sMainWindows.h"

namespace {

using yoha::test::Rgba;

// Supplies the application object that holds the screenshot request. run() is empty because the
// test calls frame() itself.
class ShotApp : public Vx::sMainWindows {
public:
    explicit ShotApp(const std::string& folder) : Vx::sMainWindows(folder) {}
    void run() override {}
};

class FilterFamilyGpu : public yoha::test::FilterGpuFixture {
protected:
    // Sizes the GL set-up to match the scene size set in SetUp.
    void adjust(Zarnik::INITIALIZE_PARAM_T& param) override {
        param.width = 1280;
        param.height = 720;
    }
    void SetUp() override {
        // Must come first: it creates mGraphics and mConfig, which the next lines change.
        FilterGpuFixture::SetUp();
        // The base fixture builds sGraphics at 64 x 64, so the scene size is replaced here before
        // a frame is drawn.
        mGraphics->mScreen.mRenderWidth = 1280;
        mGraphics->mScreen.mRenderHeight = 720;
        mConfig->mBloom = 2;
        // FXAA draws only when this is 1; with 0 or 2 its pass is skipped.
        mConfig->mAA = 1;
        // The game's order, which is also the drawing order.
        mFilters = {new Vx::cGodRay(),         new Vx::cToneMap(),      new Vx::cColorCinesco(),
                    new Vx::cColorGradient(),  new Vx::cColorUniform(), new Vx::cFxaa(),
                    new Vx::cDepthOfField(),   new Vx::cRasterScroll(), new Vx::cSrgbToLinear(),
                    new Vx::cScreenColorDiff()};
        for (Vx::iFilter* filter : mFilters) filter->regist();
        mbLeftBar = true;
    }
    // The tests rely on positions: 1 is the tone map, 5 is FXAA and 9 is the colour difference.
    std::vector<Vx::iFilter*> mFilters;
};

TEST_F(FilterFamilyGpu, EachFilterSwitchedOnInTurnRendersWithoutErrors) {
    ASSERT_TRUE(mFilters[1]->isEnabled());
    ASSERT_TRUE(mFilters[5]->isEnabled());
    // glGetError hands back one recorded error per call, so looping until none is left keeps
    // set-up errors from being blamed on the first filter.
    while (glGetError() != GL_NO_ERROR) {
    }
    for (size_t i = 0; i < mFilters.size(); ++i) {
        // Nothing is switched off again, so turn i draws with filters 0 to i on, and the last turn
        // has all ten.
        mFilters[i]->setEnabled(true);
        frame();
        frame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << mFilters[i]->getTypeName();
    }
    const Rgba seen = scene(640, 360);
    EXPECT_EQ(seen[3], 255) << seen;
}

TEST_F(FilterFamilyGpu, TheLargeScreenshotFrameRendersWithoutErrors) {
    ShotApp app(mWorkDir.path().string());
    for (Vx::iFilter* filter : mFilters) filter->setEnabled(true);
    frame();
    while (glGetError() != GL_NO_ERROR) {
    }
    app.setScreenShotRequest(2);
    frame();  // switches to the large size after this frame
    // The size changes only once the requesting frame is done. The next frame draws at 8192,
    // clears the request and restores 1280.
    ASSERT_EQ(mGraphics->getRenderWidth(), 8192);
    frame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(app.getScreenShotRequest(), 0);
    EXPECT_EQ(mGraphics->getRenderWidth(), 1280);
    // The large frame's work sizes are not capped by the 1280-wide back buffer.
    const auto* difference = static_cast<Vx::cScreenColorDiff*>(mFilters[9]);
    ASSERT_NE(difference->getResultTarget(), nullptr);
    // A quarter of the large width, 8192 / 4, just as a 64-wide scene gives a 16-wide result.
    EXPECT_EQ(difference->getResultTarget()->getData()->getWidth(), 2048);
}

}  // namespace
