// Polygon sensor areas through the frame loop on Mesa offscreen: the styles' programs packed by
// the build, each area queued by its draw and drawn by the renderer on layer 3, the frame read
// back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "event/cEvComSG_Polygon.h"
#include "event/cEvComSensor.h"
#include "framework/widget/HudTextureSupport.h"
#include "game/stage/StageFrameGpuFixture.h"
#include "hud/sHud.h"
#include "hud/tHudClock.h"
#include "state/cSpecDate.h"
#include "system/Hash.h"
#include "widget/cHudGroup.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"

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

// The action HUD's clock beside a barrier on the same frames: the framework and game HUD
// managers run in the main loop's order before the tasks, the widgets draw through the
// renderer over the stage scene. The pictures are solid colours the frame is searched for.
class ClockAndBarrierFrameGpu : public SensorPolygonFrameGpu {
protected:
    static constexpr uint32_t kSunPicture = 0xFFFF00FFu;
    static constexpr uint32_t kMoonPicture = 0xE0E0E0FFu;
    static constexpr uint32_t kSunIcon = 0x00FF00FFu;
    static constexpr uint32_t kCloudIcon = 0xFF00FFFFu;
    static constexpr Vx::Color kSkyDisc{40, 40, 40, 255};
    static constexpr const char* kFace = "Hud/Action/Clock/Face.zktex";

    void SetUp() override {
        SensorPolygonFrameGpu::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& [path, rgba] : std::initializer_list<std::pair<const char*, uint32_t>>{
                 {tHudClockSky::kSun.mTexture, kSunPicture},
                 {tHudClockSky::kMoon.mTexture, kMoonPicture},
                 {"Hud/Action/Clock/WeatherSun.zktex", kSunIcon},
                 {"Hud/Action/Clock/WeatherCloud.zktex", kCloudIcon}})
            mPictures.push_back(HudTexture::solid(path, 8, 8, rgba));
        // The face is white on its left half and clear on its right, where the weather icon
        // (drawn just under the face) shows through.
        std::vector<uint8_t> face(8 * 8 * 4, 0);
        for (size_t texel = 0; texel < 64; ++texel) {
            if (texel % 8 < 4)
                std::fill_n(face.begin() + static_cast<std::ptrdiff_t>(texel * 4), 4, uint8_t{255});
        }
        mPictures.push_back(std::make_unique<HudTexture>(kFace, 8, 8, face));
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mGameHud = std::make_unique<::sHud>();
        mGroup = mFrameworkHud->createGroup(1).get();
        ASSERT_NE(mGroup, nullptr);
    }
    void TearDown() override {
        // The groups kill their widgets while the scheduler still holds them.
        mGameHud.reset();
        mFrameworkHud.reset();
        stopTasks();
        mPictures.clear();
        SensorPolygonFrameGpu::TearDown();
    }
    template <class T>
    T* make(const char* kind, const char* name, float x, float y, float size) {
        Vx::cHudCreatorGroup creator(Vx::hashString(kind), mGroup, 7);
        auto* widget = dynamic_cast<T*>(creator.create());
        EXPECT_NE(widget, nullptr) << kind;
        if (!widget) return nullptr;
        widget->setName(name);
        widget->mPos[0].setValue(x);
        widget->mPos[1].setValue(y);
        widget->mWidth = size;
        widget->mHeight = size;
        for (auto& scale : widget->mScale) scale.setValue(2.0f);
        return widget;
    }
    // One pass of the main loop: the HUD managers, the tasks, the area's draw slot, the draw
    // phase and the renderer.
    void loopFrame() {
        mFrameworkHud->update();
        mGameHud->dropEndedTasks();
        mGameHud->updatePlaneSelectors();
        Vx::sTask::get()->updateFrame();
        afterUpdate();
        mFrameworkHud->applyGroupHook();
        mGameHud->sortPriorities();
        Vx::sTask::get()->draw();
        mRenderer->render();
    }
    static uint32_t rgbaOf(Vx::Color c) {
        return uint32_t{c.r()} << 24 | uint32_t{c.g()} << 16 | uint32_t{c.b()} << 8 | 0xFFu;
    }
    // Pixels whose red, green and blue lie within the tolerance of the colour's.
    static int count(const std::vector<uint8_t>& frame, uint32_t rgba, int tolerance) {
        int n = 0;
        for (size_t at = 0; at < frame.size(); at += 4) {
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(int{frame[at + c]} - int((rgba >> (24 - 8 * c)) & 0xFF)) <= tolerance;
            n += same ? 1 : 0;
        }
        return n;
    }

    std::vector<std::unique_ptr<HudTexture>> mPictures;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<::sHud> mGameHud;
    Vx::cHudGroup* mGroup = nullptr;
};

