/*
 * Walks stages through their life cycle against real databases, files and tasks: load reads an
 * area and builds its task, enterArea hands that task to the stage manager, beginStage marks the
 * arrival, and update either finishes an arrival or carries out the move in mRequest. The tests
 * steer this by writing the stage's state directly, above all mMove.mFlags, mRequest and the
 * process's scene flags, so the order of those writes relative to load, enterArea and update
 * matters. Results are read back as reference counts, scene flags, the current task, queued events
 * and log text. Later tests check what entry and arrival do to the camera, the player, the
 * village, the meals, the paddy and the saves.
 */
#include "flow/cStage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "StageTestSupport.h"
#include "character/sCharacter.h"
#include "game/character/CharacterTestSupport.h"
#include "village/cResourceCsvNpcSchedule.h"
#include "camera/tGameCamera.h"
#include "event/cEventObject.h"
#include "farming/cSpecTanbo.h"
#include "graphics/sCamera.h"
#include "hud/sHud.h"
#include "items/cCookingDatabase.h"
#include "items/cSpecDb.h"
#include "stage/tBgHome.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/sSave.h"
#include "village/cSpecFood.h"
#include "village/cSpecNpc.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

using MOVE = cStage::MOVE_T;

// Shortcuts shared by the tests below. They act on the process and managers of the base fixture
// and hold no state of their own, so a test may mix them with direct calls to the stage.
class cStageTest : public ActionStageFixture {
protected:
    // The name of the current stage task, or "" without one.
    std::string currentStage() const {
        // A missing task becomes an empty string, so a failed hand-over shows up as a mismatch in
        // EXPECT_EQ and not as a null dereference.
        const tBg* task = mBg->getCurrentTask();
        return task ? task->getDatabase().mName : std::string();
    }
    // Loads and enters an area as the first area of the process.
    void enterFirst(const cStage::AREA_T& area) {
        // No wait is needed between load and enterArea, because entering itself waits for a build
        // that is still queued.
        stage().load(area);
        // Assigned and not or-ed, so flags left by an earlier move cannot change this entry.
        stage().mMove.mFlags = MOVE::FLAG_FIRST_AREA;
        stage().enterArea(area);
    }
    // The event objects' script components.
    std::vector<cEvComScript*> eventScripts() {
        // The pointers are borrowed from the event objects. Use them before the next task frame,
        // since objects whose script has ended leave the event task there.
        std::vector<cEvComScript*> scripts;
        for (cEventObject* object : stage().getEventTask()->getEvents()) scripts.push_back(object->mScript);
        return scripts;
    }
};

