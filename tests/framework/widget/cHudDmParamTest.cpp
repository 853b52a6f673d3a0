/*
 * Drives the HUD editor page with simulated input and checks what each row does to the selected
 * widget, what it prints and what is saved. The usual path is that make() puts a widget into the
 * group and the task system, select() builds the page's rows for it, and edit() runs one frame on
 * a chosen row, after which the test reads the widget's fields. Row text goes through a global
 * print hook into a buffer. A widget must be selected before its rows can be looked up. Later
 * tests cover the debug menu tree, the colour stepping of a single item, and a save and reload
 * through a real file.
 */
#include "widget/cHudDmParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../file/FileTestSupport.h"
#include "debug/cDebugMenuItem.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "file/cPath.h"
#include "graphics/sCamera.h"
#include "input/sKeyboard.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "widget/cHudDmTop.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

using Vx::cDebugMenuItem;
using Vx::cHudDmParam;
using Vx::Color;
using Vx::tHudBase;
using Vx::Vec3;

// Row ids are this base plus a row number, so the tests name rows by small numbers: 1 is the
// position, 5 the colour, 17 the flags.
constexpr uint32_t kBase = tHudBase::kDebugBaseId;
// The page's own lines, before the widget's.
constexpr size_t kOwn = cHudDmParam::LINE_COUNT;

// Everything the page prints while it is alive, joined.
class PrintCapture {
public:
    PrintCapture() {
        // The hook keeps a pointer to this object, so the object must stay at the same address
        // until the destructor takes the hook out.
        Vx::debug_print::setCapture([this](uint32_t, const char* text) { mText += text; });
    }
    ~PrintCapture() { Vx::debug_print::setCapture(nullptr); }
    // Hands the text over and leaves the buffer empty, so the next printed row is compared without
    // the text of the one before.
    std::string take() { return std::exchange(mText, {}); }

private:
    std::string mText;
};

// Runs the two update steps the tests need before they read world matrices or pick widgets by
// screen position.
void stepWidget(tHudBase& w) {
    w.updateA();
    w.updateC();
}

Vec3 posOf(const tHudBase& w) {
    return {w.mPos[0].mCurrent, w.mPos[1].mCurrent, w.mPos[2].mCurrent};
}
Vec3 rotOf(const tHudBase& w) {
    return {w.mRot[0].mCurrent, w.mRot[1].mCurrent, w.mRot[2].mCurrent};
}

// Compares within a thousandth because mouse moves and world matrices carry float rounding; the
// label tells which step failed.
void expectVec(const Vec3& v, float x, float y, float z, const std::string& what) {
    EXPECT_NEAR(v.x, x, 1e-3f) << what;
    EXPECT_NEAR(v.y, y, 1e-3f) << what;
    EXPECT_NEAR(v.z, z, 1e-3f) << what;
}

