// The root process: the child it opens by its code, the wait before a child, the debug
// marker, the now-loading indicator and the game state's view of the in-game process.
#include "flow/sRootProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FlowTestSupport.h"
#include "flow/cGameWorld.h"
#include "flow/sAction.h"
#include "flow/tPhysics.h"
#include "widget/cHudGroup.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

class RootProcessTest : public FlowFixture {};

// A child that does nothing until it is asked to finish.
class IdleChild : public Vx::iProcess {
public:
    IdleChild() : Vx::iProcess("Idle") {}
    void create() override {}
};

TEST_F(RootProcessTest, EachCodeOpensItsChildOrNothing) {
    struct CASE_T {
        uint8_t mCode;
        const char* mChild;  // null: nothing opens
    };
    const CASE_T cases[] = {{1, "sTitle"}, {2, "sAction"}, {0, nullptr}, {7, nullptr}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mCode);
        mPause->setFlags(Vx::sPause::FLAG_PAD);
        sSpec::get()->setFlags(sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_EVENT_FLAG_FIX);
        sRootProcess& root = pushRoot(c.mCode);
        settle();
        if (c.mChild) {
            ASSERT_NE(running(), nullptr);
            EXPECT_EQ(running()->getName(), c.mChild);
            EXPECT_EQ(root.getState(), Vx::iProcess::STATE_CALLING);
            EXPECT_EQ(root.mCurrentProcess, c.mCode);
            EXPECT_EQ(mPause->getFlags() & Vx::sPause::FLAG_PAD, 0u);
        } else {
            EXPECT_EQ(running(), &root);
            EXPECT_EQ(mProcesses->getProcesses().size(), 1u);
        }
        // Only the title clears the event-disable bit of the game state.
        EXPECT_EQ(sSpec::get()->testFlags(sSpec::FLAG_EVENT_DISABLE), c.mCode != 1);
        EXPECT_TRUE(sSpec::get()->testFlags(sSpec::FLAG_EVENT_FLAG_FIX));
        mProcesses = std::make_unique<Vx::sProcess>();
    }
}

TEST_F(RootProcessTest, CodeFiveEndsTheRunWithNoProcessLeft) {
    pushRoot(sRootProcess::PROCESS_END);
    frame(1);
    EXPECT_TRUE(mProcesses->isEmpty());
    EXPECT_EQ(sRootProcess::get(), nullptr);
}

TEST_F(RootProcessTest, AnUnchangedCodeReopensAFreshChildAndOnlyASecondTitleRebuildsTheState) {
    sRootProcess& root = pushRoot(sRootProcess::PROCESS_TITLE);
    const sSpec* first = sSpec::get();
    settle();
    sTitle* title = sTitle::get();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(sSpec::get(), first);
    EXPECT_EQ(root.mStart.mBgName, "Event_Ukihashi");
    const uint32_t villagerSetups = cSpecNpcPeople::getSetupCount();

    title->requestFinish();
    frame();
    settle();
    sTitle* second = sTitle::get();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(running(), second);
    EXPECT_EQ(root.mCurrentProcess, sRootProcess::PROCESS_TITLE);
    // The allocator may hand the rebuilt state the old one's block, so the rebuild is told by
    // its set-up count rather than by its address.
    EXPECT_EQ(cSpecNpcPeople::getSetupCount(), villagerSetups + 1);
}

TEST_F(RootProcessTest, TheGameStateSeesAnInGameProcessExactlyWhileTheActionProcessRuns) {
    cGameWorld world;
    sSpec::setWorld(&world);
    EXPECT_FALSE(sSpec::getWorld().hasGameProcess());
    EXPECT_FALSE(sSpec::getWorld().hasActionProcess());
    EXPECT_EQ(sSpec::getWorld().getGameDeltaTime(), 1.0f);

    sRootProcess& root = pushRoot(sRootProcess::PROCESS_ACTION);
    settle();
    sAction* action = sAction::getAction();
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(sSpec::getWorld().hasGameProcess());
    EXPECT_TRUE(sSpec::getWorld().hasActionProcess());
    EXPECT_TRUE(sSpec::getWorld().isSideView());
    action->mMoveMode = 1;
    EXPECT_FALSE(sSpec::getWorld().isSideView());
    EXPECT_EQ(sSpec::getWorld().getActionTimeScale(), 1.0f);
    // The in-game process starts with the game camera behind the plain second camera.
    EXPECT_NE(mCameras->findById(2), nullptr);

    // It runs until asked to finish; then the root opens the title it is told to.
    frame(5);
    EXPECT_EQ(running(), action);
    root.mNextProcess = sRootProcess::PROCESS_TITLE;
    action->requestFinish();
    frame(1);
    EXPECT_FALSE(sSpec::getWorld().hasGameProcess());
    EXPECT_FALSE(sSpec::getWorld().hasActionProcess());
    settle();
    EXPECT_NE(sTitle::get(), nullptr);
    sSpec::setWorld(&mWorld);
}

