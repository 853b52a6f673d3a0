// Command group 58 run by assembled HUD scripts against a small layout: each row leaves its state
// on the widgets and the group and its results in r6 and r3, and stops on its last instruction,
// so every inline word it had was consumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HudTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "graphics/sCamera.h"
#include "hud/ScriptCmdHudGroups.h"
#include "hud/cHudGuideCursor.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "system/Hash.h"
#include "widget/HudScriptHandles.h"
#include "widget/cHudGroup.h"
#include "widget/cHudNode.h"
#include "widget/cHudPrioritySort.h"
#include "widget/iParam.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// The path ties three places together: writePanel() stores the layout under it, the prologue opens
// it through its own literal, and panel() looks the group up by its hash. Change it in the
// prologue as well, or the lookups find nothing.
constexpr const char* kPanel = "Param/Hud/Test/Panel.json";

// Opens the panel (group id in r9) and finds its widgets: Root r10, Child r11, Text r12,
// Other r13.
constexpr const char* kPrologue = R"(
    58.49 "Param/Hud/Test/Panel.json"   ; hudGroup_openGroup
    4.1 r9, r6
    58.53 r9, "Root"                     ; hudGroup_getHudFromName
    4.1 r10, r6
    58.53 r9, "Child"
    4.1 r11, r6
    58.53 r9, "Text"
    4.1 r12, r6
    58.53 r9, "Other"
    4.1 r13, r6
)";

