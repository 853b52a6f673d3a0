/*
 * Tests the in-game scene's game over and the demo state that runs beside it. The game over test
 * steps the scene directly and counts the HUD scripts it puts into the task scheduler. The demo
 * tests set the state's fields by hand, step it, then read the results back from the seen set, the
 * depth of field, the HUD groups, the balloons and the conversation entries. The last test goes
 * through the whole game's update instead, to check the step time that reaches the conversation.
 * The demo state works through managers owned by the fixture, so these have to outlive its final
 * reset.
 */
#include "flow/cActionScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "flow/cActionDemo.h"
#include "game/character/CharacterWorld.h"
#include "hud/tScriptCmdHud.h"
#include "input/iPadObject.h"
#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "particle/sEffect.h"
#include "state/sSystem.h"
#include "support/PadStubs.h"
#include "system/Hash.h"
#include "system/sPause.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

using yoha::test::CharacterWorld;

// Sees just the tasks already in the list, so callers apply the scheduler's pending adds first.
// The cast leaves out tasks of other types in the same list.
size_t countGameOverScripts(const Vx::sTask& tasks) {
    size_t n = 0;
    for (const Vx::Task* task : tasks.getList(cActionScene::kGameOverTaskList)) {
        if (dynamic_cast<const tScriptCmdHud*>(task)) ++n;
    }
    return n;
}

class GameOver : public CharacterWorld {};

// Four scene frames: heroine up, down under the reset flag, down without it, and still down.
TEST_F(GameOver, ThePlayerGoingDownStartsItOncePerArea) {
    tCharacter* heroine = player("Yorune");
    ASSERT_EQ(mCharacters->getPlayer(), heroine);
    cActionScene& scene = mGame->mScene;

    scene.update(*mGame);
    EXPECT_EQ(scene.mFrameCount, 1);
    EXPECT_FLOAT_EQ(scene.mAreaTime, 1.0f);
    EXPECT_FLOAT_EQ(scene.mAreaTime2, 1.0f);
    EXPECT_EQ(scene.mSceneFlags & cActionScene::FLAG_GAME_OVER, 0u);

    // An area whose arrival resets the heroine never starts it.
    heroine->setFlag(0, tCharacter::CHR_FLAG_DEAD);
    mGame->mStage.mMove.mFlags = cStage::MOVE_T::FLAG_RESET_PLAYER;
    scene.update(*mGame);
    EXPECT_EQ(scene.mSceneFlags & cActionScene::FLAG_GAME_OVER, 0u);
    // The stop time reads -1 while no stop is set; the game over that starts below leaves 0 there.
    EXPECT_EQ(mGame->mTime.mStopTime, -1.0f);

    mGame->mStage.mMove.mFlags = 0;
    // A hit stop has to be running, with its scale at 0, before the game over starts. Otherwise
    // the checks below that scale, frames and objects are back at rest would prove nothing.
    mGame->mTime.requestHitStop(5, 0.0f, nullptr, nullptr);
    mGame->mTime.update(1.0f);
    mGame->mTime.update(1.0f);
    ASSERT_EQ(mGame->mTime.mHitStopScale, 0.0f);
    scene.update(*mGame);
    mTasks->applyAdds();
    EXPECT_NE(scene.mSceneFlags & cActionScene::FLAG_GAME_OVER, 0u);
    EXPECT_EQ(mGame->mTime.mStopTime, 0.0f);
    EXPECT_EQ(mGame->mTime.mHitStopScale, 1.0f);
    EXPECT_EQ(mGame->mTime.mHitStopFrames, 0.0f);
    EXPECT_TRUE(mGame->mTime.mHitStopObjects.empty());
    EXPECT_EQ(countGameOverScripts(*mTasks), 1u);
    // The time stop holds the scene's times; the frames still count.
    EXPECT_FLOAT_EQ(scene.mAreaTime, 2.0f);
    // Over the three updates the area time goes 1, 2, 2 while the frame count goes 1, 2, 3.
    EXPECT_EQ(scene.mFrameCount, 3);

    // The dead flag is still set, so what prevents a second script here is the game over having
    // already started.
    scene.update(*mGame);
    mTasks->applyAdds();
    EXPECT_EQ(countGameOverScripts(*mTasks), 1u);
}

using yoha::test::NoPads;
using Pad = yoha::test::StubPad;