TEST_F(cStageTest, AreaCycleLoadsEntersArrivesAndMovesOn) {
    addStages();
    // The stage script must be available before the area is entered, because enterArea is expected
    // to leave a running script task of this name in mStageScriptTask.
    loadScript(kDungeonScript, ".script 1 0 4\nw: 1.0 n16=60\n 2.0 @w\n");
    cStage& s = stage();
    sAction& game = action();

    // load: one reference, the area listed, a task built off the main thread.
    s.load({"Dungeon", "A"});
    // Lets the queued reads and the build settle, so the count and the list below are not read
    // halfway through.
    mFile->waitIdle();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 1);
    ASSERT_EQ(s.mLoaded.size(), 1u);
    EXPECT_EQ(s.mLoaded[0].mBgName, "Dungeon");

    // enter as the first area: every scene flag cleared, then bit 3 from the stage's 0x100.
    game.mScene.mSceneFlags = 0xFFFFFFFFu;
    // Starts from values that differ from the expected -1 and 0, so the checks can tell a reset
    // from fields that were never touched.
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
    // The two bits of 0x400002 are the ones arrival must clear; 0x10 is a control that must
    // survive, which leaves exactly 0x10.
    game.mScene.mSceneFlags = 0x400002u | 0x10u;
    // Entering may already have left messages pending, so only the growth by one is checked, not
    // the total.
    const size_t messages = mSpec->getEvent()->getPendingEventMessageCount();
    s.beginStage();
    EXPECT_EQ(s.mMove.mFlags, MOVE::FLAG_NO_PLACE_NAME | MOVE::FLAG_ARRIVED);
    EXPECT_EQ(game.mScene.mSceneFlags, 0x10u);
    EXPECT_EQ(mSpec->getEvent()->getPendingEventMessageCount(), messages + 1) << "the arrival message";

    // request of another stage: the old stage gives its reference back, the new one enters
    // keeping only the scene flags of the mask.
    s.load({"Home", "-"});
    // update acts on a request with a stage name: it enters that area, empties the request and
    // keeps the area just left in mPrevArea, as the checks below confirm.
    s.mRequest = {"Home", "-"};
    game.mScene.mSceneFlags = 0xFFFFFFFFu;
    // Without FLAG_FIRST_AREA the entry masks the scene flags and does not clear them all. Leaving
    // the flag set would make the kept bits impossible to see.
    s.mMove.mFlags = 0;
    s.update();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 0);
    EXPECT_EQ(db("Home").getReferenceCount(), 1);
    ASSERT_EQ(s.mLoaded.size(), 1u);
    EXPECT_EQ(s.mLoaded[0].mBgName, "Home");
    EXPECT_EQ(currentStage(), "Home");
    // Bit 3 follows the stage being entered and not its old value: it was set for Dungeon above,
    // and it goes off for Home although all 32 bits were set beforehand.
    EXPECT_EQ(game.mScene.mSceneFlags, cStage::kKeptSceneFlags & ~0x8u);
    EXPECT_EQ(game.mPlayMode, 1);
    EXPECT_EQ(game.mMoveMode, 0);
    EXPECT_EQ(s.mStageScriptTask, nullptr);
    EXPECT_TRUE(s.mRequest.mBgName.empty());
    EXPECT_EQ(s.mPrevArea.mBgName, "Dungeon");
    // No character files were written in this test, so loading Home logs the failed read of the
    // heroine and still completes the move.
    EXPECT_TRUE(hasText(log(), "cStage::load: Character read failed (Yorune)")) << "no character data";
}

// References are counted by stage name, not by area. Going from Dungeon A to Dungeon B therefore
// keeps the count at 1 and one entry in mLoaded, while the task itself is replaced.
TEST_F(cStageTest, AMoveWithinOneStageKillsItsTaskAndKeepsItsFiles) {
    addStages();
    cStage& s = stage();
    enterFirst({"Dungeon", "A"});
    // Kept only to compare addresses later. The move kills this task, so it must not be
    // dereferenced after update.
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

    // Gives back the reference of the held stage and also drops the current area and the event
    // task, so getEventTask must not be used without a check afterwards.
    s.unloadAll();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 0);
    EXPECT_TRUE(s.mLoaded.empty());
    EXPECT_TRUE(s.mArea.mBgName.empty());
    EXPECT_EQ(s.getEventTask(), nullptr);
}