// Gives a pointer the form it has in a 64-bit script register. A null pointer becomes 0, the value
// the commands store when they find nothing, so expected null results can be compared the same
// way.
uint64_t handleOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// Float results sit in a register as the bit pattern of a double. The bits are reinterpreted, not
// converted: a numeric cast of the register holding 1.25 would give a huge integer value instead.
double asDouble(uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// Writes a four-widget layout before each test, then lets run() assemble a script that opens it,
// execute one update and hand the script back. Tests read results from the registers of thread 1
// and from the widgets reached through panel() and widget(). The scripts stay owned by the
// fixture, so references from run() hold until the tear-down, even after a kill.
class HudGroupCommandTest : public GameHudFixture {
protected:
    // GoogleTest calls this static function by name on the test class, so it hides the one in
    // GameHudFixture, and this registration is the one that runs for the suite.
    static void SetUpTestSuite() { registerScriptCommands(); }

    void SetUp() override {
        GameHudFixture::SetUp();
        // The trace is shared between tests, and one test compares it as a whole, so entries from
        // an earlier test must not remain.
        scriptTrace().clear();
        // Comes last because it needs the HUD manager, the scheduler and the data folder that the
        // base set-up creates.
        writePanel();
    }
    void TearDown() override {
        // Scripts go first: deleting one lets go of its nodes and their followers, which needs the
        // widgets, the HUD manager and the scheduler still in place. The base tear-down removes
        // those afterwards.
        mScripts.clear();
        mCamera.reset();
        GameHudFixture::TearDown();
    }

    // The panel's layout, written by the layout writer: Child is listed before its parent Root.
    void writePanel() {
        // List 5 is a scratch place for the group that is turned into text. The scripts work on
        // the copy loaded from the file.
        Vx::cHudGroup& source = *mFrameworkHud->createGroup(5).get();
        // Puts a widget in both places that must know it: the group, which lists it for the layout
        // and for searches, and the scheduler's list 7, which runs it as a task.
        auto add = [&](Vx::tHudBase* widget, const char* name, uint16_t priority) {
            widget->setName(name);
            widget->DrawPriority = priority;
            widget->mpGroup = &source;
            source.addWidget(widget);
            mTasks->add(widget, 7);
            return widget;
        };
        // The order of these calls fixes the widget indices: Child 0, Root 1, Text 2, Other 3. The
        // rows depend on it, for example 58.52 with index 1 expects Root, and on the priorities
        // 100, 200, 300 and 400.
        Vx::tHudBase* child = add(new Vx::tHudBase, "Child", 100);
        Vx::tHudBase* root = add(new Vx::tHudBase, "Root", 200);
        add(new Vx::tHudFont, "Text", 300);
        add(new Vx::tHudBase, "Other", 400);
        child->setParent(root);
        // The text has to be built while the source group exists, since the next line clears its
        // list.
        writeData(kPanel, source.buildLayoutText());
        mFrameworkHud->clearList(5);
    }

    // Runs the prologue, the body and a last instruction that stops the thread on itself.
    tScriptCmdHud& run(const std::string& body, const ::sHud::SPAWN_ARGS_T& args = {}) {
        // The header, the prologue and the closing instruction are added here, so a body holds
        // just the commands under test. Because the label "end" follows the body directly, its
        // offset moves with the number of words the body takes.
        const auto result =
            yoha::tools::assembleVxs(std::string(".script 1 16 16\n") + kPrologue + body + "\nend: 58.99\n");
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed assembly
        // is reported here and the function goes on.
        EXPECT_TRUE(result.ok()) << result.errorText();
        mEnd = result.label("end");
        mScripts.push_back(std::make_unique<tScriptCmdHud>(result.mImage, "Hud.vxs", 1, nullptr));
        tScriptCmdHud& script = *mScripts.back();
        // With a fixed delta of 1, lifetimes and durations count in updates: a node given a life
        // of 5 shows 4 after one.
        script.setFixedDelta(1.0f);
        // The arguments have to be in place before updateA(), which runs the whole body and with
        // it the commands that read them.
        script.setArguments(args.mInts, args.mFloats, args.mStrings);
        script.updateA();
        return script;
    }
    // Where the thread stands: on the last instruction when the row read exactly its words.
    bool stoppedAtEnd(tScriptCmdHud& script) {
        // The resume register holds an absolute address inside the script's own image, so the
        // label's offset is added to the image start. A thread without a record counts as not
        // stopped there.
        const uint64_t* record = script.getThreadRecord(1);
        return record && record[Vx::tScript::REG_RESUME] == handleOf(script.getImage() + mEnd);
    }
    // Searches the groups this script opened, not the whole HUD, so another script's copy of the
    // same layout is not picked up.
    Vx::cHudGroup* panel(const tScriptCmdHud& script) const {
        return script.findOpenedGroup(Vx::hashString(kPanel));
    }
    // Answers null for a panel that is not open as well as for an unknown name.
    Vx::tHudBase* widget(const tScriptCmdHud& script, const char* name) const {
        Vx::cHudGroup* group = panel(script);
        return group ? group->findHudByName(name) : nullptr;
    }

    // Owns the scripts made by run(). A script handed to the scheduler must be released from here
    // first, or it would be deleted twice.
    std::vector<std::unique_ptr<tScriptCmdHud>> mScripts;
    std::unique_ptr<Vx::sCamera> mCamera;
    // Offset of "end" in the image assembled last. A second run() replaces it, so stoppedAtEnd()
    // has to be asked before that.
    uint32_t mEnd = 0;
};

// What a row left: the script (its task, r6, r3), the panel and its widgets.
struct ROW_STATE_T {
    // References rather than copies, so a check sees what the script left behind. They are valid
    // until the row's clean-up kills the script and lets the group close.
    tScriptCmdHud& mScript;
    // The registers of thread 1, indexed by register number: mRecord[14] is r14. Commands
    // overwrite r6 and r3, so a body copies an early result to r14 or above, and the check reads
    // the last command's result through r6() and r3().
    const uint64_t* mRecord;
    Vx::cHudGroup& mGroup;
    Vx::tHudBase& mRoot;
    Vx::tHudBase& mChild;
    Vx::tHudBase& mText;
    Vx::tHudBase& mOther;
    uint64_t r6() const { return mRecord[Vx::tScript::REG_RESULT]; }
    uint64_t r3() const { return mRecord[Vx::tScript::REG_FLAG]; }
};

// One row: a name for the failure trace, the script lines put after the prologue, and the check
// made on the state they leave.
struct ROW_T {
    const char* mKind;
    std::string mBody;
    std::function<void(const ROW_STATE_T&)> mCheck;
};

// A table of small scripts, each run on a freshly opened panel with the same arguments. The loop
// at the end checks that the script stopped on its last instruction before the row's own check
// looks at the results.
TEST_F(HudGroupCommandTest, TheCommandsLeaveTheirStateAndResults) {
    mCamera = std::make_unique<Vx::sCamera>(1280, 720);
    // The number matters to the camera row: a mask of 0 stands for the current camera, and camera
    // 3 gives the bit 1 << 3 = 8.
    mCamera->setCurrent(3);
    const ROW_T rows[] = {
        {"flags and masks", R"(
    58.5 r10, #0x24          ; hudGroup_setFlag
    58.6 r10, #0x4           ; hudGroup_clearFlag
    58.7 r10, #0x30          ; hudGroup_setQueryMask
    58.8 r10, #0x10          ; hudGroup_clearQueryMask
    58.4 r10, #0x60          ; hudGroup_testFlag
)",
         [](const ROW_STATE_T& s) {
             // Set 0x24, then clear 0x4, which leaves 0x20. The query mask goes from 0x30 to 0x20
             // in a separate field, and testing the flags against 0x60 leaves the common bit 0x20
             // in r3.
             EXPECT_EQ(s.mRoot.mHudF, 0x20u);
             EXPECT_EQ(s.mRoot.mExtraFlagCode, 0x20u);
             EXPECT_EQ(s.r3(), 0x20u);
         }},
        {"status word", R"(
    58.9 r10, #0xFF          ; hudGroup_testStatus
)",
         [](const ROW_STATE_T& s) { EXPECT_EQ(s.r3(), 0u) << "no status before a draw"; }},
        {"draw settings", R"(
    58.2 r10, #3             ; hudGroup_setPreset
    58.11 r10, #5            ; hudGroup_setBlend
    58.12 r10, #2            ; hudGroup_setDrawPass
    58.13 r10, #0x12345      ; hudGroup_setDrawPriority
    58.20 r10, #7            ; hudGroup_setAttachPlace
    58.22 r10, #8            ; hudGroup_setAlign
    58.16 r10, #0.5          ; hudGroup_setDensity
    58.17 r10, #2.5          ; hudGroup_setContrast
)",
         [](const ROW_STATE_T& s) {
             EXPECT_EQ(s.mRoot.mPreset, 3);
             EXPECT_EQ(s.mRoot.mBlend, 5);
             EXPECT_EQ(s.mRoot.mDrawPass, 2);
             EXPECT_EQ(s.mRoot.DrawPriority, 0x2345) << "low 16 bits";
             EXPECT_EQ(s.mRoot.mAttachPlace, 7);
             EXPECT_EQ(s.mRoot.mAlign, 8);
             EXPECT_EQ(s.mRoot.mDensity, 0.5f);
             EXPECT_EQ(s.mRoot.mContrast, 2.5f);
         }},
        {"priority adds saturate", R"(
    58.13 r10, #65530        ; hudGroup_setDrawPriority
    58.14 r10, #10           ; hudGroup_addDrawPriority
    58.13 r13, #3
    58.14 r13, #-10
)",
         [](const ROW_STATE_T& s) {
             // 65530 + 10 = 65540 stops at 65535, and 3 - 10 = -7 stops at 0. A wrap in 16 bits
             // would give 4 and 65529 and turn the draw order around.
             EXPECT_EQ(s.mRoot.DrawPriority, 65535);
             EXPECT_EQ(s.mOther.DrawPriority, 0);
         }},
        {"camera masks", R"(
    58.15 r13, #0            ; hudGroup_setCameraFlag
    58.15 r12, #0x40
    58.46 r10, #0            ; hudGroup_setCameraFlagTree
)",
         [](const ROW_STATE_T& s) {
             EXPECT_EQ(s.mOther.mCameraFlag, 8u) << "the current camera's bit";
             // A mask other than 0 is stored as given.
             EXPECT_EQ(s.mText.mCameraFlag, 0x40u);
             EXPECT_EQ(s.mRoot.mCameraFlag, 8u);
             // The tree form was called on Root and reaches Child through the parent link. Other
             // got its 8 from its own command.
             EXPECT_EQ(s.mChild.mCameraFlag, 8u);
         }},
        {"parents", R"(
    58.18 r11                ; hudGroup_getParent
    4.1 r14, r6
    58.5 r10, #0x44
    58.12 r10, #3
    58.19 r13, r10           ; hudGroup_setParent
    58.19 r10, r11           ; a cycle: refused
    58.21 r13                ; hudGroup_syncParent
    58.18 r12
)",
         [](const ROW_STATE_T& s) {
             EXPECT_EQ(s.mRecord[14], handleOf(&s.mRoot));
             // The last command asks for the parent of Text, so r6 and r3 hold its answer.
             EXPECT_EQ(s.r6(), 0u) << "no parent";
             EXPECT_EQ(s.r3(), 0u);
             EXPECT_EQ(s.mOther.getParent(), &s.mRoot);
             // Root would have become a child of Child, whose parent is Root. The refusal leaves
             // Root without a parent, so walks up or down the tree still end.
             EXPECT_EQ(s.mRoot.getParent(), nullptr);
             // Other takes over from its parent just the flag bits in this mask, along with the
             // draw pass and the priority. Its own priority of 400 is replaced by Root's 200.
             EXPECT_EQ(s.mOther.mHudF, 0x44u & (Vx::tHudBase::HUDF_3D | Vx::tHudBase::HUDF_ZTEST));
             EXPECT_EQ(s.mOther.mDrawPass, 3);
             EXPECT_EQ(s.mOther.DrawPriority, s.mRoot.DrawPriority);
         }},
        {"attachments", R"(
    58.26 r10, $1.0, $2.0, $3.0      ; hudGroup_attachPos
    58.25 r13, r10, $0.0, $0.0, $0.5 ; hudGroup_attachLike
    58.26 r12, $4.0, $0.0, $0.0
    58.23 r12                        ; hudGroup_clearAttach
)",
         [](const ROW_STATE_T& s) {
             EXPECT_EQ(s.mRoot.mAttachment.getPosition(), Vx::Vec3(1, 2, 3));
             // Copying the attachment does not copy Root's offset (1, 2, 3). The offset given in
             // the command takes its place.
             EXPECT_EQ(s.mOther.mAttachment.getPosition(), Vx::Vec3(0, 0, 0.5f)) << "the copy's offset";
             EXPECT_TRUE(s.mOther.mAttachment.hasOffset());
             EXPECT_EQ(s.mText.mAttachment.getPosition(), Vx::Vec3(0, 0, 0));
         }},
        {"arguments", R"(
    58.29 #1                 ; hudGroup_getArgInt
    4.1 r14, r6
    58.30 #0                 ; hudGroup_getArgFloat
    4.1 r15, r6
    58.29 #5
    4.1 r16, r6
    58.31 #0                 ; hudGroup_getArgString
    58.54 r9, r6             ; hudGroup_getHudFromNameR
    4.1 r17, r6
    58.31 #9
    4.1 r18, r6
    58.30 #3
)",
         [](const ROW_STATE_T& s) {
             // Negative integers are sign-extended into the 64-bit register, so the value is read
             // back as signed.
             EXPECT_EQ(static_cast<int64_t>(s.mRecord[14]), -7);
             EXPECT_EQ(asDouble(s.mRecord[15]), 1.25);
             EXPECT_EQ(s.mRecord[16], 0u) << "past the list";
             // 58.31 leaves the address of the argument's text in r6, and 58.54 takes that
             // register as the name to search for. The argument is "Other", so the search ends on
             // that widget.
             EXPECT_EQ(s.mRecord[17], handleOf(&s.mOther)) << "found by the argument text";
             // A missing string argument gives the address of an empty text, not 0, so it can be
             // read as a string without a null check.
             EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<uintptr_t>(s.mRecord[18])), "");
             EXPECT_EQ(asDouble(s.r6()), 0.0);
             EXPECT_EQ(asDouble(s.r3()), 0.0);
         }},
        {"tree commands", R"(
    58.43 r10, #0x100        ; hudGroup_setFlagTree
    58.44 r10, #0x200        ; hudGroup_clearFlagTree
    58.45 r10, #1000         ; hudGroup_setDrawPriorityTree
    58.47 r10, $0.5          ; hudGroup_setAlphaTree
    58.48 r11, $1, $10, $0, $0.0, $0.25  ; hudGroup_easeAlphaTree
)",
         [](const ROW_STATE_T& s) {
             // Clearing 0x200, which was not set, must not disturb the 0x100 set just before.
             // Other lies outside Root's tree and keeps its 0.
             EXPECT_EQ(s.mRoot.mHudF, 0x100u);
             EXPECT_EQ(s.mChild.mHudF, 0x100u);
             EXPECT_EQ(s.mOther.mHudF, 0u);
             // The child is listed first: its priority 100 is the base, so 900 is added.
             EXPECT_EQ(s.mChild.DrawPriority, 1000);
             EXPECT_EQ(s.mRoot.DrawPriority, 1100);
             EXPECT_EQ(s.mOther.DrawPriority, 400);
             // The alpha of 0.5 went to the whole tree, but the easing was started on Child alone.
             // Root therefore rests at 0.5, while Child heads from 0.5 to 0.25.
             EXPECT_EQ(s.mRoot.mAlpha.mCurrent, 0.5f);
             EXPECT_FALSE(s.mRoot.mAlpha.isActive());
             EXPECT_TRUE(s.mChild.mAlpha.isActive());
             EXPECT_EQ(s.mChild.mAlpha.mStart, 0.5f);
             EXPECT_EQ(s.mChild.mAlpha.mEnd, 0.25f);
             EXPECT_EQ(s.mChild.mAlpha.mDuration, 10.0f);
         }},
        {"groups", R"(
    58.51 r9, #30            ; hudGroup_setGroupTimer
    58.52 r9, #1             ; hudGroup_getHud
    4.1 r14, r6
    58.52 r9, #4
    4.1 r15, r6
    58.53 r9, "Missing"
    4.1 r16, r6
    58.53 #123456, "Root"    ; no such group
)",
         [](const ROW_STATE_T& s) {
             EXPECT_EQ(s.mGroup.mLifeTime, 30.0f);
             // Indices follow the layout's list order, where Child comes first, so index 1 is
             // Root. Index 4 is one past the four widgets and gives 0.
             EXPECT_EQ(s.mRecord[14], handleOf(&s.mRoot));
             EXPECT_EQ(s.mRecord[15], 0u);
             EXPECT_EQ(s.mRecord[16], 0u);
             // An unknown group id makes the search answer 0, and the thread carries on to its
             // last instruction.
             EXPECT_EQ(s.r6(), 0u);
         }},
        {"parameters", R"(
    58.58 r9, #0             ; hudGroup_getParamInt
    4.1 r14, r6
    58.60 r9, #3, #7         ; hudGroup_setParamInt
    58.62 r9, #0, #5         ; hudGroup_orParam
    58.63 r9, #0, #4         ; hudGroup_andNotParam
    58.64 r9, #1, #3         ; hudGroup_xorParam
    58.65 r9, #5, #1.5       ; hudGroup_setParamFloat
    58.58 r9, #3
    4.1 r15, r6
    58.58 r9, #6
    4.1 r16, r6
    58.59 r9, #5             ; hudGroup_getParamFloat
    4.1 r17, r6
    58.61 r9, #3, #6         ; hudGroup_testParam
)",
         [](const ROW_STATE_T& s) {
             EXPECT_EQ(s.mRecord[14], 0u) << "an empty list";
             // Writing past the end grows the list up to the index: index 3 makes four entries,
             // and index 5 then makes six.
             ASSERT_EQ(s.mGroup.mParams.size(), 6u) << "index 6 = count: read, nothing made";
             // Entries made to fill a gap take the type of the write that needed them: index 2 was
             // filled by the integer write at 3, index 4 by the float write at 5.
             EXPECT_EQ(s.mGroup.mParams[2]->getTypeHash(), typeid(int32_t).hash_code());
             EXPECT_EQ(s.mGroup.mParams[4]->getTypeHash(), typeid(float).hash_code());
             // Entry 0 goes from 0 to 5 with the OR, and taking out bit 4 leaves 1. Entry 1 goes
             // from 0 to 3 with the XOR.
             EXPECT_EQ(static_cast<Vx::cParam<int32_t>&>(*s.mGroup.mParams[0]).mValue, 1);
             EXPECT_EQ(static_cast<Vx::cParam<int32_t>&>(*s.mGroup.mParams[1]).mValue, 3);
             EXPECT_EQ(s.mRecord[15], 7u);
             EXPECT_EQ(s.mRecord[16], 0u);
             EXPECT_EQ(asDouble(s.mRecord[17]), 1.5);
             // Entry 3 holds 7, and 7 & 6 = 6. The test stores the common bits themselves, not 1,
             // in both r6 and r3.
             EXPECT_EQ(s.r6(), 6u);
             EXPECT_EQ(s.r3(), 6u);
         }},
        {"group state", R"(
    58.66 r9, #2             ; hudGroup_setUserFlag
    58.67 r9, #0x11          ; hudGroup_setFlagAll
    58.68 r9, #0x1           ; hudGroup_clearFlagAll
    58.69 r9, #0x6           ; hudGroup_setGroupFlag
    58.70 r9, #0x2           ; hudGroup_clearGroupFlag
    58.71 r9, $0xFF00FF00    ; hudGroup_setGroupColor
    58.72 r9, $3, $20, $1, $2.0, $0xFFFFFFFF  ; hudGroup_easeGroupColor
    58.74 r9, $0.5           ; hudGroup_setGroupValue
    58.78 r9, #-2            ; hudGroup_setPriorityOffset
    58.81 r9, #20, #3        ; hudGroup_shake
    58.82 r9, #0             ; hudGroup_setPausable
    58.77 r9                 ; hudGroup_getPriorityOffset
    4.1 r14, r6
    58.73 r9                 ; hudGroup_getGroupValue
)",
         [](const ROW_STATE_T& s) {
             // The operand was 2, yet the field holds 1: it keeps whether the operand was set, not
             // its value.
             EXPECT_EQ(s.mGroup.mHidden, 1);
             // 0x6 set and 0x2 cleared leaves 4. The widget flags on the next line go the same
             // way, from 0x11 to 0x10.
             EXPECT_EQ(s.mGroup.mScriptFlags, 4u);
             EXPECT_EQ(s.mOther.mHudF, 0x10u);
             // The easing starts from the colour set just before it. Its operands come in the
             // order mode, duration, kind, parameter, target: 3, 20, 1, 2.0 and white.
             EXPECT_EQ(s.mGroup.mColor.mStart.value, 0xFF00FF00u);
             EXPECT_EQ(s.mGroup.mColor.mEnd.value, 0xFFFFFFFFu);
             EXPECT_EQ(s.mGroup.mColor.mMode, 3);
             EXPECT_EQ(s.mGroup.mColor.mDuration, 20.0f);
             EXPECT_EQ(s.mGroup.mColor.mKind, 1);
             EXPECT_EQ(s.mGroup.mColor.mParam, 2.0f);
             EXPECT_EQ(static_cast<int64_t>(s.mRecord[14]), -2);
             EXPECT_EQ(asDouble(s.r6()), 0.5);
             // The shake is given to widgets without a parent. Shaking Child as well would move it
             // twice, once with Root and once by itself.
             EXPECT_EQ(s.mRoot.mShakeDuration, 20) << "no parent";
             EXPECT_EQ(s.mChild.mShakeDuration, 0) << "a child follows its parent";
             EXPECT_FALSE(s.mText.isPausable());
         }},
        {"group easing", R"(
    58.75 r9, $1, $10, $0, $0.0, $0.25  ; hudGroup_easeGroupValue
    58.75 r9, $1, $10, $0, $0.0, $1.0   ; hudGroup_easeGroupValue: at its target, it stops
)",
         [](const ROW_STATE_T& s) {
             // The first easing leaves the current value at 1.0 because no HUD update comes
             // between the two commands. The second therefore aims at the value already there and
             // switches the easing off.
             EXPECT_FALSE(s.mGroup.mAlpha.isActive());
             EXPECT_EQ(s.mGroup.mAlpha.mEnd, 1.0f);
         }},
        {"script easings", R"(
    58.93 $0                 ; hudGroup_getEasing: empty list
    4.1 r14, r6
    58.94 #2.5, $2           ; hudGroup_setEasing
    58.95 $0, $1, $8, $0, $0.0, $1.0, $5.0   ; hudGroup_easeEasing
    58.96 $1, $2, $4, $0, $0.0, $3.0        ; hudGroup_easeEasingTo
    58.93 $2
)",
         [](const ROW_STATE_T& s) {
             EXPECT_EQ(asDouble(s.mRecord[14]), 0.0);
             auto& easings = s.mScript.getEasings();
             // Setting index 2 in an empty list makes entries 0 to 2, so the commands on 0 and 1
             // find theirs ready. The earlier read of index 0 gave 0.0.
             ASSERT_EQ(easings.size(), 3u);
             EXPECT_EQ(easings[0].mStart, 1.0f);
             EXPECT_EQ(easings[0].mEnd, 5.0f);
             EXPECT_EQ(easings[0].mDuration, 8.0f);
             // 58.96 names just a target, so the easing starts from the entry's current value, 0.0
             // for one that was merely filled in. 58.95 gives both ends, 1.0 and 5.0.
             EXPECT_EQ(easings[1].mStart, 0.0f);
             EXPECT_EQ(easings[1].mEnd, 3.0f);
             EXPECT_EQ(easings[1].mMode, 2);
             EXPECT_EQ(asDouble(s.r6()), 2.5);
         }},
        {"nodes", R"(
    58.86                    ; hudGroup_createNode
    4.1 r14, r6
    58.86
    4.1 r15, r6
    58.89 r14, $1.0, $2.0, $3.0             ; hudGroup_setNodePos
    58.28 r10, r14                          ; hudGroup_setNode
    58.76 r9, r15                           ; hudGroup_setNodeAll
    58.28 r12, #0
    58.88 r14, #5                           ; hudGroup_setNodeLife
    5.1 r20, #7.0
    5.1 r21, #8.0
    5.1 r22, #9.0
    58.90 r15, r20                          ; hudGroup_setNodePosR
    58.92 r14, $1, $10, $0, $0.0, $4.0, $5.0, $6.0                       ; hudGroup_easeNodePosTo
    58.86
    4.1 r16, r6
    58.91 r16, $1, $10, $0, $0.0, $1.0, $1.0, $1.0, $2.0, $2.0, $2.0     ; hudGroup_easeNodePos
    58.87 r16                               ; hudGroup_removeNode
)",
         [](const ROW_STATE_T& s) {
             // A node's handle is its address, so the registers can be turned back into pointers.
             auto* a = reinterpret_cast<Vx::cHudNode*>(static_cast<uintptr_t>(s.mRecord[14]));
             auto* b = reinterpret_cast<Vx::cHudNode*>(static_cast<uintptr_t>(s.mRecord[15]));
             auto* c = reinterpret_cast<Vx::cHudNode*>(static_cast<uintptr_t>(s.mRecord[16]));
             // The list keeps the order of creation, and c is no longer in it after 58.87.
             ASSERT_EQ(s.mScript.getNodes(), (std::vector<Vx::cHudNode*>{a, b}));
             EXPECT_EQ(a->mLifeTime, 4.0f) << "5, less this frame's delta";
             // The easing to (4, 5, 6) names no start and takes the position that 58.89 had set.
             // The node c below got both ends from its command.
             EXPECT_EQ(a->mPosition.mStart, Vx::Vec3(1, 2, 3));
             EXPECT_EQ(a->mPosition.mEnd, Vx::Vec3(4, 5, 6));
             // The register form reads three registers in a row, beginning with the one named:
             // r20, r21 and r22.
             EXPECT_EQ(b->mPosition.mCurrent, Vx::Vec3(7, 8, 9));
             EXPECT_EQ(c->mPosition.mStart, Vx::Vec3(1, 1, 1));
             EXPECT_EQ(c->mPosition.mEnd, Vx::Vec3(2, 2, 2));
             // Root first followed a, and the later command for the whole group moved it to b. A
             // widget follows one node at a time, through a pointer to that node's matrix.
             EXPECT_EQ(s.mRoot.mpExternalTransform, &b->mMatrix) << "setNodeAll came after";
             // Text also got b from the group command. The node 0 given to it afterwards ends the
             // following.
             EXPECT_EQ(s.mText.mpExternalTransform, nullptr);
             EXPECT_EQ(s.mOther.mpExternalTransform, &b->mMatrix);
         }},
        {"guide cursor", R"(
    58.85 r9                 ; hudGroup_getCursorState: none yet
    4.1 r14, r6
    58.83 r9                 ; hudGroup_getCursor
    4.1 r15, r6
    58.84 r9                 ; hudGroup_createCursor
    58.84 r9
    58.83 r9
    4.1 r16, r6
    58.85 r9
)",
         [](const ROW_STATE_T& s) {
             // The state reads 2 while the group has no cursor and 0 in the last command, after
             // one was created. Asking for the cursor itself gives 0 before that.
             EXPECT_EQ(s.mRecord[14], 2u);
             EXPECT_EQ(s.mRecord[15], 0u);
             cHudGuideCursor* cursor = cHudGuideCursor::fromGroup(s.mGroup);
             ASSERT_NE(cursor, nullptr);
             EXPECT_EQ(s.mRecord[16], handleOf(cursor));
             EXPECT_EQ(cursor->getGroupId(), s.mGroup.getId());
             EXPECT_TRUE(cursor->wasAsked());
             EXPECT_EQ(s.r6(), 0u);
         }},
        {"task and manager", R"(
    58.3                     ; hudGroup_getTaskId
    4.1 r14, r6
    58.32                    ; hudGroup_getManagerFlag
    4.1 r15, r3
    58.33                    ; hudGroup_getTrackedHud
    4.1 r16, r6
    58.10 #0x3F              ; hudGroup_isHidden
    4.1 r17, r6
    58.36 r10, "Pick"        ; hudGroup_setMouseOverCode
    58.35 r10, "Pick"        ; hudGroup_isMouseOverCode
    4.1 r18, r3
    58.35 r13, ""
)",
         [](const ROW_STATE_T& s) {
             // The id is compared as signed because the register holds the sign-extended task id.
             EXPECT_EQ(static_cast<int64_t>(s.mRecord[14]), s.mScript.getTaskId());
             EXPECT_EQ(s.mRecord[15], 0u);
             EXPECT_EQ(s.mRecord[16], 0u);
             EXPECT_EQ(s.mRecord[17], 0u) << "no game process";
             ASSERT_NE(s.mRoot.getMouseOverCode(), nullptr);
             EXPECT_EQ(*s.mRoot.getMouseOverCode(), "Pick");
             EXPECT_EQ(s.mRecord[18], 1u);
             EXPECT_EQ(s.r3(), 1u) << "no code equals the empty text";
         }},
    };
    for (const ROW_T& row : rows) {
        SCOPED_TRACE(row.mKind);
        // One argument list serves the whole table: the integers 4 and -7, the float 1.25 and the
        // text "Other". The "arguments" row depends on these exact values.
        tScriptCmdHud& script = run(row.mBody, {{4, -7}, {1.25f}, {"Other"}});
        EXPECT_TRUE(stoppedAtEnd(script)) << "inline data consumed exactly";
        Vx::cHudGroup* group = panel(script);
        // The lines below dereference the widgets found by name, so a panel that failed to open
        // has to end the test here.
        ASSERT_NE(group, nullptr);
        ROW_STATE_T state{script,
                          script.getThreadRecord(1),
                          *group,
                          *widget(script, "Root"),
                          *widget(script, "Child"),
                          *widget(script, "Text"),
                          *widget(script, "Other")};
        row.mCheck(state);
        // Kills the script, then lets the scheduler and the HUD manager act on it in that order.
        // The next row opens the layout anew and does not inherit this row's flags, parents or
        // nodes.
        script.kill();
        mTasks->updateFrame();
        mFrameworkHud->update();
    }
}