// The row of that id and value; a flag row keeps its selected flag as its value, so there the
// id alone finds it and the value is set.
int32_t rowIndex(cHudDmParam& page, uint32_t id, int32_t value) {
    // The ordinary rows are found by id and value together, which is how the four colour rows with
    // one id are told apart.
    int32_t index = page.findRow(id, value);
    if (index >= 0 || id != kBase + 17) return index;
    for (size_t i = 0; i < page.getItemCount(); ++i) {
        if (static_cast<uint32_t>(page.getItem(i)->mKind) == id) {
            // Writing the wanted flag index here is what lets a test start from any flag: with
            // value 17 and a step of 1 the row must then go round to 0.
            page.getItem(i)->mValue = value;
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// A HUD manager with one group of widgets owned by the task system, and an editor page.
class HudEditorTest : public ::testing::Test {
protected:
    // Puts the widget into the group before the task system, then applies the queued add at once
    // so that it is in its list when the test goes on. The task system owns it, so no test deletes
    // it.
    tHudBase* make(const char* name, uint8_t list = 3) {
        auto* w = new tHudBase;
        w->mName = name;
        w->mpGroup = mGroup;
        mGroup->addWidget(w);
        mTasks.add(w, list);
        mTasks.applyAdds();
        return w;
    }
    // One frame of the page on the row with the input.
    void edit(uint32_t row, int32_t value, int32_t step, bool decide = false) {
        // The index is looked up anew on each call, because selecting a widget or changing its
        // parent rebuilds the rows and shifts the ones below.
        const int32_t index = rowIndex(mPage, kBase + row, value);
        ASSERT_GE(index, 0) << row;
        mPage.setCursor(index);
        // Step and decide arrive in the same frame. Several cases rely on decide being handled
        // first, so that the step lands on the newly selected component.
        mPage.setInput(step, decide);
        mPage.execute();
    }
    std::string printed(uint32_t row, int32_t value = 0) {
        const int32_t index = rowIndex(mPage, kBase + row, value);
        EXPECT_GE(index, 0) << row;
        if (index < 0) return {};
        tHudBase* w = mPage.getSelected();
        // Calls the widget's own print for one row instead of running the page, so the text taken
        // is that single line.
        w->printDebug(mPage, *mPage.getItem(static_cast<size_t>(index)), 0xFFFFFFFFu, false);
        return mPrint.take();
    }
    // Marks the key as held and as just pressed. Nothing in the fixture releases it, so a key
    // pressed early in a test still counts in its later frames.
    void pressKey(int32_t code, bool held = true) {
        Vx::cKey& key = mKeyboard.getOrCreateKey(code);
        key.mDown = held ? 1 : 0;
        key.mTrigger = held ? 1 : 0;
    }

    // Declaration order matters: the manager must exist before mGroup is created from it, and
    // mPrint comes last so that it is destroyed first and takes its hook out while the page is
    // still there.
    Vx::sTask mTasks{1};
    Vx::sHud mHud;
    Vx::sKeyboard mKeyboard;
    Vx::cHudGroup* mGroup = mHud.createGroup(0).get();
    cHudDmParam mPage;
    PrintCapture mPrint;
};

TEST_F(HudEditorTest, BaseRowsInOrderParentRowsOnlyWithAParent) {
    // The row base is the hash of the class name, so the ids follow from the name.
    EXPECT_EQ(kBase, Vx::hashString("Base"));
    tHudBase* parent = make("parent");
    tHudBase* w = make("w");
    mPage.select(w);
    // Without a parent there are 15 ids, 0 to 17 less 12, 13 and 14. Colour takes four rows
    // instead of one, which makes 18.
    ASSERT_EQ(mPage.getItemCount(), kOwn + 18u);
    EXPECT_EQ(mPage.getItem(kOwn)->mHeader, "Hud Base");
    EXPECT_EQ(static_cast<uint32_t>(mPage.getItem(kOwn)->mKind), kBase);
    // The four colour rows share one id and differ by their corner.
    for (int32_t corner = 0; corner < 4; ++corner) EXPECT_EQ(mPage.findRow(kBase + 5, corner), static_cast<int32_t>(kOwn) + 5 + corner);
    EXPECT_EQ(mPage.findRow(kBase + 12), -1);
    EXPECT_EQ(static_cast<uint32_t>(mPage.getItem(kOwn + 17)->mKind), kBase + 17);
    EXPECT_EQ(mPage.mParentCandidate, 0u);

    w->setParent(parent);
    // Selecting the same widget again rebuilds its rows. It now has a parent, so rows 12 to 14
    // join and the candidate starts at that parent's id.
    mPage.select(w);
    ASSERT_EQ(mPage.getItemCount(), kOwn + 21u);
    // The three extra colour rows stand above these, so id 12 sits at position 15 of the widget's
    // rows and not at 12.
    for (uint32_t k = 12; k <= 14; ++k) EXPECT_EQ(mPage.findRow(kBase + k), static_cast<int32_t>(kOwn + k + 3)) << k;
    EXPECT_EQ(mPage.mParentCandidate, parent->getId());
}

TEST_F(HudEditorTest, BaseEditsWrapAndSetTheirEasings) {
    // One edit and its check: row and value find the line, setup prepares the widget, step and
    // decide are the input, and check sees the widget and the item under the cursor.
    struct Case {
        const char* what;
        uint32_t row;
        int32_t value;
        std::function<void(tHudBase&)> setup;
        int32_t step;
        bool decide;
        std::function<void(const tHudBase&, const cDebugMenuItem&)> check;
    };
    const auto none = [](tHudBase&) {};
    // Wrapping goes to the far end of the range and drops the remainder: alpha 0.99 plus two steps
    // gives exactly 0, not a small rest. The camera row moves one bit through a 32-bit mask, so
    // stepping down from an empty mask lands on bit 31, and stepping up from bit 31 lands on bit
    // 0.
    const std::vector<Case> cases = {
        {"alpha over 1 wraps to 0", 6, 0, [](tHudBase& w) { w.mAlpha.setValue(0.99f); }, 2, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.mAlpha.mCurrent, 0.0f); }},
        {"alpha below 0 wraps to 1", 6, 0, [](tHudBase& w) { w.mAlpha.setValue(0.0f); }, -1, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.mAlpha.mCurrent, 1.0f); }},
        {"blend past 13", 7, 0, [](tHudBase& w) { w.mBlend = 13; }, 1, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.mBlend, 0); }},
        {"blend below 0", 7, 0, [](tHudBase& w) { w.mBlend = 0; }, -1, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.mBlend, 13); }},
        {"pass past 3", 8, 0, [](tHudBase& w) { w.mDrawPass = 3; }, 1, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.mDrawPass, 0); }},
        {"priority below 0", 9, 0, [](tHudBase& w) { w.DrawPriority = 0; }, -1, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.DrawPriority, 65535); }},
        {"camera on an empty mask", 10, 0, [](tHudBase& w) { w.mCameraFlag = 0; }, -1, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.mCameraFlag, 1u << 31); }},
        {"camera past bit 31", 10, 0, [](tHudBase& w) { w.mCameraFlag = 1u << 31; }, 1, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.mCameraFlag, 1u); }},
        {"align below 0", 15, 0, [](tHudBase& w) { w.mAlign = 0; }, -1, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_EQ(w.mAlign, 8); }},
        {"flag index past 17", 17, 17, none, 1, false,
         [](const tHudBase&, const cDebugMenuItem& item) { EXPECT_EQ(item.mValue, 0); }},
        {"flag index below 0", 17, 0, none, -1, false,
         [](const tHudBase&, const cDebugMenuItem& item) { EXPECT_EQ(item.mValue, 17); }},
        {"3D off goes to the screen centre", 17, 2, [](tHudBase& w) { w.mHudF = tHudBase::HUDF_3D; }, 0, true,
         [](const tHudBase& w, const cDebugMenuItem&) {
             EXPECT_EQ(w.mHudF, 0u);
             // Half of 1280 by 720: a widget that leaves 3D lands in the middle of the screen.
             expectVec(posOf(w), 640.0f, 360.0f, 0.0f, "3D off");
         }},
        {"3D on goes to the origin", 17, 2, [](tHudBase& w) { w.mPos[0].setValue(5.0f); }, 0, true,
         [](const tHudBase& w, const cDebugMenuItem&) {
             EXPECT_EQ(w.mHudF, uint32_t{tHudBase::HUDF_3D});
             // Switching 3D on discards the old screen position, here x 5, because screen units
             // would mean something else in the world.
             expectVec(posOf(w), 0.0f, 0.0f, 0.0f, "3D on");
         }},
        {"position step on the selected component", 1, 0,
         [](tHudBase& w) {
             // A running easing would overwrite the edited value on the next update, so the edit
             // has to end it. Decide moves from component 0 to 1 first, then the step of 4 is
             // added to the easing's start value 0.
             w.mPos[1].play(Vx::iEasing::Normal, 10.0f, Vx::iEasing::Linear, 0.0f, 0.0f, 50.0f, true);
         },
         4, true,
         [](const tHudBase& w, const cDebugMenuItem& item) {
             EXPECT_EQ(item.mComponent, 1);
             EXPECT_EQ(w.mPos[1].mCurrent, 4.0f);
             EXPECT_FALSE(w.mPos[1].isActive());
         }},
        {"scale steps by hundredths", 3, 0, none, 5, false,
         [](const tHudBase& w, const cDebugMenuItem&) { EXPECT_NEAR(w.mScale[0].mCurrent, 1.05f, 1e-6f); }},
        {"colour of corner 0 keeps one colour", 5, 0,
         [](tHudBase& w) { w.mColor[0].setValue(Color(0xFFFFFFFFu)); }, 1, false,
         [](const tHudBase& w, const cDebugMenuItem&) {
             EXPECT_EQ(w.mColor[0].mCurrent.value, 0xFF00FFFFu);  // red wrapped past 255
             // Corner 0 stands for the whole widget as long as the four-colour flag is clear, so
             // editing it must not set the flag.
             EXPECT_EQ(w.mState & tHudBase::STATE_FOUR_COLORS, 0u);
         }},
    };
    for (const Case& c : cases) {
        // A new widget for each case, so no edit of an earlier case can affect a later one.
        tHudBase* w = make(c.what);
        c.setup(*w);
        mPage.select(w);
        edit(c.row, c.value, c.step, c.decide);
        c.check(*w, *mPage.getCursorItem());
    }
    for (int32_t corner = 1; corner < 4; ++corner) {
        tHudBase* w = make("corner");
        mPage.select(w);
        edit(5, corner, 0);
        EXPECT_EQ(w->mState & tHudBase::STATE_FOUR_COLORS, 0u) << "no step, no change";
        // Only a real step on corners 1 to 3 switches to four colours. Red goes from 0xFF to 0xFE
        // here, and the other components of the corner stay as they were.
        edit(5, corner, -1);
        EXPECT_NE(w->mState & tHudBase::STATE_FOUR_COLORS, 0u) << corner;
        EXPECT_EQ(w->mColor[corner].mCurrent.value, 0xFFFEFFFFu) << corner;
    }
}

