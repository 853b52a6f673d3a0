/*
 * Checks the set-up handlers of the HUD layouts and the two tables in which sHud finds a layout's
 * command and set-up by the hash of its path. A test loads a layout, sets the pad words or the
 * game state, then runs the handler through sHud::setupScreen or directly. setupScreen also leaves
 * a callback on the group, which the HUD housekeeping runs once a frame. What a handler must
 * remember stays with the group: two parameters for the skip gauge, a cEquipEnchantGrid record for
 * the enchantment grid. Input has to be set before the set-up, because the set-up already runs the
 * handler once.
 */
#include "hud/HudSetupScreens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HudScreenSupport.h"
#include "hud/HudScreenCommands.h"
#include "hud/sHud.h"
#include "input/cPadButton.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "village/cSpecFood.h"
#include "widget/iHudCreator.h"
#include "widget/iHudGauge.h"
#include "widget/iParam.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// The tables are keyed by the hash of this whole path, so a layout loaded under another path would
// get no handler.
constexpr const char* kSkipGauge = "Param/Hud/System/SkipGauge.json";
constexpr const char* kSkipLayout = R"({"Hud": [{"Class": "GaugeRect", "mName": "Gauge"}]})";
constexpr uint32_t kCancel = Vx::cPadButton::kCancel;

// Reads the skip gauge's state straight from the group's parameters: index 0 holds the flags and
// index 1 the frames held. Both exist once the set-up has run or the test has added them; before
// that, at() throws.
class HudSetupScreensTest : public HudScreenFixture {
protected:
    // One pass of the HUD housekeeping.
    void frame() { mFrameworkHud->update(); }

    // Bit 0 means that the skip is confirmed, bit 1 that the hold is blocked. The static_cast is
    // right only as long as parameter 0 is an unsigned int, so the order of the two parameters
    // matters.
    static uint32_t flagsOf(const Vx::cHudGroup& group) {
        return static_cast<const Vx::cParam<unsigned int>&>(*group.mParams.at(0)).mValue;
    }
    static float heldOf(const Vx::cHudGroup& group) {
        return static_cast<const Vx::cParam<float>&>(*group.mParams.at(1)).mValue;
    }
    // The fill runs from 0.16 for no hold to 0.82 for a full one. The cast is to a reference, so
    // it throws if the first widget is not a gauge.
    static float fillOf(const Vx::cHudGroup& group) {
        return dynamic_cast<const Vx::iHudGauge&>(*group.getHud(0)).mValue.mNow;
    }
    // A skip gauge set up with cancel held, then held frames - 1 more frames.
    Vx::cHudGroup& holdSkip(int frames) {
        Vx::cHudGroup* group = loadLayout(kSkipGauge, kSkipLayout);
        // Cancel must be down before the set-up, which counts the first held frame itself.
        padWords(kCancel);
        sHud::setupScreen(*group);
        // Starts at 1 because the set-up was frame 1: holdSkip(119) is one set-up and 118 passes
        // of the housekeeping.
        for (int i = 1; i < frames; ++i) frame();
        return *group;
    }
};

// --- the tables

