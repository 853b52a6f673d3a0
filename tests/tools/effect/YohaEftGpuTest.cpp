#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftOrb.h"
#include "effect/tEftParticle.h"
#include "effect/tEftShine.h"
#include "effect/tEftTornado.h"
#include "flow/sRootProcess.h"
#include "framework/effect/EffectGpuSupport.h"
#include "framework/graphics/RendererGpuFixture.h"
#include "game/AppFixture.h"
#include "graphics/iFilter.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "support/TempDir.h"
#include "system/sProcess.h"
#include "system/sTask.h"
// Last: it opens yoha::tools, which would hide ::tools from the headers above.
#include "effect/cEftWriter.h"
#include "YohaTestPaths.h"

namespace {

using yoha::test::TempDir;
using YohaEftRunGpu = yoha::test::EffectGpuFixture;

// Endless still particles, 20 units each way, that fade over 10 frames when the element does.
const char* const kGlowJson = R"({
    "Group": [{"mScale":"1"}],
    "Effects": [
        {"mEftKind":"PARTICLE","mBlend":"2","mFadeIn":"0","mLife":"-1","mFadeOut":"0","mGenLife":"-1",
         "mPrimNum":"8","mParticle.mSpd":"0,0,0,2,63","mParticle.mWidth":"20,20,20,2,63",
         "mParticle.mHeight":"20,20,20,2,63","mParticle.mFadeIn":"0,0","mParticle.mLife":"-1,-1",
         "mParticle.mFadeOut":"10,10"}],
    "Textures": []})";

// An effect packed by yoha-eft (the glow unless given) and read back.
void packGlow(Vx::cEftResChain& chain, const char* json = kGlowJson) {
    TempDir dir;
    dir.write("Glow.json", json);
    const std::string command = std::string("'") + YOHA_EFT_PATH + "' pack '" + (dir / "Glow.json").string() +
                                "' '" + (dir / "Glow.eft").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TempDir::read(dir / "err");
    const std::string bytes = TempDir::read(dir / "Glow.eft");
    ASSERT_TRUE(chain.readBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        << chain.getLastError();
}

// The fade of a sequence of red values: never brighter than the frame before, part-way
// between at some point, dark (the background's level or below) at the end.
void expectFaded(const std::vector<int>& reds, int background) {
    ASSERT_GE(reds.size(), 5u);
    EXPECT_TRUE(std::is_sorted(reds.rbegin(), reds.rend()));
    EXPECT_TRUE(std::any_of(reds.begin(), reds.end(), [&](int r) { return r > background + 30 && r < 220; }));
    EXPECT_LE(reds.back(), background + 30);
}

// An effect packed by yoha-eft, spawned in front of the camera and drawn frame by frame into a
// target whose pixels are read back: its particles show, fade once the group is faded out,
// and then the element's task ends and the group leaves.
TEST_F(YohaEftRunGpu, APackedParticleEffectShowsFadesAndEnds) {
    Vx::cEftResChain chain;
    ASSERT_NO_FATAL_FAILURE(packGlow(chain));

    Vx::cEftGroup* group =
        mEffect->spawn(&chain, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    const uint32_t id = group->mId;
    auto* element = dynamic_cast<Vx::tEftParticle*>(group->getElements().at(0));
    ASSERT_NE(element, nullptr);
    // One frame as the main loop runs it, then the element drawn into the cleared target;
    // the red channel at the centre, or -1 once the group has gone.
    // The group stays until the next housekeeping; its elements leave it as they are deleted.
    auto frame = [&]() {
        mEffect->updateGroups();
        Vx::cEftGroup* live = mEffect->findGroup(id);
        if (!live) return -1;
        mTasks->updateFrame();
        clearTarget();
        for (Vx::tEftBase* each : live->getElements()) {
            if (each->getState() == Vx::Task::STATE_LIVE) Vx::tEftBase::drawCallback(each);
        }
        return pixel(*mTarget, 32, 32)[0];
    };
    for (int i = 0; i < 5; ++i) EXPECT_GE(frame(), 250) << "frame " << i;
    EXPECT_GT(element->getLiveCount(), 1u);

    mEffect->fadeOutGroup(id, false);
    std::vector<int> reds;
    for (int i = 0; i < 30; ++i) {
        const int red = frame();
        if (red < 0) break;
        reds.push_back(red);
    }
    EXPECT_EQ(mEffect->findGroup(id), nullptr) << "the group outlived its fade";
    EXPECT_TRUE(mTasks->getList(mEffect->mTaskList).empty());
    expectFaded(reds, 0);
}

// A shine at the centre and endless particles placed on a circle of radius 60 round it, all at
// full radius (the rim bit) in the view's plane, 45 degrees apart.
const char* const kHaloJson = R"({
    "Group": [{"mScale":"1"}],
    "Effects": [
        {"mEftKind":"SHINE","mFadeIn":"0","mLife":"-1","mFadeOut":"0","mWidth":"20,20",
         "mRgbaI":"0xFFFFFFFF","mRgbaO":"0xFFFFFFFF"},
        {"mEftKind":"PARTICLE","mBlend":"2","mFadeIn":"0","mLife":"-1","mFadeOut":"0","mGenLife":"-1",
         "mPrimNum":"8","mFlag":"0x4","mEmitter.mGeomType":"2","mEmitter.mGeometry.mCircle.mRadius":"60",
         "mEmitter.mGeometry.mCircle.mDegAdd":"45","mEmitter.mGeometry.mCircle.mOval":"1",
         "mParticle.mSpd":"0,0,0,2,63",
         "mParticle.mWidth":"20,20,20,2,63","mParticle.mHeight":"20,20,20,2,63","mParticle.mFadeIn":"0,0",
         "mParticle.mLife":"-1,-1","mParticle.mFadeOut":"10,10"}],
    "Textures": []})";

