// The world-map screen task over a small landmark table and a real game state: the start
// landmark, the cursor, the selection, map modes, icons, markers, collecting trips, and the
// script commands of group 35 run by the task's own script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "collision/sPhysics.h"
#include "event/sEvent.h"
#include "file/GameReadCallbacks.h"
#include "flow/cCollectPlaceData.h"
#include "flow/cGameWorld.h"
#include "flow/cLandmark.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "flow/cStage.h"
#include "flow/sAction.h"
#include "flow/tScriptCmdWorldMap.h"
#include "framework/widget/HudTextureSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/state/SpecTestSupport.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "input/sPad.h"
#include "items/cFoodDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "support/PadStubs.h"
#include "system/Hash.h"
#include "system/sPause.h"
#include "system/sTask.h"
#include "village/cNpcWorkCollect.h"
#include "village/cSpecNpc.h"
#include "widget/HudScriptHandles.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace yoha::test {
namespace {

uint32_t hash(const std::string& name) {
    return Vx::hashString(name);
}

uint64_t handleOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// Landmarks, in table order: index, code, type, position, floors.
struct ROW_T {
    const char* mCode;
    const char* mType;
    float mX, mY, mZ;
    std::string mFloors;
};
// Each row becomes one landmark of the table written in SetUp(). Several floors share one cell,
// split by line breaks, so Cave has two. Shut is the row whose landmark stays closed, and
// Moku_Main_2 is the one that gets the god marker.
const ROW_T kRows[] = {
    {"Home", "Home", 0.0f, 5.0f, 0.0f, "Home"},
    {"Cave", "DungeonMain", 300.0f, 10.0f, -200.0f, "Cave_01\nCave_02"},
    {"Dive", "Collect", -400.0f, 0.0f, 500.0f, "Dive_01"},
    {"Moku_Main_2", "DungeonMain", 800.0f, 0.0f, 800.0f, "Moku_Main_2_01"},
    {"Shut", "DungeonSub", 100.0f, 0.0f, 100.0f, "Shut_01"},
};
// Indexes into kRows and, because the table keeps its order, into the task's mLandmarks too. A row
// inserted above needs a new name at the same place here.
enum { HOME, CAVE, DIVE, GOD, SHUT };

// Builds a small game around the screen task: a landmark table, the stages its floors name, event
// flags, a travel table and the widget files, all before the state and the process that read them.
// open() starts a task over a script and close() ends it; at most one is alive in mMap, and the
// helpers below act on it.
class WorldMapTest : public SpecFixture {
protected:
    // Registration is global, so it is done once for the whole suite instead of before each test.
    static void SetUpTestSuite() { registerScriptCommands(); }

    void SetUp() override {
        SpecFixture::SetUp();
        // The callbacks turn the landmark, travel and text tables into typed resources, so they
        // are in place before the first of those tables is made resident further down.
        mFile->addReadCallback(new cFileReadCbCsvWMLandmark());
        mFile->addReadCallback(new cFileReadCbCsvTravel());
        mFile->addReadCallback(new cFileReadCbCsvTextEx());
        mTasks = std::make_unique<Vx::sTask>(1);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        mBg = std::make_unique<sBg>();
        for (const char* name :
             {"Home", "Cave_01", "Cave_02", "Cave_09", "Dive_01", "Moku_Main_2_01", "Shut_01"}) {
            auto stage = std::make_unique<cBgDatabase>();
            stage->mName = name;
            stage->mNameHash = hash(name);
            // Stages whose name begins with Cave share one region; the others are a region of
            // their own. Cave_09 belongs to no landmark, which lets a test reach the fallback to
            // the first landmark of a region.
            stage->mRegion = std::string(name).rfind("Cave", 0) == 0 ? "Cave" : name;
            mBg->addDatabase(std::move(stage));
        }
        resident("Param/Game/EventFlag.csv",
                 flagTable({"FreePlay,bool,0,1,-", "102_Home_FirstEntry,bool,0,1,-",
                            "603_UraTsubakigama_Win,bool,0,1,-", "406_HomeTalk,bool,0,1,-",
                            "507_DenaoshiDango,bool,0,1,-"}));
        writeData("Param/Game/EventOnce.json", R"({"-":[]})");
        std::vector<std::string> header = {"Code", "Type", "Position_X", "Position_Y", "Position_Z"};
        // Each name appears in six languages. The first column keeps its Jp ending; for the others
        // the last two letters are cut off and the language added, so CommentJp is followed by
        // CommentEn, CommentCT and so on. With 5 columns before and 6 after, a row has 29 cells,
        // which the cells below must match in order.
        for (const char* first : {"NameJp", "CommentJp", "Floor_NameJp"})
            for (const char* l : {"", "En", "CT", "CS", "Kr", "Es"})
                header.push_back(std::string(first).substr(0, std::string(first).size() - (*l ? 2 : 0)) +
                                 (*l ? l : ""));
        for (const char* name : {"Floor_BgName", "Floor_BgArea", "Floor_Move", "AppearTravelCount",
                                 "AppearEventFlag", "AppearChapter"})
            header.push_back(name);
        std::vector<std::vector<std::string>> rows;
        for (const ROW_T& row : kRows) {
            std::vector<std::string> cells = {row.mCode, row.mType, std::to_string(row.mX),
                                              std::to_string(row.mY), std::to_string(row.mZ)};
            // The dashes split the name into two pages: Home first and Welcome second. The other
            // rows have a single page.
            const std::string name =
                std::string(row.mCode) + (std::string(row.mCode) == "Home" ? "\n----\nWelcome" : "");
            for (int l = 0; l < 6; ++l) cells.push_back(name);
            for (int l = 0; l < 6; ++l) cells.push_back("About " + std::string(row.mCode));
            for (int l = 0; l < 6; ++l) cells.push_back("-");
            // A landmark with two floors needs two lines in its per-floor cells, in the same order
            // as the floors. Here the second floor is entered at Gate, and its move cell reads ok
            // in lower case, which doesn't count as OK.
            const bool two = row.mFloors.find('\n') != std::string::npos;
            for (const std::string& cell :
                 {row.mFloors, std::string(two ? "-\nGate" : "-"), std::string(two ? "OK\nok" : "OK"),
                  std::string("-"), std::string("-"), std::string("-")})
                cells.push_back(cell);
            rows.push_back(cells);
        }
        resident(sBg::kLandmarkPath, csvTable(header, rows));
        // The file name gives the stage the travel belongs to. The two tickets are worth 3 and 1
        // points, which the settling test adds up to 4.
        resident("Param/Game/Travel/Cave_01.csvtr",
                 csvTable({"Bg", "Kind", "Sub", "Target", "Point", "Reveal", "Cond"},
                          {{"Cave_Beach", "Action", "Parry", "2", "3", "0", "-"},
                           {"Cave_Beach", "Action", "ShotReflect", "1", "1", "0", "-"}}));
        resident("Text/Event/Common.csvtxt",
                 csvTable({"Key", "Japanese", "English"}, {{"Travel_CompleteReport", "J", "Done:"},
                                                           {"Travel_Bonus_TanboAdd", "J", "Paddy ~Count~"}}));
        writeData(
            "Param/Hud/WorldMap/Landmark.json",
            R"({"Hud": [{"Class": "Font", "mName": "PlaceName"}, {"Class": "Texture", "mName": "Spot"}]})");
        writeData("Param/Hud/WorldMap/LandmarkInfo.json",
                  R"({"Hud": [{"Class": "Font", "mName": "Title"}, {"Class": "Font", "mName": "Comment"}]})");
        writeData("Param/Hud/WorldMap/IconCharacter.json",
                  R"({"Hud": [{"Class": "Texture", "mName": "Icon"}]})");
        mBg->setupWorldmapLandmarks();
        ASSERT_NE(mBg->getWorldmapLandmarks(), nullptr);
        makeSpec().setup();
        mEvent = mSpec->getEvent();
        // 2 opens a landmark and 0 keeps it closed, so all but Shut get a plate. The pets start in
        // state 1, free to be sent out.
        for (int i : {HOME, CAVE, DIVE, GOD}) mEvent->mWMLandmarks[hash(kRows[i].mCode)] = 2;
        mEvent->mWMLandmarks[hash("Shut")] = 0;
        for (uint8_t k = 0; k < cSpecNpcPet::kGroupSize; ++k) mSpec->getNpc()->mPets[k].mState = 1;
        mAction = std::make_unique<sAction>();
    }
    void TearDown() override {
        // The screen task goes first, since it uses the widgets, the stage manager and the game
        // state that are released after it.
        close();
        mAction.reset();
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        mTasks.reset();
        mSpec.reset();
        mBg.reset();
        SpecFixture::TearDown();
    }