TEST_F(HudSetupScreensTest, EveryLayoutOfBothTablesHasItsHandler) {
    const char* const commands[] = {
        "GameMain/GaugeBoss",
        "GameMain/WeatherReport",
        "Pause/TopRightStatus",
        "Pause/Status",
        "Pause/EquipInfo",
        "Pause/EquipPlane",
        "Pause/EquipPlaneEnchant",
        "Pause/EquipEnchantDetail",
        "Pause/SkillInfo",
        "Pause/SkillPlane",
        "Pause/ItemMain",
        "Pause/QuestInfo",
        "Soilwork/StatusInasaku_Top",
        "Soilwork/StatusInasaku_State",
        "Soilwork/StatusInasaku_Live",
        "Soilwork/StatusInasaku_Skill",
        "Soilwork/StatusIne",
        "Soilwork/IneDailyReport",
        "Soilwork/Result_Main",
        "Soilwork/Result_Detail",
        "Soilwork/MeetingTop",
        "Soilwork/NoushoList",
        "Soilwork/TanboPauseMenu",
        "Soilwork/Manure_Create",
        "Home/Engawa",
        "Home/Kaji",
        "Home/Hataori",
        "Home/Trade",
        "Home/CookingTop",
        "Home/CookingList",
        "Home/CookingBuff",
        "Home/CookingUseFood",
        "Home/Granary",
        "Home/Processing",
        "Home/Dinner_Title",
        "Home/Dinner_Buff",
        "Home/CollectReport",
        "Home/HeishoList",
        "WorldMap/Collecting",
        "WorldMap/LandmarkInfo2",
        "Action/Amagaeshi_Teleporter",
        "Hanasaka/Title",
        "Hanasaka/WaveHead",
        "Hanasaka/Result",
        "Hanasaka/ResultFinal",
    };
    // Several layouts, such as Pause/EquipPlaneEnchant and Home/CookingTop, stand in both lists: a
    // screen can have a command and a set-up, and the two are looked up separately.
    const char* const setups[] = {
        "System/SkipGauge",
        "GameMain/GaugePlayerHp",
        "Pause/EquipPlaneEnchant",
        "Soilwork/StatusIne",
        "Soilwork/StatusSoil",
        "Soilwork/Senbetsu_Guide",
        "Soilwork/Taokoshi_Guide",
        "Soilwork/Jyosou_Guide",
        "Soilwork/Hasagake_Guide",
        "Soilwork/Manure_Create",
        "Soilwork/Result_Main",
        "Soilwork/Complete_Taokoshi",
        "Soilwork/Complete_Senbetsu",
        "Soilwork/Complete_Yoha",
        "Soilwork/Complete_Syukaku",
        "Soilwork/Complete_Hasagake",
        "Soilwork/Complete_Dakkoku",
        "Soilwork/Complete_Momisuri",
        "Home/CookingTop",
        "WorldMap/TravelComplete",
    };
    auto key = [](const char* layout) {
        return Vx::hashString(std::string("Param/Hud/") + layout + ".json");
    };
    const sHud::ScreenCommandTable& commandTable = sHud::getScreenCommandTable();
    // The equal size together with the lookups below makes this an exact match: a missing layout
    // fails its lookup, and an extra one fails the size. A new handler therefore needs its layout
    // added to the list above. This holds as long as no list names a layout twice.
    EXPECT_EQ(commandTable.size(), std::size(commands));
    for (const char* layout : commands) EXPECT_EQ(commandTable.count(key(layout)), 1u) << layout;
    const sHud::SetupTable& setupTable = sHud::getSetupTable();
    EXPECT_EQ(setupTable.size(), std::size(setups));
    for (const char* layout : setups) EXPECT_EQ(setupTable.count(key(layout)), 1u) << layout;

    using Command = int (*)(Vx::cHudGroup&, const HudScreen::Args&);
    // target gives a pointer to the stored function just when the stored type is exactly Command,
    // and null otherwise. A handler registered as a lambda or with another signature would make
    // this dereference null, so the tables have to hold plain functions.
    auto command = [&](const char* layout) { return *commandTable.at(key(layout)).target<Command>(); };
    EXPECT_EQ(command("GameMain/WeatherReport"), command("Pause/TopRightStatus"));
    EXPECT_EQ(command("Soilwork/NoushoList"), command("Home/HeishoList"));
    // Guards the two comparisons above: they would also pass if every layout had the same handler.
    EXPECT_NE(command("GameMain/WeatherReport"), command("GameMain/GaugeBoss"));
    using Setup = void (*)(Vx::cHudGroup&);
    EXPECT_EQ(*setupTable.at(key("Soilwork/Complete_Yoha")).target<Setup>(), &setupComplete);
    EXPECT_EQ(*setupTable.at(key("System/SkipGauge")).target<Setup>(), &setupSkipGauge);
}

// A layout in neither table: the command answers 0 and the group keeps its widgets and gets no
// callback. A screen not written yet answers 0 as well.
TEST_F(HudSetupScreensTest, LayoutsWithoutHandlersAreLeftAlone) {
    Vx::cHudGroup* other = loadLayout("Param/Hud/Test/Other.json", kSkipLayout);
    ASSERT_NE(other, nullptr);
    // Counted before both calls, so a widget added by either the command or the set-up would show.
    const size_t widgets = other->getWidgetCount();
    EXPECT_EQ(sHud::callScreenCommand(*other, 1, 2, 3), 0);
    sHud::setupScreen(*other);
    EXPECT_FALSE(other->mUpdateHook);
    EXPECT_TRUE(other->mParams.empty());
    EXPECT_EQ(other->getWidgetCount(), widgets);

    Vx::cHudGroup* status = loadLayout("Param/Hud/Pause/Status.json", kSkipLayout);
    EXPECT_EQ(sHud::callScreenCommand(*status, 0, 0, 0), 0);
}