// A shine and a circle-shaped emitter packed by yoha-eft: the group spawns both, the particles
// start on the circle, and the manager's draws light the centre and the particles but not the
// gap between them.
TEST_F(YohaEftRunGpu, APackedShineAndCircleEmitterSpawnEmitAndDraw) {
    Vx::cEftResChain chain;
    ASSERT_NO_FATAL_FAILURE(packGlow(chain, kHaloJson));
    ASSERT_EQ(chain.getRecords().size(), 2u);
    const Vx::Vec3 centre(0.0f, 0.0f, 100.0f);
    Vx::cEftGroup* group = mEffect->spawn(&chain, Vx::cAttachmentRot(centre, Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getElements().size(), 2u);
    auto* shine = dynamic_cast<Vx::tEftShine*>(group->getElements().at(0));
    auto* particles = dynamic_cast<Vx::tEftParticle*>(group->getElements().at(1));
    ASSERT_TRUE(shine && particles);
    for (int i = 0; i < 40; ++i) {
        mEffect->updateGroups();
        mTasks->updateFrame();
    }
    const std::vector<Vx::cEftPrimBase*> live = particles->getLivePrims();
    ASSERT_GE(live.size(), 4u);
    for (const Vx::cEftPrimBase* prim : live) {
        const Vx::Vec3 at = static_cast<const Vx::cEftParticlePrim*>(prim)->drawRecord().mCenter;
        EXPECT_NEAR(Vx::Vec3::length(at - centre), 60.0f, 0.01f);
        EXPECT_NEAR(at.z, 100.0f, 0.01f);
    }

    clearTarget();
    for (Vx::tEftBase* element : group->getElements()) Vx::tEftBase::drawCallback(element);
    EXPECT_GE(pixel(*mTarget, 32, 32)[0], 230) << "the shine";
    const Vx::Vec3 first = static_cast<const Vx::cEftParticlePrim*>(live[0])->drawRecord().mCenter;
    const Vx::Vec2 screen = Vx::tEftBase::projectToScreen(first);
    const int x = static_cast<int>(screen.x * 64.0f);
    const int y = static_cast<int>(screen.y * 64.0f);
    EXPECT_GE(pixel(*mTarget, x, y)[0], 230) << "a particle at " << x << ", " << y;
    // Half way out from the centre towards it: past the shine's 6 pixels, inside the ring.
    EXPECT_LE(pixel(*mTarget, (32 + x) / 2, (32 + y) / 2)[0], 10);
}

// The whole application on the fake clock with a process that does nothing, so frames run
// the game loop alone.
class YohaEftAppGpu : public yoha::test::AppFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(start(true));
        sRootProcess::get()->finish();
        Vx::sProcess::get()->push(new yoha::test::CountingProcess());
        mApp->frame();
        // The game's post filters (the tone map above all) would grade the scene; these tests
        // read the effect's own colours.
        if (::sEffect* game = ::sEffect::get()) {
            for (uint32_t slot = 0; slot < ::sEffect::kFilterSlots; ++slot) {
                if (Vx::iFilter* filter = game->findSlotFilter(slot)) filter->setEnabled(false);
            }
        }
        // A scene camera at the origin looking along +z.
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = {0.0f, 0.0f, 0.0f};
        mCamera->mTarget = {0.0f, 0.0f, 100.0f};
        mCamera->mFov = 90.0f;
        mCamera->updateMatrices();
    }
    void TearDown() override {
        mCamera.reset();
        AppFixture::TearDown();
    }
    // The scene's size (the configuration's 320 x 180) and the red of one of its pixels.
    int sceneWidth() const {
        return static_cast<int>(Vx::sRenderer::get()->getSceneTarget()->getRenderTargetData()->getWidth());
    }
    int sceneHeight() const {
        return static_cast<int>(Vx::sRenderer::get()->getSceneTarget()->getRenderTargetData()->getHeight());
    }
    int sceneRed(int x, int y) const {
        return yoha::test::readThrough(*Vx::sRenderer::get()->getSceneTarget(), sceneWidth(), sceneHeight(),
                                       x, y)[0];
    }

    std::unique_ptr<Vx::tCamera> mCamera;
};