    // A screen task over the script body (one thread; the body's end stops it), set up as the
    // stage's script.
    tScriptCmdWorldMap& open(const std::string& body = "0.0") {
        // A test may call open() more than once; the earlier task ends here, so references to it
        // and its landmarks are dead afterwards.
        close();
        const auto result = tools::assembleVxs(".script 1 4 16\n" + body + "\n0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        mLabels = result.mLabels;
        mMap = std::make_unique<tScriptCmdWorldMap>(result.mImage, "WorldMap.vxs", nullptr);
        // One update is worth one frame unit whatever the real clock says, which makes the
        // cursor's 4 units a frame and the easing lengths exact.
        mMap->setFixedDelta(1.0f);
        // The stage gets a bare pointer while mMap stays the owner; close() therefore clears it
        // before the task is freed.
        mAction->mStage.mStageScriptTask = mMap.get();
        mMap->setup();
        return *mMap;
    }
    void close() {
        if (!mMap) return;
        // kill() runs the task's own cleanup before the object goes: the calendar starts again and
        // the landmarks drop their plates.
        mMap->kill();
        if (mAction) mAction->mStage.mStageScriptTask = nullptr;
        mMap.reset();
    }
    // Record 1 holds the registers of the script's single thread. In the scripts below 4.1 copies
    // a result into a register the test can read afterwards: from r3 after a yes or no answer,
    // from r6 after a handle or number.
    uint64_t reg(uint32_t r) const { return mMap->getRecord(1)[r]; }
    void setReg(uint32_t r, uint64_t value) { mMap->getRecord(1)[r] = value; }
    uint64_t label(const std::string& name) const { return handleOf(mMap->getImage() + mLabels.at(name)); }
    cLandmark& landmark(int i) { return mMap->mLandmarks[static_cast<size_t>(i)]; }
    void steer(float x, float y, bool dash = false) {
        // Stands in for the pad until the next steer(); the values are captured by copy, so the
        // stick stays pushed over several updates.
        mMap->mSteerHook = [x, y, dash] { return tScriptCmdWorldMap::STEER_T{Vx::Vec2(x, y), dash}; };
    }
    void moveCursorTo(int i) { mMap->mCursor = Vx::Vec3(kRows[i].mX, kRows[i].mY, kRows[i].mZ); }
    void flag(const char* name, bool value) { mEvent->setFlagByName(name, value); }
    // A gathering errand at a landmark: the villager's world-map place.
    void sendOut(uint8_t villager, int at) {
        // The work has to exist before open(), because setup gives an icon only to villagers who
        // have a place by then.
        mSpec->getNpc()->mPeoples[villager].mpWork =
            std::make_unique<cNpcWorkCollect>(villager, hash(kRows[at].mCode), kRows[at].mCode);
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
    std::unique_ptr<sBg> mBg;
    std::unique_ptr<sAction> mAction;
    std::unique_ptr<tScriptCmdWorldMap> mMap;
    std::map<std::string, uint32_t> mLabels;
    cSpecEvent* mEvent = nullptr;
};

TEST_F(WorldMapTest, SetupBuildsTheLandmarksAndStopsTheClockUntilTheTaskEnds) {
    tScriptCmdWorldMap& map = open();
    ASSERT_EQ(map.mLandmarks.size(), std::size(kRows));
    EXPECT_NE(mSpec->getDate()->mFlags & cSpecDate::FLAG_STOP, 0u);
    // Only open landmarks get a plate; the closed one has none.
    EXPECT_GT(landmark(CAVE).mGroupId, 0);
    EXPECT_EQ(landmark(SHUT).mGroupId, -1);
    EXPECT_FALSE(landmark(SHUT).mbShown);
    EXPECT_GT(map.mPanelGroupId, 0);
    // Bit 0 always, and bit j for each reached floor.
    EXPECT_EQ(landmark(CAVE).mFloorBits, 1u);
    mEvent->mArrives[hash("Cave_02")] = 1;
    // The bits are worked out when a landmark is constructed, so the arrival at Cave_02 shows only
    // in a fresh one: bit 0, which is always set, and bit 1 for the second floor make 3.
    EXPECT_EQ(cLandmark(&map, landmark(CAVE).mpData).mFloorBits, 3u);

    // After kill() the object still exists, so its landmarks can be checked: the calendar's stop
    // flag is lifted and the plate id is back at -1.
    map.kill();
    EXPECT_EQ(mSpec->getDate()->mFlags & cSpecDate::FLAG_STOP, 0u);
    EXPECT_EQ(landmark(CAVE).mGroupId, -1);
}

TEST_F(WorldMapTest, TheCursorStartsAtThePendingStartThenThePreviousStageThenHome) {
    const struct {
        const char* mPending;
        const char* mPrevious;
        int mExpected;
    } cases[] = {
        {"Cave_02", "Dive_01", CAVE},
        {nullptr, "Dive_01", DIVE},
        // No landmark has the stage: the first landmark of its region.
        {nullptr, "Cave_09", CAVE},
        {nullptr, nullptr, HOME},
    };
    // The pending start wins over the previous stage: with Cave_02 and Dive_01 both given, the
    // cursor goes to the cave. Cave_09 stands on no landmark and falls back on its region. With
    // neither given, home is left. A hash of 0 means no pending start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mExpected);
        mEvent->mWorldMapCursor = c.mPending ? hash(c.mPending) : 0;
        mAction->mStage.mPrevArea.mBgName = c.mPrevious ? c.mPrevious : "";
        tScriptCmdWorldMap& map = open();
        const ROW_T& row = kRows[c.mExpected];
        // No stage task: the landmark's own height.
        EXPECT_FLOAT_EQ(map.mCursor.x, row.mX);
        EXPECT_FLOAT_EQ(map.mCursor.y, row.mY);
        EXPECT_FLOAT_EQ(map.mCursor.z, row.mZ);
        EXPECT_EQ(mEvent->mWorldMapCursor, 0u) << "taken once";
    }
}

TEST_F(WorldMapTest, TheStickMovesTheCursorWithinItsBounds) {
    tScriptCmdWorldMap& map = open();
    map.mScreenMode = tScriptCmdWorldMap::SCREEN_STEER;
    const struct {
        Vx::Vec3 mFrom;
        float mX, mY;
        bool mbDash;
        Vx::Vec3 mTo;
    } cases[] = {
        {{0, 100, 0}, 1.0f, 0.0f, false, {4, 100, 0}},
        {{0, 100, 0}, 1.0f, 0.0f, true, {12, 100, 0}},
        // z follows the stick's y negated; a deflection of 0.2 counts nothing.
        {{0, 100, 0}, 0.2f, -0.5f, false, {0, 100, 2}},
        {{1598, 100, -1599}, 1.0f, 1.0f, true, {1600, 100, -1600}},
        {{0, 2500, 0}, 0.0f, 0.0f, false, {0, 2000, 0}},
        {{0, -5, 0}, 0.0f, 0.0f, false, {0, 0, 0}},
    };
    // A full push moves 4 units, 12 with dash. Half a push down turns into z + 2 because the sign
    // is flipped. From 1598 a dash would reach 1610 and is held at 1600; z likewise stops at
    // -1600, and the height stays within 0 to 2000 even with the stick at rest.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mTo.x + c.mTo.y * 10 + c.mTo.z * 100);
        map.mCursor = c.mFrom;
        steer(c.mX, c.mY, c.mbDash);
        map.setInfoFloor();
        EXPECT_FLOAT_EQ(map.mCursor.x, c.mTo.x);
        EXPECT_FLOAT_EQ(map.mCursor.y, c.mTo.y);
        EXPECT_FLOAT_EQ(map.mCursor.z, c.mTo.z);
    }
}

TEST_F(WorldMapTest, TheNearestActiveLandmarkWithinFiftyIsSelected) {
    tScriptCmdWorldMap& map = open();
    map.mMapMode = 2;
    steer(0.0f, 0.0f);
    cGameWorld world;
    mEvent->mArrives[hash("Cave_02")] = 1;
    // Built anew so that it takes up the arrival at Cave_02. mbShown is then set by hand, as
    // show() isn't called on the new object.
    landmark(CAVE) = cLandmark(&map, landmark(CAVE).mpData);
    landmark(CAVE).mbShown = 1;

    // 49 across is inside the limit of 50 though the cave lies 10 higher: with height counted the
    // distance would be about 50.01, so the ground distance decides. At 51 the selection is
    // dropped in the task and in the process alike.
    map.mCursor = Vx::Vec3(300.0f + 49.0f, 0.0f, -200.0f);
    map.setInfoFloor();
    EXPECT_EQ(map.mSelected, &landmark(CAVE));
    EXPECT_EQ(mAction->mSelected, &landmark(CAVE));
    EXPECT_EQ(map.mSelectedFloor, 0);
    EXPECT_EQ(world.getWorldMapCursorStage(), "Cave_01");
    map.mCursor = Vx::Vec3(300.0f + 51.0f, 0.0f, -200.0f);
    map.setInfoFloor();
    EXPECT_EQ(map.mSelected, nullptr);
    EXPECT_EQ(mAction->mSelected, nullptr);
    EXPECT_EQ(world.getWorldMapCursorStage(), "");

    // Two landmarks at the same distance: the later one in the table.
    const_cast<cResourceCsvWMLandmark::LANDMARK_T*>(landmark(DIVE).mpData)->mPosition =
        Vx::Vec3(340.0f, 0.0f, -200.0f);
    // 20 from the cave at 300 and 20 from the place moved to 340, so the tie is exact and table
    // order decides.
    map.mCursor = Vx::Vec3(320.0f, 0.0f, -200.0f);
    map.setInfoFloor();
    EXPECT_EQ(map.mSelected, &landmark(DIVE));
    // The closed landmark is never chosen.
    moveCursorTo(SHUT);
    map.setInfoFloor();
    EXPECT_EQ(map.mSelected, nullptr);
}

TEST_F(WorldMapTest, MapModesChooseWhichPlacesAreActive) {
    tScriptCmdWorldMap& map = open();
    steer(0.0f, 0.0f);
    const struct {
        uint8_t mMode;
        bool mCave, mDive;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    // Mode 0 takes the dungeon and refuses the collecting place, mode 1 does the reverse and mode
    // 2 takes both. A refused landmark can't be selected even with the cursor right on it, and its
    // spot turns to the half-strength grey.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mMode));
        map.mMapMode = c.mMode;
        moveCursorTo(CAVE);
        map.setInfoFloor();
        EXPECT_EQ(map.mSelected == &landmark(CAVE), c.mCave);
        moveCursorTo(DIVE);
        map.setInfoFloor();
        EXPECT_EQ(map.mSelected == &landmark(DIVE), c.mDive);
        // The plate's spot is greyed while its place is inactive.
        landmark(CAVE).update();
        Vx::cHudGroup* plate = mFrameworkHud->findGroup(landmark(CAVE).mGroupId);
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->findHudByName("Spot")->mColor[0].mCurrent.value,
                  c.mCave ? 0xFFFFFFFFu : 0x80808080u);
    }
}