// Set up twice: one callback, which ran once per call; the housekeeping then runs it once a
// frame.
TEST_F(HudSetupScreensTest, SetUpTwiceKeepsOneCallbackThatRunsEveryFrame) {
    Vx::cHudGroup* group = loadLayout(kSkipGauge, kSkipLayout);
    padWords(kCancel);
    sHud::setupScreen(*group);
    sHud::setupScreen(*group);
    // Two parameters and not four: the second set-up finds those of the first and goes on with
    // them.
    ASSERT_EQ(group->mParams.size(), 2u);
    EXPECT_FLOAT_EQ(heldOf(*group), 2.0f);
    frame();
    frame();
    // Two set-ups and two frames make 4. With a second callback on the group, each frame would
    // count twice and the result would be 6.
    EXPECT_FLOAT_EQ(heldOf(*group), 4.0f);
}

// --- the skip gauge

// The layout file given to the set-up fills while cancel is held through the housekeeping and
// confirms the skip on the 120th frame.
TEST_F(HudSetupScreensTest, AHeldCancelConfirmsTheSkipAfter120Frames) {
    // One frame short of the end: the gauge is shown and nearly full, but the flag is still clear.
    Vx::cHudGroup& group = holdSkip(119);
    EXPECT_EQ(flagsOf(group), 0u);
    EXPECT_EQ(group.mHidden, 0);
    frame();
    EXPECT_EQ(flagsOf(group), 1u);
    // The fill is held / 120 * 0.66 + 0.16, which gives 0.82 at 120 frames.
    EXPECT_FLOAT_EQ(fillOf(group), 0.82f);
    // Confirmed: the gauge stays full and shown after the release.
    padWords(0);
    frame();
    EXPECT_EQ(flagsOf(group), 1u);
    // Once the skip is confirmed the count stands still: the release neither resets it nor lets it
    // run on.
    EXPECT_FLOAT_EQ(heldOf(group), 120.0f);
    EXPECT_FLOAT_EQ(fillOf(group), 0.82f);
    EXPECT_EQ(group.mHidden, 0);
}

TEST_F(HudSetupScreensTest, AReleaseBeforeTheEndHidesTheGaugeAtOnce) {
    Vx::cHudGroup& group = holdSkip(119);
    // 119 / 120 * 0.66 + 0.16 is about 0.8145, just below the full 0.82.
    EXPECT_NEAR(fillOf(group), 119.0f / 120.0f * 0.66f + 0.16f, 1e-6f);
    padWords(0);
    frame();
    EXPECT_EQ(flagsOf(group), 0u);
    // The hold drops to 0 in a single frame and does not run down, and the fill goes back to its
    // lower end of 0.16.
    EXPECT_EQ(heldOf(group), 0.0f);
    EXPECT_EQ(group.mHidden, 1);
    EXPECT_FLOAT_EQ(fillOf(group), 0.16f);
}

// Bit 1 blocks the hold; a debug menu holding the input resets it.
TEST_F(HudSetupScreensTest, TheBlockBitAndTheDebugMenuStopTheHold) {
    Vx::cHudGroup* blocked = loadLayout(kSkipGauge, kSkipLayout);
    // The parameters are added before the set-up, which takes over those it finds. The flags must
    // come first and the held time second, since both are read by position.
    blocked->mParams.push_back(std::make_unique<Vx::cParam<unsigned int>>(2u));
    blocked->mParams.push_back(std::make_unique<Vx::cParam<float>>(0.0f));
    padWords(kCancel);
    sHud::setupScreen(*blocked);
    frame();
    EXPECT_EQ(heldOf(*blocked), 0.0f);
    // The set-up keeps the value it was given: bit 1 is still set and bit 0 has not joined it.
    EXPECT_EQ(flagsOf(*blocked), 2u);
    EXPECT_EQ(blocked->mHidden, 1);

    Vx::cHudGroup& held = holdSkip(10);
    EXPECT_FLOAT_EQ(heldOf(held), 10.0f);
    // Making this tree current gives the input to the debug menu, although cancel is still down in
    // the pad words.
    Vx::cDebugMenuRoot tree;
    mDebugMenu->setCurrentTree(&tree);
    frame();
    EXPECT_EQ(heldOf(held), 0.0f);
    EXPECT_EQ(held.mHidden, 1);
    // Handed back to the game, the hold starts again.
    mDebugMenu->setFocusReleased(true);
    frame();
    // Counts from 1 again and not from 11: the ten frames before the debug menu opened are lost.
    EXPECT_FLOAT_EQ(heldOf(held), 1.0f);
    // The tree is a local object, so the debug menu must let go of it before the test returns.
    mDebugMenu->setCurrentTree(nullptr);
}