// The demo state over the seen set, the game effect manager's depth of field, the HUD, the
// pad, the keyboard and the pause manager.
class DemoState : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mSystem = std::make_unique<sSystem>();
        mGameEffects = std::make_unique<::sEffect>();
        mHud = std::make_unique<Vx::sHud>();
        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        // The pad source supplies no pads, so one stub is added by hand and made the active one;
        // tests set its held buttons directly.
        mPads->getPads().push_back(std::make_unique<Pad>());
        mPads->setActiveIndex(0);
        mPause = std::make_unique<Vx::sPause>();
    }
    void TearDown() override {
        // Resetting the demo writes to the seen set and the depth of field, so it comes before the
        // managers holding them go. The managers then go in reverse order of their creation.
        mGame->mDemo.reset();
        mPause.reset();
        mPads.reset();
        mHud.reset();
        mGameEffects.reset();
        mSystem.reset();
        CharacterWorld::TearDown();
    }
    cActionDemo& demo() { return mGame->mDemo; }
    void seen(const char* name) { mSystem->getSeenDemos().insert(sSystem::makeDemoKey(name)); }
    // An id other than -1 is not enough: the group must also still exist in the HUD.
    bool guideShown() const { return demo().mGuideGroupId != -1 && mHud->findGroup(demo().mGuideGroupId); }
    // Const overload for guideShown(). It can still hand out a mutable reference because the game
    // is reached through a pointer.
    cActionDemo& demo() const { return mGame->mDemo; }

    std::unique_ptr<sSystem> mSystem;
    std::unique_ptr<::sEffect> mGameEffects;
    std::unique_ptr<Vx::sHud> mHud;
    std::unique_ptr<Vx::sPad> mPads;
    std::unique_ptr<Vx::sPause> mPause;
};

TEST_F(DemoState, SeenRunningNeedsANamedSeenDemoThatMayBeSped) {
    // No stage task: the demo's key is the hash of its name alone.
    EXPECT_EQ(sSystem::makeDemoKey("Opening"), Vx::hashString("Opening"));
    seen("Opening");
    // The first two rows run, the second showing that the pausable flag makes no difference. Each
    // later row breaks one condition: not active, fast forward forbidden, no name, a name not in
    // the seen set.
    const struct {
        const char* name;
        uint32_t flags;
        bool running;
    } cases[] = {
        {"Opening", cActionDemo::FLAG_ACTIVE, true},
        {"Opening", cActionDemo::FLAG_ACTIVE | cActionDemo::FLAG_PAUSABLE, true},
        {"Opening", 0, false},
        {"Opening", cActionDemo::FLAG_ACTIVE | cActionDemo::FLAG_NO_FAST_FORWARD, false},
        {"", cActionDemo::FLAG_ACTIVE, false},
        {"Ending", cActionDemo::FLAG_ACTIVE, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.flags);
        demo().mName = c.name;
        demo().mFlags = c.flags;
        EXPECT_EQ(demo().isSeenRunning(), c.running);
    }
}

TEST_F(DemoState, ResetMarksSeenClearsAndSetsTheDepthOfFieldAtOnce) {
    demo().mName = "Ending";
    demo().mFlags = cActionDemo::FLAG_ACTIVE;
    demo().mTime = 12.0f;
    demo().mDemoFlags = ~0ull;
    demo().mValues[7] = 3;
    demo().mTalk->mStepTime = 5.0f;
    demo().mTalk->mEntries.emplace_back();
    cDofUtility& dof = mGameEffects->mDof;
    // Only the targets are set, so the current values can equal 0.3 and 0.6 after the reset only
    // if it jumps there, leaving no easing active.
    dof.mTargets[cDofUtility::NEAR] = 0.3f;
    dof.mTargets[cDofUtility::FAR] = 0.6f;
    dof.mNearLimit = 0.2f;

    demo().reset();
    EXPECT_EQ(mSystem->getSeenDemos().count(Vx::hashString("Ending")), 1u);
    EXPECT_TRUE(demo().mName.empty());
    EXPECT_EQ(demo().mFlags, 0u);
    EXPECT_EQ(demo().mTime, 0.0f);
    EXPECT_EQ(demo().mDemoFlags, 0u);
    EXPECT_TRUE(demo().mValues.empty());
    EXPECT_EQ(demo().mTalk->mStepTime, 0.0f);
    EXPECT_TRUE(demo().mTalk->mEntries.empty());
    EXPECT_EQ(demo().mGuideGroupId, -1);
    EXPECT_EQ(dof.mValues[cDofUtility::NEAR].mCurrent, 0.3f);
    EXPECT_EQ(dof.mValues[cDofUtility::FAR].mCurrent, 0.6f);
    EXPECT_FALSE(dof.mValues[cDofUtility::NEAR].isActive());
    EXPECT_EQ(dof.mNearLimit, 1.0f);
    // Seen now: the next showing may be sped up.
    demo().mName = "Ending";
    demo().mFlags = cActionDemo::FLAG_ACTIVE;
    EXPECT_TRUE(demo().isSeenRunning());
}