TEST_F(WorldMapTest, PlatesFollowRenamedWidgetsAndDeletedGroupsFromFrameToFrame) {
    tScriptCmdWorldMap& map = open();
    steer(0.0f, 0.0f);
    map.mMapMode = 2;
    map.updateA();
    EXPECT_TRUE(landmark(CAVE).mbInView);
    Vx::cHudGroup* plate = mFrameworkHud->findGroup(landmark(CAVE).mGroupId);
    ASSERT_NE(plate, nullptr);
    Vx::tHudBase* spot = plate->findHudByName("Spot");
    ASSERT_NE(spot, nullptr);

    // Renamed, the spot is no longer the plate's: the greying of an inactive place passes it by.
    spot->setName("Renamed");
    // Mode 1 makes the cave inactive, which would grey its spot. While the widget is called
    // something else the lookup misses it and the colour stays; with the old name back, the next
    // update finds and greys it.
    map.mMapMode = 1;
    map.updateA();
    EXPECT_EQ(spot->mColor[0].mCurrent.value, 0xFFFFFFFFu);
    spot->setName("Spot");
    map.updateA();
    EXPECT_EQ(spot->mColor[0].mCurrent.value, 0x80808080u);

    // Groups deleted under the screen are not reached again (AddressSanitizer).
    mFrameworkHud->clearList(2);
    map.updateA();
    EXPECT_FALSE(landmark(CAVE).mbInView);
    EXPECT_EQ(mFrameworkHud->findGroup(landmark(CAVE).mGroupId), nullptr);
}