// --- the life gauge

class HudLifeGaugeTest : public HudSetupScreensTest {
protected:
    void SetUp() override {
        HudSetupScreensTest::SetUp();
        mGroup = loadLayout("Param/Hud/GameMain/GaugePlayerHp.json", R"({"Hud": [
            {"Class": "GaugeRect", "mName": "Life"},
            {"Class": "Texture", "mName": "Frame"},
            {"Class": "Texture", "mName": "Ghost"},
            {"Class": "Texture", "mName": "Manpuku"}]})");
        ASSERT_NE(mGroup, nullptr);
    }
    // Looks the widget up by its present name on each call and dereferences the result, so the
    // name must be in the group. The test that renames widgets keeps its own pointers for this
    // reason.
    Vx::tHudBase& widget(const char* name) { return *mGroup->findHudByName(name); }
    float life() { return dynamic_cast<Vx::iHudGauge&>(widget("Life")).mValue.mNow; }
    bool ghostShown() { return (widget("Ghost").mHudF & Vx::tHudBase::HUDF_HIDE) == 0; }

    Vx::cHudGroup* mGroup = nullptr;
};

TEST_F(HudLifeGaugeTest, TheBarsFollowHpAndTheTrailingHp) {
    iChrLife& hp = *addPlayer().getMainLife();
    uint32_t max = 600;
    // Captures max by reference, so assigning max in the loop changes the player's maximum without
    // a new function.
    hp.mHpMaxFunc = [&max] { return max; };
    // The life bar shows the lower of HP and trailing HP over the maximum, and the ghost covers
    // the stretch between the two. With 300 and 450 of 600, life is 0.5 and the ghost starts at
    // 0.5 * 1000 = 500 with the scale 150 / 600 = 0.25; swapping the two values gives the same
    // picture. A trailing HP of 0 hides the ghost and leaves life at HP over maximum. A maximum of
    // 0 must give zeros, not a division by it.
    const struct {
        const char* mName;
        uint32_t mMax;
        float mHp;
        float mGaugeHp;
        float mLife;
        // Width of the bar, which does not grow in proportion to the maximum: 100 HP give 200, but
        // 600 give 1000. The frame around it is wider by a fixed 73.333336.
        float mBar;
        bool mbGhost;
        float mGhostX;
        float mGhostScale;
    } cases[] = {
        {"damage trails", 600, 300, 450, 0.5f, 1000, true, 500, 0.25f},
        {"healing trails", 600, 450, 300, 0.5f, 1000, true, 500, 0.25f},
        {"short bar", 100, 50, 100, 0.5f, 200, true, 100, 0.5f},
        {"no trailing HP", 600, 300, 0, 0.5f, 1000, false, 0, 0},
        {"a maximum of 0", 0, 300, 450, 0.0f, 0, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        max = c.mMax;
        hp.mHp = c.mHp;
        hp.mGaugeHp = c.mGaugeHp;
        // Leaves a loop between 3 and 4 running on the ghost. The handler has to overwrite the
        // current, start and end values, or the loop would carry the ghost away from its place on
        // a later frame.
        widget("Ghost").mPos[0].play(Vx::iEasing::Loop, 10.0f, 0, 0.0f, 3.0f, 4.0f, true);
        setupGaugePlayerHp(*mGroup);
        EXPECT_FLOAT_EQ(life(), c.mLife);
        EXPECT_FLOAT_EQ(widget("Life").mWidth, c.mBar);
        EXPECT_FLOAT_EQ(widget("Frame").mWidth, c.mBar + 73.333336f);
        EXPECT_EQ(ghostShown(), c.mbGhost);
        // A hidden ghost is not checked further, so the two zeros of that case are never compared.
        if (!c.mbGhost) continue;
        Vx::tHudBase& ghost = widget("Ghost");
        EXPECT_FLOAT_EQ(ghost.mWidth, c.mBar);
        EXPECT_FLOAT_EQ(ghost.mPos[0].mCurrent, c.mGhostX);
        EXPECT_FLOAT_EQ(ghost.mPos[0].mStart, c.mGhostX);
        EXPECT_FLOAT_EQ(ghost.mPos[0].mEnd, c.mGhostX);
        EXPECT_EQ(ghost.mPos[0].mMode, Vx::iEasing::Loop) << "the play mode is left";
        EXPECT_FLOAT_EQ(ghost.mScale[0].mCurrent, c.mGhostScale);
        EXPECT_FLOAT_EQ(ghost.mScale[0].mEnd, c.mGhostScale);
    }
}

TEST_F(HudLifeGaugeTest, FullnessAndNoPlayer) {
    // Hidden beforehand, so that the first call can show that it leaves the group alone and the
    // second that it brings the group back.
    mGroup->mHidden = 1;
    setupGaugePlayerHp(*mGroup);
    EXPECT_EQ(mGroup->mHidden, 1) << "no player: nothing";
    EXPECT_FLOAT_EQ(widget("Manpuku").mScale[1].mCurrent, 1.0f);

    addPlayer();
    mSpec->getFood()->mHungry = 0.5f;
    setupGaugePlayerHp(*mGroup);
    EXPECT_EQ(mGroup->mHidden, 0);
    // Start and end are set along with the current value, so an easing step cannot move the scale
    // away from the fullness.
    const Vx::cEasing<float>& fullness = widget("Manpuku").mScale[1];
    EXPECT_FLOAT_EQ(fullness.mCurrent, 0.5f);
    EXPECT_FLOAT_EQ(fullness.mStart, 0.5f);
    EXPECT_FLOAT_EQ(fullness.mEnd, 0.5f);
}

// The handler keeps the widgets it found between frames: each change of the group's list or of
// a listed name is seen on the next frame.
TEST_F(HudLifeGaugeTest, WidgetsFoundFollowTheList) {
    addPlayer();
    setupGaugePlayerHp(*mGroup);
    Vx::tHudBase* first = &widget("Frame");
    // Writes 1 + 73.33 into the frame the handler finds; the others keep a mark.
    const auto written = [this](Vx::tHudBase* frame) {
        // The -1 is a mark. The handler writes a positive width to the frame it finds, so a width
        // still negative afterwards means that this widget was not the one used.
        frame->mWidth = -1.0f;
        setupGaugePlayerHp(*mGroup);
        return frame->mWidth > 0.0f;
    };
    ASSERT_TRUE(written(first));

    // The handler may hold a pointer to this widget from the call before, and the new name must
    // make it drop that pointer.
    first->setName("OldFrame");
    EXPECT_FALSE(written(first)) << "renamed away";
    Vx::tHudBase* added = Vx::cHudCreatorGroup(Vx::hashString("Texture"), mGroup, 1).create();
    ASSERT_NE(added, nullptr);
    added->setName("Frame");
    EXPECT_TRUE(written(added)) << "added later";
    // Two widgets are now called Frame. The one earlier in the list wins, although the handler was
    // using the later one a frame ago.
    first->setName("Frame");
    EXPECT_TRUE(written(first)) << "renamed back: the first of the name again";
    EXPECT_FALSE(written(added));

    // Goes round setName, so the change cannot be noticed through that call; the handler must
    // still see that the widget it kept no longer has the name.
    first->mName = "Written";
    EXPECT_TRUE(written(added)) << "a name written directly drops the widget";
    // The other widget is called Written at this point, so no Frame is left and the handler must
    // not write through the pointer it kept.
    added->kill();
    mGroup->removeDeadWidgets();
    EXPECT_FALSE(written(added)) << "taken off the list";
    // Not finding a Frame must not be remembered for good: the name is back, and the next call
    // finds it.
    first->setName("Frame");
    EXPECT_TRUE(written(first));
}

// --- the enchantment grid

class HudEnchantGridTest : public HudSetupScreensTest {
protected:
    // Fills the item list with one weapon of category 3 and the given number of enchantments of
    // category 5, then loads the layout. The handler is not run yet, so the grid record does not
    // exist until the caller runs it. mpRoot and mpSelect are pointed at the widgets of the newest
    // group.
    Vx::cHudGroup& makeGrid(int items) {
        cSpecDb& db = *mSpec->getDb();
        // A weapon among them takes no cell.
        const std::string batch = std::to_string(mBatch++);
        db.insertItem(std::make_unique<cDbItem>(db.registDatabase(makeDatabaseEntry(3, "Sword" + batch, 0)),
                                                db.newHandle()));
        for (int i = 0; i < items; ++i) {
            iDatabase* entry = db.registDatabase(
                makeDatabaseEntry(5, "Enchant" + batch + "_" + std::to_string(i), static_cast<uint16_t>(i)));
            db.insertItem(std::make_unique<cDbItem>(entry, db.newHandle()));
        }
        Vx::cHudGroup* group = loadLayout("Param/Hud/Pause/EquipPlaneEnchant.json", R"({"Hud": [
            {"Class": "Texture", "mName": "Root"},
            {"Class": "Texture", "mName": "Select"}]})");
        mpRoot = group->findHudByName("Root");
        mpSelect = group->findHudByName("Select");
        return *group;
    }
    // The grid stores widget ids and not pointers, so a cell is looked up in the group each time.
    // A missing record or an index past the last cell is an error of the test.
    static Vx::tHudBase* cell(const Vx::cHudGroup& group, size_t index) {
        return group.findHudById(cEquipEnchantGrid::find(group)->mCells.at(index).mCellId);
    }
    // One frame of the handler with these repeat bits.
    void press(Vx::cHudGroup& group, uint32_t repeat) {
        // The first word, for held buttons, stays 0: the cursor moves on repeat bits alone.
        padWords(0, repeat);
        setupEquipPlaneEnchant(group);
    }

    Vx::tHudBase* mpRoot = nullptr;
    Vx::tHudBase* mpSelect = nullptr;
    int mBatch = 0;
};

