// Command groups 18-20: the colour fade and the next process, files and random tables, save
// data and the configuration file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ScriptCmdTestSupport.h"
#include "flow/sRootProcess.h"
#include "flow/sTitle.h"
#include "game/flow/FlowTestSupport.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "items/cSpecDb.h"
#include "script/ScriptRandomTable.h"
#include "state/cGameData.h"
#include "system/APP_SETUP_T.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

// A script of one thread over the game flow's managers; r10.. hold what the test reads.
class SystemScriptTest : public FlowFixture {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    // The flow's managers come up before the root process. TearDown goes the other way: scripts,
    // then the root, then the managers.
    void SetUp() override {
        FlowFixture::SetUp();
        mRoot = std::make_unique<sRootProcess>();
    }
    void TearDown() override {
        mScripts.clear();
        mRoot.reset();
        FlowFixture::TearDown();
    }
    // Assembles a one-thread script but does not step it, so a test can still fill registers
    // before run(). The returned reference stays good when more scripts are made, because the
    // vector holds pointers; it ends with mScripts.clear().
    tScriptCmd& make(const std::string& body, uint32_t locals = 16) {
        const auto result = tools::assembleVxs(".script 1 4 " + std::to_string(locals) + "\n" + body);
        EXPECT_TRUE(result.ok()) << result.errorText();
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "sys.vxs", nullptr));
        return *mScripts.back();
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    // Runs the script's frames; it ends on "0.0".
    static void run(tScriptCmd& s, int frames = 1) {
        for (int i = 0; i < frames; ++i) s.updateA();
    }

    std::unique_ptr<sRootProcess> mRoot;
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
};

TEST_F(SystemScriptTest, FadeFlagsAndThePollWhileBusy) {
    // Tool mode is a global setting, so its old value is kept and put back at the end for the
    // tests that follow.
    const bool tool = Vx::gAppSetup.mbToolMode;
    Vx::gAppSetup.mbToolMode = true;
    {
        Vx::sRenderer renderer;
        Vx::cColorFade& fade = *renderer.getColorFade();
        // Fade out to opaque black over 2 frames, poll, read both flags; then a fade in
        // from red, whose first frame shows it opaque.
        tScriptCmd& s = make(
            " 18.4 #2\n 18.0\n 4.1 r10, r3\n 18.1\n 4.1 r11, r3\n 18.2\n 18.0\n 4.1 r12, r3\n 18.1\n 4.1 "
            "r13, r3\n"
            " 18.5 $4, $0xFFFF0000\n 18.1\n 4.1 r14, r3\n 18.10 #0, #0x80102030\n 0.0\n");
        // The first pass starts the fade, reads both flags as 0 and stops at the poll 18.2.
        // Nothing behind the poll has run yet, so r12 to r14 are not filled.
        run(s);
        EXPECT_EQ(reg(s, 10), 0u);  // still transparent at the start of the pass
        EXPECT_EQ(reg(s, 11), 0u);
        EXPECT_TRUE(fade.mFade.isActive());
        // The poll holds the thread until the easing has run out.
        for (int i = 0; i < 3; ++i) {
            // No renderer frame runs here, so the test moves the easing itself. Three rounds cover
            // the two-frame fade with one to spare; once the poll lets go, the rest of the script
            // runs in a single pass.
            fade.mFade.update(1.0f);
            run(s);
        }
        EXPECT_EQ(reg(s, 12), 1u);
        EXPECT_EQ(reg(s, 13), 1u);
        EXPECT_EQ(reg(s, 14), 1u);
        // Command 10 with 0 frames sets the colour at once and the fade stops.
        EXPECT_FALSE(fade.mFade.isActive());
        // 18.10 comes last in the script and replaces the red fade-in begun just before it, so its
        // colour is the one left.
        EXPECT_EQ(fade.mFade.mCurrent, Vx::Color(0x80102030u));
    }
    Vx::gAppSetup.mbToolMode = tool;
}

