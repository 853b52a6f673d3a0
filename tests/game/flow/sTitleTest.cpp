// The title process: its scene, its script and effect, the home stage it builds behind it,
// its exit, the start parameters it leaves, and the cameras a process starts with.
#include "flow/sTitle.h"

#include <gtest/gtest.h>

#include <memory>

#include "FlowTestSupport.h"
#include "archive/cArchiveWriter.h"
#include "camera/tGameCamera.h"
#include "effect/cEftGroup.h"
#include "effect/tEftBase.h"
#include "flow/setupProcessCameras.h"
#include "framework/effect/EffectTestSupport.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "graphics/tMoveCamera.h"
#include "hud/tScriptCmdHud.h"
#include "particle/sEffect.h"
#include "script/VxsAssembler.h"
#include "state/cSpecEvent.h"
#include "system/APP_SETUP_T.h"

namespace yoha::test {
namespace {

class TitleTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mRenderer = std::make_unique<Vx::sRenderer>();
        mEffects = std::make_unique<Vx::sEffect>();
        mGameEffects = std::make_unique<::sEffect>();
        tools::cArchiveWriter title;
        title.add("Script/title/Title.vxs",
                  tools::assembleVxs(".script 1 0 4\nw: 1.0 n16=60\n 2.0 @w\n").mImage);
        const std::vector<uint8_t> bytes = title.build();
        writeData("Title.arc", std::string(bytes.begin(), bytes.end()));
    }
    void TearDown() override {
        mProcesses.reset();
        if (mFile) mFile->waitIdle();
        mTasks.reset();
        mGameEffects.reset();
        mEffects.reset();
        mRenderer.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        FlowFixture::TearDown();
    }
    // The root opens a title; frames until it has begun.
    sTitle& openTitle() {
        pushRoot(sRootProcess::PROCESS_TITLE);
        settle();
        EXPECT_NE(sTitle::get(), nullptr);
        return *sTitle::get();
    }
    void waitFiles() { mFile->waitIdle(); }

    bool mToolMode = false;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGameEffects;
};

TEST_F(TitleTest, TheSceneCameraScriptEffectAndFade) {
    addHome(12.0f, 34000.0f);
    mGameEffects->addResource(Vx::hashString(sTitle::kBgEffectPath), makeEffect({{}, {}}));
    sTitle& title = openTitle();

    const Vx::tCamera* camera = mCameras->findCamera(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mPosition, (Vx::Vec3{3798.0f, 2946.0f, 737.0f}));
    EXPECT_EQ(camera->mTarget, (Vx::Vec3{2648.0f, 3025.0f, -230.0f}));
    EXPECT_EQ(camera->mFov, 65.0f);
    EXPECT_EQ(camera->mNear, 12.0f);
    EXPECT_EQ(camera->mFar, 34000.0f);
    EXPECT_GE(mFile->getHandle(Vx::cPath("Title.arc")), 0);

    ASSERT_NE(title.mScript, nullptr);
    EXPECT_EQ(title.mScript->getName(), "Script/title/Title.vxs");
    EXPECT_EQ(title.mScript->getGroupKey(), 1);
    EXPECT_EQ(title.mScript->getList(), 0);

    Vx::cEftGroup* group = mEffects->findGroup(static_cast<uint32_t>(title.mBgEffectId));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getAttachment().getPosition(), (Vx::Vec3{600.0f, -520.0f, -400.0f}));
    ASSERT_EQ(group->getElements().size(), 2u);
    for (const Vx::tEftBase* element : group->getElements()) EXPECT_EQ(element->getDrawLayer(), 5);

    const Vx::cColorFade* fade = mRenderer->getColorFade();
    EXPECT_TRUE(fade->mFade.isActive());
    EXPECT_EQ(fade->mFade.mStart, Vx::Color(0xFF000000u));
    EXPECT_EQ(fade->mFade.mEnd, Vx::Color(0x00000000u));
    EXPECT_EQ(mRenderer->mClearColor, 0xFF000000u);
}

TEST_F(TitleTest, WithoutHomeTheCameraKeepsItsPlanesAndTheJobLogsIt) {
    openTitle();
    waitFiles();
    const Vx::tCamera* camera = mCameras->findCamera(0);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->mNear, Vx::tCamera::kDefaultNear);
    EXPECT_EQ(camera->mFar, Vx::tCamera::kDefaultFar);
    EXPECT_TRUE(contains(log(), "sBg::createTask: Database None Home")) << log();
    EXPECT_FALSE(sTitle::get()->hasHomeTask());
    EXPECT_EQ(sRootProcess::get()->mNowLoading.mbShow, 1);
}