TEST_F(HudEditorTest, ParentRowsAttachAndRelativeSizes) {
    tHudBase* parent = make("parent");
    tHudBase* w = make("w");
    w->setParent(parent);
    mPage.select(w);
    w->mAttachPlace = 8;
    // The attach places run from 0 to 8, so one step up from 8 comes back to 0.
    edit(12, 0, 1);
    EXPECT_EQ(w->mAttachPlace, 0);
    edit(13, 0, 3);
    EXPECT_EQ(w->mParentRelativeWidth, 0) << "off steps to 0 first";
    edit(13, 0, 3);
    EXPECT_EQ(w->mParentRelativeWidth, 3);
    edit(14, 0, -2);
    // The first step of -2 only turns the relative size on at 0 and the second brings it to -2.
    // Without that rule a step would be added to the marker value that means off.
    edit(14, 0, -2);
    EXPECT_EQ(w->mParentRelativeHeight, -2);
    // Decide turns the relative size off again, whatever number it held.
    edit(14, 0, 0, true);
    EXPECT_EQ(w->mParentRelativeHeight, tHudBase::kNoRelativeSize);
}

TEST_F(HudEditorTest, SizeRowWorksInTheEditingModesUnits) {
    tHudBase* w = make("w");
    w->mWidth = 128.0f;
    w->mHeight = 64.0f;
    mPage.select(w);
    mHud.m1080Mode = 1;
    // In 1080 mode the row shows sizes times 1.5, so 128 by 64 reads 192 by 96, while the widget
    // keeps its own units.
    EXPECT_EQ(printed(2), "WH    : 192.00,96.00\n");
    edit(2, 0, 3);
    // The step counts in shown units: 192 plus 3 is 195, and 195 / 1.5 gives 130.
    EXPECT_FLOAT_EQ(w->mWidth, 130.0f);
    // Decide switches to the height and rounds both shown values.
    w->mWidth = 128.4f;
    edit(2, 0, 0, true);
    // 128.4 is shown as 192.6, rounds to 193 and is stored as 193 / 1.5, about 128.67. The height,
    // 96 as shown, is already whole.
    EXPECT_FLOAT_EQ(w->mWidth, 193.0f / 1.5f);
    mHud.m1080Mode = 0;
    EXPECT_EQ(printed(2), "WH    :    129,    64\n") << "193 / 1.5 shown whole";
}

