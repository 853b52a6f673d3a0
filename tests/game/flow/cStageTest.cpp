#include "flow/cStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StageTestSupport.h"
#include "event/cEventObject.h"
#include "stage/tBgHome.h"
#include "state/cSpecEvent.h"

namespace yoha::test {
namespace {

using MOVE = cStage::MOVE_T;

class cStageTest : public ActionStageFixture {
protected:
    // The name of the current stage task, or "" without one.
    std::string currentStage() const {
        const tBg* task = mBg->getCurrentTask();
        return task ? task->getDatabase().mName : std::string();
    }
    // Loads and enters an area as the first area of the process.
    void enterFirst(const cStage::AREA_T& area) {
        stage().load(area);
        stage().mMove.mFlags = MOVE::FLAG_FIRST_AREA;
        stage().enterArea(area);
    }
    // The event objects' script components.
    std::vector<cEvComScript*> eventScripts() {
        std::vector<cEvComScript*> scripts;
        for (cEventObject* object : stage().getEventTask()->getEvents()) scripts.push_back(object->mScript);
        return scripts;
    }
};

TEST_F(cStageTest, AreaCycleLoadsEntersArrivesAndMovesOn) {
    addStages();
    loadScript(kDungeonScript, ".script 1 0 4\nw: 1.0 n16=60\n 2.0 @w\n");
    cStage& s = stage();
    sAction& game = action();

    // load: one reference, the area listed, a task built off the main thread.
    s.load({"Dungeon", "A"});
    mFile->waitIdle();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 1);
    ASSERT_EQ(s.mLoaded.size(), 1u);
    EXPECT_EQ(s.mLoaded[0].mBgName, "Dungeon");

    // enter as the first area: every scene flag cleared, then bit 3 from the stage's 0x100.
    game.mScene.mSceneFlags = 0xFFFFFFFFu;
    game.mTime.mStopTime = 40.0f;
    game.mTime.mFocusMode = 2;
    s.mMove.mFlags = MOVE::FLAG_FIRST_AREA;
    s.enterArea({"Dungeon", "A"});
    EXPECT_EQ(game.mScene.mSceneFlags, 0x8u);
    EXPECT_EQ(game.mTime.mStopTime, -1.0f);
    EXPECT_EQ(game.mTime.mFocusMode, 0);
    EXPECT_EQ(game.mPlayMode, iGame::kPlayMode3D);
    EXPECT_EQ(game.mMoveMode, 1);
    EXPECT_EQ(currentStage(), "Dungeon") << "the task is handed to the stage manager";
    EXPECT_EQ(s.getPendingTask(), nullptr);
    ASSERT_NE(s.mStageScriptTask, nullptr);
    EXPECT_EQ(s.mStageScriptTask->getName(), kDungeonScript);
    EXPECT_EQ(s.mArea, (cStage::AREA_T{"Dungeon", "A"}));

    // arrival: bits 0-2 go, 0x20 marks music and place name pending.
    s.mMove.mFlags =
        MOVE::FLAG_FIRST_AREA | MOVE::FLAG_PLACE_PLAYER | MOVE::FLAG_RESET_PLAYER | MOVE::FLAG_NO_PLACE_NAME;
    game.mScene.mSceneFlags = 0x400002u | 0x10u;
    const size_t messages = mSpec->getEvent()->getPendingEventMessageCount();
    s.beginStage();
    EXPECT_EQ(s.mMove.mFlags, MOVE::FLAG_NO_PLACE_NAME | MOVE::FLAG_ARRIVED);
    EXPECT_EQ(game.mScene.mSceneFlags, 0x10u);
    EXPECT_EQ(mSpec->getEvent()->getPendingEventMessageCount(), messages + 1) << "the arrival message";

    // request of another stage: the old stage gives its reference back, the new one enters
    // keeping only the scene flags of the mask.
    s.load({"Home", "-"});
    s.mRequest = {"Home", "-"};
    game.mScene.mSceneFlags = 0xFFFFFFFFu;
    s.mMove.mFlags = 0;
    s.update();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 0);
    EXPECT_EQ(db("Home").getReferenceCount(), 1);
    ASSERT_EQ(s.mLoaded.size(), 1u);
    EXPECT_EQ(s.mLoaded[0].mBgName, "Home");
    EXPECT_EQ(currentStage(), "Home");
    EXPECT_EQ(game.mScene.mSceneFlags, cStage::kKeptSceneFlags & ~0x8u);
    EXPECT_EQ(game.mPlayMode, 1);
    EXPECT_EQ(game.mMoveMode, 0);
    EXPECT_EQ(s.mStageScriptTask, nullptr);
    EXPECT_TRUE(s.mRequest.mBgName.empty());
    EXPECT_EQ(s.mPrevArea.mBgName, "Dungeon");
    EXPECT_TRUE(hasText(log(), "cStage::load: Character read failed (Yorune)")) << "no character data";
}

