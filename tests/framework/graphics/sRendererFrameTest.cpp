/*
 * Checks how the renderer orders a frame, working on the CPU side without a graphics device. The
 * fixture builds the logger, configuration, graphics, camera, shadow, texture and renderer objects
 * that the code reaches through global accessors. Draw callbacks and a recording filter append
 * short strings to one shared log, and a test compares that log with the expected sequence after
 * rendering. Other tests watch flags, sizes and screenshot requests change from one frame to the
 * next, and the last one checks the letterbox arithmetic without a fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/iFilter.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "support/TempDir.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sMainWindows.h"

namespace {

// Draw callbacks are plain functions, so they reach the running test's log through this pointer.
// It is null outside a test, so callbacks and filters may log only between SetUp and TearDown.
std::vector<std::string>* gCalls = nullptr;

// Records the layer being run and the camera drawing.
void recordLayer(void*) {
    // An entry such as "L3c0" means layer 3 drawn for camera 0; a dash stands in when no camera is
    // active.
    const Vx::tCamera* camera = Vx::sCamera::get()->getActiveCamera();
    gCalls->push_back("L" + std::to_string(Vx::sRenderer::get()->getCurrentLayer()) + "c" +
                      (camera ? std::to_string(camera->getId()) : std::string("-")));
}

void recordTag(void* object) {
    // The object must be a terminated string that stays alive until the render call, since only
    // its pointer is queued.
    gCalls->push_back(static_cast<const char*>(object));
}

class RecordingFilter : public Vx::iFilter {
public:
    // Registering in the constructor puts the filter into the renderer's list, so the renderer
    // must exist first. The name is kept as a pointer, which is why the tests pass literals.
    explicit RecordingFilter(const char* name) : mName(name) { regist(); }
    const char* getTypeName() const override { return mName; }
    void update() override { gCalls->push_back(std::string(mName) + ".update"); }
    void render() override { gCalls->push_back(std::string(mName) + ".render"); }

private:
    const char* mName;
};

// The application shell that keeps the screenshot request.
class FrameApp : public Vx::sMainWindows {
public:
    explicit FrameApp(const std::string& folder) : Vx::sMainWindows(folder) {}
    void run() override {}
};

// Members are built in the order they are declared and destroyed in reverse, so the renderer comes
// after the objects it works with. The log is destroyed before the renderer, and TearDown has
// already cleared the pointer to it by then.
class sRendererFrame : public ::testing::Test {
protected:
    void SetUp() override { gCalls = &mCalls; }
    void TearDown() override { gCalls = nullptr; }

    yoha::test::TempDir mDir{true};
    Vx::sLogger mLogger{"T"};
    Vx::sConfig mConfig;
    Vx::sGraphics mGraphics{64, 36};
    Vx::sCamera mCameras{64, 36};
    Vx::sShadow mShadow;
    Vx::sTexture mTexture;
    Vx::sRenderer mRenderer;
    std::vector<std::string> mCalls;
};

TEST_F(sRendererFrame, RunsTheLayersPerCameraByIdWithTheFiltersBetween) {
    // The cameras are made out of order on purpose: the expected log has them by id, 0, 2, 35.
    Vx::tCamera camera2(2), camera0(0), camera35(35);
    RecordingFilter filter("Rec");
    for (uint8_t layer = 0; layer < 9; ++layer)
        mRenderer.addDraw(layer, 1, 0xFFFFFFFFu, &recordLayer, nullptr);
    static char bit3[] = "bit3";
    // Camera 35 matches bit 3 because the mask has 32 bits and 35 - 32 = 3. Priority 0 puts this
    // draw ahead of the priority 1 draw of the same layer.
    mRenderer.addDraw(7, 0, 1u << 3, &recordTag, bit3);

    mRenderer.render();

    // The filters update before any layer. Layers 0 to 4 then run camera by camera, the filters
    // render, layer 5 runs for every camera, and layers 6 to 8 again go camera by camera.
    std::vector<std::string> expected{"Rec.update"};
    for (const char* cam : {"0", "2", "35"}) {
        for (int layer = 0; layer < 5; ++layer) expected.push_back("L" + std::to_string(layer) + "c" + cam);
    }
    expected.push_back("Rec.render");
    for (const char* cam : {"0", "2", "35"}) expected.push_back(std::string("L5c") + cam);
    for (const char* cam : {"0", "2", "35"}) {
        for (int layer = 6; layer < 9; ++layer) {
            if (layer == 7 && std::string(cam) == "35") expected.push_back("bit3");
            expected.push_back("L" + std::to_string(layer) + "c" + cam);
        }
    }
    EXPECT_EQ(mCalls, expected);
    EXPECT_EQ(mRenderer.getCurrentLayer(), Vx::sRenderer::kNoLayer);
    EXPECT_EQ(mRenderer.getFrameCounter(), 1u);
    // Queued draws last one frame: every list is empty afterwards, so callers must add them again
    // for the next.
    for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) {
        EXPECT_EQ(mRenderer.getDrawList(layer).getCount(), 0) << int(layer);
    }
}

TEST_F(sRendererFrame, WithoutCamerasTheFiltersStillRunAndNothingOfTheLayers) {
    RecordingFilter filter("Rec");
    for (uint8_t layer = 0; layer < 9; ++layer)
        mRenderer.addDraw(layer, 1, 0xFFFFFFFFu, &recordLayer, nullptr);
    mRenderer.render();
    EXPECT_EQ(mCalls, (std::vector<std::string>{"Rec.update", "Rec.render"}));
    EXPECT_EQ(mRenderer.getFrameCounter(), 1u);
}

TEST_F(sRendererFrame, ShadowPassRunsLayer9OncePerCascadeWithTheShadowCamera) {
    Vx::tCamera camera0(0), camera4(4);
    mConfig.mShadow = 2;
    // The pass takes its camera from this id, so the draw masked for bit 4 runs once for each of
    // the three cascades and the one for bit 0 does not run.
    mShadow.mCameraId = 4;
    mShadow.mCascades.resize(3);  // no targets: nothing to bind without a device
    mRenderer.addDraw(9, 1, 1u << 4, &recordLayer, nullptr);
    mRenderer.addDraw(9, 1, 1u << 0, &recordLayer, nullptr);
    mRenderer.render();
    EXPECT_EQ(mCalls, (std::vector<std::string>{"L9c4", "L9c4", "L9c4"}));

    // No cascades, or shadows off in the configuration: the pass ends at once.
    mCalls.clear();
    // The three cascades are still there, so it is the setting alone that ends the pass here.
    mConfig.mShadow = 0;
    mRenderer.addDraw(9, 1, 1u << 4, &recordLayer, nullptr);
    mRenderer.render();
    EXPECT_TRUE(mCalls.empty());
}

TEST_F(sRendererFrame, FiltersAreFoundByIdAndByNameAndLeaveTheListWhenDeleted) {
    // These filters live on the heap because the renderer deletes those still in its list; a
    // filter deleted earlier takes itself out first.
    auto* first = new RecordingFilter("First");
    auto* second = new RecordingFilter("Second");
    EXPECT_EQ(first->getId(), 1);
    EXPECT_EQ(second->getId(), 2);
    EXPECT_EQ(mRenderer.findFilter(2), second);
    EXPECT_EQ(mRenderer.findFilterByName("First"), first);
    // The name lookup is case-sensitive, and a name that is not listed gives null.
    EXPECT_EQ(mRenderer.findFilterByName("first"), nullptr);
    EXPECT_EQ(mRenderer.findFilterByName("ScreenColorDiff"), nullptr);
    delete first;
    EXPECT_EQ(mRenderer.findFilter(1), nullptr);
    // The renderer deletes what is still listed.
}

TEST_F(sRendererFrame, ACaptureRequestedInAFrameIsKeptOneFrameAndThenCleared) {
    EXPECT_EQ(mTexture.getTextureView(0), nullptr);
    // Looking up id 1 is itself the request for a capture, so the returned view is not needed. The
    // next render turns the request into the captured flag, and the one after clears it because
    // nobody asked again.
    mTexture.getTextureView(1);
    EXPECT_EQ(mRenderer.getFlags(), Vx::sRenderer::FLAG_CAPTURE);
    mRenderer.render();
    EXPECT_EQ(mRenderer.getFlags(), Vx::sRenderer::FLAG_CAPTURED);
    mRenderer.render();
    EXPECT_EQ(mRenderer.getFlags(), 0u);
}

TEST_F(sRendererFrame, LargeScreenshotSpansTwoFramesAndRestoresTheSizes) {
    // A size other than the large picture's 8192 lets the test see that the old shadow size comes
    // back.
    mShadow.createTargets(1024, 1024);
    Vx::tCamera camera(0);
    FrameApp app(mDir.path().string());
    app.setScreenShotRequest(2);
    mRenderer.render();
    EXPECT_EQ(mGraphics.mScreen.mRenderWidth, 8192);
    EXPECT_EQ(mGraphics.mScreen.mRenderHeight, 4608);
    EXPECT_FLOAT_EQ(camera.getViewport().mWidth, 8192.0f);
    EXPECT_EQ(mShadow.getWidth(), 8192u);
    // The request stays set after the first frame, because the picture needs a second one at the
    // large size.
    EXPECT_EQ(app.getScreenShotRequest(), 2);
    EXPECT_EQ(mRenderer.getScreenShotMode(), 2);
    // A change of request meanwhile does not cut the large picture short.
    app.setScreenShotRequest(1);
    mRenderer.render();
    EXPECT_EQ(mGraphics.mScreen.mRenderWidth, 64);
    EXPECT_EQ(mGraphics.mScreen.mRenderHeight, 36);
    EXPECT_FLOAT_EQ(camera.getViewport().mWidth, 64.0f);
    EXPECT_EQ(mShadow.getWidth(), 1024u);
    EXPECT_EQ(mShadow.getHeight(), 1024u);
    // Finishing the large picture clears the request altogether, including the 1 set between the
    // frames.
    EXPECT_EQ(app.getScreenShotRequest(), 0);
    EXPECT_EQ(mRenderer.getScreenShotMode(), 0);
}

// With shadows off the large picture makes no shadow array (1 GiB of depth drawn by nothing).
TEST_F(sRendererFrame, LargeScreenshotWithShadowsOffMakesNoShadowArray) {
    Vx::tCamera camera(0);
    FrameApp app(mDir.path().string());
    app.setScreenShotRequest(2);
    mRenderer.render();
    EXPECT_EQ(mGraphics.mScreen.mRenderWidth, 8192);
    // Nothing has made shadow targets here, so there is no array to enlarge, and the second frame
    // has none to restore.
    EXPECT_EQ(mShadow.getCascadeCount(), 0u);
    EXPECT_EQ(mShadow.getDepthArray(), nullptr);
    mRenderer.render();
    EXPECT_EQ(mGraphics.mScreen.mRenderWidth, 64);
    EXPECT_EQ(mGraphics.mScreen.mRenderHeight, 36);
    EXPECT_EQ(mShadow.getWidth(), 0u);
    EXPECT_EQ(mShadow.getDepthArray(), nullptr);
    EXPECT_EQ(mRenderer.getScreenShotMode(), 0);
}

TEST(sRenderer, LetterboxFollowsTheWindowModeAndTheAspects) {
    struct Case {
        float display, render;
        uint8_t mode;
        bool cinesco;
        bool letterbox;
        float sx, sy;
    };
    // Aspects are height over width, so the narrower 4:3 picture has the larger number.
    const float wide = 9.0f / 16.0f, four = 3.0f / 4.0f;
    const Case cases[] = {
        {wide, four, 0, false, false, 1.0f, 1.0f},  // a window shows it all
        {wide, four, 0, true, false, 1.0f, 1.0f},
        {wide, four, 1, false, true, 0.75f, 1.0f},  // 4:3 on 16:9: bars left and right
        {four, wide, 1, false, true, 1.0f, 0.75f},  // 16:9 on 4:3: bars above and below
        {wide, four, 2, false, false, 1.0f, 1.0f},  // borderless without cinesco
        {wide, four, 2, true, true, 0.75f, 1.0f},
        {wide, wide + 0.000009f, 1, false, false, 1.0f, 1.0f},  // within 1e-5: the same aspect
        {wide, wide + 0.00002f, 1, false, true, wide / (wide + 0.00002f), 1.0f},
    };
    for (const Case& c : cases) {
        // The scale is the smaller aspect over the larger: 0.5625 / 0.75 = 0.75. It shrinks x when
        // the picture's aspect is the larger one and y when the display's is.
        const auto box = Vx::sRenderer::calcLetterbox(c.display, c.render, c.mode, c.cinesco);
        EXPECT_EQ(box.mbLetterbox, c.letterbox) << c.display << " " << c.render << " " << int(c.mode);
        EXPECT_NEAR(box.mScaleX, c.sx, 1e-6f);
        EXPECT_NEAR(box.mScaleY, c.sy, 1e-6f);
    }
}

}  // namespace