TEST_F(HudEditorTest, ParentCandidateWrapsAndSkipsTheWidgetAndItsTree) {
    // Creation order gives the group indices 0 to 3 that the parent row prints. The lists matter
    // later: d is in list 7, so a child of it must run in a list after that.
    tHudBase* a = make("a", 7);
    tHudBase* self = make("self", 3);
    tHudBase* child = make("child", 4);
    tHudBase* d = make("d", 7);
    child->setParent(self);
    self->mPos[0].setValue(300.0f);
    self->mPos[1].setValue(200.0f);
    d->mPos[0].setValue(100.0f);
    d->mPos[1].setValue(50.0f);
    // Brings the world matrices up to date before anything is attached. self is stepped before
    // child, since the child's place depends on it.
    for (tHudBase* w : {a, d, self, child}) stepWidget(*w);
    mPage.select(self);

    edit(11, 0, 1);
    EXPECT_EQ(mPage.mParentCandidate, a->getId()) << "not in the group: the first widget";
    edit(11, 0, 1);
    // From a at index 0 the search passes self at 1 and child at 2, and stops at d, index 3.
    EXPECT_EQ(mPage.mParentCandidate, d->getId()) << "the widget and its child are skipped";
    edit(11, 0, 1);
    EXPECT_EQ(mPage.mParentCandidate, a->getId()) << "wraps after the last";
    edit(11, 0, -1);
    EXPECT_EQ(mPage.mParentCandidate, d->getId()) << "wraps before the first";
    // The left number is the index of the present parent, -1 for none, and the right one that of
    // the candidate, d at index 3.
    EXPECT_EQ(printed(11), "Parent  : -1 -> 3\n");

    // A child can never be chosen, even when the candidate was set elsewhere.
    mPage.mParentCandidate = child->getId();
    // Accepting the child would close a loop of parents, so decide checks the candidate again and
    // does not rely on the stepping to have skipped it.
    edit(11, 0, 0, true);
    EXPECT_EQ(self->getParent(), nullptr);

    mPage.mParentCandidate = d->getId();
    edit(11, 0, 0, true);
    ASSERT_EQ(self->getParent(), d);
    EXPECT_EQ(mPage.getItemCount(), kOwn + 21u) << "the parent rows were added";
    // The rebuilt page has three more rows above the flag row, and the cursor is still on the row
    // that was being edited.
    EXPECT_EQ(mPage.getCursorId(), kBase + 11) << "the cursor stays on the parent row";
    // Changes of task list are queued until this call. Parents must run before their children, so
    // self moves to 7 + 1 and its own child one list further, to 9.
    mTasks.applyMoves();
    EXPECT_EQ(self->getList(), 8);
    EXPECT_EQ(child->getList(), 9);
    stepWidget(*self);
    // The local position is the difference of the two: 300 - 100 and 200 - 50. That is why the
    // widget does not jump on the screen when it gets a parent.
    expectVec(posOf(*self), 200.0f, 150.0f, 0.0f, "local to the parent");
    expectVec(self->getWorldMatrix().getTranslation(), 300.0f, 200.0f, 0.0f, "world position kept");

    pressKey(Vx::sKeyboard::KEY_DELETE);
    // Neither step nor decide is given, so the Delete key alone detaches the widget and removes
    // the three parent rows.
    edit(11, 0, 0);
    EXPECT_EQ(self->getParent(), nullptr);
    EXPECT_EQ(mPage.getItemCount(), kOwn + 18u);
}