TEST_F(SystemScriptTest, NextProcessCommandsSetTheCodeAndTheStart) {
    struct CASE_T {
        const char* mName;
        std::string mBody;
        uint8_t mCode;
        const char* mBg;
        const char* mLocator;
        bool mbKeep;
    };
    // Code 5 ends the run, 1 is the title and 2 a stage. Naming a stage without a locator empties
    // the old locator, while an empty stage name keeps both old names. Of these commands, 18.13
    // alone leaves the keep-state flag up.
    const CASE_T cases[] = {
        {"13 ends the run", " 18.13\n", 5, "Before", "Spot", true},
        {"14 the title", " 18.14\n", 1, "Before", "Spot", false},
        {"15 with a stage", " 18.15 \"Forest\"\n", 2, "Forest", "", false},
        {"15 with \"\" keeps the stage", " 18.15 \"\"\n", 2, "Before", "Spot", false},
        {"16 with a locator", " 8.1 r10, \"Cave\"\n 8.1 r11, \"Gate\"\n 18.16 r10, r11\n", 2, "Cave", "Gate",
         false},
        {"16 with a null locator", " 8.1 r10, \"Cave\"\n 18.16 r10, #0\n", 2, "Cave", "", false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mName);
        mRoot->mNextProcess = 0;
        // Known values go in before each case, so a name that was kept can be told from one that
        // was written, and a cleared flag from one that was never set.
        mRoot->mStart.mBgName = "Before";
        mRoot->mStart.mLocatorName = "Spot";
        mRoot->mStart.mFlags = sRootProcess::START_T::FLAG_KEEP_STATE;
        tScriptCmd& s = make(c.mBody + " 0.0\n");
        run(s);
        EXPECT_EQ(mRoot->mNextProcess, c.mCode);
        EXPECT_EQ(mRoot->mStart.mBgName, c.mBg);
        EXPECT_EQ(mRoot->mStart.mLocatorName, c.mLocator);
        EXPECT_EQ((mRoot->mStart.mFlags & 1) != 0, c.mbKeep);
    }

    // The variant is the first operand and the sub-variant the low byte of the second: 0x103 gives
    // 3. 18.24 turns on the loading display.
    tScriptCmd& s = make(" 18.19 $2, $0x103, \"Sakuna\"\n 18.24\n 0.0\n");
    run(s);
    EXPECT_EQ(mRoot->mStart.mPlayerName, "Sakuna");
    EXPECT_EQ(mRoot->mStart.mPlayerVariant, 2);
    EXPECT_EQ(mRoot->mStart.mPlayerSubVariant, 3);
    EXPECT_EQ(mRoot->mNowLoading.mbShow, 1);
}

TEST_F(SystemScriptTest, GoingHomeWithoutSlotDataKeepsTheStateAtHome) {
    // Registers a stage with no more than a name and its hash, which is enough for the command to
    // find it.
    auto stage = [this](const char* name) {
        auto entry = std::make_unique<cBgDatabase>();
        entry->mName = name;
        entry->mNameHash = Vx::hashString(name);
        mBg->addDatabase(std::move(entry));
    };
    stage("Home");
    // A locator is set beforehand so that the empty name checked at the end proves the command
    // cleared it.
    mRoot->mStart.mLocatorName = "Spot";
    run(make(" 18.17\n 0.0\n"));
    EXPECT_EQ(mRoot->mNextProcess, 2);
    EXPECT_EQ(mRoot->mStart.mBgName, "Home");
    // Unlike the stage commands 18.15 and 18.16, which take the keep-state flag down, going home
    // without slot data ends with it up.
    EXPECT_EQ(mRoot->mStart.mFlags & 1, 1u);

    EXPECT_EQ(mRoot->mStart.mLocatorName, "");
}