// Screen mode 4 hides the world map's groups as wholes; the widgets inside keep what the
// landmarks and the panel set: a closed panel and an inactive place's name stay hidden while
// the screen shows.
TEST_F(WorldMapTest, HidingTheScreenHidesWholeGroupsAndLeavesTheirWidgetsAlone) {
    sendOut(2, DIVE);
    tScriptCmdWorldMap& map = open();
    steer(0.0f, 0.0f);
    map.mScreenMode = tScriptCmdWorldMap::SCREEN_STEER;
    map.mMapMode = tScriptCmdWorldMap::MAP_COLLECT;
    const auto hidden = [this](int32_t group, const char* name) {
        const Vx::tHudBase* widget = mFrameworkHud->findGroup(group)->findHudByName(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget && (widget->mHudF & Vx::tHudBase::HUDF_HIDE) != 0;
    };
    // Icon slot 0 belongs to the cursor and slot 3 to villager 2, who was sent out before open();
    // a villager's slot is the villager number plus one.
    const std::vector<int32_t> groups = {map.mPanelGroupId, landmark(CAVE).mGroupId, landmark(DIVE).mGroupId,
                                         map.mIconGroupIds[0], map.mIconGroupIds[3]};
    // Shown, hidden, shown again: the last round proves that hiding didn't overwrite the widgets'
    // own hide bits, because they read the same in all three.
    for (uint8_t mode : {tScriptCmdWorldMap::SCREEN_STEER, tScriptCmdWorldMap::SCREEN_HIDDEN,
                         tScriptCmdWorldMap::SCREEN_STEER}) {
        SCOPED_TRACE(static_cast<int>(mode));
        map.mScreenMode = mode;
        map.updateA();
        for (int32_t id : groups) {
            ASSERT_GT(id, 0);
            EXPECT_EQ(mFrameworkHud->findGroup(id)->mHidden,
                      mode == tScriptCmdWorldMap::SCREEN_HIDDEN ? 1 : 0);
        }
        EXPECT_EQ(map.mSelected, nullptr);
        EXPECT_TRUE(hidden(map.mPanelGroupId, "Title")) << "the panel is closed";
        EXPECT_TRUE(hidden(landmark(CAVE).mGroupId, "PlaceName")) << "not a collecting place";
        EXPECT_FALSE(hidden(landmark(DIVE).mGroupId, "PlaceName"));
    }
}

TEST_F(WorldMapTest, VillagerIconsSitOnTheirCircleAndDimOnTheLeft) {
    sendOut(0, DIVE);
    sendOut(2, DIVE);
    tScriptCmdWorldMap& map = open();
    const Vx::Vec3 dive(kRows[DIVE].mX, kRows[DIVE].mY, kRows[DIVE].mZ);
    EXPECT_FLOAT_EQ(map.mIconPos[0].mCurrent.x, map.mCursor.x);
    for (uint8_t villager : {0, 2}) {
        // A fifth of a full turn per villager, in radians. For villager 2 the angle is about
        // 2.513, giving +29.4 on x and -40.5 on z, so its icon rests near (-370.6, 459.5) around
        // the collecting place at (-400, 500).
        const float a = villager * 1.2566371f;
        EXPECT_NEAR(map.mIconPos[villager + 1].mCurrent.x, dive.x + 50.0f * std::sin(a), 1e-3);
        EXPECT_NEAR(map.mIconPos[villager + 1].mCurrent.z, dive.z + 50.0f * std::cos(a), 1e-3);
        EXPECT_GT(map.mIconGroupIds[villager + 1], 0);
    }
    EXPECT_FALSE(map.hasIcon(2)) << "villager 1 has no place";
    EXPECT_EQ(map.mIconGroupIds[2], -1);

    // Without a camera every icon projects to the left edge.
    map.updateA();
    EXPECT_FLOAT_EQ(map.mIconAlpha[1], 1.0f);
    // With this byte set, icons on the left side of the screen are dimmed; at 0 they keep full
    // alpha although they stand at the same edge.
    map.mScriptByteA = 1;
    map.updateA();
    EXPECT_FLOAT_EQ(map.mIconAlpha[1], tScriptCmdWorldMap::kDimmed);
    EXPECT_FLOAT_EQ(map.mIconAlpha[0], tScriptCmdWorldMap::kDimmed);
}

TEST_F(WorldMapTest, MarkersAndTheHomeNameFollowTheStory) {
    tScriptCmdWorldMap& map = open();
    EXPECT_EQ(landmark(GOD).mMarker, cLandmark::MARKER_GOD);
    EXPECT_EQ(landmark(CAVE).mMarker, cLandmark::MARKER_NONE);
    // Page 1 is the part of the home name after the dashes. It is used until the first entry flag
    // is set; then show() goes back to page 0.
    EXPECT_EQ(landmark(HOME).mNamePage, 1);
    auto* name = dynamic_cast<Vx::tHudFont*>(
        mFrameworkHud->findGroup(landmark(HOME).mGroupId)->findHudByName("PlaceName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), "Welcome");

    flag("603_UraTsubakigama_Win", true);
    flag("102_Home_FirstEntry", true);
    // The marker and the name page are worked out again in show(), so it is called after the flags
    // change.
    landmark(GOD).show(false);
    landmark(HOME).show(false);
    EXPECT_EQ(landmark(GOD).mMarker, cLandmark::MARKER_NONE);
    EXPECT_EQ(landmark(HOME).mNamePage, 0);
    (void)map;
}

// What a landmark lists: a collecting place's four yield lists, or the drop items of its floors'
// stages; each entry once, unknown ones skipped, in item order. A pollution cure (a material
// whose manure names a cure) stays out until chapter 6 ("507_DenaoshiDango") or free play; other categories
// are never held back.
TEST_F(WorldMapTest, LandmarkItemsAreListedOnceInItemOrderWithCuresHeldBackUntilLate) {
    cSpecDb& db = *mSpec->getDb();
    // The last argument orders an item within its category: herb 0, cure 1, ore 3. Fish has 0 too
    // but category 1, so it follows all the materials.
    iDatabase* ore = db.registDatabase(makeDatabaseEntry(0, "Ore", 3));
    iDatabase* herb = db.registDatabase(makeDatabaseEntry(0, "Herb", 0));
    iDatabase* cure = db.registDatabase(makeDatabaseEntry(0, "PanaceaPollution_Hp", 1));
    iDatabase* fish = db.registDatabase(makeDatabaseEntry(1, "Fish", 0));
    ASSERT_NE(dynamic_cast<cMaterialDatabase*>(cure), nullptr);
    dynamic_cast<cMaterialDatabase*>(cure)->mManure.mCurePollutionLevel[0] = 1;
    ASSERT_NE(dynamic_cast<cFoodDatabase*>(fish), nullptr);
    // The fish gets a cure level as well, to show that only materials are held back by it.
    dynamic_cast<cFoodDatabase*>(fish)->mManure.mCurePollutionLevel[7] = 1;

    auto place = std::make_unique<cCollectPlaceData>();
    place->mName = "Dive";
    place->mHash = hash("Dive");
    const auto item = [](uint8_t category, const char* code) {
        return cCollectPlaceData::ITEM_T{category, static_cast<int32_t>(hash(code)), 500};
    };
    // Ore stands in two lists and must come out once; Ghost is in no database and is skipped. The
    // cave's two floors below drop the same four items between them, so both landmarks give the
    // same lists.
    place->mItems[0] = {item(0, "Ore"), item(0, "PanaceaPollution_Hp")};
    place->mItems[1] = {item(1, "Fish"), item(0, "Ore")};
    place->mItems[2] = {item(0, "Ghost")};
    place->mItems[3] = {item(0, "Herb")};
    mBg->addCollectPlace(std::move(place));
    const auto drop = [](uint8_t category, const char* code) {
        cSpecCharacterDropItem entry;
        entry.mCategory = category;
        entry.mName = hash(code);
        return entry;
    };
    mBg->getDatabaseByName("Cave_01")->mDropItems.push_back(DROP_ENTRY_T{0, 0, 0, 0, {drop(1, "Fish")}});
    mBg->getDatabaseByName("Cave_02")->mDropItems.push_back(
        DROP_ENTRY_T{0, 0, 0, 0, {drop(0, "Ore"), drop(0, "PanaceaPollution_Hp"), drop(0, "Herb")}});

    tScriptCmdWorldMap& map = open();
    using LIST_T = std::vector<const iDatabase*>;
    const LIST_T early = {herb, ore, fish};
    const LIST_T late = {herb, cure, ore, fish};
    EXPECT_EQ(landmark(DIVE).getItems(), early);
    EXPECT_EQ(landmark(CAVE).getItems(), early);
    EXPECT_TRUE(landmark(HOME).getItems().empty());

    // The cure marker follows the list: nothing marks the place while the cure is held back.
    map.mWanted = {cure};
    landmark(DIVE).show(false);
    EXPECT_EQ(landmark(DIVE).mMarker, cLandmark::MARKER_NONE);

    const struct {
        const char* mFlag;
        bool mbListed;
    } kUnlocks[] = {{"406_HomeTalk", false}, {"507_DenaoshiDango", true}, {"FreePlay", true}};
    for (const auto& unlock : kUnlocks) {
        SCOPED_TRACE(unlock.mFlag);
        flag(unlock.mFlag, true);
        EXPECT_EQ(landmark(DIVE).getItems(), unlock.mbListed ? late : early);
        EXPECT_EQ(landmark(CAVE).getItems(), unlock.mbListed ? late : early);
        landmark(DIVE).show(false);
        EXPECT_EQ(landmark(DIVE).mMarker, unlock.mbListed ? cLandmark::MARKER_CURE : cLandmark::MARKER_NONE);
        // Cleared again, so that each flag is tried alone and an earlier one can't be the reason
        // for a later result.
        flag(unlock.mFlag, false);
    }
}

// The info panel: on opening, the title bar rises by the panel's height, the comment slides in
// from the right edge and the plate's name grows; on closing all three go back, the comment
// far enough to clear a wider item list. The pad's repeat word scrolls the item list a row.
TEST_F(WorldMapTest, TheInfoPanelSlidesInAndOutAndThePadScrollsItsItems) {
    // Replaces the short panel file of the fixture with one that has all the widgets the panel
    // moves, and must be written before open() builds the panel.
    writeData("Param/Hud/WorldMap/LandmarkInfo.json",
              R"({"Hud": [{"Class": "Texture", "mName": "TitleBg"}, {"Class": "Font", "mName": "Title"},
                          {"Class": "Font", "mName": "Comment"}, {"Class": "Font", "mName": "TravelHead"},
                          {"Class": "Font", "mName": "TravelPercent"}, {"Class": "Menu", "mName": "ItemMenu"}]})");
    Vx::sPad pads(std::make_unique<NoPads>());
    tScriptCmdWorldMap& map = open();
    Vx::cHudGroup* panel = mFrameworkHud->findGroup(map.mPanelGroupId);
    ASSERT_NE(panel, nullptr);
    const auto widget = [panel](const char* name) -> Vx::tHudBase& {
        Vx::tHudBase* found = panel->findHudByName(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    };
    Vx::tHudBase& titleBg = widget("TitleBg");
    Vx::tHudBase& comment = widget("Comment");
    auto& menu = dynamic_cast<Vx::tHudMenu&>(widget("ItemMenu"));
    titleBg.mPos[1].setValue(12.0f);
    // Closing returns the bar to this stored height and not to wherever the widget stood, so it is
    // set along with the widget's position.
    map.mTitleBgRest = 12.0f;
    titleBg.mHeight = 10.0f;
    widget("Title").mHeight = 30.0f;
    widget("TravelHead").mHeight = 16.0f;
    widget("TravelPercent").mHeight = 20.0f;
    menu.mWidth = 500.0f;
    Vx::tHudBase* name = mFrameworkHud->findGroup(landmark(CAVE).mGroupId)->findHudByName("PlaceName");
    ASSERT_NE(name, nullptr);
    const float nameScale = landmark(CAVE).mNameScale;

    // The cave has travel objectives: the title and the taller travel line.
    map.select(&landmark(CAVE));
    // Texts are laid out again as they are set, so the heights are read afterwards.
    const auto height = [&](const char* name) {
        return widget(name).mHeight * widget(name).mScale[1].mCurrent;
    };
    EXPECT_FALSE(widget("TravelPercent").mHudF & Vx::tHudBase::HUDF_HIDE);
    EXPECT_TRUE(titleBg.mPos[1].isActive());
    // With a title of 0 and a travel line of max(16, 0), the text height is 16, which beats the
    // bar's 10, so the bar goes to -16.
    EXPECT_FLOAT_EQ(
        titleBg.mPos[1].mEnd,
        -std::max(10.0f, height("Title") + std::max(height("TravelHead"), height("TravelPercent"))));
    // Without a loaded font the texts measure 0 here: the travel head's line is what counts.
    EXPECT_FLOAT_EQ(titleBg.mPos[1].mEnd, -16.0f);
    EXPECT_FLOAT_EQ(titleBg.mPos[1].mDuration, 30.0f);
    EXPECT_EQ(titleBg.mPos[1].mKind, 2);
    const float commentWidth = comment.mWidth * comment.mScale[0].mCurrent;
    EXPECT_FLOAT_EQ(comment.mPos[0].mStart, 1280.0f);
    // The target leaves the comment's width plus a margin of 23 between its left side and the
    // right edge of the 1280 wide screen.
    EXPECT_FLOAT_EQ(comment.mPos[0].mEnd, 1280.0f - (commentWidth + 23.0f));
    EXPECT_FLOAT_EQ(name->mScale[0].mEnd, nameScale * 1.25f);
    EXPECT_FLOAT_EQ(name->mScale[1].mEnd, nameScale * 1.25f);

    // Closing: the rest height, past the wider item list, the name's own scale in 8 frames.
    map.select(nullptr);
    EXPECT_FALSE(comment.mHudF & Vx::tHudBase::HUDF_HIDE) << "it slides out rather than vanish";
    EXPECT_FLOAT_EQ(titleBg.mPos[1].mEnd, 12.0f);
    // The item list is wider than the comment: pushing the comment just past 1280 would leave part
    // of the list in view, so the difference to 500 is added.
    EXPECT_FLOAT_EQ(comment.mPos[0].mEnd, 1280.0f + std::max(0.0f, 500.0f - commentWidth));
    EXPECT_FLOAT_EQ(name->mScale[0].mEnd, nameScale);
    EXPECT_FLOAT_EQ(name->mScale[0].mDuration, 8.0f);

    // Without travel objectives only the title counts, but never less than the bar.
    titleBg.mHeight = 400.0f;
    map.select(&landmark(DIVE));
    EXPECT_FLOAT_EQ(titleBg.mPos[1].mEnd, -400.0f);

    // Four rows in a window of two: down steps the window a row and wraps after the last;
    // up from the top wraps to the bottom. No scroll bit: nothing moves.
    menu.clearRows();
    for (int i = 0; i < 4; ++i) menu.addRow()->addColumn<Vx::cHudMenuColumnStr>()->setText(std::to_string(i));
    menu.buildSelectList(2);
    steer(0.0f, 0.0f);
    map.mScreenMode = 0;
    // Four rows in a window of two give top rows 0 to 2. Two of the bits mean down and two mean
    // up; 0x00000001 is none of them. Down from 2 goes to 0, up from 0 goes to 2.
    const struct {
        uint32_t mRepeat;
        int16_t mTop;
    } kSteps[] = {{0x00100000u, 1}, {0x40000000u, 2}, {0x00000001u, 2},
                  {0x00100000u, 0}, {0x00080000u, 2}, {0x20000000u, 1}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.mRepeat);
        pads.getMerged().mRepeat = step.mRepeat;
        map.updateA();
        EXPECT_EQ(menu.mTopRow, step.mTop);
    }
}

// Each character icon beats: both scales swing between their own size and a tenth more, 20
// frame units a way, for as long as the icon shows.
TEST_F(WorldMapTest, CharacterIconsPulse) {
    sendOut(2, DIVE);
    tScriptCmdWorldMap& map = open();
    for (uint8_t k : {0, 3}) {
        SCOPED_TRACE(k);
        Vx::cHudGroup* group = mFrameworkHud->findGroup(map.mIconGroupIds[k]);
        ASSERT_NE(group, nullptr);
        Vx::tHudBase* icon = group->getHud(0);
        ASSERT_NE(icon, nullptr);
        for (const auto& scale : {icon->mScale[0], icon->mScale[1]}) {
            EXPECT_EQ(scale.mMode, Vx::iEasing::Loop);
            EXPECT_FLOAT_EQ(scale.mDuration, 20.0f);
            EXPECT_EQ(scale.mKind, 3);
            EXPECT_FLOAT_EQ(scale.mEnd, scale.mStart + 0.1f);
        }
    }
}

// The pictures: a spot shows its landmark type's, a character icon its character's (none when
// the picture is missing), and 35/12 puts a villager's icon on a widget showing all of it.
TEST_F(WorldMapTest, SpotsIconsAndScriptPlacedIconsShowTheirPictures) {
    Vx::sTexture registry;
    std::vector<std::unique_ptr<HudTexture>> pictures;
    // Makes a picture under a path and gives its id. The pictures exist before open(), because the
    // plates and icons look theirs up while they are set up.
    const auto picture = [&](const std::string& path) {
        pictures.push_back(HudTexture::solid(path, 2, 2, 0xFFFFFFFFu));
        return pictures.back()->id();
    };
    const std::string general = "Model/Bg/WorldMap/General/";
    const uint32_t collect = picture(general + "IconSpot_Collect.zktex");
    const uint32_t dungeon = picture(general + "IconSpot_DungeonMain.zktex");
    const uint32_t heroine = picture(general + "IconChr_Yorune.zktex");
    const uint32_t dudavi = picture("Hud/Icon/Character/Dudavi.zktex");
    sendOut(2, DIVE);
    tScriptCmdWorldMap& map = open(R"(
    35.12 r20, #1
    35.12 r21, #1
)");
    const auto layer = [this](int32_t group, const char* name) -> Vx::tHudTexture::cTextureInfo& {
        auto* widget = dynamic_cast<Vx::tHudTexture*>(mFrameworkHud->findGroup(group)->findHudByName(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget->mLayers[0];
    };
    EXPECT_EQ(layer(landmark(DIVE).mGroupId, "Spot").mIds[0], collect);
    EXPECT_EQ(layer(landmark(CAVE).mGroupId, "Spot").mIds[0], dungeon);
    EXPECT_EQ(layer(landmark(HOME).mGroupId, "Spot").mIds[0], 0u) << "no home picture";
    EXPECT_EQ(layer(map.mIconGroupIds[0], "Icon").mIds[0], heroine);
    EXPECT_EQ(layer(map.mIconGroupIds[3], "Icon").mIds[0], 0u) << "no picture of Duvad";

    // A widget whose window showed part of another picture, and one that is not a picture.
    Vx::tHudBase* icon = mFrameworkHud->findGroup(map.mIconGroupIds[3])->findHudByName("Icon");
    auto& shown = dynamic_cast<Vx::tHudTexture&>(*icon);
    // The window is set to a part of the picture, half wide and a quarter high. A new picture
    // shown through it would be cut, so the command has to reset it to the full 0, 0, 1, 1.
    for (auto& window : shown.mLayers) {
        window.mTU.setValue(0.5f);
        window.mTV.setValue(0.25f);
        window.mTW.setValue(0.5f);
        window.mTH.setValue(0.25f);
    }
    // A font widget has no picture layers; the second command gets it to check that a handle of
    // another widget class is passed over.
    Vx::tHudBase* plain = mFrameworkHud->findGroup(landmark(CAVE).mGroupId)->findHudByName("PlaceName");
    Vx::registerHudScriptHandle(icon);
    Vx::registerHudScriptHandle(plain);
    setReg(20, handleOf(icon));
    setReg(21, handleOf(plain));
    map.updateA();
    EXPECT_EQ(shown.mLayers[0].mIds[0], dudavi);
    for (const auto& window : shown.mLayers) {
        EXPECT_FLOAT_EQ(window.mTU.mCurrent, 0.0f);
        EXPECT_FLOAT_EQ(window.mTV.mCurrent, 0.0f);
        EXPECT_FLOAT_EQ(window.mTW.mCurrent, 1.0f);
        EXPECT_FLOAT_EQ(window.mTH.mCurrent, 1.0f);
    }
    // Closed here and not in TearDown(), since the pictures and the texture registry are locals
    // and would be gone by then.
    close();
}

TEST_F(WorldMapTest, VillagersGoCollectingWithAFreeDogAndComeBack) {
    sendOut(2, CAVE);
    tScriptCmdWorldMap& map = open();
    cSpecNpc& npc = *mSpec->getNpc();
    EXPECT_FALSE(map.startCollect(0)) << "nothing selected";
    map.select(&landmark(DIVE));

    // Villager 0 has no icon: the work starts without an icon move.
    ASSERT_TRUE(map.startCollect(0));
    auto* work = dynamic_cast<cNpcWorkCollect*>(npc.mPeoples[0].mpWork.get());
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->mPlaceHash, hash("Dive"));
    EXPECT_EQ(npc.mPets[0].mState, cSpecNpcPet::STATE_AWAY);
    EXPECT_NE(mSpec->getDb()->mCollectingMember & 1u, 0u);
    EXPECT_FALSE(map.hasIcon(1));
    EXPECT_FALSE(map.startCollect(0)) << "already working";

    // Villager 2's icon eases from the cave to the collecting place.
    npc.mPeoples[2].endWork();
    ASSERT_TRUE(map.startCollect(2));
    EXPECT_EQ(npc.mPets[1].mState, cSpecNpcPet::STATE_AWAY) << "the next free dog";
    EXPECT_TRUE(map.mIconPos[3].isActive());
    EXPECT_NEAR(map.mIconPos[3].mEnd.x, kRows[DIVE].mX + 50.0f * std::sin(2 * 1.2566371f), 1e-3);

    // No free dog left.
    for (uint8_t k = 0; k < cSpecNpcPet::kGroupSize; ++k) npc.mPets[k].mState = 2;
    EXPECT_FALSE(map.startCollect(3));
    EXPECT_EQ(npc.mPeoples[3].mpWork.get(), nullptr);

    // A running work does not end; a reporting one does, and the icon goes home (none here).
    EXPECT_FALSE(map.endCollect(2));
    // endCollect() goes by the work's state, so putting it on report by hand spares the test the
    // hours of gathering.
    npc.mPeoples[2].mpWork->mState = iNpcWork::STATE_REPORT;
    EXPECT_TRUE(map.endCollect(2));
    EXPECT_EQ(npc.mPeoples[2].mpWork.get(), nullptr);
    EXPECT_FALSE(map.hasIcon(3));
    EXPECT_FALSE(map.endCollect(2)) << "no work";
}

// The whole trip: the stick brings the cursor onto the collecting place, a villager goes out
// with a dog, the calendar runs until the work reports, and the villager is called back.
TEST_F(WorldMapTest, AVillagerSentFromTheMapGathersAndComesBack) {
    auto place = std::make_unique<cCollectPlaceData>();
    place->mName = "Dive";
    place->mHash = hash("Dive");
    mBg->addCollectPlace(std::move(place));
    const auto at = [&](float hour) { mSpec->getDate()->mDate.set(0, 0, 1, hour); };
    at(9.0f);
    tScriptCmdWorldMap& map = open();
    map.mScreenMode = tScriptCmdWorldMap::SCREEN_STEER;
    map.mMapMode = tScriptCmdWorldMap::MAP_COLLECT;
    // From 58 away the stick brings the cursor 4 units nearer each update: 54 is outside the
    // limit, 50 is inside, so the limit itself counts as in reach.
    map.mCursor = Vx::Vec3(kRows[DIVE].mX + 58.0f, 0.0f, kRows[DIVE].mZ);
    steer(-1.0f, 0.0f);
    map.updateA();
    EXPECT_EQ(map.mSelected, nullptr) << "54 away";
    map.updateA();
    ASSERT_EQ(map.mSelected, &landmark(DIVE));

    ASSERT_TRUE(map.startCollect(4));
    cSpecNpc& npc = *mSpec->getNpc();
    // The trip began at 9:00. By 16:00 the visit is on record but the work reports only by 16:30.
    // Time is set by hand here, and npc.update() is what makes the work notice it.
    at(16.0f);
    npc.update();
    const std::vector<uint32_t>& visits = mSpec->getPlayData()->mCollecting;
    EXPECT_NE(std::find(visits.begin(), visits.end(), hash("Dive")), visits.end());
    EXPECT_FALSE(map.endCollect(4)) << "still gathering";
    at(16.5f);
    npc.update();
    EXPECT_TRUE(map.endCollect(4));
    EXPECT_EQ(npc.mPeoples[4].mpWork.get(), nullptr);
    EXPECT_EQ(npc.mPets[0].mState, cSpecNpcPet::STATE_PRESENT) << "the dog is back";
}

TEST_F(WorldMapTest, ALandmarkOfMoreThanThirtyTwoFloorsKeepsTheFirstThirtyTwo) {
    tScriptCmdWorldMap& map = open();
    cResourceCsvWMLandmark::LANDMARK_T tall;
    tall.mCode = "Tower";
    // 33 floors, all reached, for a 32-bit mask. Floor 32 has no bit, so it must read as locked
    // instead of shifting past the width, and the landmark is named in the log.
    for (uint8_t j = 0; j < 33; ++j) {
        cResourceCsvWMLandmark::FLOOR_T floor;
        floor.mBgName = "Tower_" + std::to_string(j);
        floor.mBgHash = hash(floor.mBgName);
        tall.mFloors.push_back(floor);
        mEvent->mArrives[floor.mBgHash] = 1;
    }
    mark();
    const cLandmark landmark(&map, &tall);
    EXPECT_EQ(landmark.mFloorBits, 0xFFFFFFFFu);
    EXPECT_TRUE(landmark.isFloorUnlocked(31));
    EXPECT_FALSE(landmark.isFloorUnlocked(32));
    EXPECT_TRUE(contains(logSinceMark(), "Tower"));
}

TEST_F(WorldMapTest, FindPlaceTakesTheFirstTravelOfTheLandmarksFloors) {
    const auto& landmarks = mBg->getWorldmapLandmarks()->getLandmarks();
    ASSERT_EQ(mEvent->getTravels().size(), 1u);
    EXPECT_EQ(landmarks[CAVE]->findPlace(), mEvent->getTravels()[0].get());
    EXPECT_EQ(landmarks[DIVE]->findPlace(), nullptr);
    // A second travel of the same floor comes later and is not taken.
    auto second = std::make_unique<cTravel>(*mEvent->getTravels()[0]->getTable());
    mEvent->mTravels.push_back(std::move(second));
    EXPECT_EQ(landmarks[CAVE]->findPlace(), mEvent->getTravels()[0].get());
    mEvent->mTravels.erase(mEvent->mTravels.begin());
    EXPECT_EQ(landmarks[CAVE]->findPlace(), mEvent->getTravels()[0].get());
}

// --- command group 35

TEST_F(WorldMapTest, ScreenModeAndSelectionCommands) {
    tScriptCmdWorldMap& map = open(R"(
    35.1 #3            ; the mode it has: nothing changes
    35.4
    4.1 r10, r6
    35.1 #1
    35.0
    4.1 r11, r6
    35.1 #3            ; closes the panel and clears the selection
    35.4
    4.1 r12, r6
    35.5
    4.1 r13, r6
    35.2 #0x101
    35.3 #0x202
    35.8
    4.1 r14, r6
)");
    // The mode and selection are in place before the script runs. The first 35.1 asks for mode 3
    // again and keeps the selection (r10); going to 1 and back to 3 is a real change and clears
    // it, so r12 and r13 are 0.
    map.mScreenMode = 3;
    map.select(&landmark(CAVE));
    map.updateA();
    EXPECT_EQ(reg(10), handleOf(&landmark(CAVE)));
    EXPECT_EQ(reg(11), 1u);
    EXPECT_EQ(reg(12), 0u);
    EXPECT_EQ(reg(13), 0u) << "no selection: no floor";
    EXPECT_EQ(map.mSelected, nullptr);
    EXPECT_EQ(mAction->mSelected, nullptr);
    EXPECT_EQ(map.mScreenMode, 3);
    // Only the low byte of the argument is kept: 0x101 becomes 1 and 0x202 becomes 2.
    EXPECT_EQ(map.mScriptByteA, 1);
    EXPECT_EQ(map.mMapMode, 2);
    EXPECT_EQ(static_cast<int64_t>(reg(14)), map.mPanelGroupId);
}

TEST_F(WorldMapTest, LandmarkAndFloorHandles) {
    tScriptCmdWorldMap& map = open(R"(
    35.7 r20
    4.1 r10, r6
    35.6 r21
    4.1 r11, r6
    35.6 r22
    4.1 r12, r6
    35.15 r10, "Cave"
    4.1 r13, r3
    35.15 r10, "cave"
    4.1 r14, r3
    35.16 r10, #1
    4.1 r15, r6
    35.16 r10, #2
    4.1 r16, r6
    35.22 r15
    4.1 r17, r3
    35.21 r15, r18, r19
    35.17 r11
    4.1 r23, r3
    35.14 r10
    4.1 r24, r6
    35.17 r25          ; not a handle the task gave
    4.1 r26, r3
    35.16 r25, #0
    4.1 r27, r6
    0.0
dive: .string "Dive"
nowhere: .string "Nowhere"
)");
    setReg(20, hash("Cave"));
    setReg(21, label("dive"));
    setReg(22, label("nowhere"));
    // A live address inside the task, but not that of a landmark or a floor, so the commands have
    // to refuse it.
    setReg(25, handleOf(&map.mCursor));
    // Seeded with 7, because registers that were 0 from the start couldn't show that the command
    // wrote a 0.
    setReg(26, 7);
    setReg(27, 7);
    map.updateA();
    EXPECT_EQ(reg(10), handleOf(&landmark(CAVE)));
    EXPECT_EQ(reg(11), handleOf(&landmark(DIVE)));
    EXPECT_EQ(reg(12), 0u);
    EXPECT_EQ(reg(13), 1u);
    EXPECT_EQ(reg(14), 0u) << "the name compares exactly";
    EXPECT_EQ(reg(15), handleOf(&landmark(CAVE).mpData->mFloors[1]));
    EXPECT_EQ(reg(16), 0u) << "a floor past the list";
    EXPECT_EQ(reg(17), 0u) << "the second floor's move cell is lower case";
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(reg(18))), "Cave_02");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(reg(19))), "Gate");
    EXPECT_EQ(reg(23), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(reg(24))), "Cave");
    EXPECT_EQ(reg(26), 0u);
    EXPECT_EQ(reg(27), 0u);
}