// The heroine's home look and the villagers scheduled on a stage are read once for the held
// stage: a move between two areas of the home stage takes no second reference, and leaving
// the stage gives every one back.
TEST_F(cStageTest, MovesBetweenHomeAreasTakeNoFurtherReferences) {
    addStages();
    const std::string villager = cSpecNpc::kPeopleNames[0];
    // Adapts the fixture's member function to the callback type that the character helpers write
    // their files through.
    const WriteData writer = [this](const std::string& path, const std::string& bytes) { writeData(path, bytes); };
    writeCharacterList(writer, {writeCharacter(writer, "Player", "Yorune", simpleCharacter("Yorune", 2)),
                                writeCharacter(writer, "Npc", villager, simpleCharacter(villager, 1))});
    // Has to come after the character files and their list are written; the two lookups below find
    // only what this call has read.
    mCharacters->setupDatabase();
    const cChrDatabase* heroine = mCharacters->findDatabase(Vx::hashString("Yorune"));
    const cChrDatabase* person = mCharacters->findDatabase(Vx::hashString(villager));
    ASSERT_NE(heroine, nullptr);
    ASSERT_NE(person, nullptr);
    // The schedule row places the villager in Home with 100 percent, so the choice does not depend
    // on chance. The row lives on this function's stack while the villager points to it, which is
    // why the pointer is set back to null at the end.
    cResourceCsvNpcScheduleData row;
    cResourceCsvNpcScheduleData::PLACE_T place;
    place.mBgName = Vx::hashString("Home");
    place.mPercent = 100;
    row.mPlaces.push_back(place);
    mSpec->getNpc()->mPeoples[0].mpCurrentRow = &row;
    // Order of the result is heroine, then villager. Both counts are compared at once, so {1, 1}
    // means one reference each and {0, 0} means both were given back.
    auto references = [&] {
        return std::vector<uint32_t>{heroine->mResource->getRefCount(), person->mResource->getRefCount()};
    };

    struct CASE_T {
        const char* mName;
        std::vector<cStage::AREA_T> mRoute;
    };
    // Each route starts in Home and ends in Dungeon, so the checks after the loop see a stage that
    // was left. The steps between differ: another area, the very same area, or two areas in a row.
    const CASE_T cases[] = {
        {"home, another home area, the dungeon", {{"Home", "A"}, {"Home", "B"}, {"Dungeon", "A"}}},
        {"home, the same area again, the dungeon", {{"Home", "A"}, {"Home", "A"}, {"Dungeon", "A"}}},
        {"home, two more home areas, the dungeon",
         {{"Home", "A"}, {"Home", "B"}, {"Home", "C"}, {"Dungeon", "B"}}},
    };
    cStage& s = stage();
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mName);
        // The first area is entered directly; the rest of the route goes through load, mRequest
        // and update, as a move during play does.
        enterFirst(c.mRoute.front());
        mFile->waitIdle();
        EXPECT_EQ(references(), (std::vector<uint32_t>{1, 1}));
        for (size_t i = 1; i < c.mRoute.size(); ++i) {
            s.load(c.mRoute[i]);
            s.mRequest = c.mRoute[i];
            s.update();
            mFile->waitIdle();
            if (c.mRoute[i].mBgName == "Home") {
                EXPECT_EQ(references(), (std::vector<uint32_t>{1, 1})) << "one per held stage";
                EXPECT_EQ(s.mStacks.size(), 1u);
            }
        }
        // The last stop was Dungeon, where neither character belongs, so both references and the
        // stack entry must be gone before unloadAll runs. Checking after it would hide a late
        // release.
        EXPECT_EQ(references(), (std::vector<uint32_t>{0, 0}));
        EXPECT_TRUE(s.mStacks.empty());
        s.unloadAll();
    }
    mSpec->getNpc()->mPeoples[0].mpCurrentRow = nullptr;
}

TEST_F(cStageTest, LoadPaths) {
    addStages();
    cStage& s = stage();

    // Loading the pending stage again changes nothing.
    s.load({"Dungeon", "A"});
    mFile->waitIdle();
    // Remembering the address shows that the second load kept the same task and did not build a
    // new one in its place.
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
    // Home is the held stage already, so loading it again for the requested move must not raise
    // the count to 2.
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

// No stages are added here, so the name has no database entry. Entering must then fall back: the
// scene flags are masked with bit 3 off, the play mode becomes 1, and neither a stage script nor a
// stage task exists.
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
    // Destroys the process while both loads may still be in flight. The wait that follows lets
    // late builds land first, so the counts show whether those gave their references back too.
    mAction.reset();
    mFile->waitIdle();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 0);
    EXPECT_EQ(db("Home").getReferenceCount(), 0);
}

// The name is swapped for its repair variant only for Home at level 1: levels 0 and 2 give Home
// again. Field_Repair is registered on purpose, so that Field at level 1 staying Field shows that
// an existing variant is not enough. Unknown names come back as they are.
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
    // Either bit alone marks the scene as busy, and playSystemEvent must then queue nothing.
    for (const uint32_t busy : {0x80000u, 0x100000u}) {
        game.mScene.mSceneFlags = busy;
        s.playSystemEvent("Dungeon", "A");
        EXPECT_EQ(s.getEventTask()->getEventCount(), 0u) << std::hex << busy;
    }

    game.mScene.mSceneFlags = 0;
    setFlags({"Home_Level,s32,0,2,-"});
    mSpec->getEvent()->setIntByName("Home_Level", 1);
    s.playSystemEvent("Home", "Door");
    // Starting a move sets 0x80000, which is one of the two busy bits tried above. That is what
    // makes the next call, to Dungeon, have no effect.
    EXPECT_EQ(game.mScene.mSceneFlags, 0x20000u | 0x80000u);
    s.playSystemEvent("Dungeon", "A");
    const std::vector<cEvComScript*> scripts = eventScripts();
    ASSERT_EQ(scripts.size(), 1u) << "the second move waits for the first";
    EXPECT_EQ(scripts[0]->mPath, "Script/event/System/AreaMove.vxs");
    EXPECT_EQ(scripts[0]->mKind, cEvComScript::KIND_AREA_MOVE);
    // The script receives the resolved name: Home was asked for, and with Home_Level at 1 the move
    // leads to Home_Repair.
    EXPECT_EQ(*scripts[0]->getTextParam(cEvComScript::PARAM_BG_NAME), "Home_Repair");
    EXPECT_EQ(*scripts[0]->getTextParam(cEvComScript::PARAM_AREA), "Door");
}