TEST_F(TitleTest, TheHomeTaskIsHandedToTheTitleWithFlagEight) {
    addHome();
    sTitle& title = openTitle();
    waitFiles();
    ASSERT_TRUE(title.hasHomeTask());
    tBg* home = title.takeHomeTask();
    ASSERT_NE(home, nullptr);
    EXPECT_NE(home->getStageState() & tBg::STATE_TITLE_HOME, 0);
    EXPECT_EQ(home->getName(), "Home");
    EXPECT_FALSE(title.hasHomeTask());
    delete home;
}

TEST_F(TitleTest, ExitClearsTheSceneAndTheDestructorLeavesTheStartParameters) {
    addHome();
    mGameEffects->addResource(Vx::hashString(sTitle::kBgEffectPath), makeEffect({{}}));
    sTitle& title = openTitle();
    waitFiles();
    cBgDatabase* home = mBg->getDatabaseByName("Home");
    ASSERT_GT(home->getReferenceCount(), 0);
    const auto effect = static_cast<uint32_t>(title.mBgEffectId);
    ASSERT_NE(mEffects->findGroup(effect), nullptr);
    ASSERT_GE(mFile->getHandle(Vx::cPath("Title.arc")), 0);
    title.requestFinish();
    frame();
    EXPECT_EQ(sTitle::get(), nullptr);
    EXPECT_EQ(home->getReferenceCount(), 0);
    const Vx::cEftGroup* group = mEffects->findGroup(effect);
    EXPECT_TRUE(group == nullptr || group->isKilled());
    EXPECT_LT(mFile->getHandle(Vx::cPath("Title.arc")), 0);
    // The title chose the new-game start: "Event_Ukihashi" gives variant 2 once it is a stage.
    EXPECT_EQ(sRootProcess::get()->mStart.mBgName, "Event_Ukihashi");
}

TEST_F(TitleTest, KillDelayKillsTheStageTasksTwoFramesLater) {
    sTitle& title = openTitle();
    auto* database = &addHome();
    database->readResource();
    tBg* task = mBg->createTask("Home");
    ASSERT_NE(task, nullptr);
    mBg->addTask(task);
    title.mKillDelay = 0;
    frame();
    EXPECT_EQ(mBg->getCurrentTask(), task);
    frame();
    EXPECT_EQ(mBg->getCurrentTask(), nullptr);
    EXPECT_EQ(title.mKillDelay, sTitle::kKillDelayIdle);
}

class PlayerVariantTest : public FlowFixture {};

TEST_F(PlayerVariantTest, OnlyTheCapitalOrTheBridgeBeforeTheHarbourGiveVariantTwo) {
    auto stage = [this](const char* name, const char* region) {
        auto entry = std::make_unique<cBgDatabase>();
        entry->mName = name;
        entry->mNameHash = Vx::hashString(name);
        entry->mRegion = region;
        entry->mRegionHash = Vx::hashString(region);
        mBg->addDatabase(std::move(entry));
    };
    stage("Miyako_Street", "Miyako");
    stage("Event_Ukihashi", "Sea");
    stage("Forest", "Mountain");
    struct CASE_T {
        const char* mStage;
        uint8_t mWanted;
    };
    const CASE_T cases[] = {{"Miyako_Street", 2}, {"Event_Ukihashi", 2}, {"Forest", 7}, {"Nowhere", 7}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mStage);
        sRootProcess::START_T start;
        start.mBgName = c.mStage;
        start.mPlayerVariant = 7;
        start.selectPlayerVariant();
        EXPECT_EQ(start.mPlayerVariant, c.mWanted);
    }
}

class ProcessCamerasTest : public FlowFixture {};

TEST_F(ProcessCamerasTest, ModeZeroAPlainCameraModeOneTheGameCameraAlwaysTheSecond) {
    for (uint8_t mode : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(mode));
        auto* old = new Vx::tMoveCamera(5);
        mTasks->add(old, 11);
        setupProcessCameras(mode);
        EXPECT_EQ(mCameras->findById(5), nullptr);
        EXPECT_GE(old->getState(), Vx::Task::STATE_DYING);
        // Camera 0 is a plain moving camera, or in mode 1 the game camera.
        ASSERT_NE(mCameras->findById(0), nullptr);
        EXPECT_EQ(dynamic_cast<const tGameCamera*>(mCameras->findById(0)) != nullptr, mode == 1);
        mTasks->updateFrame();
        size_t gameCameras = 0;
        for (Vx::Task* task : mTasks->getList(11)) gameCameras += dynamic_cast<tGameCamera*>(task) != nullptr;
        EXPECT_EQ(gameCameras, mode == 1 ? 1u : 0u);
        const Vx::tCamera* second = mCameras->findById(2);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(second->getFlags() & Vx::tCamera::FLAG_KEEP_UPDATING, 0);
        EXPECT_EQ(second->mPosition, (Vx::Vec3{0.0f, 0.0f, -1000.0f}));
        EXPECT_EQ(second->mTarget, (Vx::Vec3{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(second->mFov, 40.0f);
        EXPECT_EQ(second->mTwist, 0.0f);
    }
}

}  // namespace
}  // namespace yoha::test