TEST_F(WorldMapTest, AHandleKeptAfterTheTaskEndedFindsNothing) {
    open(R"(
    35.7 r20
    4.1 r10, r6
)");
    setReg(20, hash("Cave"));
    mMap->updateA();
    const uint64_t stale = reg(10);
    ASSERT_NE(stale, 0u);
    close();
    // The number outlives its landmark; from here it must not be followed as a pointer, and the
    // second task must answer 0 to each query and start no easing toward it.
    EXPECT_EQ(tScriptCmdWorldMap::findLandmarkHandle(stale), nullptr);
    open(R"(
    35.17 r20
    4.1 r11, r3
    35.14 r20
    4.1 r12, r6
    35.16 r20, #0
    4.1 r13, r6
    35.13 r20
    35.18 r20, $10, $0, $2.0
)");
    setReg(20, stale);
    setReg(11, 7);
    setReg(12, 7);
    setReg(13, 7);
    mMap->updateA();
    EXPECT_EQ(reg(11), 0u);
    EXPECT_EQ(reg(12), 0u);
    EXPECT_EQ(reg(13), 0u);
    EXPECT_FALSE(mMap->mCursorEasing.isActive());
}

TEST_F(WorldMapTest, CollectSlotsAndVillagersThroughTheScript) {
    const struct {
        float mSun;
        bool mBusy;
        uint64_t mFlag;
    } cases[] = {{164.0f, true, 1}, {165.0f, true, 0}, {164.0f, false, 0}};
    // The answer is 1 only with a pet away and the sun angle below 165: 164 passes, 165 doesn't,
    // and 164 with no pet away gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mSun);
        mSpec->getNpc()->mPets[4].mState = c.mBusy ? 2 : 1;
        mSpec->getDate()->mSunAngle = c.mSun;
        open("35.9\n 4.1 r10, r3");
        mMap->updateA();
        EXPECT_EQ(reg(10), c.mFlag);
    }
    EXPECT_EQ(mSpec->getNpc()->countBusyCollectSlots(), 0u);

    // Villagers outside 0-8 give 0 and change nothing; 12 ignores them.
    tScriptCmdWorldMap& map = open(R"(
    35.10 #9
    4.1 r10, r3
    35.11 #9
    4.1 r11, r3
    35.12 #0, #9
    35.10 #1
    4.1 r12, r3
)");
    // A collecting place is selected, so command 35.10 for villager 9 fails because of the number
    // alone, while villager 1, the last call, is sent out.
    map.select(&landmark(DIVE));
    setReg(10, 7);
    setReg(11, 7);
    map.updateA();
    EXPECT_EQ(reg(10), 0u);
    EXPECT_EQ(reg(11), 0u);
    EXPECT_EQ(reg(12), 1u);
    EXPECT_NE(mSpec->getNpc()->mPeoples[1].mpWork.get(), nullptr);
}