TEST_F(cStageTest, AMoveWithinOneStageKillsItsTaskAndKeepsItsFiles) {
    addStages();
    cStage& s = stage();
    enterFirst({"Dungeon", "A"});
    const tBg* first = mBg->getCurrentTask();
    ASSERT_NE(first, nullptr);

    s.load({"Dungeon", "B"});
    s.mRequest = {"Dungeon", "B"};
    s.update();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 1) << "one reference per held stage";
    ASSERT_EQ(s.mLoaded.size(), 1u);
    EXPECT_NE(mBg->getCurrentTask(), nullptr);
    EXPECT_NE(mBg->getCurrentTask(), first) << "the fresh task replaced the killed one";
    EXPECT_EQ(s.mArea.mLocatorName, "B");

    s.unloadAll();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 0);
    EXPECT_TRUE(s.mLoaded.empty());
    EXPECT_TRUE(s.mArea.mBgName.empty());
    EXPECT_EQ(s.getEventTask(), nullptr);
}

TEST_F(cStageTest, LoadPaths) {
    addStages();
    cStage& s = stage();

    // Loading the pending stage again changes nothing.
    s.load({"Dungeon", "A"});
    mFile->waitIdle();
    tBg* pending = s.getPendingTask();
    ASSERT_NE(pending, nullptr);
    s.load({"Dungeon", "A"});
    EXPECT_EQ(s.getPendingTask(), pending);
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 1);

    // A newer load replaces the name: the pending task of the older one goes at once or when
    // its build lands; only Home's is handed over.
    s.load({"Home", "-"});
    s.mMove.mFlags = MOVE::FLAG_FIRST_AREA;
    s.enterArea({"Home", "-"});
    EXPECT_EQ(currentStage(), "Home");
    EXPECT_EQ(s.getPendingTask(), nullptr);

    // Resident files: nothing is read, the load thread builds, and entering joins it.
    s.mRequest = {"Home", "-"};
    s.load({"Home", "-"});
    EXPECT_EQ(db("Home").getReferenceCount(), 1);
    s.update();
    EXPECT_EQ(currentStage(), "Home");
}

TEST_F(cStageTest, EnterWaitsForABuildStillQueued) {
    addStages();
    cStage& s = stage();
    s.load({"Dungeon", "A"});
    // No wait for the files here: the enter itself must wait for the queued build.
    s.mMove.mFlags = MOVE::FLAG_FIRST_AREA;
    s.enterArea({"Dungeon", "A"});
    EXPECT_EQ(currentStage(), "Dungeon");
    EXPECT_FALSE(s.isBuildQueued());
}

TEST_F(cStageTest, EnteringAnUnknownStageReadsNoEntry) {
    cStage& s = stage();
    sAction& game = action();
    game.mScene.mSceneFlags = 0xFFFFFFFFu;
    s.enterArea({"Nowhere", "-"});
    EXPECT_EQ(game.mScene.mSceneFlags, cStage::kKeptSceneFlags & ~0x8u);
    EXPECT_EQ(game.mPlayMode, 1);
    EXPECT_EQ(s.mStageScriptTask, nullptr);
    EXPECT_EQ(currentStage(), "");
}

TEST_F(cStageTest, DestroyingTheProcessMidLoadLeavesNothing) {
    addStages();
    stage().load({"Dungeon", "A"});
    stage().load({"Home", "-"});
    mAction.reset();
    mFile->waitIdle();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 0);
    EXPECT_EQ(db("Home").getReferenceCount(), 0);
}

TEST_F(cStageTest, ResolveBgName) {
    addStages();
    addTestStage("Home_Out", "Home");
    addTestStage("Field", "Field");
    addTestStage("Field_Repair", "Field");
    setFlags({"Home_Level,s32,0,2,-"});
    struct Case {
        const char* name;
        int32_t level;
        const char* expected;
    };
    const Case cases[] = {
        {"Home", 1, "Home_Repair"},  {"Home", 0, "Home"},   {"Home", 2, "Home"},
        {"Home_Out", 1, "Home_Out"}, {"Field", 1, "Field"}, {"Nowhere", 1, "Nowhere"},
    };
    for (const Case& c : cases) {
        mSpec->getEvent()->setIntByName("Home_Level", c.level);
        EXPECT_EQ(cStage::resolveBgName(c.name), c.expected) << c.name << " at level " << c.level;
    }
}

