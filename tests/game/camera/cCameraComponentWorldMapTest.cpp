/*
 * Puts the world-map camera component through reset() and update() and checks where the eye and
 * the look-at point end up. The look-at point lands on the screen's cursor, the eye stands the
 * zoom distance away, and the tilt is the steeper of a zoom-based angle and that of round zones at
 * fixed places. The component leaves its view alone until an sAction holds the screen. Tests call
 * reset() before they set a zoom, because reset() puts the full zoom length back.
 */
#include "camera/cCameraComponentWorldMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "flow/sAction.h"
#include "flow/tScriptCmdWorldMap.h"
#include "framework/collision/GridTestSupport.h"
#include "game/camera/CameraTestSupport.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

constexpr float kDegree = 0.017453292f;

// The world-map view with the block's defaults (zoom length 400, 80 to 45 degrees) over an
// in-game process whose stage runs the world-map screen.
class WorldMapCamera : public CameraWorld {
protected:
    WorldMapCamera() : mScreen(std::vector<uint8_t>{}, "WorldMap.vxs", nullptr) {}
    ~WorldMapCamera() override {
        // mScreen is a member of this fixture, so the stage's pointer to it is cleared before the
        // action is destroyed.
        if (mpAction) mpAction->mStage.mStageScriptTask = nullptr;
        mpAction.reset();
        // The stage is given a raw pointer to mpGrid. Derived members die before those of the base
        // class, so without these resets the grid would go first.
        mpStages.reset();
        mpStage.reset();
    }
    cCameraComponentWorldMap& worldMap(const cCameraComponentWorldMapData* block = nullptr) {
        mpWorldMap = std::make_unique<cCameraComponentWorldMap>(&makeCamera(), "WorldMap", block);
        return *mpWorldMap;
    }
    void openScreen() {
        mpAction = std::make_unique<sAction>();
        mpAction->mStage.mStageScriptTask = &mScreen;
    }
    // The angle of the view above the horizon, degrees.
    static float lookAngle(const cCameraComponentWorldMap& c) {
        // The eye stands on the -z side of the look-at point, so -v.z is the horizontal distance:
        // v = (0, 1, -1) gives 45 degrees.
        const Vec3 v = c.mEye - c.mLookAt;
        return std::atan2(v.y, -v.z) / kDegree;
    }

    tScriptCmdWorldMap mScreen;
    std::unique_ptr<sAction> mpAction;
    std::unique_ptr<Grid> mpGrid;
    std::unique_ptr<cCameraComponentWorldMap> mpWorldMap;
};

TEST_F(WorldMapCamera, NothingWithoutTheScreen) {
    cCameraComponentWorldMap& c = worldMap();
    c.mEye = Vec3(1, 2, 3);
    c.reset();
    EXPECT_EQ(c.mEye, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(c.mFov, 60.0f);
    mpAction = std::make_unique<sAction>();  // in play, but not on the world map
    c.reset();
    EXPECT_EQ(c.mEye, Vec3(1, 2, 3));
}

TEST_F(WorldMapCamera, TheZoomAndTheSteepZonesTiltTheView) {
    openScreen();
    struct Case {
        const char* what;
        Vec3 cursor;
        float zoom;
        float angle;
    };
    // The zoom gives 80 - 35 * zoom / 400 degrees: 62.5 at 200 and 71.25 at 100. A zone's angle
    // falls off towards its edge: 200 from the first centre, half of the radius 400, gives 45 + 20
    // / 2 = 55. The last row keeps 71.25 because the zone's 60 is flatter.
    const Case cases[] = {
        {"full zoom length, no zone", {0, 0, 0}, 400, 45},
        {"zoomed in", {0, 0, 0}, 0.001f, 80},
        {"half zoom", {0, 30, 0}, 200, 62.5f},
        {"the first zone's centre, steeper than the zoom", {600, 0, -850}, 400, 65},
        {"half way to its edge", {600, 0, -650}, 400, 55},
        {"at its edge", {1000, 0, -850}, 400, 45},
        {"the second zone's centre", {-550, 0, -470}, 400, 60},
        {"a zone flatter than the zoom angle", {-550, 0, -470}, 100, 71.25f},
    };
    cCameraComponentWorldMap& c = worldMap();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        mScreen.mCursor = k.cursor;
        c.reset();
        c.mZoom.setValue(k.zoom);
        c.mWeight = 1.0f;
        c.mPrevWeight = 0.0f;
        c.update();
        EXPECT_NEAR(Vec3::distance(c.mLookAt, k.cursor), 0.0f, 1e-3f);
        EXPECT_NEAR(lookAngle(c), k.angle, 1e-3f);
        EXPECT_NEAR(Vec3::distance(c.mEye, c.mLookAt), k.zoom, 1e-3f);
    }
    // With the defaults the full zoom length gives exactly mLookAngle.max.
    mScreen.mCursor = Vec3();
    c.reset();
    EXPECT_EQ(c.mEye, Vec3(0, 400 * std::sin(45 * kDegree), -400 * std::cos(45 * kDegree)));
}