TEST_F(WorldMapTest, TheCursorEasesToALandmark) {
    tScriptCmdWorldMap& map = open(R"(
    35.7 r20
    35.18 r6, $10, $0, $2.0
)");
    setReg(20, hash("Cave"));
    // Toward the landmark under the cursor: the easing stops without moving.
    moveCursorTo(CAVE);
    // An easing already under way, so that the command's effect can be seen: the target is where
    // the cursor stands, and the running easing is stopped.
    map.mCursorEasing.start(1, 5.0f, 0, 2.0f);
    map.updateA();
    EXPECT_FALSE(map.mCursorEasing.isActive());
    EXPECT_FLOAT_EQ(map.mCursor.x, kRows[CAVE].mX);

    // open() frees the first task, so the reference map is dead from here on and the rest goes
    // through mMap.
    open(R"(
    35.7 r20
    35.18 r6, $10, $0, $2.0
)");
    setReg(20, hash("Dive"));
    mMap->mScreenMode = tScriptCmdWorldMap::SCREEN_STEER;
    steer(1.0f, 0.0f);
    moveCursorTo(CAVE);
    mMap->updateA();
    EXPECT_TRUE(mMap->mCursorEasing.isActive());
    // The stick (pushing right) waits while the easing runs toward the left.
    float last = mMap->mCursor.x;
    // The easing lasts 10 frames. Five updates are enough to see the cursor only go left against
    // the stick; ten more carry it past the end.
    for (int i = 0; i < 5; ++i) {
        mMap->updateA();
        EXPECT_LE(mMap->mCursor.x, last);
        last = mMap->mCursor.x;
    }
    EXPECT_LT(last, kRows[CAVE].mX);
    steer(0.0f, 0.0f);
    for (int i = 0; i < 10; ++i) mMap->updateA();
    EXPECT_FALSE(mMap->mCursorEasing.isActive());
    EXPECT_FLOAT_EQ(mMap->mCursor.x, kRows[DIVE].mX);
    EXPECT_FLOAT_EQ(mMap->mCursor.z, kRows[DIVE].mZ);
    EXPECT_EQ(mMap->mSelected, nullptr) << "map mode 0: the collecting place is inactive";
}