TEST_F(DemoState, HintShowsOnceForASeenDemoAndTimesOut) {
    seen("Opening");
    demo().mName = "Opening";
    demo().mFlags = cActionDemo::FLAG_ACTIVE;
    // One frame of length 1. The trigger is written on every call, so a press never carries over
    // into the next frame.
    const auto press = [&](bool pressed) {
        mPads->getMerged().mTrigger = pressed ? Vx::cPadButton::kPause : 0u;
        demo().update(1.0f, 1.0f);
    };

    const size_t groups = mHud->getGroups(cActionDemo::kGuideHudList).size();
    press(true);
    ASSERT_TRUE(guideShown());
    const int32_t group = demo().mGuideGroupId;
    // The frame that shows the hint already counts against it: 240 - 1 = 239.
    EXPECT_EQ(demo().mGuideTime, 239.0f);
    for (int i = 0; i < 100; ++i) press(false);
    // The 100 idle frames brought the time down to 139. Pressing again restarts it at 239 in the
    // same group instead of making a second one.
    press(true);
    EXPECT_EQ(demo().mGuideGroupId, group);
    EXPECT_EQ(demo().mGuideTime, 239.0f);
    EXPECT_EQ(mHud->getGroups(cActionDemo::kGuideHudList).size(), groups + 1);
    // 238 frames leave a time of 1, so the hint still shows; the next frame brings it to 0 and
    // drops the group.
    for (int i = 0; i < 238; ++i) press(false);
    EXPECT_TRUE(guideShown());
    press(false);
    EXPECT_EQ(demo().mGuideGroupId, -1);
    EXPECT_EQ(demo().mGuideTime, 0.0f);

    // A demo not seen before gets no hint.
    demo().mName = "Ending";
    press(true);
    EXPECT_EQ(demo().mGuideGroupId, -1);
}

