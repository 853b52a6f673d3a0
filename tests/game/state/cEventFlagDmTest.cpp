// The event-flag page: its lines for the selected chapter and the current stage, the chapter
// jump with and without Shift or R1, the hand edits of flags and switches, and the aligned
// lines it prints.
#include "state/cEventFlagDm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debug/cDebugMenuItem.h"
#include "flow/iGame.h"
#include "flow/sRootProcess.h"
#include "game/stage/BgDatabaseFixture.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "stage/tBg.h"
#include "state/iEventFlag.h"
#include "state/sSpec.h"

namespace yoha::test {
namespace {

// Stands in for the process root so that its mStart can be read after a chapter jump; the tests
// compare the stage and area names left there and start nothing.
class QuietRoot : public sRootProcess {
public:
    // Left empty so that the root does no start-up work of its own inside a test.
    void create() override {}
};

// A flattened copy of one menu line, so a whole page can be compared as a vector and a mismatch in
// order, count or header fails a single assertion.
struct LINE_T {
    int32_t mKind;
    std::string mName;
    std::string mHeader;
    bool operator==(const LINE_T&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// LINE_T; without it a failed comparison would not print readable fields.
void PrintTo(const LINE_T& line, std::ostream* out) {
    *out << "{" << line.mKind << ", " << line.mName << ", " << line.mHeader << "}";
}

// Flag groups 100, 300, 305, 350, 410 and the unnumbered group; chapter rows 305 on the stage
// "Field" at its area "Gate" and 350 on a stage the database does not have; the stage "Field"
// live with the on-event switches "Lamp" and "Door".
class EventFlagPageTest : public BgDatabaseFixture {
protected:
    // The base fixture runs first because the steps below use the mSpec and mBg it provides.
    void SetUp() override {
        BgDatabaseFixture::SetUp();
        mPad = std::make_unique<Vx::sPad>();
        mKeyboard = std::make_unique<Vx::sKeyboard>();
        mConfig = std::make_unique<sConfig>();
        mRoot = std::make_unique<QuietRoot>();
        // The third field is the starting value and the fourth the target: 305_Count starts at 2
        // and is later printed as "2/5". The type field decides which cEventFlag the edit test may
        // cast to.
        setFlags({"100_Start,bool,0,1,-", "300_Gate,bool,0,1,-", "305_Count,s32,2,5,-",
                  "350_Water_Level_Long,f32,0.5,1,-", "410_Later,bool,0,1,-", "Free,bool,0,1,-"});
        cSpecEvent& event = *mSpec->getEvent();
        // Chapter rows hold stage and area as name hashes. No database is added for "Nowhere",
        // which makes row 350 the case of a chapter whose stage cannot be found.
        event.mChapters.push_back({"Forest", 305, Vx::hashString("Field"), Vx::hashString("Gate"), 0});
        event.mChapters.push_back({"Lake", 350, Vx::hashString("Nowhere"), 0, 0});
        tools::StageDefineDesc desc;
        desc.mMain = {{"TaskClass", "Dungeon"}};
        // Lamp starts on and Door off. They are given in the order Lamp, Door, while the page is
        // expected to list Door first.
        desc.mMore = {{"EventFlag", tools::StageJson::list({tools::toObject({{"Lamp", "1"}, {"Door", "0"}})})}};
        cBgDatabase& field = addStage("Field", "Field", desc);
        // A jump must report the area as text although the chapter row holds only its hash, so the
        // locator is stored under that hash together with its name.
        field.mLocators[Vx::hashString("Gate")].mName = "Gate";
        mStage.reset(tBg::createByClass(field));
        ASSERT_TRUE(mStage->initialize());
        // The task list gets a raw pointer while mStage stays the owner, which is why tests can
        // still read the stage's switches after killTasks.
        mBg->addTask(mStage.get());
        // The callback captures this, so it has to be removed before the fixture goes away.
        Vx::debug_print::setCapture([this](uint32_t color, const char* text) { mPrinted.emplace_back(color, text); });
    }
    // Drops the print callback first, then takes the stage off the task list before destroying it,
    // then releases the remaining objects in reverse order of creation, and the base fixture last.
    void TearDown() override {
        Vx::debug_print::setCapture({});
        mBg->killTasks();
        mStage.reset();
        mRoot.reset();
        mConfig.reset();
        mKeyboard.reset();
        mPad.reset();
        BgDatabaseFixture::TearDown();
    }

    // Builds a new page on each call and destroys the previous one, so references and line numbers
    // taken from an earlier page must not be reused.
    cEventFlagDm& open(uint16_t scenario) {
        mPage = std::make_unique<cEventFlagDm>(nullptr, scenario);
        mPage->onOpen();
        return *mPage;
    }
    std::vector<LINE_T> lines() const {
        std::vector<LINE_T> out;
        for (size_t i = 0; i < mPage->getItemCount(); ++i) {
            const Vx::cDebugMenuItem& item = *mPage->getItem(i);
            // Lines of kind ITEM_SPEC_FLAG are identified by their mValue, written as a number,
            // and not by their text; the expected names "1" and "2" are those values.
            out.push_back({item.mKind, item.mKind == cEventFlagDm::ITEM_SPEC_FLAG ? std::to_string(item.mValue) : item.mText,
                           item.mHeader});
        }
        return out;
    }
    // The page's step with the cursor on line n.
    void execute(size_t n, int32_t step, uint32_t pressed = 0, uint32_t held = 0) {
        mPage->setCursor(static_cast<int32_t>(n));
        // The step is written straight into the page, so left and right need no simulated input;
        // only decide and held buttons go through the pad.
        mPage->mStep = step;
        mPad->getMerged().mTrigger = pressed;
        mPad->getMerged().mData = held;
        mPage->execute();
        // Clears the pad so that a press or held button does not carry over into the next call.
        mPad->getMerged() = Vx::cPadButton();
    }
    size_t lineOf(const std::string& name) const {
        for (size_t i = 0; i < mPage->getItemCount(); ++i) {
            if (mPage->getItem(i)->mText == name) return i;
        }
        // Records a failure but lets the test run on; the 0 returned is then the chapter line.
        ADD_FAILURE() << name;
        return 0;
    }
    // The name must be one of the flags defined in SetUp, since the lookup result is dereferenced
    // directly.
    iEventFlag& flag(const char* name) const { return *mSpec->getEvent()->findEventFlagByName(name); }

    std::unique_ptr<Vx::sPad> mPad;
    std::unique_ptr<Vx::sKeyboard> mKeyboard;
    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<QuietRoot> mRoot;
    std::unique_ptr<tBg> mStage;
    std::unique_ptr<cEventFlagDm> mPage;
    std::vector<std::pair<uint32_t, std::string>> mPrinted;
};

using K = cEventFlagDm::Kind;

// Scenario 305 selects the hundred 300 to 399, so groups 300, 305 and 350 appear and 100 and 410
// do not. 299 selects 200 to 299, which holds no group, and 0xFFFF selects the flags without a
// number. The headers "EventVar" and "BgOnEvent" stand only on the first line of their block, so
// 299 shows no "EventVar" at all.
TEST_F(EventFlagPageTest, TheLinesShowTheGroupsOfTheHundredOrTheUnnumberedOnesAndTheStageSwitches) {
    const std::vector<LINE_T> head = {{K::ITEM_CHAPTER, "", ""}, {K::ITEM_SPEC_FLAG, "1", ""}, {K::ITEM_SPEC_FLAG, "2", ""}};
    const std::vector<LINE_T> switches = {{K::ITEM_STAGE_SWITCH, "Door", "BgOnEvent"}, {K::ITEM_STAGE_SWITCH, "Lamp", ""}};
    const struct {
        uint16_t mScenario;
        std::vector<LINE_T> mFlags;
    } cases[] = {
        {305,
         {{K::ITEM_BOOL, "300_Gate", "EventVar"},
          {K::ITEM_INT, "305_Count", ""},
          {K::ITEM_FLOAT, "350_Water_Level_Long", ""}}},
        {0xFFFF, {{K::ITEM_BOOL, "Free", "EventVar"}}},
        {100, {{K::ITEM_BOOL, "100_Start", "EventVar"}}},
        {299, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mScenario);
        open(c.mScenario);
        std::vector<LINE_T> expected = head;
        expected.insert(expected.end(), c.mFlags.begin(), c.mFlags.end());
        expected.insert(expected.end(), switches.begin(), switches.end());
        EXPECT_EQ(lines(), expected);
    }

    // Right on the last choice ("End") selects the first group and rebuilds the lines.
    open(0xFFFF);
    // Cleared by hand so that the check below can tell whether the rebuild sets it again.
    mPage->mbFreshlyOpened = 0;
    execute(0, 1);
    EXPECT_EQ(mPage->mScenario, 100);
    // Index 3 is the first line after the three fixed head lines.
    EXPECT_EQ(lines()[3], (LINE_T{K::ITEM_BOOL, "100_Start", "EventVar"}));
    EXPECT_EQ(mPage->mbFreshlyOpened, 0) << "a rebuild is not a new opening";

    // Without a live stage there are no switch lines.
    mBg->killTasks();
    // The page is opened again because its lines are built on opening, not on each read.
    open(100);
    EXPECT_EQ(lines().back(), (LINE_T{K::ITEM_BOOL, "100_Start", "EventVar"}));
}

TEST_F(EventFlagPageTest, DecideAppliesTheFlagsAndWithoutShiftOrR1StartsAtTheChaptersStage) {
    const struct {
        const char* mWhat;
        uint16_t mScenario;
        bool mShift;
        uint32_t mHeld;
        bool mHome;
        bool mClosed;
        const char* mBg;
        const char* mArea;
    } cases[] = {
        {"Shift stays", 305, true, 0, false, false, "", ""},
        {"R1 stays", 305, false, 32, false, false, "", ""},
        {"another button starts", 305, false, 16, false, true, "Field", "Gate"},
        {"a row whose stage is missing applies the flags only", 350, false, 0, false, false, "", ""},
        {"no row and no Home applies the flags only", 410, false, 0, false, false, "", ""},
        {"no row starts at Home", 410, false, 0, true, true, "Home", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Gives each row the same starting scenario, so a flag completed by the previous row
        // cannot satisfy the checks below.
        mSpec->getEvent()->applyScenarioToFlags(100);
        // The first two flags must be cleared by decide; the third is unrelated and must survive,
        // which shows that the page does not wipe the whole set.
        mSpec->setFlags(sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_INITIALIZED_GAME_START | sSpec::FLAG_NPC_DEBUG_INFO);
        mRoot->mStart.mBgName.clear();
        mRoot->mStart.mLocatorName.clear();
        // Once added, Home stays for the rest of the test, so the row that expects no Home has to
        // come before this one. The lookup avoids adding it twice.
        if (c.mHome && !mBg->getDatabase(Vx::hashString("Home"))) addStage("Home", "Home", {});
        mPrinted.clear();
        open(c.mScenario);
        mKeyboard->getOrCreateKey(Vx::sKeyboard::KEY_SHIFT).mDown = c.mShift ? 1 : 0;
        execute(0, 0, Vx::cPadButton::kOk, c.mHeld);

        EXPECT_EQ(mSpec->getEvent()->mLastScenario, c.mScenario);
        EXPECT_EQ(mSpec->getFlags(), sSpec::FLAG_NPC_DEBUG_INFO) << "EventDisable and InitializedGameStart cleared";
        EXPECT_TRUE(flag("300_Gate").isTargetReached()) << "groups below the scenario completed";
        // False for each row here, including 410 itself: a group equal to the scenario stays open,
        // and only lower ones are completed.
        EXPECT_EQ(flag("410_Later").isTargetReached(), c.mScenario > 410);
        EXPECT_EQ(mPage->isClosed(), c.mClosed);
        EXPECT_EQ(mPage->mResult, c.mClosed ? 1u : 0u);
        EXPECT_EQ(mRoot->mStart.mBgName, c.mBg);
        EXPECT_EQ(mRoot->mStart.mLocatorName, c.mArea);
        // The message belongs to the Shift and R1 paths alone. Rows 350 and 410 without Home also
        // leave the page open, yet print nothing.
        const bool flagsOnly = c.mShift || c.mHeld == 32;
        ASSERT_EQ(mPrinted.size(), flagsOnly ? 1u : 0u);
        if (flagsOnly) {
            EXPECT_EQ(mPrinted[0].first, 0xFF00FF00u);
            EXPECT_EQ(mPrinted[0].second, "Chapter Switch \"305\"");
        }
    }
    mKeyboard->getOrCreateKey(Vx::sKeyboard::KEY_SHIFT).mDown = 0;

    // While a game process exists decide does nothing; nor does it without decide.
    mSpec->getEvent()->mLastScenario = 100;
    open(305);
    execute(0, 0, 0);
    {
        // The game object exists only within this block, and the decide press falls inside its
        // lifetime.
        iGame game;
        execute(0, 0, Vx::cPadButton::kOk);
    }
    EXPECT_EQ(mSpec->getEvent()->mLastScenario, 100);
    EXPECT_FALSE(mPage->isClosed());
}

TEST_F(EventFlagPageTest, StepsEditFlagsSwitchesAndStageSwitchesEvenWhileFlagsAreFixed) {
    mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
    open(305);
    const size_t gate = lineOf("300_Gate");
    const size_t count = lineOf("305_Count");
    const size_t water = lineOf("350_Water_Level_Long");
    // References into the live flags, so each edit made through the page is seen at once. The
    // casts rely on the types given in SetUp: bool, s32 and f32.
    auto& gateValue = static_cast<cEventFlag<bool>&>(flag("300_Gate")).mValue;
    auto& countValue = static_cast<cEventFlag<int>&>(flag("305_Count")).mValue;
    auto& waterValue = static_cast<cEventFlag<float>&>(flag("350_Water_Level_Long")).mValue;

    execute(gate, 0);
    EXPECT_EQ(gateValue, 0) << "a boolean waits for a step";
    EXPECT_TRUE(mWorld.mFlagHooks.empty());
    // Any non-zero step flips a boolean once, whatever its sign or size: -1 takes 0 to 1 and 4
    // takes 1 back to 0.
    execute(gate, -1);
    EXPECT_EQ(gateValue, 1);
    execute(gate, 4);
    EXPECT_EQ(gateValue, 0);
    execute(count, 1);
    execute(count, 1);
    execute(count, -1);
    // 2 + 1 + 1 - 1 = 3.
    EXPECT_EQ(countValue, 3);
    execute(water, -1);
    // One step is worth 0.01: 0.5 - 0.01 = 0.49, and the step of 2 below gives 0.49 + 0.02 = 0.51.
    EXPECT_FLOAT_EQ(waterValue, 0.49f);
    execute(water, 2);
    EXPECT_FLOAT_EQ(waterValue, 0.51f);
    // One hook call per edit, in order: two for the gate, three for the count, two for the water.
    // The zero step at the start adds none.
    EXPECT_EQ(mWorld.mFlagHooks, (std::vector<std::string>{"300_Gate", "300_Gate", "305_Count", "305_Count",
                                                            "305_Count", "350_Water_Level_Long", "350_Water_Level_Long"}));
    // Written directly into the flag to reach the upper limit without stepping there.
    countValue = INT32_MAX;
    execute(count, 1);
    EXPECT_EQ(countValue, INT32_MIN) << "wraps";

    // The game-state switches toggle bits 1 and 2 on a step.
    mSpec->clearFlags(~0u);
    execute(1, 1);
    execute(2, -1);
    EXPECT_EQ(mSpec->getFlags(), sSpec::FLAG_EVENT_FLAG_FIX | sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    execute(1, 1);
    execute(2, 0);
    EXPECT_EQ(mSpec->getFlags(), sSpec::FLAG_DAILY_EVENT_NO_CHECK);

    // The stage's switches toggle on a step; with the stage gone the line does nothing.
    const size_t door = lineOf("Door");
    const uint32_t doorHash = Vx::hashString("Door");
    execute(door, 0);
    EXPECT_FALSE(mStage->getBgFlag(doorHash));
    execute(door, 1);
    EXPECT_TRUE(mStage->getBgFlag(doorHash));
    execute(lineOf("Lamp"), -1);
    EXPECT_FALSE(mStage->getBgFlag(Vx::hashString("Lamp")));
    mBg->killTasks();
    execute(door, 1);
    // Still on from the earlier step; a toggle after killTasks would have turned it off.
    EXPECT_TRUE(mStage->getBgFlag(doorHash));
}

TEST_F(EventFlagPageTest, TheLinesAreAlignedToTheLongestName) {
    open(305);
    // Set after opening, so the "On" expected below shows that drawing reads the current state.
    mSpec->setFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    mPage->update();
    EXPECT_EQ(mPage->mTitle, "EventFlag");
    // The length of "350_Water_Level_Long", the longest name; shorter names are padded to 20
    // characters before " : ".
    EXPECT_EQ(mPage->mNameLength, 20u);
    // Draws a single line and returns its text, checking that it comes out as one print in the
    // colour passed in. The empty checks keep a missing print from being indexed.
    const auto printed = [this](size_t line) {
        mPrinted.clear();
        mPage->drawItem(*mPage->getItem(line), false, 0xFF112233u);
        EXPECT_EQ(mPrinted.size(), 1u);
        EXPECT_EQ(mPrinted.empty() ? 0u : mPrinted[0].first, 0xFF112233u);
        return mPrinted.empty() ? std::string() : mPrinted[0].second;
    };
    EXPECT_EQ(printed(1), "EventFlagFix         : Off\n");
    EXPECT_EQ(printed(2), "DailyEventNoCheck    : On\n");
    EXPECT_EQ(printed(lineOf("300_Gate")), "300_Gate             : X\n");
    EXPECT_EQ(printed(lineOf("305_Count")), "305_Count            : 2/5\n");
    EXPECT_EQ(printed(lineOf("350_Water_Level_Long")), "350_Water_Level_Long : " + flag("350_Water_Level_Long").getDisplayText() + "\n");
    EXPECT_EQ(printed(lineOf("Lamp")), "Lamp                 : true\n");
    EXPECT_EQ(printed(lineOf("Door")), "Door                 : false\n");

    // A line whose flag has gone shows an empty value; without a live stage a switch shows its
    // name alone.
    mPage->getItem(lineOf("300_Gate"))->mText = "Gone";
    EXPECT_EQ(printed(lineOf("Gone")), "Gone                 : \n");
    mBg->killTasks();
    // "Lamp" is 4 characters, so 16 spaces fill the column of 20, and the " : " separator is left
    // out as well.
    EXPECT_EQ(printed(lineOf("Lamp")), "Lamp" + std::string(16, ' ') + "\n");
}

}  // namespace
}  // namespace yoha::test