TEST_F(ClockAndBarrierFrameGpu, TheClockFollowsTheCalendarThroughADayBesideABarrier) {
    auto* kekkai = static_cast<Polygon::cDrawData_Kekkai*>(Polygon::getDrawData(Polygon::DRAW_KEKKAI));
    ASSERT_NE(kekkai->mpShader, nullptr) << "the barrier's program is packed beside the tests";
    ASSERT_NE(static_cast<Polygon::cDrawData_PoisonSmoke*>(Polygon::getDrawData(Polygon::DRAW_POISON_SMOKE))
                  ->mpShader,
              nullptr)
        << "the cloud's program is packed beside the tests";
    kekkai->mColor = Vx::Vec4(1, 0, 0, 1);
    kekkai->mEdgeFadePower = 1.0f;
    makeArea(Polygon::DRAW_KEKKAI);

    // The face's top and bottom tables are the same, so the face is one colour at any hour.
    const std::vector<tHudClock::KEYFRAME_T> keys = {{0, Vx::Color(255, 160, 64, 255)},
                                                     {90, Vx::Color(96, 192, 255, 255)},
                                                     {180, Vx::Color(255, 96, 128, 255)},
                                                     {270, Vx::Color(16, 16, 96, 255)}};
    auto* clock = make<tHudClock>("Clock", "Clock", 120.0f, 120.0f, 90.0f);
    ASSERT_NE(clock, nullptr);
    clock->mSkyColorTop = keys;
    clock->mSkyColorBottom = keys;
    clock->mLayers[Vx::tHudTexture::LAYER_BASE].setTexture(Vx::loadHudTexture(kFace));
    auto* sky = make<tHudClockSky>("ClockSky", "Sky", 500.0f, 200.0f, 160.0f);
    ASSERT_NE(sky, nullptr);
    for (auto& color : sky->mColor) color.setValue(kSkyDisc);

    struct HOUR_T {
        float hour;
        uint8_t weather;
    };
    const HOUR_T day[] = {{6, cSpecDate::WEATHER_SUN},    {9, cSpecDate::WEATHER_SUN},
                          {12, cSpecDate::WEATHER_CLOUD}, {15, cSpecDate::WEATHER_CLOUD},
                          {18, cSpecDate::WEATHER_SUN},   {21, cSpecDate::WEATHER_CLOUD},
                          {0, cSpecDate::WEATHER_CLOUD},  {3, cSpecDate::WEATHER_SUN}};
    int sunSeen = 0, moonSeen = 0;
    for (const HOUR_T& h : day) {
        setHour(h.hour);
        setWeather(h.weather);
        const float angle = mDate->mSunAngle;
        SCOPED_TRACE("hour " + std::to_string(h.hour) + ", sun angle " + std::to_string(angle));
        loopFrame();
        loopFrame();
        const std::vector<uint8_t> frame = readFrame();

        const Vx::Color face = tHudClock::sampleKeyframes(keys, angle);
        EXPECT_GE(count(frame, rgbaOf(face), 4), 40) << "the face in the hour's colour";

        tHudClockSky::POINT_T body[tHudClockSky::kBodyVertices];
        const float sun = tHudClockSky::buildBody(0, angle, 80.0f, -80.0f, body);
        const float moon = tHudClockSky::buildBody(1, angle, 80.0f, -80.0f, body);
        const int sunPixels = count(frame, kSunPicture, 4);
        const int moonPixels = count(frame, kMoonPicture, 4);
        // Fully up: its picture shows; down: none of it (part-way it blends with the disc).
        if (sun >= 0.99f) {
            EXPECT_GE(sunPixels, 8) << "the sun is up";
        }
        if (sun == 0.0f) {
            EXPECT_EQ(sunPixels, 0) << "the sun is down";
        }
        if (moon >= 0.99f) {
            EXPECT_GE(moonPixels, 8) << "the moon is up";
        }
        if (moon == 0.0f) {
            EXPECT_EQ(moonPixels, 0) << "the moon is down";
        }
        sunSeen += sunPixels > 0 ? 1 : 0;
        moonSeen += moonPixels > 0 ? 1 : 0;
        EXPECT_GE(count(frame, rgbaOf(kSkyDisc), 3), 20) << "the sky disc";

        const bool sunny = h.weather == cSpecDate::WEATHER_SUN;
        EXPECT_EQ(count(frame, kSunIcon, 4) > 0, sunny) << "the weather icon";
        EXPECT_EQ(count(frame, kCloudIcon, 4) > 0, !sunny) << "the weather icon";
        ASSERT_NE(clock->mpWeather, nullptr);
        EXPECT_EQ(clock->mpWeather->getKind(),
                  sunny ? tHudClock::iWeather::KIND_SUN : tHudClock::iWeather::KIND_CLOUD);

        EXPECT_GT(centrePixel(frame)[0], 160) << "the barrier's red at the area's centre";
    }
    EXPECT_GE(sunSeen, 3);
    EXPECT_GE(moonSeen, 3);
    mpPolygon.reset();
}

}  // namespace
}  // namespace yoha::test