TEST_F(DemoState, WithThePauseKeyTheHintNeedsShiftOrThePadButton) {
    seen("Opening");
    demo().mName = "Opening";
    demo().mFlags = cActionDemo::FLAG_ACTIVE;
    mPause->setFlags(Vx::sPause::FLAG_KEY);
    Vx::sKeyboard keyboard;
    Vx::iPadObject& pad = *mPads->getPads()[0];
    const struct {
        const char* name;
        bool shift;
        uint32_t padHeld;
        bool shown;
    } cases[] = {
        {"request alone", false, 0, false},
        {"with Shift", true, 0, true},
        {"with the pad's button", false, cActionDemo::kGuidePadMask, true},
        {"with another button", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the hint of the previous case. The reset also empties the name and flags, so both
        // are set again after it.
        demo().mGuideTime = 0.0f;
        demo().reset();
        demo().mName = "Opening";
        demo().mFlags = cActionDemo::FLAG_ACTIVE;
        keyboard.getOrCreateKey(cActionDemo::kGuideKey).mDown = c.shift ? 1 : 0;
        // The held button goes on the pad itself, while the pause request below goes on the merged
        // state.
        pad.mButtons.mData = c.padHeld;
        mPads->getMerged().mTrigger = Vx::cPadButton::kPause;
        demo().update(1.0f, 1.0f);
        EXPECT_EQ(guideShown(), c.shown);
    }
}

// A conversation player whose step does nothing, for the demo state's own work.
class IdleTalk : public cDemoTalk {
public:
    // Must not touch mpTable, which the test points at something that is not a table.
    void update() override {}
};

TEST_F(DemoState, BalloonsGoWithTheirWidgetOrSpeakerAndEntriesStartAtTheirDelay) {
    tCharacter* speaker = player("Yorune");
    tCharacter* leaving = enemy("Boar");
    Vx::cHudGroup* group = mHud->createGroup(1).get();
    ASSERT_NE(group, nullptr);
    const auto widget = [&]() {
        Vx::cHudCreatorGroup creator(Vx::hashString("Base"), group, 0);
        return creator.create();
    };
    Vx::tHudBase* kept = widget();
    Vx::tHudBase* speakerGone = widget();
    Vx::tHudBase* noSpeaker = widget();
    Vx::tHudBase* widgetDying = widget();
    ASSERT_TRUE(kept && speakerGone && noSpeaker && widgetDying);
    widgetDying->kill();
    // Marks this speaker as leaving, so its balloon has to go although the widget itself is still
    // alive.
    leaving->mRemove = 2;
    // The rows are not what this is about: the conversation's own step stays idle.
    auto idle = std::make_unique<IdleTalk>();
    cDemoTalk& talk = *idle;
    demo().mTalk = std::move(idle);
    talk.mBalloons = {{kept->mId, speaker->getId()},
                      {speakerGone->mId, leaving->getId()},
                      {noSpeaker->mId, 0},
                      {widgetDying->mId, speaker->getId()},
                      {0x7FFFFFFF, 0}};

    // The table makes the conversation run.
    talk.mpTable = reinterpret_cast<const cResourceCsvTextEx*>(&talk);
    cDemoTalk::ENTRY_T now;
    now.mSpeakerId = speaker->getId();
    now.mAnmKey = 0x1234;
    cDemoTalk::ENTRY_T later = now;
    later.mAnmKey = 0x5678;
    later.mAnmDelay = 3;
    talk.mEntries = {now, later};
    demo().mFlags = cActionDemo::FLAG_ACTIVE;
    speaker->mbActionBusy = 1;

    demo().update(1.0f, 2.0f);
    // Of the five balloons, two stay, in order: the one with a living speaker and the one with
    // speaker id 0. Dropped are those with a leaving speaker, a dying widget, and an id that
    // matches no widget.
    ASSERT_EQ(talk.mBalloons.size(), 2u);
    EXPECT_EQ(talk.mBalloons[0].mHudHash, kept->mId);
    EXPECT_EQ(talk.mBalloons[1].mHudHash, noSpeaker->mId);
    EXPECT_EQ(speakerGone->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(demo().mTime, 2.0f);
    EXPECT_EQ(talk.mStepTime, 2.0f);
    EXPECT_NE(talk.mEntries[0].mState & cDemoTalk::ENTRY_T::STATE_ANM_STARTED, 0);
    EXPECT_EQ(talk.mEntries[1].mState & cDemoTalk::ENTRY_T::STATE_ANM_STARTED, 0);
    // A busy speaker keeps the row's animation as its pending request.
    EXPECT_EQ(speaker->mAnmPlay.mKey, 0x1234u);

    // Its delay of 3 is reached by the step time of the frame's start.
    demo().update(1.0f, 2.0f);
    EXPECT_EQ(talk.mEntries[1].mState & cDemoTalk::ENTRY_T::STATE_ANM_STARTED, 0);
    // The three frames start at step times 0, 2 and 4, so 4 is the first start past the delay of
    // 3. The time ends at 6.
    demo().update(1.0f, 2.0f);
    EXPECT_NE(talk.mEntries[1].mState & cDemoTalk::ENTRY_T::STATE_ANM_STARTED, 0);
    EXPECT_EQ(speaker->mAnmPlay.mKey, 0x5678u);
    EXPECT_EQ(talk.mStepTime, 6.0f);
    // The pointer was the player's own address, used just for being non-null. It is cleared before
    // teardown resets the demo, so nothing there can read it as a table.
    talk.mpTable = nullptr;
}

// A conversation player that counts its steps and the step time each one saw.
class CountingTalk : public cDemoTalk {
public:
    // Recording the time inside the step shows that it was advanced before the step ran: the first
    // entry is 1, not 0.
    void update() override { mStepTimes.push_back(mStepTime); }
    std::vector<float> mStepTimes;
};

// The in-game frame runs the demo's conversation: while a demo and a conversation run, the
// step time gains the scaled delta and the conversation step follows, once a frame.
TEST_F(DemoState, TheInGameFrameRunsTheConversation) {
    // The reference is taken before ownership moves to the demo, and stays valid as long as the
    // demo keeps this player.
    auto owned = std::make_unique<CountingTalk>();
    CountingTalk& talk = *owned;
    demo().mTalk = std::move(owned);
    talk.mpTable = reinterpret_cast<const cResourceCsvTextEx*>(&talk);
    demo().mFlags = cActionDemo::FLAG_ACTIVE;
    mGame->update();
    mGame->update();
    EXPECT_EQ(talk.mStepTimes, (std::vector<float>{1.0f, 2.0f}));

    // A slowed clock slows the conversation.
    mGame->mTime.mSpeed.setValue(0.5f);
    mGame->update();
    // Half speed adds 0.5 to the 2.0 reached before.
    EXPECT_EQ(talk.mStepTimes.back(), 2.5f);
    mGame->mTime.mSpeed.setValue(1.0f);

    // Two frames, each lacking one condition: first the table is set but no demo is active, then
    // the demo is active but the table is null. The count stays at the three earlier steps.
    demo().mFlags = 0;
    mGame->update();
    talk.mpTable = nullptr;
    demo().mFlags = cActionDemo::FLAG_ACTIVE;
    mGame->update();
    EXPECT_EQ(talk.mStepTimes.size(), 3u) << "no step without a demo or a conversation";
}

}  // namespace