// The same effect played by the game loop: spawned in front of a scene camera, its element
// updates with the task phases, enters the draw list in the task draw phase and is drawn by
// the renderer into the scene, timed into its task list's draw counter; once its group is
// faded out it dims, and its task and group end.
TEST_F(YohaEftAppGpu, APackedParticleEffectPlaysThroughTheGameLoopAndTheRenderer) {
    Vx::cEftResChain chain;
    ASSERT_NO_FATAL_FAILURE(packGlow(chain));
    Vx::sEffect* effect = Vx::sEffect::get();
    Vx::sTask* tasks = Vx::sTask::get();
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    ASSERT_TRUE(effect && tasks && renderer);

    // The scene's centre; grey around.
    const int w = sceneWidth();
    const int h = sceneHeight();
    auto red = [this](int x, int y) { return sceneRed(x, y); };

    Vx::cEftGroup* group =
        effect->spawn(&chain, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    const uint32_t id = group->mId;
    auto* element = dynamic_cast<Vx::tEftParticle*>(group->getElements().at(0));
    ASSERT_NE(element, nullptr);
    const Vx::cPerformanceCounterBase& drawTime = tasks->getTotInfo(effect->mTaskList).mDraw;
    const uint16_t drawsBefore = drawTime.getCallCount();

    for (int i = 0; i < 5; ++i) {
        mApp->frame();
        EXPECT_GE(red(w / 2, h / 2), 250) << "frame " << i;
    }
    const int background = red(2, 2);
    EXPECT_LT(background, 100);
    // One timed draw a frame; the vertices were queued in the draw phase for this camera.
    EXPECT_EQ(drawTime.getCallCount(), drawsBefore + 5);
    EXPECT_GT(drawTime.getTotal(), 0.0f);
    EXPECT_GT(element->getLiveCount(), 1u);
    std::vector<uint8_t> vertices(static_cast<size_t>(element->getVertexCount()) * 16);
    uint32_t queued = 0;
    EXPECT_TRUE(
        element->copyQueuedVertices(vertices.data(), Vx::tEftParticle::viewOf(mCamera.get()), queued));
    EXPECT_EQ(queued, element->getLiveCount());

    effect->fadeOutGroup(id, false);
    std::vector<int> reds;
    for (int i = 0; i < 60 && effect->findGroup(id); ++i) {
        mApp->frame();
        reds.push_back(red(w / 2, h / 2));
    }
    EXPECT_EQ(effect->findGroup(id), nullptr) << "the group outlived its fade";
    EXPECT_TRUE(tasks->getList(effect->mTaskList).empty());
    expectFaded(reds, background);
}

// The mesh, trail and screen kinds played by the game loop. An orb and a tornado from one
// record-form file draw into the scene where they stand; then one file of the trail and screen
// kinds (bolt, spiral, spark, ripple, blur, effect line, slash trail): every element is drawn in
// the renderer's frame each frame. Run after another application in the same process, it also
// shows that no GPU object of the earlier run frees this run's objects.
TEST_F(YohaEftAppGpu, MeshTrailAndScreenKindsPlayThroughTheGameLoopAndTheRenderer) {
    Vx::sEffect* effect = Vx::sEffect::get();
    Vx::sTask* tasks = Vx::sTask::get();
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    ASSERT_TRUE(effect && tasks && renderer);
    auto pack = [](const std::string& json, Vx::cEftResChain& chain) {
        Vx::cEftResChain fromJson;
        ASSERT_TRUE(fromJson.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()))
            << fromJson.getLastError();
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(yoha::tools::writeEftRecords(fromJson, file, &error)) << error;
        ASSERT_TRUE(chain.readBytes(file.data(), file.size())) << chain.getLastError();
    };
    const int w = sceneWidth();
    const int h = sceneHeight();
    auto red = [this](int x, int y) { return sceneRed(x, y); };
    const Vx::cPerformanceCounterBase& drawTime = tasks->getTotInfo(effect->mTaskList).mDraw;

    // An opaque white hemisphere of radius 40 left of the axis and a funnel 120 high right of
    // it, both endless, at depth 200.
    Vx::cEftResChain meshes;
    ASSERT_NO_FATAL_FAILURE(
        pack(R"({"Group":[{"mScale":"1"}],"Effects":[)"
             R"({"mEftKind":"ORB","mBlend":"0","mFadeIn":"0","mLife":"-1","mFadeOut":"0",)"
             R"("mOrbRate":"50","mRadius":"40,40","mHeight":"40,40","mPos":"-80,0,0"},)"
             R"({"mEftKind":"TORNADO","mBlend":"0","mFadeIn":"0","mLife":"-1","mFadeOut":"0",)"
             R"("mRadius":"40","mHeight":"120","mFlickerAmplitude":"0","mPos":"80,-60,0"}],)"
             R"("Textures":[]})",
             meshes));
    Vx::cEftGroup* group =
        effect->spawn(&meshes, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 200.0f), Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getElementCount(), 2u);
    EXPECT_NE(dynamic_cast<Vx::tEftOrb*>(group->getElements().at(0)), nullptr);
    EXPECT_NE(dynamic_cast<Vx::tEftTornado*>(group->getElements().at(1)), nullptr);
    uint16_t drawsBefore = drawTime.getCallCount();
    for (int i = 0; i < 3; ++i) mApp->frame();
    EXPECT_EQ(drawTime.getCallCount(), drawsBefore + 6) << "two timed draws a frame";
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
    group->kill();
    for (int i = 0; i < 2; ++i) mApp->frame();
    EXPECT_LT(red(w / 2 - 40, h / 2), 100) << "the orb is gone";

    Vx::cEftResChain trails;
    ASSERT_NO_FATAL_FAILURE(pack(
        R"({"Group":[{}],"Effects":[)"
        R"({"mEftKind":"ELECT","mPrimNum":"3","mFadeInRange":"0,0","mLifeRange":"600","mFadeOutRange":"0,0",)"
        R"("mRadius":"10","mDistGoal":"40,80","mWidthR":"2","mWidthT":"2","mRgbaR":"0xFFFFFFFF","mRgbaT":"0xFFFFFFFF"},)"
        R"({"mEftKind":"SPIRAL","mFadeIn":"0","mLife":"-1","mLocus":"12,24","mSegment":"3","mRadius":"20,20,20,20",)"
        R"("mRollSpeed":"2,4","mWidthS":"4,4,4,4","mWidthE":"4","mRgbaC":"0xFFFFFFFF,0xFFFFFFFF","mRgba":"0xFFFFFFFF"},)"
        R"({"mEftKind":"SPARK","mFadeInRange":"0,0","mLifeRange":"600","mFadeOutRange":"0,0","mLocus":"8,8",)"
        R"("mRadius":"5","mSpd":"1,1","mWidthR":"2","mWidthT":"2","mRgbaR":"0xFFFFFFFF","mRgbaT":"0xFFFFFFFF"},)"
        R"({"mEftKind":"RIPPLE","mLife":"-1","mAmp":"1","mWidth":"50,50","mBlend":"0"},)"
        R"({"mEftKind":"BLUR","mTexBase":[{"mHash":"0"}],"mRgba":"0xFFFF0000","mFadeIn":"0","mLife":"-1"},)"
        R"({"mEftKind":"FXLINE","mDensity":"0.3","mColorI":"0xFFFFFFFF","mColorO":"0xFFFFFFFF","mFadeIn":"0",)"
        R"("mLife":"-1"},)"
        R"({"mEftKind":"ZANBBD","mFadeIn":"0","mLife":"-1","mColorO":"0xFFFFFFFF,0xFFFFFFFF"}],"Textures":[]})",
        trails));
    group = effect->spawn(&trails, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getElementCount(), 7u);
    const uint8_t kinds[] = {Vx::EFT_KIND_ELECT, Vx::EFT_KIND_SPIRAL, Vx::EFT_KIND_SPARK, Vx::EFT_KIND_RIPPLE,
                             Vx::EFT_KIND_BLUR,  Vx::EFT_KIND_FXLINE, Vx::EFT_KIND_ZANBBD};
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(group->getElements().at(i)->getKind(), kinds[i]);
    drawsBefore = drawTime.getCallCount();
    for (int i = 0; i < 4; ++i) mApp->frame();
    EXPECT_EQ(drawTime.getCallCount(), drawsBefore + 4 * 6) << "six timed draws a frame";
    // The blur, whose drawing is not timed, lays its flat red quad over the whole scene.
    EXPECT_GE(red(2, 2), 250);
    EXPECT_GE(red(w - 3, h - 3), 250);
    // The elements read their records from the chain, which ends with this test.
    group->kill();
    for (int i = 0; i < 2; ++i) mApp->frame();
}

}  // namespace
