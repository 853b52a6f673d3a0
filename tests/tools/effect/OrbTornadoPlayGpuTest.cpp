// An orb and a tornado from one effect file in the record form, written by the effect writer,
// spawned through the effect manager and played by the game loop: both draw into the scene.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"
#include "effect/sEffect.h"
#include "effect/tEftOrb.h"
#include "effect/tEftTornado.h"
#include "flow/sRootProcess.h"
#include "framework/graphics/RendererGpuFixture.h"
#include "game/AppFixture.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"
#include "system/sProcess.h"
#include "system/sTask.h"

namespace {

// An opaque white hemisphere of radius 40 left of the axis and a funnel 120 high right of it,
// both endless, at depth 200.
const char* const kMeshJson = R"({
    "Group": [{"mScale":"1"}],
    "Effects": [
        {"mEftKind":"ORB","mBlend":"0","mFadeIn":"0","mLife":"-1","mFadeOut":"0","mOrbRate":"50",
         "mRadius":"40,40","mHeight":"40,40","mPos":"-80,0,0"},
        {"mEftKind":"TORNADO","mBlend":"0","mFadeIn":"0","mLife":"-1","mFadeOut":"0","mRadius":"40",
         "mHeight":"120","mFlickerAmplitude":"0","mPos":"80,-60,0"}],
    "Textures": []})";

class OrbTornadoAppGpu : public yoha::test::AppFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(start(true));
        sRootProcess::get()->finish();
        Vx::sProcess::get()->push(new yoha::test::CountingProcess());
        mApp->frame();
    }
};

TEST_F(OrbTornadoAppGpu, BothKindsSpawnFromAFileAndDrawInAFrame) {
    Vx::cEftResChain json;
    ASSERT_TRUE(json.readBytes(reinterpret_cast<const uint8_t*>(kMeshJson), std::strlen(kMeshJson)))
        << json.getLastError();
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(yoha::tools::writeEftRecords(json, file, &error)) << error;
    Vx::cEftResChain chain;
    ASSERT_TRUE(chain.readBytes(file.data(), file.size())) << chain.getLastError();

    Vx::sEffect* effect = Vx::sEffect::get();
    Vx::sTask* tasks = Vx::sTask::get();
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    ASSERT_TRUE(effect && tasks && renderer);
    Vx::tCamera camera(0);
    camera.mPosition = {0.0f, 0.0f, 0.0f};
    camera.mTarget = {0.0f, 0.0f, 100.0f};
    camera.mFov = 90.0f;
    camera.updateMatrices();
    const int w = static_cast<int>(renderer->getSceneTarget()->getRenderTargetData()->getWidth());
    const int h = static_cast<int>(renderer->getSceneTarget()->getRenderTargetData()->getHeight());
    auto red = [&](int x, int y) {
        return yoha::test::readThrough(*renderer->getSceneTarget(), w, h, x, y)[0];
    };

    Vx::cEftGroup* group =
        effect->spawn(&chain, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 200.0f), Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getElementCount(), 2u);
    EXPECT_NE(dynamic_cast<Vx::tEftOrb*>(group->getElements().at(0)), nullptr);
    EXPECT_NE(dynamic_cast<Vx::tEftTornado*>(group->getElements().at(1)), nullptr);
    const Vx::cPerformanceCounterBase& drawTime = tasks->getTotInfo(effect->mTaskList).mDraw;
    const uint16_t drawsBefore = drawTime.getCallCount();
    for (int i = 0; i < 3; ++i) mApp->frame();
    // Two timed draws a frame.
    EXPECT_EQ(drawTime.getCallCount(), drawsBefore + 6);
    // Where the orb's centre, the tornado's waist and a point high on its funnel fall.
    auto at = [&](float x, float y) {
        const Vx::Vec2 s = Vx::tEftBase::projectToScreen(Vx::Vec3(x, y, 200.0f));
        return std::pair<int, int>(static_cast<int>(s.x * static_cast<float>(w)),
                                   static_cast<int>(s.y * static_cast<float>(h)));
    };
    for (const auto& [x, y] :
         {at(-80.0f, 0.0f), at(-100.0f, 10.0f), at(80.0f, 0.0f), at(80.0f, 45.0f), at(95.0f, 45.0f)}) {
        EXPECT_GE(red(x, y), 230) << x << ", " << y;
    }
    EXPECT_LT(red(w / 2, h / 2), 100);
    EXPECT_LT(red(2, 2), 100);
}

}  // namespace