TEST_F(cStageTest, PlaySystemEventStartsOneMove) {
    addStages();
    cStage& s = stage();
    sAction& game = action();
    for (const uint32_t busy : {0x80000u, 0x100000u}) {
        game.mScene.mSceneFlags = busy;
        s.playSystemEvent("Dungeon", "A");
        EXPECT_EQ(s.getEventTask()->getEventCount(), 0u) << std::hex << busy;
    }

    game.mScene.mSceneFlags = 0;
    setFlags({"Home_Level,s32,0,2,-"});
    mSpec->getEvent()->setIntByName("Home_Level", 1);
    s.playSystemEvent("Home", "Door");
    EXPECT_EQ(game.mScene.mSceneFlags, 0x20000u | 0x80000u);
    s.playSystemEvent("Dungeon", "A");
    const std::vector<cEvComScript*> scripts = eventScripts();
    ASSERT_EQ(scripts.size(), 1u) << "the second move waits for the first";
    EXPECT_EQ(scripts[0]->mPath, "Script/event/System/AreaMove.vxs");
    EXPECT_EQ(scripts[0]->mKind, cEvComScript::KIND_AREA_MOVE);
    EXPECT_EQ(*scripts[0]->getTextParam(cEvComScript::PARAM_BG_NAME), "Home_Repair");
    EXPECT_EQ(*scripts[0]->getTextParam(cEvComScript::PARAM_AREA), "Door");
}

TEST_F(cStageTest, EventAreaMoveFindsStageAndLocator) {
    addStages();
    cStage& s = stage();
    action().mScene.mSceneFlags = 0;
    mark();
    s.eventAreaMove(Vx::hashString("Nowhere"), 0);
    EXPECT_TRUE(hasText(logSinceMark(), "cStage::eventAreaMove: Bg not found"));
    EXPECT_EQ(s.getEventTask()->getEventCount(), 0u);

    s.eventAreaMove(Vx::hashString("Dungeon"), Vx::hashString("C"));
    EXPECT_TRUE(hasText(logSinceMark(), "cStage::eventAreaMove: Area not found"));
    ASSERT_EQ(eventScripts().size(), 1u);
    EXPECT_EQ(*eventScripts()[0]->getTextParam(cEvComScript::PARAM_BG_NAME), "Dungeon");
    EXPECT_EQ(*eventScripts()[0]->getTextParam(cEvComScript::PARAM_AREA), "");
}

TEST_F(cStageTest, EventObjectsLeaveWhenTheirScriptEndsOrFailsToLoad) {
    loadScript("Script/event/Once.vxs", ".script 1 0 4\n 0.4 \"once ran\"\n 0.1\n");
    cStage& s = stage();
    s.runEventScript("Script/event/Once.vxs");
    s.runEventScript("Script/event/Missing.vxs");
    EXPECT_EQ(s.getEventTask()->getEventCount(), 2u);
    mTasks->updateFrame();
    mTasks->updateFrame();
    EXPECT_EQ(s.getEventTask()->getEventCount(), 0u);
    const std::string text = log();
    EXPECT_TRUE(hasText(text, "sScript[Script/event/Once.vxs] : once ran")) << text;
    EXPECT_TRUE(hasText(text, "cEvComScript::update: Script begin failed. Script/event/Missing.vxs")) << text;
}

TEST_F(cStageTest, ArrivalClearsItsFlagAndMusicRequest) {
    addStages();
    cStage& s = stage();
    enterFirst({"Dungeon", "A"});
    s.mMove.mFlags = MOVE::FLAG_ARRIVED | MOVE::FLAG_NO_PLACE_NAME;
    s.mMove.mBgm = 12;
    s.update();
    EXPECT_EQ(s.mMove.mFlags, MOVE::FLAG_NO_PLACE_NAME);
    EXPECT_EQ(s.mMove.mBgm, -1);
}

TEST_F(cStageTest, HomeMusicChoice) {
    setFlags({"FreePlay,bool,0,1,-", "205_Dinner,bool,0,1,-", "801_MatsuriReady,bool,0,1,-",
              "802_LastEntrance,bool,0,1,-"});
    struct Case {
        bool freePlay, dinner, ready, last;
        uint8_t expected;
    };
    const Case cases[] = {
        {true, false, false, false, 255}, {false, false, true, false, 0},   {false, true, true, false, 37},
        {false, true, true, true, 255},   {false, true, false, false, 255},
    };
    cSpecEvent& events = *mSpec->getEvent();
    for (const Case& c : cases) {
        events.setFlagByName("FreePlay", c.freePlay);
        events.setFlagByName("205_Dinner", c.dinner);
        events.setFlagByName("801_MatsuriReady", c.ready);
        events.setFlagByName("802_LastEntrance", c.last);
        EXPECT_EQ(tBgHome::selectHomeBgm(), c.expected) << c.freePlay << c.dinner << c.ready << c.last;
    }
}

}  // namespace
}  // namespace yoha::test