// Separate bits, so two directions can be combined in one frame.
constexpr uint32_t kUp = 1u << 15, kDown = 1u << 16, kLeft = 1u << 17, kRight = 1u << 18;

TEST_F(HudEnchantGridTest, TheFirstFrameLaysOutOneCellPerEnchantment) {
    Vx::cHudGroup& group = makeGrid(5);
    sHud::setupScreen(group);
    const cEquipEnchantGrid* grid = cEquipEnchantGrid::find(group);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->mCells.size(), 5u);
    // Four cells to a row, with the pitch equal to the cell width of 85.333336. Cell 3 lies at 3 *
    // 85.333336 = 256, and cell 4 starts the second row, which is lower and so has a negative y.
    const float positions[][2] = {{0, 0}, {85.333336f, 0}, {170.66667f, 0}, {256, 0}, {0, -85.333336f}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Vx::tHudBase* c = cell(group, i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getParent(), mpRoot);
        EXPECT_FLOAT_EQ(c->mPos[0].mCurrent, positions[i][0]);
        EXPECT_FLOAT_EQ(c->mPos[1].mCurrent, positions[i][1]);
        // The cell is put in its place at once and does not slide there.
        EXPECT_FALSE(c->mPos[0].isActive());
        EXPECT_FLOAT_EQ(c->mWidth, 85.333336f);
        Vx::tHudBase* icon = group.findHudById(grid->mCells[i].mIconId);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getParent(), c);
        EXPECT_FLOAT_EQ(icon->mWidth, 32.0f);
        // The icon's priority is one below that of its cell, so the two are never level in the
        // drawing order.
        EXPECT_EQ(icon->DrawPriority + 1, c->DrawPriority);
        // Goes from the stored handle back to the item, which proves that the weapon inserted
        // first was passed over.
        EXPECT_EQ(mSpec->getDb()->findItemByHandle(grid->mCells[i].mItemHandle)->getDatabase()->getCategory(),
                  5);
    }
    // The cursor starts on cell 0, which pulses, with the ring on it.
    EXPECT_EQ(grid->mCursor, 0);
    EXPECT_EQ(cell(group, 0)->mScale[0].mMode, Vx::iEasing::Loop);
    EXPECT_FLOAT_EQ(cell(group, 0)->mScale[1].mEnd, 1.1f);
    // The ring is made a child of the cell, so it takes its place from the cell and needs no
    // position of its own.
    EXPECT_EQ(mpSelect->getParent(), cell(group, 0));
    // The ring grows from 1.2 to 1.5 while it fades from 1 to 0, in Repeat mode, whereas the cell
    // pulses in Loop mode.
    EXPECT_EQ(mpSelect->mScale[0].mMode, Vx::iEasing::Repeat);
    EXPECT_FLOAT_EQ(mpSelect->mScale[0].mStart, 1.2f);
    EXPECT_FLOAT_EQ(mpSelect->mScale[0].mEnd, 1.5f);
    EXPECT_FLOAT_EQ(mpSelect->mAlpha.mStart, 1.0f);
    EXPECT_FLOAT_EQ(mpSelect->mAlpha.mEnd, 0.0f);
    EXPECT_FLOAT_EQ(mpSelect->mAlpha.mDuration, 60.0f);
}