// Stage and locator arrive as name hashes and fail differently. An unknown stage logs and starts
// nothing, while an unknown locator logs and still starts the move, with an empty area name.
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
    // An object is added for the missing script as well; the failure only comes out when its
    // component is updated.
    EXPECT_EQ(s.getEventTask()->getEventCount(), 2u);
    // Two task frames are enough for both objects to go, one by its script ending and the other by
    // failing to begin.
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
    // Sets the arrived flag by hand in place of beginStage, to look at update alone. It must clear
    // that one flag and leave the others, and the music request goes from 12 back to -1 so that it
    // is not used twice.
    s.mMove.mFlags = MOVE::FLAG_ARRIVED | MOVE::FLAG_NO_PLACE_NAME;
    s.mMove.mBgm = 12;
    s.update();
    EXPECT_EQ(s.mMove.mFlags, MOVE::FLAG_NO_PLACE_NAME);
    EXPECT_EQ(s.mMove.mBgm, -1);
}

// Counts the writes an automatic save asks for instead of queueing them.
class CountingSave : public sSave {
public:
    void requestWrite(const std::shared_ptr<WRITEINFO_T>& record) override {
        (void)record;
        ++mWrites;
    }
    int mWrites = 0;
};

TEST_F(cStageTest, ArrivalShowsThePlaceNameAndSavesUnlessTurnedOff) {
    addStages();
    cStage& s = stage();
    sAction& game = action();
    enterFirst({"Dungeon", "A"});
    // None of these three objects is handed to the stage. Creating them is enough for the arrival
    // code to find them, so they have to exist before beginStage and update run.
    Vx::sHud frameworkHud;
    ::sHud hud;
    CountingSave save;
    // No HUD script table here: a place-name spawn shows as its lookup's log line.
    char spawned[96];
    // The hash of the place-name script is part of the expected text, so a failed lookup of some
    // other HUD script does not count as a match.
    std::snprintf(spawned, sizeof(spawned), "sHud::spawnInternal: Script not found (0x%x)",
                  Vx::hashString(cStage::kPlaceNameScript));

    struct Case {
        const char* what;
        uint32_t stageFlags;
        uint32_t move;
        bool hudHidden;
        uint32_t scene;
        bool placeName;
        bool autosave;
    };
    // Each row after the first changes one condition of the plain arrival, which shows the name
    // and saves. The two effects are independent: a hidden HUD drops the name but still saves,
    // while the first area shows the name without saving.
    const Case cases[] = {
        {"plain", 0, 0, false, 0, true, true},
        {"stage flag 0x1000", cBgDatabase::FLAG_HIDE_PLACE, 0, false, 0, false, true},
        {"no place name by the move", 0, MOVE::FLAG_NO_PLACE_NAME, false, 0, false, true},
        {"HUD hidden", 0, 0, true, 0, false, true},
        {"first area", 0, MOVE::FLAG_FIRST_AREA, false, 0, true, false},
        {"scene 0x2000", 0, 0, false, cStage::SCENE_NO_AUTOSAVE, true, false},
    };
    // The original flags are the base for every row, so a bit added for one case does not carry
    // over into the next.
    const uint32_t dungeonFlags = db("Dungeon").mStageFlags;
    for (const Case& c : cases) {
        db("Dungeon").mStageFlags = dungeonFlags | c.stageFlags;
        s.mMove.mFlags = c.move;
        game.mScene.mSceneFlags = c.scene;
        frameworkHud.mGlobalFlags = c.hudHidden ? 0x2u : 0u;
        // The counter runs on over all rows, so an automatic save shows as growth since this
        // point.
        const int writes = save.mWrites;
        mark();
        // beginStage sets the arrived flag and update consumes it; place name and save both depend
        // on this pair being called in this order.
        s.beginStage();
        s.update();
        EXPECT_EQ(hasText(logSinceMark(), spawned), c.placeName) << c.what;
        EXPECT_EQ(save.mWrites > writes, c.autosave) << c.what;
        EXPECT_EQ(s.mMove.mFlags & MOVE::FLAG_ARRIVED, 0u) << c.what;
    }
}