// One instruction finding a widget by name frame after frame answers what a search of the
// group would: after a rename, a direct write of the found widget's name, a widget added and
// one taken out of the list.
TEST_F(HudGroupCommandTest, FindingByNameFollowsTheGroupsList) {
    // The loop does one search per update: it stores the answer in r20, waits for the next frame
    // and jumps back. The same instruction is thus executed again and again, which matters for an
    // answer remembered from the frame before.
    tScriptCmdHud& script = run(R"(
again:
    58.53 r9, "Probe"        ; hudGroup_getHudFromName
    4.1 r20, r6
    1.0 n16=1
    2.0 @again
)");
    Vx::cHudGroup* group = panel(script);
    ASSERT_NE(group, nullptr);
    // The record is read in place after each update, so record[20] below is the newest answer.
    const uint64_t* record = script.getThreadRecord(1);
    Vx::tHudBase* other = widget(script, "Other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(record[20], 0u) << "no widget of the name";

    // A change to the group, paired with the widget a search should find after it. The steps build
    // on one another, so their order is part of the test.
    struct STEP_T {
        const char* mWhat;
        std::function<Vx::tHudBase*()> mChange;  // answers the widget a search now finds
    };
    // Root stands before Other in the list. While both are called "Probe", the search must answer
    // Root, even though Other was the answer until then.
    Vx::tHudBase* root = widget(script, "Root");
    ASSERT_NE(root, nullptr);
    Vx::tHudBase* added = nullptr;
    // Assigning mName goes around setName(), so nothing announces the change. The answer has to be
    // right even when the name of the widget found last, or of one before it, changes that way.
    const STEP_T steps[] = {
        {"renamed", [&] { other->setName("Probe"); return other; }},
        {"found again", [&] { return other; }},
        {"an earlier widget renamed", [&] { root->setName("Probe"); return root; }},
        {"its name written directly", [&] { root->mName = "Gone"; return other; }},
        {"the found one's name written directly", [&] {
             // Root and Other have now both lost the name, so the search must come back empty and
             // r20 must be 0.
             other->mName = "Gone";
             return static_cast<Vx::tHudBase*>(nullptr);
         }},
        {"added", [&] {
             added = new Vx::tHudBase;
             added->setName("Probe");
             added->mpGroup = group;
             group->addWidget(added);
             mTasks->add(added, 7);
             return added;
         }},
        {"taken out", [&] {
             // kill() marks the widget, and removeDeadWidgets() then takes it off the list that
             // the search goes through.
             added->kill();
             group->removeDeadWidgets();
             return static_cast<Vx::tHudBase*>(nullptr);
         }},
    };
    for (const STEP_T& step : steps) {
        SCOPED_TRACE(step.mWhat);
        Vx::tHudBase* expected = step.mChange();
        // The change comes first, then the script searches. Its answer is checked against the
        // expected widget, and that in turn against a direct search of the group.
        script.updateA();
        EXPECT_EQ(record[20], handleOf(expected));
        EXPECT_EQ(expected, group->findHudByName("Probe"));
    }
}

// A handle that named a widget of a closed group, and a value that names no widget, reach
// nothing: the command does nothing and stores 0.
TEST_F(HudGroupCommandTest, StaleAndMadeUpHandlesReachNothing) {
    tScriptCmdHud& first = run("");
    // The prologue left Root's handle in r10. It is copied as a number before the kill, so the
    // test keeps the old value without keeping the widget.
    const uint64_t stale = first.getThreadRecord(1)[10];
    Vx::tHudBase* live = widget(first, "Root");
    ASSERT_NE(stale, 0u);
    first.kill();
    // Several frames, since the kill has to pass through the scheduler and then the HUD manager
    // before the widgets are deleted.
    for (int frame = 0; frame < 3; ++frame) {
        mTasks->updateFrame();
        mFrameworkHud->update();
    }
    EXPECT_EQ(Vx::findHudScriptHandle(stale), nullptr) << "the widget is gone";
    (void)live;

    // A real widget that was never added to a group or the scheduler. Its address is valid memory,
    // so a check for null or readable memory would let it through, but the lookup must refuse it.
    Vx::tHudBase unlisted;
    for (const uint64_t handle : {stale, handleOf(&unlisted), uint64_t{0x1000}}) {
        SCOPED_TRACE(handle);
        mScripts.push_back(std::make_unique<tScriptCmdHud>(yoha::tools::assembleVxs(R"(.script 1 16 16
    58.4 r40, #-1            ; hudGroup_testFlag
    4.1 r14, r3
    58.18 r40                ; hudGroup_getParent
    4.1 r15, r6
    58.5 r40, #1             ; hudGroup_setFlag
    58.13 r40, #9
end: 58.99
)")
                                                               .mImage,
                                                           "Stale.vxs", 1, nullptr));
        tScriptCmdHud& script = *mScripts.back();
        // Record 0 holds the registers shared by the script's threads, beginning at r28, so r40 is
        // entry 40 - 28 = 12. It is written before the first update, which uses it.
        script.getRecord(0)[40 - 28] = handle;
        // 77 is a value the commands would not store, so a 0 afterwards proves that they wrote
        // their result and did not just leave the registers alone.
        script.getThreadRecord(1)[14] = 77;
        script.getThreadRecord(1)[15] = 77;
        script.updateA();
        EXPECT_EQ(script.getThreadRecord(1)[14], 0u);
        EXPECT_EQ(script.getThreadRecord(1)[15], 0u);
    }
    // The script also tried to set flag 1 and priority 9. The defaults still being there shows
    // that neither write reached the widget.
    EXPECT_EQ(unlisted.mHudF, 0u);
    EXPECT_EQ(unlisted.DrawPriority, Vx::tHudBase::kDefaultPriority);
}

// A command past the table reports itself and ends the thread's run on the instruction, frame
// after frame; the frame goes on.
TEST_F(HudGroupCommandTest, ACommandPastTheTableHoldsTheThread) {
    // Two trace commands surround the bad one. The first may report once, and the second must stay
    // silent for as long as the thread is held.
    tScriptCmdHud& script = run(R"(
    63.1 b2=1
    58.99
    63.1 b2=2
)");
    const uint64_t* record = script.getThreadRecord(1);
    ASSERT_NE(record, nullptr);
    const uint64_t at = record[Vx::tScript::REG_RESUME];
    script.updateA();
    EXPECT_EQ(record[Vx::tScript::REG_RESUME], at);
    // Two updates leave a single entry, so the thread neither went past the command nor started
    // over. The part after the colon is r6, still the result of the prologue's last search.
    EXPECT_EQ(scriptTrace(),
              std::vector<std::string>{"1:" + std::to_string(static_cast<int64_t>(record[6]))});
    EXPECT_LT(script.getState(), Vx::Task::STATE_DYING) << "the script goes on";
}

TEST_F(HudGroupCommandTest, CreatedWidgetsJoinTheKeysGroupAndCloseWithTheScript) {
    tScriptCmdHud& script = run(R"(
    58.0 #0, #1, "Font"      ; hudGroup_createHud
    4.1 r14, r6
    58.0 #0, #1, "NoSuchClass"
    4.1 r15, r6
    58.42 r10                ; hudGroup_killTree
)");
    auto* made = reinterpret_cast<Vx::tHudBase*>(static_cast<uintptr_t>(script.getThreadRecord(1)[14]));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Vx::tHudFont*>(made), nullptr);
    // The second operand, 1, selects the HUD list whose group takes the widget in.
    EXPECT_EQ(made->mpGroup, mFrameworkHud->getGroups(1).front().get()) << "the first group of list 1";
    EXPECT_EQ(made->getList(), 7);
    EXPECT_EQ(script.getThreadRecord(1)[15], 0u);
    // A copy, because the ids are needed again after the kill, when the script's own list can no
    // longer be relied on.
    const std::vector<uint32_t> created = script.getCreatedHuds();
    EXPECT_EQ(created.size(), 5u) << "four of the panel and the made one";
    EXPECT_EQ(created.back(), made->getId());
    // Killing Root's tree takes Child with it. Other has no link to Root and must stay alive.
    EXPECT_EQ(widget(script, "Root")->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(widget(script, "Child")->getState(), Vx::Task::STATE_DYING);
    EXPECT_LT(widget(script, "Other")->getState(), Vx::Task::STATE_DYING);

    script.kill();
    // The script's kill reaches its widgets at once, before a frame has passed.
    EXPECT_GE(made->getState(), Vx::Task::STATE_DYING);
    for (int frame = 0; frame < 3; ++frame) {
        mTasks->updateFrame();
        mFrameworkHud->update();
    }
    for (uint32_t id : created) EXPECT_EQ(mFrameworkHud->findHudByHash(id), nullptr);
}

// Scripts start, stop and message each other through the game HUD's list of running scripts.
TEST_F(HudGroupCommandTest, ScriptsStartKillAndMessageOtherScripts) {
    // The first thread idles. The code at "msg" runs when a message arrives: 3.8 fetches one of
    // the message thread's arguments into r6, and 63.0 copies it to a shared register, where the
    // test can read it after that thread has ended.
    const auto listener = yoha::tools::assembleVxs(R"(.script 1 0 4
idle: 58.99
msg: 3.8 $0
    63.0 r40, r6
    3.8 $1
    63.0 r41, r6
    3.8 $2
    63.0 r42, r6
    0.0
)");
    ASSERT_TRUE(listener.ok()) << listener.errorText();
    // Both scripts are read into the file manager before the set-up, which registers the listed
    // paths for spawning by key.
    loadScript("Script/hud/Listen.vxs", listener.mImage);
    loadScript("Script/hud/Idle.vxs", idleScriptImage());
    setUpScripts({"Script/hud/Listen.vxs", "Script/hud/Idle.vxs"});

    tScriptCmdHud& script = run(R"(
    58.37 #2, "Script/hud/Idle.vxs"          ; hudGroup_spawnScript
    4.1 r14, r6
    58.38 #3, #42, "Script/hud/Idle.vxs"     ; hudGroup_spawnScriptInt
    4.1 r15, r6
    58.39 #1, "Script/hud/Listen.vxs", "hello"  ; hudGroup_spawnScriptStr
    4.1 r16, r6
    58.37 #1, "Script/hud/Nothing.vxs"
    4.1 r17, r6
    58.40 r14                                ; hudGroup_killScript
)");
    // The spawn commands return the new task's id, or 0 when no script is listed under the path.
    // The ids are what kill and lookup work with.
    const uint64_t* record = script.getThreadRecord(1);
    const auto idle = static_cast<int32_t>(record[14]);
    const auto withInt = static_cast<int32_t>(record[15]);
    const auto listen = static_cast<int32_t>(record[16]);
    EXPECT_GT(idle, 0);
    EXPECT_EQ(record[17], 0u);
    EXPECT_TRUE(contains(log(), "Script not found"));
    // 58.40 ran in the same script update as the spawn, and the script is already out of reach,
    // with no frame in between.
    EXPECT_FALSE(mHud->withRunningScript(idle, [](tScriptCmdHud&) {})) << "killed by its id";
    // The checks inside the callback count for nothing if it is not called, so the flag proves
    // that the script was found.
    bool seen = false;
    mHud->withRunningScript(withInt, [&](tScriptCmdHud& s) {
        seen = true;
        EXPECT_EQ(s.getGroupKey(), 3);
        EXPECT_EQ(s.getIntArguments(), std::vector<int32_t>{42});
        // A spawned script waits for the scheduler's next frame, so its creator can go on before
        // the new one has run a single instruction.
        EXPECT_EQ(s.getState(), Vx::Task::STATE_NEW) << "not run at once";
    });
    EXPECT_TRUE(seen);
    tScriptCmdHud* target = nullptr;
    mHud->withRunningScript(listen, [&](tScriptCmdHud& s) {
        target = &s;
        EXPECT_EQ(s.getStringArguments(), std::vector<std::string>{"hello"});
    });
    ASSERT_NE(target, nullptr);

    // The listener takes messages once it runs; the message thread gets {its id, a, b}.
    mTasks->updateFrame();
    // The flags and the handler's address are shared registers in record 0. The address must point
    // into the target's own image, hence its start plus the label's offset.
    target->getRecord(0)[Vx::tScript::SREG_HANDLER_FLAGS] = Vx::tScript::HANDLER_MESSAGE;
    target->getRecord(0)[Vx::tScript::SREG_HANDLER] = handleOf(target->getImage() + listener.label("msg"));
    // The target is named by its file name alone, without the folder. The second message has no
    // receiver and must not keep the sender from going on.
    const auto sender = yoha::tools::assembleVxs(R"(.script 1 0 4
    58.41 #5, #-6, "Listen.vxs"              ; hudGroup_sendScript
    58.41 #1, #1, "Missing.vxs"
end: 58.99
)");
    ASSERT_TRUE(sender.ok()) << sender.errorText();
    mScripts.push_back(std::make_unique<tScriptCmdHud>(sender.mImage, "Send.vxs", 1, nullptr));
    // The scheduler takes the sender over, so release() gives up the fixture's ownership. It joins
    // the list where spawned scripts run.
    mTasks->add(mScripts.back().release(), ::sHud::kScriptTaskList);
    mTasks->updateFrame();
    // The message thread got three arguments: the listener's own task id, then the two numbers
    // from the command, 5 and -6, with the sign kept.
    EXPECT_EQ(static_cast<int32_t>(target->getRecord(0)[40 - 28]), listen);
    EXPECT_EQ(static_cast<int32_t>(target->getRecord(0)[41 - 28]), 5);
    EXPECT_EQ(static_cast<int32_t>(target->getRecord(0)[42 - 28]), -6);
    EXPECT_EQ(static_cast<int32_t>(target->getRecord(0)[Vx::tScript::SREG_MESSAGE_ID]),
              ::sHud::kScriptMessageId);
}

// The screen tables: a layout with a set-up handler gets it as its per-frame callback; a layout
// without a screen command answers 0, a missing group too.
TEST_F(HudGroupCommandTest, ScreenCommandsReachTheTables) {
    // A second layout under the path of a screen that has a set-up handler. The handler is chosen
    // by the path, so one plain widget is enough content.
    Vx::cHudGroup& source = *mFrameworkHud->createGroup(5).get();
    auto* bar = new Vx::tHudBase;
    bar->setName("Gauge");
    bar->mpGroup = &source;
    source.addWidget(bar);
    mTasks->add(bar, 7);
    writeData("Param/Hud/System/SkipGauge.json", source.buildLayoutText());
    mFrameworkHud->clearList(5);

    tScriptCmdHud& script = run(R"(
    58.49 "Param/Hud/System/SkipGauge.json"
    4.1 r14, r6
    58.57 r14                ; hudGroup_setupScreen
    58.55 r9, #1, #2         ; hudGroup_callScreen
    4.1 r15, r6
    58.56 #99999, #1, #2, #3 ; hudGroup_callScreen3
    58.57 #99999
)");
    const uint64_t* record = script.getThreadRecord(1);
    // The operands after a missing group still have to be read. If a command returned early
    // without them, the thread would take operand words for instructions and stop elsewhere.
    EXPECT_TRUE(stoppedAtEnd(script));
    Vx::cHudGroup* gauge = mFrameworkHud->findGroup(static_cast<int32_t>(record[14]));
    ASSERT_NE(gauge, nullptr);
    // Of the two open groups, just the one passed to 58.57 may get the hook. The panel, on which
    // 58.55 was called, must stay without one.
    EXPECT_TRUE(static_cast<bool>(gauge->mUpdateHook));
    EXPECT_FALSE(static_cast<bool>(panel(script)->mUpdateHook));
    EXPECT_EQ(record[15], 0u);
    // The last command named a group that does not exist, so r6 holds its 0.
    EXPECT_EQ(record[6], 0u);
}

// A node's followers let go of it when the task that owns it is deleted.
TEST_F(HudGroupCommandTest, WidgetsStopFollowingTheNodesOfADeletedTask) {
    // 58.86 leaves the new node in r6, and 58.76 makes the panel's widgets follow it. They point
    // into a node that belongs to the script.
    tScriptCmdHud& script = run(R"(
    58.86
    58.76 r9, r6             ; hudGroup_setNodeAll
)");
    Vx::tHudBase* root = widget(script, "Root");
    // Without this link the last check would pass for the wrong reason.
    ASSERT_NE(root->mpExternalTransform, nullptr);
    // This script owns no nodes of the panel. Deleting it checks that the release looks at the
    // owner and does not cut other links.
    auto* other = new tScriptCmdHud(assembleScript(".script 1 0 4\n 58.99\n"), "B.vxs", 1, nullptr);
    (void)other;
    delete other;
    EXPECT_NE(root->mpExternalTransform, nullptr) << "another task's deletion leaves it";
    // The panel's widgets outlive the script when it is deleted without a kill.
    mScripts.clear();
    // The node is gone with its script, so a pointer left here would lead the next draw into freed
    // memory. Root itself is still held by the HUD manager's group and can be read.
    EXPECT_EQ(root->mpExternalTransform, nullptr);
}

// A screen script started by the game HUD in the frame loop: it opens its layout, reads its
// argument, fades the group in, and its kill leaves no widget in the HUD's lists.
TEST_F(HudGroupCommandTest, ASpawnedScreenScriptFadesInAndClosesWhenKilled) {
    // The argument's text serves as a widget name here: the script looks it up and sets a flag on
    // what it finds, which shows from outside which widget the argument chose.
    loadScript("Script/hud/Screen.vxs", assembleScript(R"(.script 1 0 8
    58.49 "Param/Hud/Test/Panel.json"     ; hudGroup_openGroup
    4.1 r9, r6
    58.31 #0                              ; hudGroup_getArgString
    58.54 r9, r6                          ; hudGroup_getHudFromNameR
    58.5 r6, #0x1000                      ; hudGroup_setFlag
    58.74 r9, $0.0                        ; hudGroup_setGroupValue
    58.75 r9, $1, $10, $0, $0.0, $1.0     ; hudGroup_easeGroupValue
idle: 58.99
)"));
    setUpScripts({"Script/hud/Screen.vxs"});
    ::sHud::SPAWN_ARGS_T args;
    args.mStrings = {"Text"};
    tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString("Script/hud/Screen.vxs"), &args, 1, false);
    ASSERT_NE(script, nullptr);
    // The id is taken while the script exists, since the pointer may not be used once the kill has
    // gone through.
    const int32_t id = script->getTaskId();
    // Four frames are enough for the script to open the layout and start the fade, and too few to
    // finish its ten, so the alpha must lie strictly between 0 and 1.
    for (int frame = 0; frame < 4; ++frame) {
        mTasks->updateFrame();
        mHud->dropEndedTasks();
        mFrameworkHud->update();
    }
    Vx::cHudGroup* group = panel(*script);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->findHudByName("Text")->mHudF, 0x1000u) << "the widget its argument names";
    EXPECT_TRUE(group->mAlpha.isActive());
    EXPECT_GT(group->mAlpha.mCurrent, 0.0f);
    EXPECT_LT(group->mAlpha.mCurrent, 1.0f);

    EXPECT_TRUE(mHud->killScript(id));
    for (int frame = 0; frame < 4; ++frame) {
        mTasks->updateFrame();
        mHud->dropEndedTasks();
        mFrameworkHud->update();
    }
    // Counts over the whole HUD and not just the panel, so a widget that ended up in another list
    // would be noticed too.
    size_t widgets = 0;
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        for (const auto& g : mFrameworkHud->getGroups(list)) widgets += g->getWidgetCount();
    }
    EXPECT_EQ(widgets, 0u);
    EXPECT_EQ(mHud->getRunningCount(), 0u);
}