TEST_F(HudEnchantGridTest, TheCursorWrapsInFullRowsAndThePartialLastRow) {
    // Left and right wrap within the row, up and down stop at the edge. With five items, right
    // from 3 goes to 0, while cell 4 is alone in its row and stays. Down from 3 has no cell below
    // it and lands on the last one, 4. With eight items, up from 2 and down from 7 stay. Down and
    // right together from 1 go by 5 to 6.
    const struct {
        int mItems;
        uint16_t mFrom;
        uint32_t mRepeat;
        uint16_t mTo;
    } cases[] = {
        {5, 4, kRight, 4}, {5, 4, kLeft, 4}, {5, 4, kUp, 0},   {5, 3, kDown, 4}, {5, 3, kRight, 0},
        {5, 0, kLeft, 3},  {8, 4, kLeft, 7}, {8, 7, kDown, 7}, {8, 2, kUp, 2},   {8, 1, kDown | kRight, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.mItems << " items, from " << c.mFrom << " by 0x" << std::hex << c.mRepeat);
        // Without this the enchantments of the earlier cases would still be in the list and add
        // cells to the new grid.
        mSpec->getDb()->clearItems();
        Vx::cHudGroup& group = makeGrid(c.mItems);
        // The first run creates the record and puts the cursor on 0, so the starting cell can be
        // written only after it.
        setupEquipPlaneEnchant(group);
        cEquipEnchantGrid::find(group)->mCursor = c.mFrom;
        press(group, c.mRepeat);
        EXPECT_EQ(cEquipEnchantGrid::find(group)->mCursor, c.mTo);
    }
}