TEST_F(cStageTest, ArrivalMarksThePlayerDeploysTheVillageAndSnapsTheCamera) {
    addStages();
    cStage& s = stage();
    enterFirst({"Dungeon", "A"});
    Vx::sCamera cameras(1280, 720);
    auto camera = std::make_unique<tGameCamera>();
    ASSERT_EQ(tGameCamera::getCurrent(), camera.get());
    // Gives the camera a state that the arrival has to undo: one temporary adjustment, and an
    // update after which it no longer counts as just reset. The checks at the end can then only
    // pass through beginStage.
    camera->setTempAdjust(iCameraTempAdjust::create(iCameraTempAdjust::KIND_EVENT, 5));
    camera->updateC();
    ASSERT_FALSE(camera->isJustReset());
    ASSERT_TRUE(camera->getComponents().empty()) << "a new camera has no views until a stage starts";
    StagePlayer& player = addPlayer();
    // Both bytes start opposite to the result: the first goes from 0 to 1, the second from 7 to 0.
    player.mAreaArrival[0] = 0;
    player.mAreaArrival[1] = 7;

    s.mMove.mFlags = MOVE::FLAG_FIRST_AREA;
    s.beginStage();
    EXPECT_EQ(player.mAreaArrival[0], 1);
    EXPECT_EQ(player.mAreaArrival[1], 0);
    const cSpecNpc& village = *mSpec->getNpc();
    // Exactly 1 covers entry and arrival together, so a second deployment in either step would
    // show as 2. The unary plus promotes a narrow index so that it prints as a number and not as a
    // character.
    for (const cSpecNpcPeople& villager : village.mPeoples)
        EXPECT_EQ(villager.mDeployCount, 1u) << +villager.mIndex;
    for (const cSpecNpcPet& pet : village.mPets) EXPECT_EQ(pet.mDeployCount, 1u) << +pet.mIndex;
    EXPECT_TRUE(camera->isJustReset()) << "the view jumps to the player";
    EXPECT_EQ(camera->getTempAdjustCount(), 0u);
    // The start builds the stage's views; without them the camera would never follow anyone.
    EXPECT_NE(camera->findComponent("Animation"), nullptr);
    EXPECT_NE(camera->getSelector(), nullptr);
    camera.reset();
}