TEST_F(HudEditorTest, ShiftMouseMovesAndTurnsInsertCopiesScriptLines) {
    Vx::sCamera cameras(1280, 720);
    tHudBase* w = make("w");
    w->mPos[0].setValue(10.0f);
    w->mPos[1].setValue(20.0f);
    mPage.select(w);
    // Every expected move below is this motion times 0.3: 10 gives 3 and -20 gives -6.
    const Vx::Vec2 motion{10.0f, -20.0f};

    // Without Shift the mouse is the camera's.
    cameras.setMouseState(Vx::sCamera::BUTTON_LEFT, {}, motion);
    edit(1, 0, 0);
    expectVec(posOf(*w), 10.0f, 20.0f, 0.0f, "no shift");
    EXPECT_EQ(cameras.mLockBits, 0);

    pressKey(Vx::sKeyboard::KEY_SHIFT);
    edit(1, 0, 0);
    expectVec(posOf(*w), 13.0f, 14.0f, 0.0f, "left drag");
    // While the widget takes the drag the camera is locked, or the same motion would move both.
    EXPECT_NE(cameras.mLockBits & Vx::sCamera::LOCK_ALL, 0);
    cameras.setMouseState(Vx::sCamera::BUTTON_LEFT | Vx::sCamera::BUTTON_RIGHT, {}, motion);
    edit(1, 0, 0);
    // With both buttons down only the vertical motion counts, with its sign turned: -20 becomes +6
    // on Z, and X and Y stay.
    expectVec(posOf(*w), 13.0f, 14.0f, 6.0f, "both buttons: along the forward axis");
    cameras.setMouseState(Vx::sCamera::BUTTON_RIGHT, {}, motion);
    edit(4, 0, 0);
    // The axes cross over: vertical motion turns around X, which gives -6, and horizontal motion
    // turns around Y, which gives 3.
    expectVec(rotOf(*w), -6.0f, 3.0f, 0.0f, "right turns X and Y");
    cameras.setMouseState(Vx::sCamera::BUTTON_MIDDLE, {}, motion);
    edit(4, 0, 0);
    expectVec(rotOf(*w), -6.0f, 3.0f, -3.0f, "middle turns Z");

    std::vector<std::string> copied;
    Vx::setClipboardHook([&copied](const std::string& text) { copied.push_back(text); });
    // Shift is still held from above, so the mouse has to be let go or this frame would drag the
    // widget once more before the copy.
    cameras.setMouseState(0, {}, {});
    pressKey(Vx::sKeyboard::KEY_INSERT);
    edit(1, 0, 0);
    // Taken out before the first assertion, because a failed one leaves the test at once and the
    // hook refers to a local vector.
    Vx::setClipboardHook(nullptr);
    ASSERT_EQ(copied.size(), 1u);
    // One press copies the position and the rotation together, whichever row the cursor is on:
    // positions as whole numbers, angles with one decimal.
    EXPECT_EQ(copied[0],
              "\t\thud_setPos( HUD_,\t_POS3(13, 14, 6) );\n"
              "\t\thud_setRot( HUD_,\t_DEG3(-6.0, 3.0, -3.0) );\n");
}