// The old cell eases back to 1, the new one pulses and the ring follows; no input or input the
// debug menu holds changes nothing.
TEST_F(HudEnchantGridTest, AMoveHandsTheHighlightOn) {
    Vx::cHudGroup& group = makeGrid(5);
    setupEquipPlaneEnchant(group);
    // Just one axis is moved off 1, so that the two axes show both ways back: axis 0 eases from
    // 1.05 to 1, axis 1 is already there and stops.
    cell(group, 0)->mScale[0].mCurrent = 1.05f;

    press(group, 0);
    EXPECT_EQ(mpSelect->getParent(), cell(group, 0));
    Vx::cDebugMenuRoot tree;
    mDebugMenu->setCurrentTree(&tree);
    press(group, kRight);
    EXPECT_EQ(cEquipEnchantGrid::find(group)->mCursor, 0);
    // Gives the input back for the next press and drops the local tree before it goes out of
    // scope.
    mDebugMenu->setCurrentTree(nullptr);

    press(group, kRight);
    EXPECT_EQ(cEquipEnchantGrid::find(group)->mCursor, 1);
    const Vx::cEasing<float>& back = cell(group, 0)->mScale[0];
    EXPECT_EQ(back.mMode, Vx::iEasing::Normal);
    EXPECT_FLOAT_EQ(back.mDuration, 15.0f);
    EXPECT_EQ(back.mKind, 2);
    EXPECT_FLOAT_EQ(back.mParam, 3.0f);
    // The way back starts from the scale the cell had at that moment, not from the top of the
    // pulse, so the cell does not jump.
    EXPECT_FLOAT_EQ(back.mStart, 1.05f);
    EXPECT_FLOAT_EQ(back.mEnd, 1.0f);
    EXPECT_FALSE(cell(group, 0)->mScale[1].isActive()) << "already 1: stopped";
    EXPECT_FLOAT_EQ(cell(group, 0)->mScale[1].mCurrent, 1.0f);
    const Vx::cEasing<float>& pulse = cell(group, 1)->mScale[1];
    EXPECT_EQ(pulse.mMode, Vx::iEasing::Loop);
    EXPECT_FLOAT_EQ(pulse.mDuration, 30.0f);
    EXPECT_EQ(pulse.mKind, 3);
    EXPECT_FLOAT_EQ(pulse.mParam, -1.0f);
    EXPECT_FLOAT_EQ(pulse.mStart, 1.0f);
    EXPECT_FLOAT_EQ(pulse.mEnd, 1.1f);
    EXPECT_EQ(mpSelect->getParent(), cell(group, 1));
}

// A screen command of the same layout keeps the item it shows as the group's user object; the
// grid keeps its record apart, so the group going deletes only the record.
TEST_F(HudEnchantGridTest, TheGridLeavesTheUserObjectAlone) {
    Vx::cHudGroup& group = makeGrid(2);
    cDbItem* shown = mSpec->getDb()->getItem(0);
    // The screen command sets the item it shows (none here: slot 0 holds no equipment); the
    // item is put there after it, as a command showing it would have.
    sHud::callScreenCommand(group, 0, 0, 0);
    group.setGuideCursor(shown);
    sHud::setupScreen(group);
    frame();
    EXPECT_EQ(group.getGuideCursor(), shown);
    ASSERT_NE(cEquipEnchantGrid::find(group), nullptr);
    // The set-up and the frame ran the handler twice but left one record: later runs use the one
    // they find.
    EXPECT_EQ(group.mOwnedObjects.size(), 1u);
    // This removes the group, so the reference to it must not be used below. The item belongs to
    // the item list and has to survive.
    mFrameworkHud->clearList(1);
    EXPECT_EQ(mSpec->getDb()->getItem(0), shown);
    // Reads through the kept pointer, which works only if the item was not deleted with the group.
    EXPECT_EQ(shown->getHandle(), mSpec->getDb()->getItem(0)->getHandle());
}