TEST_F(SystemScriptTest, FinishingAsksTheRunningProcessNotTheWaitingRoot) {
    auto* root = new TestRoot();
    root->mNextProcess = sRootProcess::PROCESS_TITLE;
    // The fixture's own root goes before the test's root is pushed, which leaves one root process
    // for the commands to work on.
    mRoot.reset();
    mProcesses->push(root);
    settle();
    sTitle* title = sTitle::get();
    ASSERT_NE(title, nullptr);
    // Both processes exist at this point. The finish request has to reach the title, which is
    // running, and must not mark the root waiting below it.
    run(make(" 18.12\n 18.27\n 4.1 r10, r3\n 0.0\n"));
    EXPECT_TRUE(title->isFinishRequested());
    EXPECT_FALSE(root->isFinishRequested());
    EXPECT_EQ(reg(*mScripts.back(), 10), 1u);  // the root asks every title to load its home
}

TEST_F(SystemScriptTest, TheHomeStageHandOverAndTheKillDelay) {
    auto* root = new TestRoot();
    mRoot.reset();
    mProcesses->push(root);
    settle();
    sTitle* title = sTitle::get();
    ASSERT_NE(title, nullptr);
    mFile->waitIdle();
    // No home task yet: 0, polled again by the script.
    tScriptCmd& s = make(" 18.28\n 4.1 r10, r3\n 18.29\n 0.0\n");
    run(s);
    EXPECT_EQ(reg(s, 10), 0u);
    EXPECT_EQ(title->mKillDelay, sTitle::kKillDelayIdle);  // no stage: 29 does nothing

    auto home = std::make_unique<cBgDatabase>();
    home->mName = "Home";
    home->mNameHash = Vx::hashString("Home");
    // The reference is taken before the move, since the pointer is empty afterwards and the
    // manager owns the entry. The resource is read before the task is created from it.
    cBgDatabase& entry = *home;
    mBg->addDatabase(std::move(home));
    entry.readResource();
    title->mHomeTask = mBg->createTask("Home");
    ASSERT_NE(title->mHomeTask, nullptr);
    // The hand-over clears the title's own pointer, so the task is remembered here to be compared
    // with the stage manager's current one.
    tBg* task = title->mHomeTask;
    tScriptCmd& t = make(" 18.28\n 4.1 r10, r3\n 18.28\n 4.1 r11, r3\n 18.29\n 0.0\n");
    // The first 18.28 passes the title's task to the stage manager, still hidden. The second finds
    // it already handed over and answers 1 again, so a script may poll on without harm. With a
    // stage present, 18.29 now sets the kill delay to 0.
    run(t);
    EXPECT_EQ(reg(t, 10), 1u);
    EXPECT_EQ(reg(t, 11), 1u);
    EXPECT_EQ(mBg->getCurrentTask(), task);
    EXPECT_FALSE(title->hasHomeTask());
    EXPECT_NE(task->getStageState() & tBg::STATE_HIDDEN, 0);
    EXPECT_EQ(title->mKillDelay, 0);
}

TEST_F(SystemScriptTest, TheFilePollPassesInTheFirstIdleFrame) {
    writeData("A.txt", "a");
    // r11 is a marker: it becomes 1 once the script has passed the poll 19.5. The file is loaded
    // in the background, so the first frame may find the loader busy or done, and the firm checks
    // wait for waitIdle().
    tScriptCmd& s =
        make(" 19.0 \"A.txt\"\n 19.4\n 4.1 r10, r6\n 19.5\n 4.1 r11, #1\n 19.4\n 4.1 r12, r6\n 0.0\n");
    run(s);
    // Either the loader was still at it (0, the poll holds) or already done (1, it passes).
    if (reg(s, 10) == 0) {
        EXPECT_EQ(reg(s, 11), 0u);
    }
    mFile->waitIdle();
    run(s);
    EXPECT_EQ(reg(s, 11), 1u);
    EXPECT_EQ(reg(s, 12), 1u);
    // A handle of 0 or more means the file is held. 19.2 releases it, and the same lookup then
    // gives a negative number.
    EXPECT_GE(mFile->getHandle(Vx::cPath("A.txt")), 0);
    run(make(" 19.2 \"A.txt\"\n 0.0\n"));
    EXPECT_LT(mFile->getHandle(Vx::cPath("A.txt")), 0);
}