TEST_F(WorldMapCamera, TheZoomEasesEveryFrameAndTheEyeStaysAboveGround) {
    openScreen();
    cCameraComponentWorldMap& c = worldMap();
    c.reset();
    c.mZoom.playFromCurrent(Vx::iEasing::Normal, 10.0f, Vx::iEasing::Linear, 0.0f, 200.0f, false);
    // A copy taken before the first update is the reference, advanced by one frame at a time.
    Vx::cEasing<float> expected = c.mZoom;
    c.mWeight = 0.0f;
    for (int i = 0; i < 5; ++i) {
        c.update();
        expected.update(1.0f);
    }
    EXPECT_EQ(c.mZoom.mTime, 5.0f) << "also without a share";
    EXPECT_EQ(c.mZoom.mCurrent, expected.mCurrent);
    EXPECT_LT(c.mZoom.mCurrent, 400.0f);

    // Ground at 350 under the eye: it stands 100 above it.
    makeStage(3);
    mpGrid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
    addOwners(*mpGrid, {floorQuad(350, -1000, 1000)});
    mpStage->setStaticGrid(mpGrid.get());
    c.reset();
    // The eye would stand at 400 * sin 45 = 282.8, below 350 + 100, so its height is raised while
    // z stays at -282.8.
    EXPECT_FLOAT_EQ(c.mEye.y, 450.0f);
    EXPECT_NEAR(c.mEye.z, -400 * std::cos(45 * kDegree), 1e-3f);
    // Ground far below changes nothing.
    mpStages.reset();
    mpStage.reset();
    makeStage(3);
    mpGrid = std::make_unique<Grid>(gridHeader(Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
    addOwners(*mpGrid, {floorQuad(-500, -1000, 1000)});
    mpStage->setStaticGrid(mpGrid.get());
    c.reset();
    EXPECT_NEAR(c.mEye.y, 400 * std::sin(45 * kDegree), 1e-3f);
}

TEST_F(WorldMapCamera, ABlockWithoutAZoomLengthIsFullyZoomedOut) {
    openScreen();
    cCameraComponentWorldMapData block;
    // A length of 0 can't serve as a divisor for the zoom, so the angle has to be the flat 45 even
    // at a zoom of 300.
    block.mZoomLength = 0.0f;
    cCameraComponentWorldMap& c = worldMap(&block);
    c.reset();
    c.mZoom.setValue(300.0f);
    c.mWeight = 1.0f;
    c.update();
    EXPECT_TRUE(std::isfinite(c.mEye.x) && std::isfinite(c.mEye.y) && std::isfinite(c.mEye.z));
    EXPECT_NEAR(lookAngle(c), 45.0f, 1e-3f);
}

}  // namespace
}  // namespace yoha::test