// A play from the title and back: the messages reach the screen while it runs, and its end
// leaves no message widget, no physics task and no system event script behind.
TEST_F(RootProcessTest, APlayShowsItsMessagesAndLeavesNothingBehind) {
    Vx::sHud hud;
    Vx::sFont fonts;
    cGameWorld world;
    sSpec::setWorld(&world);
    sRootProcess& root = pushRoot(sRootProcess::PROCESS_ACTION);
    settle();
    sAction* action = sAction::getAction();
    ASSERT_NE(action, nullptr);
    const uint32_t lineId = static_cast<uint32_t>(action->mMsgSystem.mWidgetId);
    ASSERT_NE(hud.findHudByHash(lineId), nullptr);
    ASSERT_NE(action->mPhysicsTask, nullptr);
    const float clock = action->mTime.mGameTime;

    sSpec::getWorld().addSystemMessage("From the system", 0xFF00FF00);
    sSpec::getWorld().addMsgLog("Into the log", 0xFFFF0000u, 0, 0);
    frame(3);
    EXPECT_GT(action->mTime.mGameTime, clock);
    EXPECT_EQ(static_cast<Vx::tHudFont*>(hud.findHudByHash(lineId))->getText(), "From the system");
    ASSERT_EQ(action->mMsgLog.mLines.size(), 1u);
    const uint32_t logId = action->mMsgLog.mLines[0]->mTextId;
    EXPECT_EQ(static_cast<Vx::tHudFont*>(hud.findHudByHash(logId))->getText(), "Into the log");

    root.mNextProcess = sRootProcess::PROCESS_TITLE;
    action->requestFinish();
    frame(1);
    for (uint32_t id : {lineId, logId}) {
        const Vx::tHudBase* widget = hud.findHudByHash(id);
        EXPECT_TRUE(!widget || widget->getState() >= Vx::Task::STATE_DYING);
    }
    for (const char* name : {"AreaMove", "Stopper", "Catapult"}) {
        EXPECT_EQ(mFile->getHandle(Vx::cPath(std::string("Script/event/System/") + name + ".vxs")), -1) << name;
    }
    bool physicsTask = false;
    for (uint8_t list = 0; list < Vx::sTask::kListCount; ++list) {
        for (const Vx::Task* task : mTasks->getList(list)) {
            physicsTask |= dynamic_cast<const tPhysics*>(task) != nullptr && task->getState() < Vx::Task::STATE_DYING;
        }
    }
    EXPECT_FALSE(physicsTask);
    settle();
    sSpec::setWorld(&mWorld);
}

TEST_F(RootProcessTest, CallWaitsForIdleFileWorkAndClearsToBlack) {
    sRootProcess& root = pushRoot(sRootProcess::PROCESS_NONE);
    frame(1);
    writeData("Big.bin", std::string(4 << 20, 'x'));
    ASSERT_GE(mFile->read(Vx::cPath("Big.bin")), 0);
    auto* child = new IdleChild();
    ASSERT_TRUE(root.call(child));
    EXPECT_TRUE(mFile->isIdle());
    EXPECT_NE(mFile->find("Big.bin"), nullptr);
    EXPECT_EQ(root.getState(), Vx::iProcess::STATE_CALLING);
    EXPECT_EQ(child->getState(), Vx::iProcess::STATE_PUSHED);
}

TEST_F(RootProcessTest, TheMarkerFileMakesTheTitleDebugTree) {
    EXPECT_EQ(sRootProcess::getDebugMarkerName(), "7c3b9e41");
    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        if (marker) mDir.write("7c3b9e41", "");
        mProcesses = std::make_unique<Vx::sProcess>();
        pushRoot(sRootProcess::PROCESS_TITLE);
        settle();
        ASSERT_NE(sTitle::get(), nullptr);
        EXPECT_EQ(sTitle::getDebugMenu() != nullptr, marker);
    }
    // The title takes its tree with it.
    mProcesses.reset();
    EXPECT_EQ(sTitle::getDebugMenu(), nullptr);
}

class NowLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Hidden until loads drag on, as its layout leaves it.
        mGroup = mHud.createGroup(0);
        mGroup->mAlpha.setValue(0.0f);
        mLoading.mGroupId = mGroup->getId();
        mLoading.mbShow = 1;
    }
    // Frames of one unit each; returns the group's fade target afterwards.
    float run(int frames, bool loading) {
        for (int i = 0; i < frames; ++i) {
            mLoading.update(1.0f, loading);
            mGroup->mAlpha.update(1.0f);
        }
        return mGroup->mAlpha.mEnd;
    }
    Vx::sHud mHud;
    Vx::cHudGroupRef mGroup;
    cNowLoading mLoading;
};

TEST_F(NowLoadingTest, ShortLoadsNeverShowLongOnesFadeInAndOut) {
    EXPECT_EQ(run(59, true), 0.0f);
    run(1, false);
    EXPECT_EQ(mGroup->mAlpha.mCurrent, 0.0f);
    EXPECT_EQ(mLoading.mbShow, 0);

    mLoading.mbShow = 1;
    EXPECT_EQ(run(59, true), 0.0f);
    EXPECT_EQ(run(1, true), 1.0f);  // unit 60: the fade-in starts
    run(15, true);
    EXPECT_NEAR(mGroup->mAlpha.mCurrent, 0.5f, 0.05f);
    run(15, true);
    EXPECT_FLOAT_EQ(mGroup->mAlpha.mCurrent, 1.0f);

    EXPECT_EQ(run(1, false), 0.0f);
    EXPECT_EQ(mLoading.mbShow, 0);
    EXPECT_EQ(mLoading.mTime, 0.0f);
    run(15, false);
    EXPECT_FLOAT_EQ(mGroup->mAlpha.mCurrent, 0.0f);
}

TEST_F(NowLoadingTest, WithoutItsGroupNothingHappens) {
    mLoading.mGroupId = mGroup->getId() + 100;
    run(90, true);
    EXPECT_EQ(mLoading.mTime, 0.0f);
    EXPECT_EQ(mGroup->mAlpha.mEnd, 0.0f);
}

}  // namespace
}  // namespace yoha::test