// The frame loop's HUD steps in their order: the HUD manager, the game HUD's list of running
// scripts, then the tasks. A screen script spawned there opens its layout, writes its string
// argument into the layout's text, fades the group in along an easing and, killed, takes every
// widget it opened with it.
TEST_F(HudGroupCommandTest, ASpawnedScreenScriptFillsItsTextFadesInAndClosesEverything) {
    // Unlike a script that stops on an unknown command, this one idles with a one-frame wait and a
    // jump, so the set-up lines above the loop run once.
    loadScript("Script/hud/Title.vxs", assembleScript(R"(.script 1 0 8
    58.49 "Param/Hud/Test/Panel.json"     ; hudGroup_openGroup
    4.1 r9, r6
    58.53 r9, "Text"                      ; hudGroup_getHudFromName
    4.1 r10, r6
    58.31 #0                              ; hudGroup_getArgString
    59.16 r10, r6                         ; hudFont_setTextR
    58.74 r9, $0.0                        ; hudGroup_setGroupValue
    58.75 r9, $1, $10, $0, $0.0, $1.0     ; hudGroup_easeGroupValue
idle: 1.0 n16=1
    2.0 @idle
)"));
    setUpScripts({"Script/hud/Title.vxs"});
    // The tasks come last, so a layout opened by the script gets its first HUD update in the
    // following frame. Moving the task step to the front would shift the alpha values checked
    // below by a frame.
    auto frame = [&] {
        mFrameworkHud->update();
        mHud->dropEndedTasks();
        mHud->updatePlaneSelectors();
        mTasks->updateFrame();
    };
    ::sHud::SPAWN_ARGS_T args;
    args.mStrings = {"Spring of the third year"};
    tScriptCmdHud* script = mHud->spawnInternal(Vx::hashString("Script/hud/Title.vxs"), &args, 1, false);
    ASSERT_NE(script, nullptr);
    const int32_t id = script->getTaskId();
    frame();
    Vx::cHudGroup* group = panel(*script);
    ASSERT_NE(group, nullptr) << "opened on the script's first frame";
    auto* text = dynamic_cast<Vx::tHudFont*>(group->findHudByName("Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "Spring of the third year");
    // Saved before the kill, because the record it is read from goes away with the script.
    const uint64_t textHandle = script->getThreadRecord(1)[10];
    EXPECT_EQ(Vx::findHudScriptHandle(textHandle), text);

    // The fade climbs frame by frame and rests at 1 once its ten frames are over.
    std::vector<float> alphas;
    // Fourteen frames leave room for the starting 0, nine values in between, and several frames at
    // 1 that show the fade does not overshoot or start again.
    for (int f = 0; f < 14; ++f) {
        frame();
        alphas.push_back(group->mAlpha.mCurrent);
    }
    EXPECT_EQ(alphas.front(), 0.0f) << "from the value the script set";
    for (size_t i = 1; i < alphas.size(); ++i) EXPECT_GE(alphas[i], alphas[i - 1]) << "frame " << i;
    EXPECT_EQ(std::count_if(alphas.begin(), alphas.end(), [](float a) { return a > 0.0f && a < 1.0f; }), 9)
        << "in between for the easing's ten frames";
    EXPECT_EQ(alphas.back(), 1.0f);
    EXPECT_FALSE(group->mAlpha.isActive());
    EXPECT_EQ(text->getText(), "Spring of the third year") << "written once, kept";
    EXPECT_EQ(mHud->getRunningCount(), 1u);

    ASSERT_TRUE(mHud->killScript(id));
    // The kill marks the tasks. These frames let the scheduler delete them, and the HUD manager
    // and the game HUD drop them from their lists.
    for (int f = 0; f < 3; ++f) frame();
    size_t widgets = 0;
    for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
        for (const auto& g : mFrameworkHud->getGroups(list)) widgets += g->getWidgetCount();
    }
    EXPECT_EQ(widgets, 0u) << "no widget left in the HUD lists";
    EXPECT_EQ(Vx::findHudScriptHandle(textHandle), nullptr) << "the handed-out text is gone";
    EXPECT_EQ(mHud->getRunningCount(), 0u);
    // The id is no longer in the list of running scripts, so a second kill has nothing to act on
    // and reports that.
    EXPECT_FALSE(mHud->killScript(id)) << "no longer running";
}

}  // namespace
}  // namespace yoha::test