TEST_F(SystemScriptTest, ATableOfThreeDealsEachValueOncePerPassNeverRepeatingAcrossPasses) {
    // The fixture's pool is seeded, so the deals are the same every run.
    // r10 the handle; 24 draws with no-repeat into [r1+...]; the locals hold them.
    std::string body = " 19.12 #3\n 4.1 r10, r6\n";
    // Draw i is stored at r5 - 8 * (i + 1): the first at r5 - 8, the last at r5 - 192. These 24
    // words do not fit the default 16 locals, so the script asks for 64.
    for (int i = 0; i < 24; ++i)
        body += " 19.15 r10, #1\n 4.1 [r5-" + std::to_string(8 * (i + 1)) + "], r6\n";
    body += " 0.0\n";
    tScriptCmd& s = make(body, 64);
    run(s);
    ASSERT_NE(reg(s, 10), 0u);
    EXPECT_EQ(s.getRandomTableCount(), 1u);
    std::vector<uint64_t> values;
    const uint64_t* top = reinterpret_cast<const uint64_t*>(s.getStackTop(1));
    // r5 is the stack top, so index -(i + 1) reads back the word draw i was written to and the
    // values come out in the order dealt.
    for (int i = 0; i < 24; ++i) values.push_back(top[-(i + 1)]);
    for (int pass = 0; pass < 8; ++pass) {
        const std::set<uint64_t> seen(values.begin() + pass * 3, values.begin() + pass * 3 + 3);
        EXPECT_EQ(seen, (std::set<uint64_t>{0, 1, 2})) << pass;
        // The no-repeat rule also holds across the border of two passes: for pass 1, draw 3 must
        // differ from draw 2.
        if (pass > 0) {
            EXPECT_NE(values[pass * 3], values[pass * 3 - 1]) << pass;
        }
    }
    // The handle shows its size.
    EXPECT_TRUE(Vx::tScript::isRegisteredObject(reg(s, 10), 2));
}

TEST_F(SystemScriptTest, ForeignTableHandlesAreClearedAndIgnored) {
    tScriptCmd& owner = make(" 19.12 #4\n 4.1 r10, r6\n 0.0\n");
    run(owner);
    const uint64_t table = reg(owner, 10);
    ASSERT_NE(table, 0u);
    tScriptCmd& other =
        make(" 4.1 r10, r20\n 4.1 r11, r20\n 19.15 r10, #0\n 4.1 r12, r6\n 19.14 r11\n 0.0\n");
    other.getRecord(1)[20] = table;
    // r6 starts at 77 so that the 0 read from it later must come from the refused draw and not
    // from an untouched register.
    other.getRecord(1)[6] = 77;
    run(other);
    EXPECT_EQ(reg(other, 12), 0u);
    EXPECT_EQ(reg(other, 11), 0u);
    EXPECT_EQ(owner.getRandomTableCount(), 1u);
    // Its own script deletes it and clears the handle; the task deletes what is left.
    tScriptCmd& again = make(" 19.12 #2\n 4.1 r10, r6\n 19.14 r10\n 0.0\n");
    run(again);
    EXPECT_EQ(reg(again, 10), 0u);
    EXPECT_EQ(again.getRandomTableCount(), 0u);
    // Destroying the scripts deletes the tables they still own. The references to them end here,
    // which is why the handle was copied to a local first.
    mScripts.clear();
    EXPECT_FALSE(Vx::tScript::isRegisteredObject(table, 2));
}

TEST_F(SystemScriptTest, TheConfigurationIsWrittenInTheWorkingFolder) {
    run(make(" 20.4\n 0.0\n"));
    const std::string text = TempDir::read(mDir / "YohaConfig.json");
    ASSERT_FALSE(text.empty());
    // rfind with position 0 tests only the start of the text. The last 9 characters are compared
    // in the same way, so the frame of the file is checked without fixing its settings.
    EXPECT_EQ(text.rfind("{\n\t\"-\":[\n\t\t{\n", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 9), "\t\t}\n\t]\n}\n");
    EXPECT_FALSE(std::filesystem::exists(mDir / "dataWin" / "YohaConfig.json"));
}

