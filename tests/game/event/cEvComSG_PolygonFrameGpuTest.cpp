// Polygon sensor areas through the frame loop on Mesa offscreen: the styles' programs packed by
// the build, each area queued by its draw and drawn by the renderer on layer 3, the frame read
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "event/cEvComSG_Polygon.h"
#include "event/cEvComSensor.h"
#include "game/stage/StageFrameGpuFixture.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Polygon = cEvComSG_Polygon;

class SensorPolygonFrameGpu : public StageFrameGpuFixture {
protected:
    void SetUp() override {
        StageFrameGpuFixture::SetUp();
        if (HasFatalFailure()) return;
        Polygon::setupDrawData();
    }
    void TearDown() override {
        stopTasks();
        Polygon::releaseDrawData();
        StageFrameGpuFixture::TearDown();
    }
    // The area is queued afresh every frame, as the sensor's draw slot does.
    void afterUpdate() override {
        if (mpPolygon) mpPolygon->draw(mSensor);
    }
    // A square of 200 units on the x-y plane in front of the camera.
    void makeArea(uint8_t drawType) {
        mpPolygon = std::make_unique<Polygon>();
        mpPolygon->mDrawType = drawType;
        mpPolygon->mCenter = Vec2(200, 0);
        uint16_t id = 0;
        for (const Vec2& p : {Vec2(100, -100), Vec2(300, -100), Vec2(300, 100), Vec2(100, 100)})
            mpPolygon->mVertices.push_back({id++, p});
    }
    // The pixel nearest to where the area's centre projects.
    const uint8_t* centrePixel(const std::vector<uint8_t>& frame) const {
        const Vx::Vec3 s = Vx::projectToScreen(Vx::Vec3(200, 0, 0), kSize, kSize,
                                               mCamera->getProjectionMatrix(), mCamera->getViewMatrix());
        const int x = std::clamp(static_cast<int>(s.x), 0, kSize - 1);
        const int y = std::clamp(static_cast<int>(s.y), 0, kSize - 1);
        return &frame[(static_cast<size_t>(y) * kSize + x) * 4];
    }

    cEvComSensor mSensor{nullptr};
    std::unique_ptr<Polygon> mpPolygon;
};

TEST_F(SensorPolygonFrameGpu, ABarrierAndACloudDrawOnTheFrame) {
    auto* kekkai = static_cast<Polygon::cDrawData_Kekkai*>(Polygon::getDrawData(Polygon::DRAW_KEKKAI));
    auto* smoke =
        static_cast<Polygon::cDrawData_PoisonSmoke*>(Polygon::getDrawData(Polygon::DRAW_POISON_SMOKE));
    ASSERT_NE(kekkai->mpShader, nullptr) << "the barrier's program is packed beside the tests";
    ASSERT_NE(smoke->mpShader, nullptr) << "the cloud's program is packed beside the tests";
    frames(1);
    const int empty = covered(readFrame(), 0, kSize);

    // A red barrier over the blue scene: opaque at the centre, fading to the rim.
    kekkai->mColor = Vx::Vec4(1, 0, 0, 1);
    kekkai->mEdgeFadePower = 1.0f;
    makeArea(Polygon::DRAW_KEKKAI);
    frames(2);
    std::vector<uint8_t> frame = readFrame();
    const int barrier = covered(frame, 0, kSize);
    EXPECT_GT(barrier, empty + 40);
    EXPECT_LT(barrier, kSize * kSize);
    const uint8_t* centre = centrePixel(frame);
    EXPECT_GT(centre[0], 160) << "red added to the scene at the centre";

    // A green cloud over empty depth (nothing in front of it fades it).
    smoke->mColor = Vx::Vec4(0, 1, 0, 1);
    smoke->mEdgeFadePower = 1.0f;
    smoke->mDepthFadeDistance = 40.0f;
    smoke->mDepthFadePower = 1.0f;
    makeArea(Polygon::DRAW_POISON_SMOKE);
    frames(2);
    frame = readFrame();
    EXPECT_GT(covered(frame, 0, kSize), empty + 40);
    centre = centrePixel(frame);
    EXPECT_GT(centre[1], 160) << "green at the centre";

    // No style: nothing is drawn.
    makeArea(Polygon::DRAW_NONE);
    frames(1);
    EXPECT_EQ(covered(readFrame(), 0, kSize), empty);
    mpPolygon.reset();
}

}  // namespace
}  // namespace yoha::test