TEST_F(HudEditorTest, BaseRowsPrintAsTheirFormats) {
    tHudBase* parent = make("parent");
    tHudBase* w = make("label");
    w->setParent(parent);
    w->mPos[0].setValue(300.0f);
    w->mPos[1].setValue(-20.4f);
    w->mScale[2].setValue(0.5f);
    w->mRot[1].setValue(45.3f);
    w->mColor[1].setValue(Color(255, 0, 16, 128));
    w->mAlpha.setValue(0.5f);
    w->mBlend = 3;
    w->mDrawPass = 2;
    // The row prints 4 for this value, so the number shown is not the raw draw priority.
    w->DrawPriority = 4100;
    // Bits 3 and 4 are set, and the row names just the lowest of them, 3.
    w->mCameraFlag = 0x18;
    w->mAttachPlace = 6;
    // Only the width gets a relative size. The height keeps the off marker, which prints as a
    // dash.
    w->mParentRelativeWidth = 12;
    w->mAlign = 0;
    w->setMouseOverCode("OVER");
    // The flag row lists the set flags first and then, after the arrows, the flag that decide
    // would switch. Value 6 in the table selects ZTEST, which is not set here.
    w->mHudF = tHudBase::HUDF_HIDE | tHudBase::HUDF_3D;
    mPage.select(w);
    const struct {
        uint32_t row;
        int32_t value;
        const char* line;
    } cases[] = {
        {0, 0, "Name : \"label\"\n"},
        {1, 0, "Pos   :    300,   -20,     0\n"},
        {3, 0, "Scale :  1.00, 1.00, 0.50\n"},
        {4, 0, "Rotate:    0.0,  45.3,   0.0\n"},
        {5, 1, "Color LB : * 255,  0, 16,128\n"},
        {6, 0, "Alpha   : 0.50\n"},
        {7, 0, "Blend   : 3/13 \"Add\"\n"},
        {8, 0, "DrawPass : 2/3 \"Main\"\n"},
        {9, 0, "DrawPriority : 4\n"},
        {10, 0, "DrawCamera : 3\n"},
        {11, 0, "Parent  : 0 -> 0\n"},
        {12, 0, "Parent Attach : 6/8 \"LB\"\n"},
        {13, 0, "Parent Relative Width  : 12\n"},
        {14, 0, "Parent Relative Height : -\n"},
        {15, 0, "Align   : 0/8 \"LT\"\n"},
        {16, 0, "MouseOverCode : OVER\n"},
        {17, 6, "HUDF    : HIDE,3D << ZTEST\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(printed(c.row, c.value), c.line) << c.row;
}

TEST_F(HudEditorTest, CtrlClickPicksTheWidgetUnderTheCursor) {
    Vx::sCamera cameras(1280, 720);
    tHudBase* left = make("left");
    tHudBase* right = make("right");
    left->mPos[0].setValue(200.0f);
    left->mPos[1].setValue(200.0f);
    right->mPos[0].setValue(800.0f);
    right->mPos[1].setValue(200.0f);
    // Steps both widgets so that their places on screen are known before the page looks for one
    // under the cursor.
    stepWidget(*left);
    stepWidget(*right);
    // The click is 10 units off the centre of right. Its default size of 128 by 128 around that
    // centre covers the point, and left is far away.
    cameras.setMouseState(Vx::sCamera::BUTTON_LEFT_PRESSED, {810.0f, 190.0f}, {});
    mPage.update();
    EXPECT_EQ(mPage.getSelected(), nullptr) << "Ctrl is not held";
    pressKey(Vx::sKeyboard::KEY_CTRL);
    mPage.update();
    EXPECT_EQ(mPage.getSelected(), right);
    EXPECT_EQ(mPage.getItemCount(), kOwn + 18u);
    cameras.setMouseState(Vx::sCamera::BUTTON_LEFT_PRESSED, {5.0f, 700.0f}, {});
    mPage.update();
    EXPECT_EQ(mPage.getSelected(), right) << "a click on nothing keeps the selection";

    // A widget that dies leaves only the page's own lines.
    right->kill();
    // The group must drop the dead widget before the page runs, since the page has to notice that
    // its selection is gone and not touch it again.
    mGroup->removeDeadWidgets();
    mPage.execute();
    EXPECT_EQ(mPage.getSelected(), nullptr);
    EXPECT_EQ(mPage.getItemCount(), kOwn);
}

TEST(HudEditorTreeTest, DevelopModeHandsTheHudTreeToTheDebugMenus) {
    // The setup is global to the process, so its value is kept here and put back at the end for
    // the tests that run after this one.
    const bool develop = Vx::gAppSetup.mbDevelop;
    // Outlives both managers in the blocks below, so the root can still be looked for after its
    // manager is gone.
    Vx::sDebugMenu menus;
    {
        Vx::gAppSetup.mbDevelop = false;
        Vx::sHud hud;
        EXPECT_EQ(hud.getDebugRoot(), nullptr);
        EXPECT_EQ(menus.findPage(Vx::cHudDmTop::kTypeId), nullptr);
    }
    {
        Vx::gAppSetup.mbDevelop = true;
        Vx::sHud hud;
        Vx::cDebugMenuRoot* tree = hud.getDebugRoot();
        ASSERT_NE(tree, nullptr);
        ASSERT_EQ(menus.getRoots().size(), 1u);
        EXPECT_FALSE(tree->isActive()) << "made closed";
        EXPECT_EQ(tree->mbCloseWithLastPage, 1);
        ASSERT_EQ(tree->getPages().size(), 1u);
        auto* top = dynamic_cast<Vx::cHudDmTop*>(tree->getTopPage());
        ASSERT_NE(top, nullptr);
        // Nothing here opens the page by hand, yet it has its items: adding it to the root already
        // ran its onOpen.
        EXPECT_EQ(top->getItemCount(), 5u) << "built by its onOpen";
        EXPECT_EQ(top->mTitle, "HudMenu");
        EXPECT_EQ(cHudDmParam::find(), nullptr) << "the editor opens from the top page";
    }
    EXPECT_TRUE(menus.getRoots().empty()) << "the manager's root goes with it";
    Vx::gAppSetup.mbDevelop = develop;
}

TEST(HudEditorItemTest, ColourComponentCyclesAndWraps) {
    cDebugMenuItem item(0);
    Color c(10, 20, 30, 40);
    // Red is component 0: 10 - 11 is -1, which wraps to 255.
    item.editColorComponent(c, -11, false, false);
    EXPECT_EQ(c.r(), 255);
    item.editColorComponent(c, 300, false, true);  // decide: green; 300 wraps to 44
    EXPECT_EQ(item.mComponent, 1);
    // 20 + 44 is 64. A step larger than the whole range still ends inside it.
    EXPECT_EQ(c.g(), 64);
    item.editColorComponent(c, 0, false, true);
    item.editColorComponent(c, 0, false, true);
    // Two decides go from 1 to 2 and back to 0, because alpha is left out when the third argument
    // is false.
    EXPECT_EQ(item.mComponent, 0) << "three components without alpha";
    item.mComponent = 2;
    item.editColorComponent(c, 1, true, true);
    EXPECT_EQ(item.mComponent, 3);
    // With alpha allowed, decide goes from 2 to 3 first and then the step raises alpha from 40 to
    // 41.
    EXPECT_EQ(c.a(), 41);
}

class HudEditorSaveTest : public yoha::test::FileFixture {
protected:
    HudEditorSaveTest() : FileFixture(1) {}
    Vx::sTask mTasks{1};
    Vx::sHud mHud;
};

TEST_F(HudEditorSaveTest, SavedGroupLoadsBackWithTheEdit) {
    Vx::cHudGroup* group = mHud.createGroup(1).get();
    for (const char* name : {"first", "second"}) {
        auto* w = new tHudBase;
        w->mName = name;
        w->mpGroup = group;
        group->addWidget(w);
        mTasks.add(w, 3);
    }
    mTasks.applyAdds();
    cHudDmParam page;
    // Index 1 is the second widget made, so the edits below must leave the first one as it was.
    page.select(group->getHud(1));
    ASSERT_TRUE(page.moveCursorTo(kBase + 1));
    page.setInput(25, false);
    // The position row starts on component 0, so the 25 goes into X. The blend edit below takes
    // the default 2 to 3.
    page.execute();
    page.moveCursorTo(kBase + 7);
    page.setInput(1, false);
    page.execute();
    // The save goes to the data folder below mDir, and the test makes that folder before it saves.
    std::filesystem::create_directories(mDir / "dataWin/Param/Hud");
    ASSERT_TRUE(page.saveGroup("Param/Hud/Edited.json"));

    // Loading into a new group makes new widgets, so the values checked come from the file and not
    // from the widgets that were edited.
    Vx::cHudGroup* loaded = mHud.createGroup(2).get();
    ASSERT_TRUE(loaded->loadJson("Param/Hud/Edited.json"));
    ASSERT_EQ(loaded->getWidgetCount(), 2u);
    const tHudBase* back = loaded->findHudByName("second");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mPos[0].mCurrent, 25.0f);
    EXPECT_EQ(back->mBlend, 3);
    EXPECT_EQ(loaded->findHudByName("first")->mPos[0].mCurrent, 0.0f);

    cHudDmParam empty;
    // No widget is selected on this page, so there is no group to save and the call reports
    // failure.
    EXPECT_FALSE(empty.saveGroup("Param/Hud/Nothing.json"));
}

}  // namespace