TEST_F(HudEnchantGridTest, WithoutEnchantmentsNoCellIsTouchedAndTheRingHides) {
    // The list still holds the weapon, so it is not empty; there is just nothing in it that takes
    // a cell.
    Vx::cHudGroup& group = makeGrid(0);
    const size_t widgets = group.getWidgetCount();
    setupEquipPlaneEnchant(group);
    // A move with no cells has no row to wrap in and no cell to highlight. The record is still
    // made, with an empty list.
    press(group, kRight | kDown);
    ASSERT_NE(cEquipEnchantGrid::find(group), nullptr);
    EXPECT_TRUE(cEquipEnchantGrid::find(group)->mCells.empty());
    EXPECT_EQ(group.getWidgetCount(), widgets);
    EXPECT_NE(mpSelect->mHudF & Vx::tHudBase::HUDF_HIDE, 0u);
}

// --- button guides

TEST_F(HudSetupScreensTest, GuidesNameTheButtonsOfTheDeviceInUse) {
    Vx::cHudGroup* cooking = loadLayout("Param/Hud/Home/CookingTop.json", R"({"Hud": [
        {"Class": "Font", "mName": "ResetGuide"}]})");
    auto& guide = dynamic_cast<Vx::tHudFont&>(*cooking->findHudByName("ResetGuide"));
    // Two tags in one text show that a call changes one of them at most.
    guide.setText("~System4Button~ Reset ~System4Button~");
    // The steps build on each other, as the text is not reset in between. Pad 0 needs two calls to
    // turn both tags into ~ClothButton~, pads 2 and 255 turn one back each, and pad 1 then finds
    // nothing left to change.
    const struct {
        uint8_t mPad;
        const char* mText;
    } steps[] = {
        {0, "~ClothButton~ Reset ~System4Button~"},   {0, "~ClothButton~ Reset ~ClothButton~"},
        {2, "~System4Button~ Reset ~ClothButton~"},   {255, "~System4Button~ Reset ~System4Button~"},
        {1, "~System4Button~ Reset ~System4Button~"},
    };
    for (const auto& step : steps) {
        activatePad(step.mPad);
        setupCookingTop(*cooking);
        EXPECT_EQ(guide.getText(), step.mText) << int(step.mPad);
    }
}

TEST_F(HudSetupScreensTest, TheTravelScreenShowsTheCompletedTravels) {
    mSpec->getEvent()->mTravelPoints = 37;
    Vx::cHudGroup* travel = loadLayout("Param/Hud/WorldMap/TravelComplete.json", R"({"Hud": [
        {"Class": "Font", "mName": "Value"},
        {"Class": "Font", "mName": "GuideHighSpeed"},
        {"Class": "Font", "mName": "GuideCollecting"}]})");
    auto& high = dynamic_cast<Vx::tHudFont&>(*travel->findHudByName("GuideHighSpeed"));
    auto& collect = dynamic_cast<Vx::tHudFont&>(*travel->findHudByName("GuideCollecting"));
    // The two guides use different pairs of tags that overlap: ~System3Button~ is what one starts
    // from and what the other ends on. Each guide must be changed by its own pair, or the second
    // would end up as ~ClothButton~ too.
    high.setText("~System3Button~");
    collect.setText("~System4Button~");
    activatePad(0);
    sHud::setupScreen(*travel);
    EXPECT_EQ(dynamic_cast<Vx::tHudFont&>(*travel->findHudByName("Value")).getText(), "37");
    EXPECT_EQ(high.getText(), "~ClothButton~");
    EXPECT_EQ(collect.getText(), "~System3Button~");
    // Changed after the set-up to show that the callback reads the number again on the next frame
    // and does not keep the 37.
    mSpec->getEvent()->mTravelPoints = 38;
    frame();
    EXPECT_EQ(dynamic_cast<Vx::tHudFont&>(*travel->findHudByName("Value")).getText(), "38");
}

}  // namespace
}  // namespace yoha::test