TEST_F(WorldMapTest, SettlingAnExpeditionCompletesEachTicketOnce) {
    open(R"(
    35.7 r20
    35.16 r6, #0
    4.1 r21, r6
    35.23 r21
    35.23 r21
)");
    setReg(20, hash("Cave"));
    mMap->updateA();
    ASSERT_NE(reg(21), 0u);
    const cTravel* travel = mEvent->findTravel(hash("Cave_01"));
    ASSERT_NE(travel, nullptr);
    for (const auto& stage : travel->getStages())
        for (const auto& ticket : stage->mTickets) EXPECT_EQ(ticket->mComplete, 1);
    // 35.23 ran twice on the same floor. The second run finds the tickets complete: two reports
    // instead of four, and 3 + 1 = 4 points rather than 8.
    int reports = 0;
    for (const auto& line : mWorld.mMsgLog) reports += line.mText.rfind("Done:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(mEvent->mTravelPoints, 4);
}

// --- the screen as the in-game process opens it

// The world map entered from play: the stage's script runs as the screen task under the frame
// loop, the pad's stick steers the cursor, and the script sends a villager out and calls it
// back once its work reports.
class WorldMapStageTest : public WorldMapTest {
protected:
    static constexpr const char* kScript = "Script/stage/WorldMap.vxs";

    void SetUp() override {
        WorldMapTest::SetUp();
        mPause = std::make_unique<Vx::sPause>();
        mPhysics = std::make_unique<Vx::sPhysics>();
        mPhysics->rebuildWorld();
        mCharacters = std::make_unique<sCharacter>();
        mEvents = std::make_unique<sEvent>();
        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        // stick() writes into this pad. It has to be the active one, as the screen task reads the
        // pad itself here and no steer hook is set.
        mPads->getPads().push_back(std::make_unique<StubPad>());
        mPads->setActiveIndex(0);
        auto stage = std::make_unique<cBgDatabase>();
        stage->mName = "WorldMap";
        stage->mNameHash = hash("WorldMap");
        stage->mRegion = "WorldMap";
        stage->mRegionHash = hash("WorldMap");
        stage->mStageScript = kScript;
        mBg->addDatabase(std::move(stage));
    }
    void TearDown() override {
        // File work ends first, then the process. The killed stage tasks get one more task update
        // while the characters, events and physics they may use still exist. mMap stays empty in
        // this fixture's test, so the base close() does nothing.
        if (mFile) mFile->waitIdle();
        mAction.reset();
        mBg->killTasks();
        mTasks->updateFrame();
        mEvents.reset();
        mCharacters.reset();
        mPhysics.reset();
        mPause.reset();
        mPads.reset();
        WorldMapTest::TearDown();
    }
    void stick(float x, float y) { mPads->getPads()[0]->mMain = Vx::Vec2(x, y); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            mAction->update();
            mTasks->updateFrame();
        }
    }

    std::unique_ptr<Vx::sPause> mPause;
    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<Vx::sPad> mPads;
};