TEST_F(cStageTest, EnteringAnAreaRunsThePerAreaSteps) {
    addStages();
    cStage& s = stage();
    Vx::sCamera cameras(1280, 720);
    auto camera = std::make_unique<tGameCamera>();
    // Stands for a character that is still present when an area is entered. It lives on the stack
    // while the team refers to it, so it has to be removed from the team before the test ends.
    tCharacter follower;
    follower.mId = 77;
    mCharacters->getTeam(1).add(&follower);
    cSpecTanbo& paddy = *mSpec->getTanbo();
    cSpecCharacter& heroine = *mSpec->getCharacter();
    cSpecEvent& events = *mSpec->getEvent();
    cSpecDb& items = *mSpec->getDb();

    // The WP bound and the pending list belong to the heroine's region; the paddy is
    // prepared once, at home, and steps on every entry.
    struct Case {
        const char* bg;
        float wp;
        bool newItemsKept;
        bool prepared;
    };
    // The order matters: the paddy is unprepared in the first Dungeon row, prepared by entering
    // Home, and still prepared in the second Dungeon row.
    const Case cases[] = {
        {"Dungeon", 50.0f, true, false},
        {"Home", 80.0f, false, true},
        {"Dungeon", 50.0f, true, true},
    };
    uint32_t entries = paddy.getAreaEntryCount();
    for (const Case& c : cases) {
        camera->setTempAdjust(iCameraTempAdjust::create(iCameraTempAdjust::KIND_CHARACTER, 77));
        camera->setTempAdjust(iCameraTempAdjust::create(iCameraTempAdjust::KIND_CHARACTER, 78));
        // Full weight first, so that the drop to 0 for character 78 and the unchanged 1 for
        // character 77 can both be seen.
        for (const int32_t id : {77, 78}) {
            if (iCameraTempAdjust* adjust = camera->findTempAdjust(0, id)) adjust->mWeight.setValue(1.0f);
        }
        // WP starts above its maximum. Entering Dungeon cuts 80 down to 50, whereas entering Home
        // leaves it at 80.
        heroine.mWp = 80.0f;
        heroine.mWpMax = 50;
        items.mNewItems = {3, 4};
        // Points the quest place at the very stage being entered, and the entry must reset it to
        // 0.
        events.mQuestPlaceHash = Vx::hashString(c.bg);

        s.load({c.bg, "-"});
        s.mMove.mFlags = MOVE::FLAG_FIRST_AREA;
        s.enterArea({c.bg, "-"});
        EXPECT_EQ(heroine.mWp, c.wp) << c.bg;
        EXPECT_EQ(items.mNewItems.empty(), !c.newItemsKept) << c.bg;
        EXPECT_EQ(paddy.isPrepared(), c.prepared) << c.bg;
        EXPECT_EQ(paddy.getAreaEntryCount(), ++entries) << c.bg;
        EXPECT_EQ(events.mQuestPlaceHash, 0u) << c.bg;
        EXPECT_EQ(events.mpQuestPlaceQuest, nullptr) << c.bg;

        // The adjustment whose character is gone lets go at once; the other one stays.
        const iCameraTempAdjust* lost = camera->findTempAdjust(0, 78);
        const iCameraTempAdjust* kept = camera->findTempAdjust(0, 77);
        EXPECT_TRUE(lost && lost->isReleased() && lost->mWeight.mCurrent == 0.0f) << c.bg;
        EXPECT_TRUE(kept && !kept->isReleased() && kept->mWeight.mCurrent == 1.0f) << c.bg;
        // Drops this round's adjustments, so the next round's lookups of 77 and 78 find only
        // freshly made ones.
        camera->reset();
    }
    mCharacters->getTeam(1).remove(&follower);
    camera.reset();
}

TEST_F(cStageTest, EnteringHomeWithoutAMealPreparesTheMenus) {
    addStages();
    // Set before the first load, because the task for Home is built from this database entry.
    db("Home").mTaskClass = cBgDatabase::TASK_HOME;
    cStage& s = stage();
    cSpecDb& items = *mSpec->getDb();
    // The item database takes ownership and returns a plain pointer, which stays usable for the
    // menu slots throughout the test.
    const iDatabase* water = items.registDatabase(std::make_unique<cCookingDatabase>("Drink_Water", 0));
    auto stew = std::make_unique<cCookingDatabase>("MainDish_Stew", 1);
    stew->mSubCategory = 2;
    const iDatabase* dish = items.registDatabase(std::move(stew));
    cSpecFood& food = *mSpec->getFood();

    // The granary is empty, so preparing empties the menus: the water left in slot 4 shows
    // whether it ran. Water alone is no meal; a dish is.
    const struct {
        const char* mBg;
        uint8_t mKeep;
        bool mbDish;
        bool mbPrepared;
    } cases[] = {
        {"Dungeon", 0, false, false},
        {"Home", 0, false, true},
        {"Home", 1, false, false},
        {"Home", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mBg) + (c.mKeep ? " kept" : "") + (c.mbDish ? " dish" : ""));
        // Empties what the previous row left behind; otherwise its water or dish would count in
        // this one.
        food.clearMenus();
        food.mMenus[4].mpDatabase = water;
        if (c.mbDish) food.mMenus[2].mpDatabase = dish;
        food.mbKeepMenus = c.mKeep;
        s.load({c.mBg, "-"});
        s.mMove.mFlags = MOVE::FLAG_FIRST_AREA;
        s.enterArea({c.mBg, "-"});
        EXPECT_EQ(food.mMenus[4].mpDatabase == nullptr, c.mbPrepared);
    }
    food.mbKeepMenus = 0;
}

// Checks the choice from event flags alone, without a stage. With free play off, ready alone gives
// 0, and ready with dinner gives 37. Adding the last entrance turns that into 255, as does dinner
// without ready. On failure the four flags print as digits, for example 0110.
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
