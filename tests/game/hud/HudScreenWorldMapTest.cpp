/*
 * Drives the screen commands of the world map, the tower teleporter and the flower wave through
 * sHud::callScreenCommand and reads the result off the widgets. A test writes the game state,
 * loads a small JSON layout under the path that selects the command, then calls the command, which
 * carries the state over into the widgets. The base fixture supplies the stage registry, and the
 * landmark tests add an action object that holds the selected landmark. The dispatch menu keeps
 * the rows it has made, so its tests load the layout again whenever they need an empty menu.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "flow/cLandmark.h"
#include "flow/sAction.h"
#include "hud/HudScreenAction.h"
#include "hud/sHud.h"
#include "quest/cTravel.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgEnemyLevel.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "village/cSpecNpc.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"

namespace yoha::test {
namespace {

// Adds a stage registry to the HUD fixture. The action object stays null here: the tests that use
// this class directly run without one, and the landmark fixture below creates it.
class WorldMapScreenTest : public HudScreenFixture {
protected:
    void SetUp() override {
        HudScreenFixture::SetUp();
        mBg = std::make_unique<sBg>();
    }
    // Releases in the reverse order of creation, so the action goes before the stages and both go
    // before the base fixture takes down its own objects. Resetting mAction is harmless in the
    // tests that never made one.
    void TearDown() override {
        mAction.reset();
        mBg.reset();
        HudScreenFixture::TearDown();
    }
    // Registers a stage that has just a name and its hash. The hash has to come from the same
    // Vx::hashString call that the tests use for floors and enemy levels, or the lookups would not
    // meet.
    cBgDatabase& addStage(const std::string& name) {
        auto entry = std::make_unique<cBgDatabase>();
        entry->mName = name;
        entry->mNameHash = Vx::hashString(name);
        // Taken before the move, which leaves entry null; the object itself keeps its address
        // while the ownership passes to mBg.
        cBgDatabase& stage = *entry;
        mBg->addDatabase(std::move(entry));
        return stage;
    }
    void setDogs(uint8_t free) {
        // Writes all five pets, so nothing is left over from the case before: setDogs(3) gives the
        // states 1, 1, 1, 0, 0. Restraints are not touched; a test that holds a dog sets and
        // clears them itself.
        for (uint8_t i = 0; i < 5; ++i) mSpec->getNpc()->mPets[i].mState = i < free ? 1 : 0;
    }

    std::unique_ptr<sBg> mBg;
    std::unique_ptr<sAction> mAction;
};

// --- villager dispatch

constexpr const char* kCollectingLayout = R"({"Hud": [
    {"Class": "Menu", "mName": "Menu"}, {"Class": "Texture", "mName": "InuLeft"},
    {"Class": "Texture", "mName": "InuEmpty"},
    {"Class": "Texture", "mName": "Inu0", "WH": "40,30"}, {"Class": "Texture", "mName": "Inu1", "WH": "40,30"},
    {"Class": "Texture", "mName": "Inu2", "WH": "40,30"}, {"Class": "Texture", "mName": "Inu3", "WH": "40,30"},
    {"Class": "Texture", "mName": "Inu4", "WH": "40,30"}]})";

// The dog icons stand 48 apart and are centred on 0, so icon i of n lies at (i - (n - 1) / 2) *
// 48: three dogs give -48, 0 and 48, two give -24 and 24.
TEST_F(WorldMapScreenTest, DogsAndVillagersShowWhoCanBeSent) {
    Vx::cHudGroup& group = *loadLayout("Param/Hud/WorldMap/Collecting.json", kCollectingLayout);
    cSpecNpc& npc = *mSpec->getNpc();
    npc.mPeoples[1].mNpcF = 1;  // away
    const struct {
        uint8_t mFree;
        // A held dog does not count.
        bool mbHoldSecond;
        // Number of icons expected to show, which is also the length of mX, so mX[i] is read just
        // for i below it.
        uint8_t mShown;
        std::vector<float> mX;
        // Text colour of the first villager's row: dark red while no dog can go, black as soon as
        // one can.
        uint32_t mAvailable;
    } cases[] = {
        {0, false, 0, {}, 0xff8b0000u},
        {3, false, 3, {-48.0f, 0.0f, 48.0f}, 0xff000000u},
        {3, true, 2, {-24.0f, 24.0f}, 0xff000000u},
        {1, false, 1, {0.0f}, 0xff000000u},
    };
    // The cases share one group, so a call must also undo what the call before it showed, such as
    // the InuEmpty picture of the first case.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mFree));
        setDogs(c.mFree);
        // In the third case pets 0 to 2 are free and pet 1 is held, which leaves pets 0 and 2.
        // Icons 0 and 1 show, not 0 and 2: the icons count dogs and are not tied to a pet's index.
        // The other cases write 0 to let the dog go again.
        npc.mPets[1].mRestraints[5] = c.mbHoldSecond ? 7u : 0u;
        EXPECT_EQ(sHud::callScreenCommand(group, 0, 0, 0), 0);
        EXPECT_EQ(hidden(widget(group, "InuLeft")), c.mShown == 0);
        EXPECT_EQ(hidden(widget(group, "InuEmpty")), c.mShown != 0);
        for (uint8_t i = 0; i < 5; ++i) {
            const Vx::tHudBase& dog = widget(group, "Inu" + std::to_string(i));
            EXPECT_EQ(hidden(dog), i >= c.mShown) << int(i);
            if (i < c.mShown) {
                EXPECT_FLOAT_EQ(dog.mPos[0].mCurrent, c.mX[i]) << int(i);
            }
        }
        auto& menu = widget<Vx::tHudMenu>(group, "Menu");
        ASSERT_EQ(menu.getRows().size(), 5u);
        const Vx::cHudMenuRowData& first = *menu.getRows()[0];
        EXPECT_EQ(cellColor(first, 1), c.mAvailable);
        EXPECT_EQ(cellColor(first, 2), c.mAvailable);
        EXPECT_EQ(cellText(first, 2), "----");
        // The villager who is away stays dark red.
        EXPECT_EQ(cellColor(*menu.getRows()[1], 1), 0xff8b0000u);
        EXPECT_EQ(first.mColumns[1]->getFont()->mOutlineColor.mCurrent.value, 0xffffffffu);
    }
    // The row carries its villager as a raw address in a 64-bit value, and row 4 belongs to
    // mPeoples[4]. The address is good only as long as that array stays where it is.
    const Vx::cHudMenuRowData& row = *widget<Vx::tHudMenu>(group, "Menu").getRows()[4];
    EXPECT_EQ(row.mColumns[1]->getFont()->mCsvCode, "Diveriv");
    EXPECT_EQ(reinterpret_cast<const cSpecNpcPeople*>(static_cast<uintptr_t>(row.mUserValue64[0])),
              &npc.mPeoples[4]);
}

// While the sub-quest flag holds 1 the menu lists only the first villager; rows made before
// the flag changed stay.
TEST_F(WorldMapScreenTest, TheDiverivFlagLimitsANewDispatchMenuToTheFirstVillager) {
    // The flag must be defined by a parsed table before it is set by name. Its default is 0, so
    // the first menu is built without the limit.
    resident("Param/Game/EventFlag.csv",
             "Name,Type,Default,Target,Scenario\r298_Sub_Diveriv_Inu,s32,0,5,-\r");
    const Vx::cFileContents* entry = mFile->find("Param/Game/EventFlag.csv");
    ASSERT_NE(entry, nullptr);
    cSpecEvent& event = *mSpec->getEvent();
    event.setupEventFlags(*entry->getResource<Vx::cResourceCsv>());

    Vx::cHudGroup& before = *loadLayout("Param/Hud/WorldMap/Collecting.json", kCollectingLayout);
    sHud::callScreenCommand(before, 0, 0, 0);
    event.setIntByName("298_Sub_Diveriv_Inu", 1);
    sHud::callScreenCommand(before, 0, 0, 0);
    EXPECT_EQ(widget<Vx::tHudMenu>(before, "Menu").getRows().size(), 5u);

    // A new group with an empty menu: its rows are built while the flag is 1.
    Vx::cHudGroup& limited = *loadLayout("Param/Hud/WorldMap/Collecting.json", kCollectingLayout);
    sHud::callScreenCommand(limited, 0, 0, 0);
    EXPECT_EQ(widget<Vx::tHudMenu>(limited, "Menu").getRows().size(), 1u);
    // The limit hangs on the value 1 exactly, not on the flag being nonzero: 2 gives the full list
    // of five again.
    event.setIntByName("298_Sub_Diveriv_Inu", 2);
    Vx::cHudGroup& open = *loadLayout("Param/Hud/WorldMap/Collecting.json", kCollectingLayout);
    sHud::callScreenCommand(open, 0, 0, 0);
    EXPECT_EQ(widget<Vx::tHudMenu>(open, "Menu").getRows().size(), 5u);
}

// --- the landmark panel

class WorldMapLandmarkTest : public WorldMapScreenTest {
protected:
    // Builds a landmark of three floors with a different state each: A is unlocked and can be
    // moved to, B is unlocked but has mbMove off, C is locked. The tests tell the floors apart by
    // these states.
    void SetUp() override {
        WorldMapScreenTest::SetUp();
        mAction = std::make_unique<sAction>();
        const char* const names[] = {"Cave_A", "Cave_B", "Cave_C"};
        for (uint8_t i = 0; i < 3; ++i) {
            cResourceCsvWMLandmark::FLOOR_T floor;
            floor.mIndex = i;
            floor.mBgName = names[i];
            floor.mBgHash = Vx::hashString(names[i]);
            floor.mbMove = i != 1;
            // Fills the whole of mName, so the text does not depend on which entry is read. The
            // char cast is needed because 'A' + i is an int, which cannot be appended to a string.
            floor.mName.fill(std::string("Floor ") + char('A' + i));
            mRow.mFloors.push_back(floor);
            addStage(names[i]);
        }
        // The landmark points at the fixture's row and does not copy it, so a test can still
        // change a floor after this set-up. mRow is declared before mLandmark and therefore
        // outlives it.
        mLandmark.mpData = &mRow;
        // Bit i stands for the floor of index i: bits 0 and 1 unlock A and B, and the clear bit 2
        // keeps C locked.
        mLandmark.mFloorBits = 0b011;
        // TravelNote hangs under TravelTitle, which hangs under TravelRoot, so the travel branch
        // is two levels deep. Outside has no parent and serves as the widget that must not change
        // with the branch.
        mGroup = loadLayout("Param/Hud/WorldMap/LandmarkInfo2.json", R"({"Hud": [
            {"Class": "Menu", "mName": "FloorMenu"}, {"Class": "Texture", "mName": "EnemyLevel"},
            {"Class": "Base", "mName": "TravelRoot", "mHash": "0x51"},
            {"Class": "Font", "mName": "TravelTitle", "ParentHash": "0x51", "mHash": "0x52"},
            {"Class": "Font", "mName": "TravelNote", "ParentHash": "0x52"},
            {"Class": "Menu", "mName": "TravelList"}, {"Class": "Font", "mName": "Outside"}]})");
    }
    Vx::tHudMenu& floors() { return widget<Vx::tHudMenu>(*mGroup, "FloorMenu"); }

    cResourceCsvWMLandmark::LANDMARK_T mRow;
    cLandmark mLandmark;
    Vx::cHudGroup* mGroup = nullptr;
};

// The action object exists but has no landmark. EnemyLevel staying visible shows that the command
// stops early, since a landmark without complete levels would have hidden it, as the next test
// checks.
TEST_F(WorldMapLandmarkTest, NothingHappensWithoutASelectedLandmark) {
    EXPECT_EQ(sHud::callScreenCommand(*mGroup, 0, 0, 0), 0);
    EXPECT_TRUE(floors().getRows().empty());
    EXPECT_FALSE(hidden(widget(*mGroup, "EnemyLevel")));
}

TEST_F(WorldMapLandmarkTest, UnlockedFloorsAreListedWithLevelsOnlyWhenOneHasBoth) {
    mAction->mSelected = &mLandmark;
    // Only the locked floor has both levels: no level columns.
    mBg->setEnemyLevel(Vx::hashString("Cave_A"), cBgEnemyLevel(30, 0, 0));
    // Cave_A has 0 as its second level, which counts as missing. Cave_C has both, but makes no row
    // and so has no say in the columns.
    mBg->setEnemyLevel(Vx::hashString("Cave_C"), cBgEnemyLevel(30, 40, 0));
    EXPECT_EQ(sHud::callScreenCommand(*mGroup, 0, 0, 0), 0);
    ASSERT_EQ(floors().getRows().size(), 2u);
    EXPECT_EQ(floors().getRows()[0]->mColumns.size(), 1u);
    EXPECT_EQ(cellText(*floors().getRows()[0], 0), "~LeaderW~Floor A");
    EXPECT_EQ(cellColor(*floors().getRows()[0], 0), 0xffffffffu);
    // Floor B is listed because its bit is set, yet drawn grey because its mbMove is off.
    EXPECT_EQ(cellColor(*floors().getRows()[1], 0), 0xff808080u);
    EXPECT_NE(floors().getRows()[0]->mColumns[0]->mFlags & Vx::iHudMenuColumn::FLAG_PLACE_ALONE, 0);
    EXPECT_TRUE(hidden(widget(*mGroup, "EnemyLevel")));
    Vx::tHudMenu::cSelect* select = floors().getSelect();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->mBlinkFrames, 40);
    EXPECT_EQ(select->mColor[0].value, 0xffffffffu);
    // The two blink colours differ in alpha alone, 0xff against 0xc8, so the selected row stays
    // white.
    EXPECT_EQ(select->mColor[1].value, 0xc8ffffffu);

    // A second panel once an unlocked floor has both: day and night columns in font kind 3.
    mBg->setEnemyLevel(Vx::hashString("Cave_B"), cBgEnemyLevel(20, 10, 0));
    Vx::cHudGroup& second = *loadLayout("Param/Hud/WorldMap/LandmarkInfo2.json", R"({"Hud": [
        {"Class": "Menu", "mName": "FloorMenu"}, {"Class": "Texture", "mName": "EnemyLevel"}]})");
    sHud::callScreenCommand(second, 0, 0, 0);
    auto& menu = widget<Vx::tHudMenu>(second, "FloorMenu");
    ASSERT_EQ(menu.getRows().size(), 2u);
    const Vx::cHudMenuRowData& row = *menu.getRows()[1];
    ASSERT_EQ(row.mColumns.size(), 3u);
    // rfind with position 0 matches at the start of the text or not at all, so this checks the
    // leading tag and leaves the rest of the text open.
    EXPECT_EQ(cellText(row, 1).rfind("~Day~", 0), 0u);
    EXPECT_EQ(cellText(row, 2).rfind("~Night~", 0), 0u);
    EXPECT_EQ(row.mColumns[2]->getFont()->mFontKind, 3);
    EXPECT_EQ(cellColor(row, 2), 0xff808080u);
    EXPECT_FALSE(hidden(widget(second, "EnemyLevel")));
}

TEST_F(WorldMapLandmarkTest, TheTravelBranchFollowsTheFloorUnderTheCursor) {
    mAction->mSelected = &mLandmark;
    // A travel of no table stands for the stage of hash 0: the first floor's stage is that one.
    mRow.mFloors[0].mBgHash = 0;
    // The travel and its stage are left at their defaults, so the match rests on the floor's hash
    // being 0.
    auto travel = std::make_unique<cTravel>();
    travel->addStage(std::make_unique<cTravelStage>());
    mSpec->getEvent()->mTravels.push_back(std::move(travel));
    sHud::callScreenCommand(*mGroup, 0, 0, 0);
    for (const char* name : {"TravelRoot", "TravelTitle", "TravelNote"})
        EXPECT_FALSE(hidden(widget(*mGroup, name))) << name;
    EXPECT_FALSE(hidden(widget(*mGroup, "Outside")));

    // The first call has to come before this, as it makes the rows that the cursor is set to. Row
    // 1 is Cave_B, whose hash belongs to no travel, so the next call hides the branch.
    floors().setCursorRow(floors().getRows()[1].get());
    sHud::callScreenCommand(*mGroup, 0, 0, 0);
    for (const char* name : {"TravelRoot", "TravelTitle", "TravelNote"})
        EXPECT_TRUE(hidden(widget(*mGroup, name))) << name;
    EXPECT_FALSE(hidden(widget(*mGroup, "Outside")));
}

// --- the tower teleporter

TEST_F(WorldMapScreenTest, TheTeleporterListsEveryFifthFloorUpToTheDeepest) {
    // The text holds the tag twice to show that one is replaced: the first becomes the number and
    // the second stays in the row as it is.
    residentTexts("Text/Event/Omake/Amagaeshi_Inside.csvtxt",
                  {{"TeleporterMenu_Floor", "Floor ~Floor~ ~Floor~"}});
    cPD_Amagaeshi& tower = mSpec->getPlayData()->mAmagaeshi;
    // Argument 1 selects the floors from 100 on. Every fifth one up to 117 gives 100, 105, 110 and
    // 115, shown as 1, 6, 11 and 16, because the number restarts after each hundred and counts
    // from 1; 120 would be past the deepest. Round 1 with floor 10 makes 110 the current floor,
    // hence the grey row at index 2.
    tower.mAmagaeshi_ReachFloor = 117;
    tower.mAmagaeshi_Round = 1;
    tower.mAmagaeshi_Floor = 10;
    Vx::cHudGroup& group = *loadLayout("Param/Hud/Action/Amagaeshi_Teleporter.json",
                                       R"({"Hud": [{"Class": "Menu", "mName": "Menu"}]})");
    auto& menu = widget<Vx::tHudMenu>(group, "Menu");
    EXPECT_EQ(sHud::callScreenCommand(group, 1, 0, 0), 0);
    ASSERT_EQ(menu.getRows().size(), 4u);
    const char* const places[] = {"Floor 1 ~Floor~", "Floor 6 ~Floor~", "Floor 11 ~Floor~",
                                  "Floor 16 ~Floor~"};
    for (size_t i = 0; i < 4; ++i) {
        const Vx::cHudMenuRowData& row = *menu.getRows()[i];
        EXPECT_EQ(cellText(row, 0), places[i]);
        EXPECT_EQ(cellText(row, 1).rfind("~Day~", 0), 0u);
        EXPECT_EQ(cellText(row, 2).rfind("~Night~", 0), 0u);
        const uint32_t color = i == 2 ? 0xff808080u : 0xff000000u;  // floor 110 is the current one
        for (size_t c = 0; c < 3; ++c) EXPECT_EQ(cellColor(row, c), color) << i << " " << c;
        EXPECT_EQ(row.mColumns[1]->getFont()->mFontKind, 3);
    }
    // Page 2 lies past the deepest floor: the menu is emptied.
    sHud::callScreenCommand(group, 2, 0, 0);
    EXPECT_TRUE(menu.getRows().empty());
}

// --- the flower wave

TEST_F(WorldMapScreenTest, FlowerWaveTitleAndHeadingOutsideTheStage) {
    residentTexts("Text/Event/Miyako/Hanasaka.csvtxt",
                  {{"TitleMenu_GameStart", "Start at ~Wave~"}, {"Wave", "Wave ~Wave~ of ~Wave~"}});
    cPD_Hanasaka& wave = mSpec->getPlayData()->mHanasaka;
    // Waves are stored from 0 and shown from 1, so 12 appears as 13. In the same way the argument
    // 4 below becomes the numeral for 5.
    wave.mHanasaka_ReachWave = 12;
    // Above 2147483647, the largest signed 32-bit value, so a conversion through a signed int
    // would print a negative score.
    wave.mHanasaka_HighScore = 4000000000u;
    Vx::cHudGroup& title = *loadLayout("Param/Hud/Hanasaka/Title.json", R"({"Hud": [
        {"Class": "Font", "mName": "MaxWave_Value"}, {"Class": "Font", "mName": "HighScore_Value"},
        {"Class": "Font", "mName": "Menu_GameStart"}]})");
    EXPECT_EQ(sHud::callScreenCommand(title, 4, 0, 0), 0);
    EXPECT_EQ(widget<Vx::tHudFont>(title, "MaxWave_Value").getText(), "13");
    EXPECT_EQ(widget<Vx::tHudFont>(title, "HighScore_Value").getText(), "4000000000");
    EXPECT_EQ(widget<Vx::tHudFont>(title, "Menu_GameStart").getText(), "Start at " + sHud::makeKansuuji(5));

    Vx::cHudGroup& head =
        *loadLayout("Param/Hud/Hanasaka/WaveHead.json", R"({"Hud": [{"Class": "Font", "mName": "Title"}]})");
    // No wave is running here, so the number becomes a question mark, and again just the first of
    // the two tags is replaced.
    sHud::callScreenCommand(head, 0, 0, 0);
    EXPECT_EQ(widget<Vx::tHudFont>(head, "Title").getText(), "Wave ? of ~Wave~");

    Vx::cHudGroup& result = *loadLayout("Param/Hud/Hanasaka/Result.json", R"({"Hud": [
        {"Class": "Font", "mName": "LifeValue"}, {"Class": "Font", "mName": "TotalScoreValue"}]})");
    // The score font has no text in the layout and must still be empty after the command, with no
    // result to show.
    sHud::callScreenCommand(result, 0, 0, 0);
    EXPECT_EQ(widget<Vx::tHudFont>(result, "TotalScoreValue").getText(), "");
}

}  // namespace
}  // namespace yoha::test