TEST_F(SystemScriptTest, SaveLoadFindDeleteExportAndImport) {
    // 9 before any find: 255.
    tScriptCmd& before = make(" 20.9\n 4.1 r10, r6\n 0.0\n");
    run(before);
    EXPECT_EQ(reg(before, 10), 255u);

    run(make(" 20.5 #9, $0\n 0.0\n"));
    drain();
    EXPECT_TRUE(saveExists("game09"));

    // Two searches in one script, each followed by the poll 20.1: the first finds the slot last
    // saved, the second reads slots 0 to 20 so that 20.3 can say whether slot 9 exists.
    tScriptCmd& find =
        make(" 20.8\n 20.1\n 20.9\n 4.1 r10, r6\n 20.6 #0, #20, $1\n 20.1\n 20.3 #9\n 4.1 r11, r3\n 0.0\n");
    for (int i = 0; i < 2000; ++i) {
        mSave->isIdle();
        run(find);
        // A resume register of 0 means the thread has nothing left to run. Until then the loop
        // gives the save work a millisecond per round, for 2000 rounds at most.
        if (find.getRecord(1)[Vx::tScript::REG_RESUME] == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(reg(find, 10), 9u);  // "game09" read in decimal
    EXPECT_EQ(reg(find, 11), 1u);

    // 20.18 writes the exported copy while the save still exists. The order matters, because after
    // the delete below that copy is what 20.19 brings the slot back from.
    tScriptCmd& load = make(" 20.14 #9\n 20.2\n 4.1 r10, r6\n 20.18 #9\n 0.0\n");
    run(load);
    EXPECT_EQ(mSave->getLastSlot(), 9);
    EXPECT_EQ(reg(load, 10), 9u);
    EXPECT_TRUE(std::filesystem::exists(mDir / "dataWin" / "Savedata" / "game09.json"));

    run(make(" 20.7 #9\n 0.0\n"));
    drain();
    EXPECT_FALSE(saveExists("game09"));
    run(make(" 20.19 #9\n 0.0\n"));
    drain();
    EXPECT_TRUE(saveExists("game09"));
}

TEST_F(SystemScriptTest, SlotsOutsideTheManagersGiveTheFailureResult) {
    // The failure result differs by command: 20.3 gives 0, while 20.10 and 20.12 give 1. The save
    // and the load of slot 255 must leave neither a file nor a last slot behind.
    tScriptCmd& s = make(
        " 20.3 #255\n 4.1 r10, r3\n 20.10 #255\n 4.1 r11, r3\n 20.12 #-1\n 4.1 r12, r3\n"
        " 20.5 #255, $1\n 20.14 #255\n 20.6 #250, #300, $0\n 0.0\n");
    run(s);
    EXPECT_EQ(reg(s, 10), 0u);
    EXPECT_EQ(reg(s, 11), 1u);
    EXPECT_EQ(reg(s, 12), 1u);
    drain();
    EXPECT_FALSE(saveExists("game255"));
    EXPECT_EQ(mSave->getLastSlot(), sSave::kNoSlot);
    // 6 read only the manager's slots 250-254 (300 is 44 in its low byte: an empty range).
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_GAME, 250), nullptr);
    // Here the range does reach the upper slots: 254 is read and 255 is left out. Nothing was
    // saved in 254 by this test, so an info that is present means the slot was looked at, not that
    // it holds a save.
    run(make(" 20.6 #250, #255, $0\n 0.0\n"));
    EXPECT_NE(mSave->getReadInfo(sSave::INFO_GAME, 254), nullptr);
    EXPECT_EQ(mSave->getReadInfo(sSave::INFO_GAME, 255), nullptr);
}

}  // namespace
}  // namespace yoha::test