TEST_F(WorldMapStageTest, AVillagerIsSentAndCalledBackFromTheMapOpenedFromPlay) {
    // Steering, collecting places only; once a collecting place is chosen villager 4 goes out
    // (r10), then the script asks each frame for it back until the work ends (r11).
    const auto script = tools::assembleVxs(R"(.script 1 4 16
    35.1 #1
    35.3 #1
pick: 1.0 n16=1
    35.4
    35.17 r6
    2.1 @pick
    35.10 #4
    2.1 @pick
    4.1 r10, r3
back: 1.0 n16=1
    35.11 #4
    2.1 @back
    4.1 r11, r3
    35.1 #3
idle: 1.0 n16=1
    2.0 @idle
)");
    ASSERT_TRUE(script.ok()) << script.errorText();
    // The script is served from memory under the path named in the stage's entry, so the stage
    // loads it as it would a file.
    resident(kScript, std::string(script.mImage.begin(), script.mImage.end()));
    auto place = std::make_unique<cCollectPlaceData>();
    place->mName = "Dive";
    place->mHash = hash("Dive");
    mBg->addCollectPlace(std::move(place));
    const auto at = [&](float hour) { mSpec->getDate()->mDate.set(0, 0, 1, hour); };
    at(9.0f);

    cStage& stage = mAction->mStage;
    // Loading and entering are separate: the files have to be in before enterArea() can start the
    // stage's script, hence the wait between.
    stage.load({"WorldMap", "-"});
    mFile->waitIdle();
    stage.mMove.mFlags = cStage::MOVE_T::FLAG_FIRST_AREA;
    stage.enterArea({"WorldMap", "-"});
    auto* map = dynamic_cast<tScriptCmdWorldMap*>(stage.mStageScriptTask);
    ASSERT_NE(map, nullptr) << "the world map's script is the screen task";
    const auto landmarkAt = [map](int i) -> cLandmark& { return map->mLandmarks[static_cast<size_t>(i)]; };
    frame();

    // The open landmarks show their plates; the closed one does not.
    ASSERT_EQ(map->mLandmarks.size(), std::size(kRows));
    for (int i : {HOME, CAVE, DIVE, GOD}) {
        SCOPED_TRACE(kRows[i].mCode);
        EXPECT_TRUE(landmarkAt(i).mbShown);
        EXPECT_NE(mFrameworkHud->findGroup(landmarkAt(i).mGroupId), nullptr);
    }
    EXPECT_FALSE(landmarkAt(SHUT).mbShown);
    EXPECT_EQ(map->mScreenMode, tScriptCmdWorldMap::SCREEN_STEER);
    EXPECT_EQ(map->mMapMode, tScriptCmdWorldMap::MAP_COLLECT);
    EXPECT_FLOAT_EQ(map->mCursor.x, kRows[HOME].mX) << "nothing before: the cursor starts at home";
    EXPECT_NE(mSpec->getDate()->mFlags & cSpecDate::FLAG_STOP, 0u)
        << "the calendar waits while the map is open";

    // Left along x, then down the stick (z grows) until the collecting place is under the cursor.
    stick(-1.0f, 0.0f);
    frame(10);
    EXPECT_LT(map->mCursor.x, kRows[HOME].mX - 10.0f);
    EXPECT_FLOAT_EQ(map->mCursor.z, kRows[HOME].mZ);
    // Home to Dive is 400 units along x, about 100 frames at 4 a frame; the limit of 400 only
    // keeps a stuck cursor from looping for ever.
    for (int i = 0; i < 400 && map->mCursor.x > kRows[DIVE].mX; ++i) frame();
    stick(0.0f, -1.0f);
    // Selection comes at 50 units from the place, so the cursor stops near z 450 rather than 500.
    for (int i = 0; i < 400 && map->mSelected == nullptr; ++i) frame();
    ASSERT_EQ(map->mSelected, &landmarkAt(DIVE));
    stick(0.0f, 0.0f);
    // The script polls once a frame, so it needs a moment after the selection to send the villager
    // out.
    frame(2);

    cSpecNpc& npc = *mSpec->getNpc();
    EXPECT_EQ(map->getRecord(1)[10], 1u) << "villager 4 went out";
    auto* work = dynamic_cast<cNpcWorkCollect*>(npc.mPeoples[4].mpWork.get());
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->mPlaceHash, hash("Dive"));
    EXPECT_EQ(npc.mPets[0].mState, cSpecNpcPet::STATE_AWAY);

    // The day goes on: the villager gathers (the visit counted once) and then reports.
    at(16.0f);
    frame(3);
    const std::vector<uint32_t>& visits = mSpec->getPlayData()->mCollecting;
    EXPECT_EQ(std::count(visits.begin(), visits.end(), hash("Dive")), 1);
    EXPECT_NE(npc.mPeoples[4].mpWork.get(), nullptr) << "still gathering";
    EXPECT_EQ(map->getRecord(1)[11], 0u);
    at(16.5f);
    frame(3);
    EXPECT_EQ(map->getRecord(1)[11], 1u) << "called back";
    EXPECT_EQ(npc.mPeoples[4].mpWork.get(), nullptr);
    EXPECT_EQ(npc.mPets[0].mState, cSpecNpcPet::STATE_PRESENT);
    EXPECT_EQ(map->mScreenMode, tScriptCmdWorldMap::SCREEN_CLOSED);
    // Calling the villager back adds no second visit.
    EXPECT_EQ(std::count(visits.begin(), visits.end(), hash("Dive")), 1);
}

}  // namespace
}  // namespace yoha::test
