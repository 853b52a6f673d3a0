// The HUD tree driven as a developer drives it: the top page, the editor's own lines (place,
// pick, groups, widgets, saving), the matrix-fix page and the font page, on real groups loaded
// from layout text, with synthetic pad, keyboard and mouse words, the debug print captured and
// the debug primitives recorded.
#include <gtest/gtest.h>

#include <picojson.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../file/FileTestSupport.h"
#include "debug/cDebugMenu.h"
#include "debug/cDebugMenuItem.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "device/Window.h"
#include "framework/input/InputTestSupport.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/tCamera.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudDmFix.h"
#include "widget/cHudDmFont.h"
#include "widget/cHudDmParam.h"
#include "widget/cHudDmTop.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace yoha::test {
namespace {

using Vx::cHudDmFix;
using Vx::cHudDmParam;
using Vx::cHudDmTop;
using Vx::cHudGroup;
using Vx::tHudBase;
using Vx::Vec2;
using Vx::Vec3;

constexpr uint32_t kLeft = Vx::cDebugMenu::kPadLeft;
constexpr uint32_t kRight = Vx::cDebugMenu::kPadRight;
constexpr uint32_t kOk = Vx::cPadButton::kOk;
constexpr uint32_t kCancel = Vx::cPadButton::kCancel;
// The function keys' codes run on from F1, so F11 lies ten above it.
constexpr int32_t kF11 = Vx::sKeyboard::KEY_F1 + 10;

// The developer switch on for the fixture's life (the HUD manager builds its tree with it).
struct DevelopSwitch {
    // The initializer runs before the constructor's body, so this holds the switch as it was
    // before the fixture turned it on.
    bool mWas = Vx::gAppSetup.mbDevelop;
    DevelopSwitch() { Vx::gAppSetup.mbDevelop = true; }
    ~DevelopSwitch() { Vx::gAppSetup.mbDevelop = mWas; }
};

// Compares within 0.001 on each axis, for vectors that went through matrix arithmetic; the label
// tells apart several checks in one test.
void expectVec(const Vec3& v, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(v.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(v.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(v.z, want.z, 1e-3f) << what;
}

// Drops the fourth component, so that a matrix row can be compared with a camera axis.
Vec3 rowOf(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}

// Runs the real managers as plain members and feeds them input by writing their state: pad words
// for one frame, keys and mouse until they are changed again. Pages are driven either through the
// tree with frame(), or made on the stack and called directly when a test needs no tree.
class HudTreePagesTest : public FileFixture {
protected:
    HudTreePagesTest() : FileFixture(1) {}
    void SetUp() override {
        FileFixture::SetUp();
        // The text is appended, not replaced, so a check on what one call prints has to empty
        // mPrinted first, as printedLine does.
        Vx::debug_print::setCapture([this](uint32_t, const char* text) { mPrinted += text; });
    }
    void TearDown() override {
        // The capture holds a pointer to this fixture, so it has to be dropped before the fixture
        // goes.
        Vx::debug_print::setCapture(nullptr);
        FileFixture::TearDown();
    }

    // A group of the list loaded from the widgets' layout objects, every widget stepped once so
    // that its matrices are built.
    cHudGroup* layout(uint32_t list, const std::string& widgets, cHudGroup* into = nullptr) {
        // Without a group to fill, a new one is added to the list, after the group each list
        // already has; a first group has to be passed in to be filled.
        cHudGroup* group = into ? into : mHud.createGroup(list).get();
        picojson::value root;
        // The widgets come as bare objects separated by commas; the array brackets and the
        // enclosing root are added here.
        const std::string error = picojson::parse(root, "{\"Huds\": [" + widgets + "], \"_e\": 0}");
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(group->loadJsonRoot(root, "fixture"));
        stepAll(*group);
        return group;
    }
    static void stepAll(cHudGroup& group) {
        for (tHudBase* w : group.copyWidgets()) {
            w->updateA();
            w->updateC();
        }
    }
    // One step of the debug menus with this frame's pad words, then the words cleared.
    void frame(uint32_t held = 0, uint32_t pressed = 0, uint32_t repeat = 0) {
        // The merged pad is written directly, so no device is polled. The three words are
        // independent: a held direction that also repeats has to be given in both, as the Ctrl
        // stepping test does.
        Vx::cPadButton& merged = mPad.getMerged();
        merged.mData = held;
        merged.mTrigger = pressed;
        merged.mRepeat = repeat;
        mMenu.update();
        // Without this a press would still stand in the next frame and be taken twice.
        merged.mData = merged.mTrigger = merged.mRepeat = 0;
    }
    // Sets a key's state until the next call for the same key. frame() doesn't reset it, so a test
    // releases the key itself, or a trigger would act again on the following step.
    void key(int32_t code, bool held, bool pressed = false) {
        Vx::cKey& k = mKeyboard.getOrCreateKey(code);
        k.mDown = held ? 1 : 0;
        k.mTrigger = pressed ? 1 : 0;
    }
    // Types the text one character a frame, the tree stepping each frame.
    void type(const std::string& text) {
        for (const char c : text) {
            // The message only queues up the character; the keyboard's update makes it this
            // frame's text, and the tree's step then lets the page read it. The three calls have
            // to keep this order.
            mKeyboard.handleMessage(Zarnik::WINDOW_MESSAGE_CHAR, static_cast<uint64_t>(c), 0);
            mKeyboard.update();
            frame();
        }
        mKeyboard.update();  // the next frame types nothing
    }
    // The state stays until the next call, so a button or a motion set once acts on every
    // following frame.
    void mouse(uint32_t buttons, Vec2 position = {}, Vec2 motion = {}) {
        mCameras.setMouseState(buttons, position, motion);
    }

    Vx::cDebugMenuRoot& tree() { return *mHud.getDebugRoot(); }
    // The cast holds because the first page of the tree is the top page, which stays even when the
    // tree is closed.
    cHudDmTop& top() { return *static_cast<cHudDmTop*>(tree().getPages().front().get()); }
    // Opens the tree and, with decide on the top page's line, the page that line opens.
    Vx::cDebugMenu& openFromTop(int32_t line) {
        // Expects the top page to be the only one open, since the decide press goes to whichever
        // page is on top. The step before it lets the tree start up without input.
        tree().setActive(true);
        frame();
        top().setCursor(line);
        frame(0, kOk);
        frame();  // the new page's first, fresh step
        return *tree().getTopPage();
    }
    cHudDmParam& openEditor() { return static_cast<cHudDmParam&>(openFromTop(cHudDmTop::LINE_PARAMETER)); }

    // Draws one line of a page outside the tree's own drawing and returns what it printed.
    // Whatever was captured before is lost.
    std::string printedLine(Vx::cDebugMenu& page, int32_t line, bool isCursor = false) {
        mPrinted.clear();
        page.drawItem(*page.getItem(static_cast<size_t>(line)), isCursor, 0xFFFFFFFFu);
        return mPrinted;
    }
    std::vector<const Vx::iPrim*> queued() const {
        std::vector<const Vx::iPrim*> out;
        for (const auto& q : mPrims.getQueued()) out.push_back(q.mpPrim);
        return out;
    }

    // Has to stand before mHud: members are made in the order of their declaration, so the switch
    // is on when the HUD manager builds its tree, and it is put back only after the manager has
    // gone.
    DevelopSwitch mDevelop;
    input::FixedTimer mTime;
    Vx::sKeyboard mKeyboard;
    Vx::sPad mPad;
    Vx::sMouseWindows mMouse;
    Vx::sPrim mPrims;
    Vx::sCamera mCameras{1280, 720};
    Vx::sTask mTasks{1};
    Vx::sDebugMenu mMenu;
    Vx::sHud mHud;
    std::string mPrinted;
};

// --- the top page ---

TEST_F(HudTreePagesTest, TopPageCountsStepsBaseSizeAndTogglesTheChosenManagerFlag) {
    // The title expects nine groups: the first group of each of the eight lists, and the one made
    // here with its two widgets.
    layout(3, R"({"Class": "Base"}, {"Class": "Base"})");
    tree().setActive(true);
    frame();
    frame();
    EXPECT_EQ(top().mTitle, "HudMenu Group:9, Hud:2");

    top().setCursor(cHudDmTop::LINE_BASE_SIZE);
    // The size has two values, so a step either way from 0 gives 1 and the next one wraps back to
    // 0.
    const struct {
        uint32_t repeat;
        uint8_t size;
    } sizes[] = {{kRight, 1}, {kRight, 0}, {kLeft, 1}, {kLeft, 0}};
    for (const auto& s : sizes) {
        frame(0, 0, s.repeat);
        EXPECT_EQ(mHud.m1080Mode, s.size);
    }
    EXPECT_EQ(printedLine(top(), cHudDmTop::LINE_BASE_SIZE), "BaseSize : 0/1 1280x720\n");

    top().setCursor(cHudDmTop::LINE_MANAGER_FLAG);
    // Left and right only move the choice on this line; decide flips the chosen flag. The choice
    // starts at Hide, so this sets Hide alone.
    frame(0, kOk);
    EXPECT_EQ(mHud.mGlobalFlags, Vx::sHud::kGlobalHide);
    frame(0, 0, kRight);
    // Flips the second flag and leaves Hide set, so both are on and the line lists both, followed
    // by the current choice.
    frame(0, kOk);
    EXPECT_EQ(mHud.mGlobalFlags, Vx::sHud::kGlobalHide | Vx::sHud::kGlobalHideTexts);
    EXPECT_EQ(printedLine(top(), cHudDmTop::LINE_MANAGER_FLAG), "ManagerFlag : Hide,HideLanguage, << HideLanguage\n");
    frame(0, 0, kRight);
    // The step before wrapped the choice from the second flag to the first, so this press clears
    // Hide and the other flag stays.
    frame(0, kOk);
    EXPECT_EQ(mHud.mGlobalFlags, Vx::sHud::kGlobalHideTexts) << "the choice wrapped back to Hide";
}

TEST_F(HudTreePagesTest, TopPageOpensEachPageAndCancelThereLeavesTheTreeClosedWithItsPage) {
    // The page opened by each line, with its type, its title and the number of lines it has before
    // any widget is selected.
    const struct {
        int32_t line;
        uint32_t typeId;
        const char* title;
        size_t lines;
    } cases[] = {
        {cHudDmTop::LINE_PARAMETER, cHudDmParam::kTypeId, "HudMenu Parameter", cHudDmParam::LINE_COUNT},
        {cHudDmTop::LINE_FIX, cHudDmFix::kTypeId, "HudMenu MatrixFix", cHudDmFix::LINE_COUNT},
        {cHudDmTop::LINE_FONT, Vx::cHudDmFont::kTypeId, "HudMenu Font", 12},
    };
    for (const auto& c : cases) {
        Vx::cDebugMenu& page = openFromTop(c.line);
        EXPECT_EQ(page.getTypeId(), c.typeId) << c.title;
        EXPECT_EQ(page.mTitle, c.title);
        EXPECT_EQ(page.getItemCount(), c.lines) << c.title;
        EXPECT_EQ(tree().getPages().size(), 2u) << c.title;
        // The page is gone after one more step without input. The cancel must not reach the top
        // page as well, or the tree would close.
        frame(0, kCancel);
        frame();
        EXPECT_EQ(tree().getPages().size(), 1u) << c.title << ": cancel goes back to the top page";
        EXPECT_TRUE(tree().isActive());
    }
    // A page's type id is the hash of its qualified class name, so renaming the class changes the
    // id.
    EXPECT_EQ(Vx::hashString("Vx::cHudDmParam"), cHudDmParam::kTypeId);
    // Only the top page is left after the loop, so this cancel is its own.
    frame(0, kCancel);
    frame();
    EXPECT_FALSE(tree().isActive()) << "cancel on the top page closes the tree";
    EXPECT_EQ(tree().getPages().size(), 1u) << "and keeps the top page";
}

// --- the editor: place and pick ---

TEST_F(HudTreePagesTest, CtrlPickTakesTheSmallestPriorityNumberThenTheNearestCentre) {
    // Two 200 x 200 widgets at x 300 and 350 overlap between 250 and 400.
    const struct {
        // All four mouse positions lie in the overlap, so both widgets are hit. With equal
        // priorities the distance decides: at 320 A is 20 away across and B 30, at 340 it is 40
        // against 10. At 390 B is nearer, 40 against 90, yet A wins with -1 against 0; at 260 A is
        // nearer, yet B wins with 2 against 5.
        const char* what;
        int32_t priorityA;
        int32_t priorityB;
        float mouseX;
        int16_t winner;
    } cases[] = {
        {"equal priority, nearer A", 0, 0, 320.0f, 0},
        {"equal priority, nearer B", 0, 0, 340.0f, 1},
        {"A in front although farther", -1, 0, 390.0f, 0},
        {"B in front although farther", 5, 2, 260.0f, 1},
    };
    cHudDmParam& page = openEditor();
    for (const auto& c : cases) {
        // Empties the list of the previous round's group, so that the new one is at place 1 again.
        mHud.clearList(2);
        const std::string widget = R"({"Class": "Base", "WH": "200,200", "Position": ")";
        // The shared fragment ends inside the opened Position string; each widget goes on with its
        // own coordinates and closes it.
        cHudGroup* group = layout(2, widget + "300,300,0\", \"DrawPriority\": \"" + std::to_string(c.priorityA) +
                                         "\", \"mName\": \"A\"}, " + widget + "350,300,0\", \"DrawPriority\": \"" +
                                         std::to_string(c.priorityB) + "\", \"mName\": \"B\"}");
        // Drops what earlier frames queued, so that the outline found below belongs to this
        // round's pick.
        mPrims.endFrame();
        key(Vx::sKeyboard::KEY_CTRL, true);
        mouse(Vx::sCamera::BUTTON_LEFT_PRESSED, {c.mouseX, 310.0f});
        frame();
        // The press is taken back before the next round, which lays out its widgets first and must
        // not pick with an old click.
        mouse(0, {c.mouseX, 310.0f});
        key(Vx::sKeyboard::KEY_CTRL, false);
        EXPECT_EQ(page.mCategory, 2) << c.what;
        // Place 0 is the list's own first group, so the laid out one is at 1.
        EXPECT_EQ(page.mGroupPos, 1) << c.what;
        EXPECT_EQ(page.mHudPos, c.winner) << c.what;
        EXPECT_EQ(page.getSelected(), group->getHud(static_cast<size_t>(c.winner))) << c.what;
        // A selection adds the widget's own lines after the editor's; a plain Base widget brings
        // 18. The number changes when that widget gains or loses a debug line.
        EXPECT_EQ(page.getItemCount(), cHudDmParam::LINE_COUNT + 18u) << c.what << ": the widget's lines";
        // The winner's quad is outlined in yellow.
        const Vx::cPrim2QuadWire* wire = nullptr;
        // Keeps the last wire quad in the queue; other primitives may be queued along with it.
        for (const Vx::iPrim* p : queued()) {
            if (const auto* w = dynamic_cast<const Vx::cPrim2QuadWire*>(p)) wire = w;
        }
        ASSERT_NE(wire, nullptr) << c.what;
        // The top byte is the alpha and is left out, so only the colour itself is checked.
        EXPECT_EQ(wire->mColor.value & 0x00FFFFFFu, 0xFFFF00u);
        // Corners 0 and 3 lie on opposite sides, so the mean of their x is the widget's centre:
        // 300 for A and 350 for B.
        const float centre = (wire->mCorners[0].x + wire->mCorners[3].x) * 0.5f;
        EXPECT_NEAR(centre, c.winner == 0 ? 300.0f : 350.0f, 1e-3f) << c.what;
    }
}

TEST_F(HudTreePagesTest, CtrlLeftAndRightStepThroughTheGroupAndWrap) {
    cHudGroup* group = layout(4, R"({"Class": "Base"}, {"Class": "Base"}, {"Class": "Base"})");
    cHudDmParam& page = openEditor();
    page.select(group->getHud(2));
    ASSERT_EQ(page.mHudPos, 2);
    key(Vx::sKeyboard::KEY_CTRL, true);
    // Ctrl stays down from the line above, which makes the direction step through the widgets
    // instead of changing the cursor's line.
    frame(kRight, 0, kRight);
    EXPECT_EQ(page.mHudPos, 0) << "right on the last wraps to the first";
    EXPECT_EQ(page.mHighlight, 1.0f);
    frame(kLeft, 0, kLeft);
    EXPECT_EQ(page.mHudPos, 2) << "left on the first wraps to the last";
    frame(kLeft, 0, kLeft);
    key(Vx::sKeyboard::KEY_CTRL, false);
    // The place moved in the step before; this one, with Ctrl released, lets the page's widget
    // lines catch up with it.
    frame();
    EXPECT_EQ(page.mHudPos, 1);
    EXPECT_EQ(page.getSelected(), group->getHud(1)) << "the lines follow the place";

    // Stepping an empty group changes nothing.
    page.mCategory = 5;
    // The first group of list 5, to which this test adds no widgets.
    page.mGroupPos = 0;
    page.mHudPos = 0;
    page.mHighlight = 0.0f;
    // The highlight was set to 0 above and a step that lands would raise it to 1, so its staying
    // at 0 shows that nothing was selected.
    page.selectHud(1);
    EXPECT_EQ(page.mHudPos, 0);
    EXPECT_EQ(page.mHighlight, 0.0f);
}

TEST_F(HudTreePagesTest, CategoryAndGroupStepsResetThePlacesBelowThem) {
    layout(6, R"({"Class": "Base"})");
    layout(6, R"({"Class": "Base"})");  // list 6 holds three groups
    // This page isn't in the tree, so the opening call the tree would make is made by hand.
    cHudDmParam page;
    page.onOpen();
    // Categories wrap within 0 to 7 and the groups of list 6 within 0 to 2. A category step also
    // puts the group back to 0, as from 6 with group 2 to 7 with group 0.
    const struct {
        const char* what;
        int32_t line;
        int32_t step;
        uint8_t category;
        uint16_t group;
        uint8_t categoryAfter;
        uint16_t groupAfter;
    } cases[] = {
        {"category up", cHudDmParam::LINE_CATEGORY, 1, 6, 2, 7, 0},
        {"category past 7", cHudDmParam::LINE_CATEGORY, 1, 7, 0, 0, 0},
        {"category below 0", cHudDmParam::LINE_CATEGORY, -1, 0, 0, 7, 0},
        {"group down", cHudDmParam::LINE_GROUP, -1, 6, 2, 6, 1},
        {"group past the last", cHudDmParam::LINE_GROUP, 1, 6, 2, 6, 0},
        {"group below 0", cHudDmParam::LINE_GROUP, -1, 6, 0, 6, 2},
    };
    for (const auto& c : cases) {
        page.mCategory = c.category;
        page.mGroupPos = c.group;
        // Some place other than 0, so that the reset shows; it needn't exist in the group.
        page.mHudPos = 3;
        page.setCursor(c.line);
        // Hands the step to the page directly, with no decide; execute then applies it to the
        // cursor's line.
        page.setInput(c.step, false);
        page.execute();
        EXPECT_EQ(page.mCategory, c.categoryAfter) << c.what;
        EXPECT_EQ(page.mGroupPos, c.groupAfter) << c.what;
        EXPECT_EQ(page.mHudPos, 0) << c.what;
    }
}

// --- the editor: groups and widgets ---

TEST_F(HudTreePagesTest, CreatedGroupLivesWhileEmptyUntilTheTreeCloses) {
    cHudDmParam& page = openEditor();
    page.mCategory = 3;
    page.setCursor(cHudDmParam::LINE_CREATE);
    frame(0, kOk);
    const auto& groups = mHud.getGroups(3);
    ASSERT_EQ(groups.size(), 2u);
    // The editor moves on to the group it made: place 0 is the list's first group, place 1 the new
    // one.
    EXPECT_EQ(page.mGroupPos, 1);
    cHudGroup* made = groups[1].get();
    EXPECT_GT(made->getId(), groups[0]->getId());
    // With automatic deletion off, the manager's updates below leave the group alone although it
    // has no widgets.
    EXPECT_EQ(made->mAutoDelete, 0);
    mHud.update();
    mHud.update();
    EXPECT_EQ(mHud.getGroups(3).size(), 2u) << "empty, kept while the tree is open";

    // Closing the tree hands every group but the lists' first ones back to the manager.
    tree().setActive(false);
    EXPECT_EQ(mHud.getGroups(3).size(), 2u) << "removed by the manager's next update, not by the page";
    // The group is removed from its list here, so the raw pointer taken above must not be used
    // after this.
    mHud.update();
    EXPECT_EQ(mHud.getGroups(3).size(), 1u);
    // The first group of each list is exempt from the handing back; otherwise its list would be
    // left with none.
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        EXPECT_EQ(mHud.getGroups(list).size(), 1u) << list;
        EXPECT_EQ(mHud.getGroups(list).front()->mAutoDelete, 0) << list << ": the first group stays";
    }

    // Leaving the editor by cancel, with the tree still open, hands them back as well.
    tree().setActive(true);
    frame();
    // Closing the tree keeps the open pages, so the reference to the editor still holds after
    // reopening.
    ASSERT_EQ(tree().getTopPage(), &page) << "the editor was still open when the tree closed";
    cHudDmParam& again = page;
    again.mCategory = 0;
    again.setCursor(cHudDmParam::LINE_CREATE);
    frame(0, kOk);
    ASSERT_EQ(mHud.getGroups(0).size(), 2u);
    again.setCursor(cHudDmParam::LINE_CATEGORY);
    // This takes the editor out of the tree and deletes it, so neither reference to it may be used
    // from here on.
    frame(0, kCancel);
    frame();
    ASSERT_TRUE(tree().isActive());
    EXPECT_EQ(tree().getPages().size(), 1u);
    mHud.update();
    EXPECT_EQ(mHud.getGroups(0).size(), 1u);
}

TEST_F(HudTreePagesTest, PresetLineMakesKnownClassesAfterThePlaceAndDeletesTheSelection) {
    cHudDmParam& page = openEditor();
    page.mCategory = 1;
    page.setCursor(cHudDmParam::LINE_CREATE);
    frame(0, kOk);
    // Creating a group also makes it the current one, so the widgets below go into it and not into
    // the list's first group.
    cHudGroup* group = page.getCurrentGroup();
    ASSERT_NE(group, nullptr);
    page.setCursor(cHudDmParam::LINE_PRESET);

    // Delete with nothing selected, Enter with an unknown class: nothing happens.
    key(Vx::sKeyboard::KEY_DELETE, true, true);
    frame();
    key(Vx::sKeyboard::KEY_DELETE, false);
    page.mPresetName = "NoSuchClass";
    key(Vx::sKeyboard::KEY_ENTER, true, true);
    frame();
    key(Vx::sKeyboard::KEY_ENTER, false);
    EXPECT_EQ(group->getWidgetCount(), 0u);
    EXPECT_EQ(page.mHudPos, 0);
    EXPECT_EQ(page.getSelected(), nullptr);

    // A typed class name and a preset number: the only widget of the empty group.
    page.mPresetName.clear();
    // The characters are appended to the name, which is why the rejected one was cleared first.
    type("Base");
    EXPECT_EQ(page.mPresetName, "Base");
    for (int i = 0; i < 3; ++i) frame(0, 0, kRight);
    EXPECT_EQ(page.mPresetNo, 3);
    // Four steps down from 3 pass 2, 1 and 0 and end at 255, the last preset number.
    frame(0, 0, kLeft);
    frame(0, 0, kLeft);
    frame(0, 0, kLeft);
    frame(0, 0, kLeft);
    EXPECT_EQ(page.mPresetNo, 255) << "wraps below 0";
    key(Vx::sKeyboard::KEY_ENTER, true, true);
    frame();
    key(Vx::sKeyboard::KEY_ENTER, false);
    ASSERT_EQ(group->getWidgetCount(), 1u);
    tHudBase* first = group->getHud(0);
    EXPECT_EQ(first->mPreset, 255);
    EXPECT_EQ(first->mpGroup, group);
    // A new widget starts in the middle of the 1280 x 720 layout.
    EXPECT_EQ(first->mPos[0].mCurrent, 640.0f);
    EXPECT_EQ(first->mPos[1].mCurrent, 360.0f);
    // A new widget waits to be added until the task system takes it over; only then does it report
    // its task list.
    mTasks.applyAdds();
    EXPECT_EQ(first->getList(), mHud.getBaseTaskList());
    // In an empty group the new widget takes place 0, not the one after the place.
    EXPECT_EQ(page.mHudPos, 0);
    // The selection follows the place in the page's next step, not at the moment the widget is
    // made.
    frame();
    EXPECT_EQ(page.getSelected(), first);

    // A second one goes right after the place and becomes the selection.
    page.mHudPos = 0;
    key(Vx::sKeyboard::KEY_ENTER, true, true);
    frame();
    key(Vx::sKeyboard::KEY_ENTER, false);
    ASSERT_EQ(group->getWidgetCount(), 2u);
    EXPECT_EQ(page.mHudPos, 1);
    tHudBase* second = group->getHud(1);
    frame();
    EXPECT_EQ(page.getSelected(), second);

    key(Vx::sKeyboard::KEY_DELETE, true, true);
    frame();
    key(Vx::sKeyboard::KEY_DELETE, false);
    // Deleting only marks the widget as dying; it stays in the group until the manager's update
    // below takes it out.
    EXPECT_EQ(second->getState(), Vx::Task::STATE_DYING);
    // The states are ordered, so anything below dying is still alive.
    EXPECT_LT(first->getState(), Vx::Task::STATE_DYING);
    mHud.update();
    EXPECT_EQ(group->getWidgetCount(), 1u);
}

TEST_F(HudTreePagesTest, WidgetListShowsTheEntriesAroundThePlace) {
    std::string widgets;
    for (int i = 0; i < 20; ++i) widgets += std::string(i ? ", " : "") + R"({"Class": "Base", "mName": "w)" + std::to_string(i) + "\"}";
    layout(5, widgets);
    cHudDmParam& page = openEditor();
    page.mCategory = 5;
    page.mGroupPos = 1;
    page.mHudPos = 2;
    // The second number is the last valid place, not the count: twenty widgets give 19.
    EXPECT_EQ(printedLine(page, cHudDmParam::LINE_HUD), "2/19 [Base \"w2\"] \n");
    // On the cursor line of the open tree: eleven lines around the chosen one, entries 0 to 7.
    const std::string popup = printedLine(page, cHudDmParam::LINE_HUD, true);
    std::vector<std::string> lines;
    size_t start = 0;
    // Collects the lines that end in a line break; anything after the last break is left out.
    for (size_t end; (end = popup.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(popup.substr(start, end - start));
    ASSERT_EQ(lines.size(), 12u) << popup;  // eleven pop-up lines and the line's own end
    // The window reaches five entries either way. Around place 2 that is -3 to 7, and the three
    // entries before 0 come out as blank lines.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)], "") << i;
    for (int n = 0; n <= 7; ++n) {
        // The three blanks shift the entries, so entry n stands on line n + 3.
        EXPECT_EQ(lines[static_cast<size_t>(n + 3)], "  " + std::to_string(n) + " Base \"w" + std::to_string(n) + "\"");
    }

    // The first group of list 7 has no widgets here, so the line has nothing to name.
    page.mCategory = 7;
    page.mGroupPos = 0;
    EXPECT_EQ(printedLine(page, cHudDmParam::LINE_HUD), "No Hud\n");
    // The key hint belongs to the cursor's line; the same line without the cursor, checked next,
    // leaves it out.
    EXPECT_EQ(printedLine(page, cHudDmParam::LINE_PRESET, true), "\"\" (Preset:0) [Enter:New, Delete:Delete]\n");
    EXPECT_EQ(printedLine(page, cHudDmParam::LINE_PRESET), "\"\" (Preset:0) \n");
}

TEST_F(HudTreePagesTest, SelectionMarkerFadesWithTheHighlight) {
    // One flat widget and one placed in 3D, since the marker is a different primitive for each.
    // The camera flag 4 has to come back as the marker's camera mask.
    cHudGroup* group = layout(1, R"({"Class": "Base", "Position": "100,50,0"},
        {"Class": "Base", "HudF": "3D", "Position": "1,2,3", "mCameraFlag": "4"})");
    cHudDmParam page;
    page.onOpen();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        page.select(group->getHud(i));
        ASSERT_EQ(page.mHighlight, 1.0f);
        // Empties the queue, so that the count below is that of this draw alone.
        mPrims.endFrame();
        page.draw();
        const auto drawn = mPrims.getQueued();
        ASSERT_EQ(drawn.size(), 1u);
        if (i == 0) {
            const auto* cross = dynamic_cast<const Vx::cPrim2Cross*>(drawn[0].mpPrim);
            ASSERT_NE(cross, nullptr);
            EXPECT_EQ(cross->mCenter.x, 100.0f);
            EXPECT_EQ(cross->mCenter.y, 50.0f);
            EXPECT_EQ(cross->mSize, 64.0f);
            // Fully opaque: the marker takes its alpha from the highlight before the draw lowers
            // it.
            EXPECT_EQ(cross->mColor.value, 0xFFFFFF00u);
        } else {
            const auto* cross = dynamic_cast<const Vx::cPrimCross*>(drawn[0].mpPrim);
            ASSERT_NE(cross, nullptr);
            expectVec(cross->mCenter, Vec3{1.0f, 2.0f, 3.0f}, "3D marker");
            EXPECT_EQ(drawn[0].mCameraMask, 4u);
        }
        EXPECT_NEAR(page.mHighlight, 1.0f - 0.017f, 1e-6f) << "falls by 0.017 a frame";
    }
    page.mHighlight = 0.5f;
    mPrims.endFrame();
    page.draw();
    ASSERT_EQ(mPrims.getQueued().size(), 1u);
    // Half of 255 is 127.5, cut to 127. The 3D widget is still the selected one from the loop's
    // last round.
    EXPECT_EQ(dynamic_cast<const Vx::cPrimCross*>(mPrims.getQueued()[0].mpPrim)->mColor.a(), 127);
    page.mHighlight = 0.0f;
    mPrims.endFrame();
    page.draw();
    EXPECT_EQ(mPrims.getPrimCount(), 0u) << "no marker once the highlight is gone";
    // The fade stops at 0 and doesn't run below it.
    EXPECT_EQ(page.mHighlight, 0.0f);
}

// --- the editor: saving ---

TEST_F(HudTreePagesTest, SaveNormalisesThePathAndRefusesEmptyGroupsAndPathsAboveTheRoot) {
    // Only the Hud folder is made, so the first case also needs the save itself to make Hud/Test.
    std::filesystem::create_directories(mDir / "dataWin/Hud");
    cHudGroup* group = layout(1, R"({"Class": "Base", "mName": "only"})");
    cHudDmParam& page = openEditor();
    page.mCategory = 1;
    page.mGroupPos = 1;
    page.setCursor(cHudDmParam::LINE_SAVE);
    // A path that ends in a slash gets the file name _.json. In the second one the single dot
    // falls away and Deep is cancelled by the two dots after it. The third climbs out of the data
    // root.
    const struct {
        const char* typed;
        bool saved;
        const char* file;
    } cases[] = {
        {"Hud/Test/", true, "Hud/Test/_.json"},
        {"Hud/./Deep/../Named.json", true, "Hud/Named.json"},
        {"../Outside.json", false, nullptr},
    };
    for (const auto& c : cases) {
        group->mLayoutPath = c.typed;
        // Notes the place in the log, so that the search below doesn't find the message of an
        // earlier round.
        mark();
        key(Vx::sKeyboard::KEY_ENTER, true, true);
        frame();
        key(Vx::sKeyboard::KEY_ENTER, false);
        if (c.saved) {
            EXPECT_TRUE(std::filesystem::exists(mDir / "dataWin" / c.file)) << c.typed;
            // The normalised path replaces the typed one in the group, so the next save uses it as
            // it is.
            EXPECT_EQ(group->mLayoutPath, c.file);
            EXPECT_NE(logSinceMark().find(std::string("cHudGroup::save: ") + c.file), std::string::npos) << c.typed;
        } else {
            // One folder above dataWin is the test's own folder, where the file would have landed.
            EXPECT_FALSE(std::filesystem::exists(mDir / "Outside.json"));
            EXPECT_EQ(group->mLayoutPath, c.typed) << "a refused path is not taken";
            EXPECT_NE(logSinceMark().find("[../Outside.json]"), std::string::npos) << logSinceMark();
        }
    }

    // The typed characters go to the group's path.
    group->mLayoutPath = "Hud/";
    // The cursor is still on the save line, which is what sends the typed text to the path.
    type("a.json");
    EXPECT_EQ(group->mLayoutPath, "Hud/a.json");

    // The first group of list 2, which has no widgets to save.
    page.mCategory = 2;
    page.mGroupPos = 0;
    mark();
    EXPECT_FALSE(page.saveGroup("Hud/Empty.json"));
    EXPECT_NE(logSinceMark().find("cHudGroup::save: Array empty"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(mDir / "dataWin/Hud/Empty.json"));
}

TEST_F(HudTreePagesTest, GroupEditedOnTheEditorLoadsBackIntoTheSameLayout) {
    std::filesystem::create_directories(mDir / "dataWin/Hud");
    cHudGroup* group = layout(1, R"(
        {"Class": "Base", "mName": "frame", "mHash": "0x100", "WH": "400,200", "Position": "640,360,0",
         "color[0]": "0xff112233", "mBlend": "2"},
        {"Class": "Base", "mName": "label", "mHash": "0x101", "ParentHash": "0x100", "TotOffset": "1",
         "Position": "10,20,0", "DrawPriority": "3", "HudF": "HSV"})");
    cHudDmParam& page = openEditor();
    // The label through its own lines: moved and blended otherwise.
    page.select(group->getHud(1));
    // Selecting a widget doesn't add its lines at once; this step does, and moveCursorTo would not
    // find them without it.
    frame();
    // The widget's lines have their own id range, counted from this base, so they are found by id
    // whatever their position on the page.
    const uint32_t base = tHudBase::kDebugBaseId;
    ASSERT_TRUE(page.moveCursorTo(base + tHudBase::DBG_POS));
    // Each step moves x by 1, so the label goes from 10 to 12.
    frame(0, 0, kRight);
    frame(0, 0, kRight);
    ASSERT_TRUE(page.moveCursorTo(base + tHudBase::DBG_BLEND));
    frame(0, 0, kRight);
    // A third widget made on the preset line after the label.
    page.mPresetName = "Base";
    page.setCursor(cHudDmParam::LINE_PRESET);
    key(Vx::sKeyboard::KEY_ENTER, true, true);
    frame();
    key(Vx::sKeyboard::KEY_ENTER, false);
    ASSERT_EQ(group->getWidgetCount(), 3u);
    // The widget just made hasn't been through the steps that layout() gave the other two.
    stepAll(*group);
    group->mLayoutPath = "Hud/Edited.json";
    page.setCursor(cHudDmParam::LINE_SAVE);
    key(Vx::sKeyboard::KEY_ENTER, true, true);
    frame();
    key(Vx::sKeyboard::KEY_ENTER, false);
    ASSERT_TRUE(std::filesystem::exists(mDir / "dataWin/Hud/Edited.json"));

    // Loaded into another list, next to the group still open in the editor. The reference is kept
    // for the rest of the test, as the raw pointer below relies on the group.
    const Vx::cHudGroupRef loadedRef = mHud.createGroup(3, "Hud/Edited.json");
    cHudGroup* loaded = loadedRef.get();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getWidgetCount(), group->getWidgetCount());
    for (size_t i = 0; i < group->getWidgetCount(); ++i) {
        const tHudBase& a = *group->getHud(i);
        const tHudBase& b = *loaded->getHud(i);
        SCOPED_TRACE(i);
        EXPECT_STREQ(b.typeName(), a.typeName());
        EXPECT_EQ(b.mName, a.mName);
        EXPECT_EQ(b.mHash, a.mHash);
        for (int k = 0; k < 3; ++k) {
            // Compared exactly: a value has to survive being written as text and read back without
            // a change.
            EXPECT_EQ(b.mPos[k].mCurrent, a.mPos[k].mCurrent) << k;
            EXPECT_EQ(b.mScale[k].mCurrent, a.mScale[k].mCurrent) << k;
            EXPECT_EQ(b.mRot[k].mCurrent, a.mRot[k].mCurrent) << k;
        }
        EXPECT_EQ(b.mWidth, a.mWidth);
        EXPECT_EQ(b.mHeight, a.mHeight);
        EXPECT_EQ(b.mBlend, a.mBlend);
        EXPECT_EQ(b.DrawPriority, a.DrawPriority);
        EXPECT_EQ(b.mHudF, a.mHudF);
        EXPECT_EQ(b.mColor[0].mCurrent.value, a.mColor[0].mCurrent.value);
        EXPECT_EQ(b.mAlpha.mCurrent, a.mAlpha.mCurrent);
        // The ids differ between the two groups, so parents are compared by their place in the
        // group, with -1 for none.
        const int32_t parentA = a.getParent() ? group->indexOfHud(a.getParent()->getId()) : -1;
        const int32_t parentB = b.getParent() ? loaded->indexOfHud(b.getParent()->getId()) : -1;
        EXPECT_EQ(parentB, parentA);
    }
    const tHudBase& label = *loaded->findHudByName("label");
    EXPECT_EQ(label.mPos[0].mCurrent, 12.0f) << "the edit came back";
    EXPECT_EQ(label.mBlend, 3);
    // Covers the layout members that the loop above doesn't compare one by one.
    EXPECT_EQ(loaded->buildLayoutText(), group->buildLayoutText());
}

// --- the matrix-fix page ---

TEST_F(HudTreePagesTest, FixFrameStartsAtTheCameraAndMovesWithTheMouseWhileF11IsHeld) {
    // Has to exist before the page is opened, because the page takes its starting frame from the
    // camera at that moment.
    Vx::tCamera camera(0);
    camera.mPosition = Vec3{0.0f, 10.0f, -20.0f};
    camera.mTarget = Vec3{5.0f, 6.0f, 7.0f};
    // Brings the camera's axes in line with the position and target just set; they are read both
    // by the page and by the checks.
    camera.updateMatrices();
    auto& page = static_cast<cHudDmFix&>(openFromTop(cHudDmTop::LINE_FIX));
    // The frame's rows are the camera's right, up and viewing direction, and its place is the
    // camera's target.
    expectVec(rowOf(page.getMatrix().r0), camera.getRight(), "right");
    expectVec(rowOf(page.getMatrix().r1), camera.getUp(), "up");
    expectVec(rowOf(page.getMatrix().r2), camera.getDirection(), "direction");
    expectVec(page.getMatrix().getTranslation(), camera.mTarget, "target");

    const Vec2 motion{10.0f, -4.0f};
    camera.setFlags(Vx::tCamera::FLAG_FREE);
    // A drag without F11 belongs to the free camera: the frame stays and the free flag isn't
    // touched.
    mouse(Vx::sCamera::BUTTON_LEFT, {}, motion);
    frame();
    expectVec(page.getMatrix().getTranslation(), camera.mTarget, "no F11, no move");
    EXPECT_NE(camera.getFlags() & Vx::tCamera::FLAG_FREE, 0);

    key(kF11, true);
    frame();
    EXPECT_EQ(camera.getFlags() & Vx::tCamera::FLAG_FREE, 0) << "the free camera stops";
    // The same motion is still set, so the camera turns it into a world vector, scaled by 0.3, to
    // compare with the frame's move.
    expectVec(page.getMatrix().getTranslation(), camera.mTarget + camera.calcViewVector(0.3f), "left drag");
    mouse(Vx::sCamera::BUTTON_LEFT | Vx::sCamera::BUTTON_RIGHT, {}, motion);
    // Taken after the left drag, so it is also the start from which the turn below is worked out.
    const Vx::Matrix before = page.getMatrix();
    frame();
    EXPECT_EQ(page.getMatrix(), before) << "both buttons do nothing";

    mouse(Vx::sCamera::BUTTON_RIGHT, {}, motion);
    frame();
    Vx::Matrix turned = before;
    // Motions of 10 and -4 both turn the frame by one degree, so their size doesn't scale the
    // angle here. The turn about up comes before the one about right, and the expected matrix has
    // to keep that order.
    turned.rotateAxisDegrees(camera.getUp(), 1.0f);
    turned.rotateAxisDegrees(camera.getRight(), 1.0f);
    expectVec(rowOf(page.getMatrix().r0), rowOf(turned.r0), "turned x");
    expectVec(rowOf(page.getMatrix().r2), rowOf(turned.r2), "turned z");
    expectVec(page.getMatrix().getTranslation(), before.getTranslation(), "turning keeps the place");

    // The right button resets the axes and the left one, below, the place, so each double click
    // undoes its own kind of drag.
    mouse(Vx::sCamera::BUTTON_RIGHT_DOUBLE);
    frame();
    EXPECT_EQ(rowOf(page.getMatrix().r0), (Vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(rowOf(page.getMatrix().r2), (Vec3{0.0f, 0.0f, 1.0f}));
    expectVec(page.getMatrix().getTranslation(), before.getTranslation(), "right double click keeps the place");
    mouse(Vx::sCamera::BUTTON_LEFT_DOUBLE);
    frame();
    EXPECT_EQ(page.getMatrix().getTranslation(), Vec3{}) << "left double click: the origin";
    key(kF11, false);

    // The frame's pivot every draw, at priority 128.
    mPrims.endFrame();
    page.draw();
    bool pivot = false;
    // The pivot is looked for by its type, as the draw may queue other primitives too.
    for (const auto& q : mPrims.getQueued()) {
        if (const auto* p = dynamic_cast<const Vx::cPrimPivot*>(q.mpPrim)) {
            pivot = true;
            EXPECT_EQ(q.mPriority, 128u);
            EXPECT_EQ(p->mLength, 100.0f);
        }
    }
    EXPECT_TRUE(pivot);
}

TEST_F(HudTreePagesTest, FixFrameWithoutACameraIsTheIdentityAndF11DoesNothing) {
    auto& page = static_cast<cHudDmFix&>(openFromTop(cHudDmTop::LINE_FIX));
    EXPECT_EQ(page.getMatrix(), Vx::Matrix::identity);
    key(kF11, true);
    // Without a camera there are no axes to turn the motion into a move; a drag taken anyway would
    // shift the frame off the origin.
    mouse(Vx::sCamera::BUTTON_LEFT | Vx::sCamera::BUTTON_LEFT_DOUBLE, {}, {30.0f, 30.0f});
    frame();
    EXPECT_EQ(page.getMatrix(), Vx::Matrix::identity);
}

TEST_F(HudTreePagesTest, FixLineLinksTheWidgetAndDeletingThePageUnlinksIt) {
    // The list's first group is filled directly, as it is the one the page shows when it opens.
    cHudGroup* main = mHud.findGroup(0);
    layout(0, R"({"Class": "Base", "mName": "a"}, {"Class": "Base", "mName": "b", "Position": "100,50,0"})", main);
    auto& page = static_cast<cHudDmFix&>(openFromTop(cHudDmTop::LINE_FIX));
    frame(0, 0, kLeft);
    EXPECT_EQ(page.mHudPos, 1) << "left from the first wraps to the last";
    EXPECT_EQ(page.mHighlight, 1.0f);
    // Two steps right from place 1 pass 0 and come back to 1, which leaves b selected.
    frame(0, 0, kRight);
    frame(0, 0, kRight);
    EXPECT_EQ(page.mHudPos, 1);
    tHudBase* b = main->getHud(1);
    ASSERT_EQ(page.getSelectedHud(), b);

    page.setCursor(cHudDmFix::LINE_FIX);
    frame(0, kOk);
    // The widget points at the page's own matrix and not at a copy. That makes it follow the
    // frame, and it is why the page has to let go of it before it is deleted.
    EXPECT_EQ(b->mAttachment.getTargetMatrix(), &page.getMatrix());
    EXPECT_EQ(printedLine(page, cHudDmFix::LINE_FIX), "Fix      : ON\n");
    page.setCursor(cHudDmFix::LINE_OFFSET_X);
    // Each step changes the offset by 1: two to the right on x and one to the left on z give 2, 0,
    // -1.
    frame(0, 0, kRight);
    frame(0, 0, kRight);
    page.setCursor(cHudDmFix::LINE_OFFSET_Z);
    frame(0, 0, kLeft);
    expectVec(b->mAttachment.getOffset(), Vec3{2.0f, 0.0f, -1.0f}, "offset");
    EXPECT_TRUE(b->mAttachment.hasOffset());
    EXPECT_EQ(b->mAttachment.getTargetMatrix(), &page.getMatrix()) << "the offset keeps the link";
    EXPECT_EQ(printedLine(page, cHudDmFix::LINE_OFFSET_X), "Offset X :   2.0\n");
    page.mMatrix.r3 = Vx::Vec4(10.0f, 20.0f, 30.0f, 1.0f);
    // The frame's place plus the offset: 10 + 2, 20 + 0 and 30 - 1.
    expectVec(b->mAttachment.getPosition(), Vec3{12.0f, 20.0f, 29.0f}, "follows the frame");
    mPrinted.clear();
    page.draw();
    // The printed place is the widget's with its offset, not the bare place of the frame.
    EXPECT_NE(mPrinted.find("Matrix Pos :  12.0, 20.0, 29.0\nF11 : Matrix Edit\n"), std::string::npos) << mPrinted;
    // The cursor is still on the z line, so this takes z from -1 back to 0; the two steps on x
    // below clear the rest.
    frame(0, 0, kRight);
    page.setCursor(cHudDmFix::LINE_OFFSET_X);
    frame(0, 0, kLeft);
    frame(0, 0, kLeft);
    EXPECT_FALSE(b->mAttachment.hasOffset()) << "back to a zero offset";
    // Sets x to 2 again, so that there is an offset to find after the page has gone.
    frame(0, 0, kRight);
    frame(0, 0, kRight);

    // Decide again lets go; a second fix links it anew.
    page.setCursor(cHudDmFix::LINE_FIX);
    frame(0, kOk);
    EXPECT_FALSE(b->mAttachment.hasTarget());
    frame(0, kOk);
    ASSERT_EQ(b->mAttachment.getTargetMatrix(), &page.getMatrix());

    // Going back deletes the page: the widget keeps its offset as a fixed place and no longer
    // reads the frame (the sanitizer would see a read of the freed page).
    page.setCursor(cHudDmFix::LINE_HUD);
    // Deletes the page, so its reference must not be used after the next step.
    frame(0, kCancel);
    frame();
    ASSERT_EQ(tree().getPages().size(), 1u);
    EXPECT_FALSE(b->mAttachment.hasTarget());
    EXPECT_EQ(b->mAttachment.getOffset(), (Vec3{2.0f, 0.0f, 0.0f}));
    // Steps the widget once more, so that a link left behind would be followed now.
    b->updateA();
    b->updateC();
}

// --- the widgets' text lines ---

TEST_F(HudTreePagesTest, DebugCsvTextIsEmptyForNoCodeOrNoFile) {
    // An empty code gives an empty text, with no file made for it in this test.
    EXPECT_EQ(Vx::getDebugCsvText("Text/Menu.csv", ""), "");
    EXPECT_EQ(Vx::getDebugCsvText("Text/Missing.csv", "TITLE"), "");
    // The lookup above must leave no trace in the file manager.
    EXPECT_EQ(mFile->find("Text/Missing.csv", 0), nullptr) << "no entry is made for a missing file";
}

}  // namespace
}  // namespace yoha::test
