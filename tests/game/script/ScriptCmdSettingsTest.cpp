// Command group 31 run through assembled scripts: configuration values, frame-rate choices,
// resolution stepping and window mode against a fixed desktop, presets, pad assignments, the
// skip wait, achievements and statistics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PAD_CONFIG_T.h"
#include "ScriptCmdTestSupport.h"
#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/flow/FlowTestSupport.h"
#include "game/state/SpecTestSupport.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "script/ScriptCmdSettings.h"
#include "state/cSpecPlayData.h"
#include "support/PadStubs.h"
#include "system/APP_SETUP_T.h"
#include "system/iAchieveStat.h"
#include "system/sAchieve.h"
#include "system/sMain.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

// Written into r3 and r6 before each run(), so a command that leaves its result alone shows this
// value instead of a believable 0 or 1.
constexpr uint64_t kUnset = 0x5A5A5A5Au;

// The desktop query is a plain function pointer with no room for state, so the pretended display
// lives in these two globals. SetUp() resets both, as tests change them.
platform::DisplayMode gDesktop;
bool gHasDesktop = true;
// Leaves out untouched when it returns false, so a caller has to test the result before using the
// mode.
bool fakeDesktop(platform::DisplayMode& out) {
    if (gHasDesktop) out = gDesktop;
    return gHasDesktop;
}

// Opens up the size that a resolution command leaves pending in sMain. run() is empty, so no main
// loop is entered.
class RecordingMain : public Vx::sMain {
public:
    void run() override {}
    uint16_t pendingW() const { return mPendingResolutionW; }
    uint16_t pendingH() const { return mPendingResolutionH; }
};

// Calls the group 31 handler directly, without a scheduler. Each test sets up mConfig, mTimer,
// mMain or mPads, runs one command through run(), and then reads the registers or those same
// objects.
class SettingsScriptTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        gDesktop = {1920, 1080, 60};
        gHasDesktop = true;
        scriptCmdSettings_setDesktopQuery(&fakeDesktop);
        mConfig = std::make_unique<sConfig>();
        // Sizes rise with the index, and the stepping tests count on it: 1280 is entry 0, 1920 is
        // entry 2 and 2560 is the last. The current size below is entry 2 and just fills the
        // desktop.
        mConfig->mResolutionList = {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}};
        mConfig->mResolutionW = 1920;
        mConfig->mResolutionH = 1080;
        mConfig->mRefreshRate = 60;
        mConfig->mWindowMode = 0;
        mMain = std::make_unique<RecordingMain>();
        // Starts with no active pad. Tests that need one call activePad(), and several check the
        // result from before that call.
        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        makeSpec();
    }
    // Scripts go first, then the objects in reverse order of their creation, and the base fixture
    // last. The query is set back to null so that later tests do not get the pretended desktop.
    void TearDown() override {
        mScripts.clear();
        mPads.reset();
        mMain.reset();
        mConfig.reset();
        scriptCmdSettings_setDesktopQuery(nullptr);
        SpecFixture::TearDown();
    }

    // Runs "at: line" once; the offset ip ends at relative to "end:", or -1 when it waits.
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        // The two labels enclose exactly one command. An ip that lands on "end" therefore proves
        // that the command read all of its operand words and no more.
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        // EXPECT and not ASSERT, because gtest's ASSERT macros only work in functions that return
        // void.
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mLabels = result.mLabels;
        // Kept until TearDown(), so a reference returned by run() stays valid while later runs add
        // more scripts. The unique_ptr keeps the object in place when the vector grows.
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "settings.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        uint64_t* record = s.getRecord(1);
        record[3] = kUnset;
        record[6] = kUnset;
        // Applied after the kUnset marks, so a caller may preset r3 or r6 as well.
        for (const auto& [n, v] : regs) record[n] = v;
        const uint8_t* ip = s.getImage() + mLabels.at("at");
        // The handler moves ip through a reference and sets it to null when the script has to
        // wait, which is what mWaited records.
        scriptCmd_settings(&s, record, ip, 31);
        mWaited = ip == nullptr;
        if (!mWaited) EXPECT_EQ(ip, s.getImage() + mLabels.at("end")) << line;
        return s;
    }
    static uint64_t r(const tScriptCmd& s, uint32_t n) { return s.getRecord(1)[n]; }

    // An active pad with its assignment record.
    PAD_CONFIG_T& activePad() {
        auto pad = std::make_unique<StubPad>();
        pad->setName("Keyboard");
        mPads->getPads().push_back(std::move(pad));
        mPads->setActiveIndex(0);
        // The record repeats the pad's name. The returned reference points into mPads, so adding
        // another record may invalidate it; call this once per test.
        mConfig->mPads.emplace_back("Keyboard", 0);
        return mConfig->mPads.back();
    }

    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<RecordingMain> mMain;
    std::unique_ptr<Vx::sPad> mPads;
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    // Byte offsets into the image of the script run last, replaced by each run().
    std::map<std::string, uint32_t> mLabels;
    bool mWaited = false;
};

// The steps 30, 60 and 120 are offered up to the refresh rate, and the rate itself is added when
// it is not one of them: 144 gives four choices, 120 is not listed twice. An unknown rate of 0
// gives the same choices as 60.
TEST_F(SettingsScriptTest, FrameRateChoicesFollowTheMonitor) {
    const struct {
        int32_t refresh;
        std::vector<uint16_t> choices;
    } cases[] = {
        {60, {30, 60}},
        {144, {30, 60, 120, 144}},
        {0, {30, 60}},
        {120, {30, 60, 120}},
        {30, {30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sConfig::makeFpsChoices(c.refresh), c.choices) << c.refresh;
    }
}

TEST_F(SettingsScriptTest, FrameRateIndexAndSteppingWrap) {
    // Gives the choices 30, 60, 120 and 144, at indexes 0 to 3, for the whole test.
    mConfig->mRefreshRate = 144;
    mTimer->mFpsLimit = 500;
    EXPECT_EQ(r(run("31.13"), 6), 0u) << "above every choice";
    mTimer->mFpsLimit = 100;
    // 100 is no choice itself; the index is that of the first choice not below it, 120 at 2. With
    // 500 there is no such choice, so the index above is 0.
    EXPECT_EQ(r(run("31.13"), 6), 2u);
    mTimer->mFpsLimit = 30;
    run("31.15 #-1");
    EXPECT_EQ(mTimer->mFpsLimit, 144) << "from the first to the last";
    run("31.15 #1");
    EXPECT_EQ(mTimer->mFpsLimit, 30) << "past the last to the first";
    // Steps larger than the list wrap too: from index 0, 6 modulo 4 is 2, which is 120.
    run("31.15 #6");
    EXPECT_EQ(mTimer->mFpsLimit, 120);
    // 31.14 stores the number as given, even though 45 is not among the choices.
    run("31.14 #45");
    EXPECT_EQ(mTimer->mFpsLimit, 45);
}

// 31.24 writes a group of quality values, and 31.23 compares the current values with the presets.
// It answers 3 when none of them matches.
TEST_F(SettingsScriptTest, PresetsAreRecognisedUntilOneValueChanges) {
    run("31.24 #1");
    EXPECT_EQ(r(run("31.23"), 6), 1u);
    EXPECT_EQ(mConfig->mShadow, 2);
    EXPECT_EQ(mConfig->mBloom, 2);
    // Changes a single value of preset 1, which is enough for 31.23 to stop recognising it.
    run("31.26 #3");
    EXPECT_EQ(r(run("31.23"), 6), 3u);
    run("31.24 #2");
    EXPECT_EQ(r(run("31.23"), 6), 2u);
    run("31.24 #7");
    EXPECT_EQ(r(run("31.23"), 6), 2u) << "a preset above 2 does nothing";
}

TEST_F(SettingsScriptTest, WindowModeZeroFallsBackWhenTheWindowExceedsTheDesktop) {
    gDesktop = {1600, 900, 60};
    // Starts from another mode, so that going to mode 0 is a real change. The configured 1920x1080
    // does not fit the 1600x900 desktop.
    mConfig->mWindowMode = 2;
    run("31.20 #0");
    // The fallback is 1280x720, although the list also holds 1600x900, which equals the desktop.
    EXPECT_EQ(mConfig->mResolutionW, 1280);
    EXPECT_EQ(mConfig->mResolutionH, 720);
    EXPECT_EQ(r(run("31.19"), 6), 0u);

    // No display: the configured size stands for the desktop, so nothing is larger.
    gHasDesktop = false;
    // The first half changed both the mode and the size, so they are set again before the second
    // run.
    mConfig->mWindowMode = 2;
    mConfig->mResolutionW = 1920;
    mConfig->mResolutionH = 1080;
    run("31.20 #0");
    EXPECT_EQ(mConfig->mResolutionW, 1920);
    EXPECT_EQ(mConfig->mWindowMode, 0);
}

TEST_F(SettingsScriptTest, ResolutionSteppingSkipsEntriesLargerThanTheDesktop) {
    gDesktop = {1600, 900, 60};
    // Only the width changes and the height stays 1080, so the step has to find the current entry
    // by its width.
    mConfig->mResolutionW = 1280;
    run("31.17 #1");
    // The new size is read from the pending fields of sMain. The test moves mConfig on by hand
    // before the next step. An entry exactly as large as the desktop is allowed.
    EXPECT_EQ(mMain->pendingW(), 1600);
    EXPECT_EQ(mMain->pendingH(), 900);
    mConfig->mResolutionW = 1600;
    run("31.17 #1");
    EXPECT_EQ(mMain->pendingW(), 1280) << "1920 and 2560 passed over, wrapping";
    // A desktop smaller than every other entry comes back to the start.
    gDesktop = {1280, 720, 60};
    mConfig->mResolutionW = 1280;
    // Going down from entry 0 passes 2560, 1920 and 1600, all too large, and ends on entry 0
    // again. The search has to stop after one round.
    run("31.17 #-1");
    EXPECT_EQ(mMain->pendingW(), 1280);
    EXPECT_EQ(mMain->pendingH(), 720);
    // Other window modes take the next entry whatever its size.
    mConfig->mWindowMode = 2;
    run("31.17 #-1");
    EXPECT_EQ(mMain->pendingW(), 2560);
    // 31.16 takes the size directly, and 800x600 need not be in the list.
    run("31.16 #800, #600");
    EXPECT_EQ(mMain->pendingW(), 800);
    EXPECT_EQ(mMain->pendingH(), 600);
}

TEST_F(SettingsScriptTest, ResolutionTextStaysInsideVariableMemory) {
    mConfig->mResolutionW = 1920;
    mConfig->mResolutionH = 1080;
    // Assembled here and not through run(), because r11 needs an address inside the script's own
    // variables, which is known only once the script exists.
    const auto result = tools::assembleVxs(".script 1 8 64\nat: 31.18 r11\nend: 0.0\n");
    ASSERT_TRUE(result.ok());
    tScriptCmd t(result.mImage, "settings.vxs", nullptr);
    uint8_t* vars = t.getVariablesStart();
    const uint8_t* ip = t.getImage() + result.mLabels.at("at");
    t.getRecord(1)[11] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(vars));
    scriptCmd_settings(&t, t.getRecord(1), ip, 31);
    EXPECT_STREQ(reinterpret_cast<const char*>(vars), "1920x1080");
    // Three bytes before the end: cut and terminated, nothing written past it.
    uint8_t* end = t.getVariablesEnd();
    // The first call moved ip past the command, so it is set back before the second.
    ip = t.getImage() + result.mLabels.at("at");
    t.getRecord(1)[11] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(end - 3));
    scriptCmd_settings(&t, t.getRecord(1), ip, 31);
    // Three bytes hold '1', '9' and the terminator, so the text gives way and not the zero at its
    // end.
    EXPECT_STREQ(reinterpret_cast<const char*>(end - 3), "19");
}

TEST_F(SettingsScriptTest, LastSaveSlotAndFlagBits) {
    mConfig->mLastSaveSlot = 12;
    // While bit 2 is set, 31.61 #1 hides the slot: r6 is 0 and r3 is 1. With #0 the stored 12
    // comes back despite the bit.
    mConfig->mFlags = 1u << 2;
    tScriptCmd& s = run("31.61 #1");
    EXPECT_EQ(r(s, 6), 0u);
    EXPECT_EQ(r(s, 3), 1u);
    EXPECT_EQ(r(run("31.61 #0"), 6), 12u);
    // Storing a slot also clears bit 2, so the next 31.61 #1 gives 40 with r3 at 0.
    run("31.62 #40");
    EXPECT_EQ(mConfig->mFlags & (1u << 2), 0u);
    tScriptCmd& t = run("31.61 #1");
    EXPECT_EQ(r(t, 6), 40u);
    EXPECT_EQ(r(t, 3), 0u);

    // The two commands set one bit each, bits 0 and 1, which together make 3. Clearing one
    // afterwards has to leave the other set.
    run("31.52 #1");
    run("31.38 #1");
    EXPECT_EQ(mConfig->mFlags, 3u);
    EXPECT_EQ(r(run("31.51"), 3), 1u);
    run("31.52 #0");
    EXPECT_EQ(r(run("31.51"), 3), 0u);
    EXPECT_EQ(r(run("31.37"), 3), 1u);
}

TEST_F(SettingsScriptTest, PadAssignmentTakesOnlyKnownActionsAndBits) {
    EXPECT_EQ(r(run("31.55 #0"), 6), 0u) << "no active pad";
    PAD_CONFIG_T& pad = activePad();
    // A copy, since pad refers to the live record that the commands below change.
    const PAD_CONFIG_T before = pad;
    // Action 13 and bit 32 lie past the upper ends, -1 below the lower one. Each bad operand is
    // paired with a good one, so both checks are needed to leave the record unchanged.
    run("31.56 #13, #3");
    run("31.56 #0, #32");
    run("31.56 #-1, #3");
    run("31.56 #0, #-1");
    EXPECT_EQ(std::vector<uint32_t>(std::begin(pad.mButtons), std::end(pad.mButtons)),
              std::vector<uint32_t>(std::begin(before.mButtons), std::end(before.mButtons)));
    run("31.56 #1, #31");
    // The command takes a bit number but the record holds a mask: bit 31 becomes 0x80000000, and
    // 31.55 turns it back into 31.
    EXPECT_EQ(pad.mButtons[1], 0x80000000u);
    EXPECT_EQ(r(run("31.55 #1"), 6), 31u);
    EXPECT_EQ(r(run("31.55 #13"), 6), 0u);
    EXPECT_EQ(r(run("31.57 #13"), 6), 0u);
    // 58 restores the defaults and the pad switches.
    mConfig->mbPadVibration = false;
    mConfig->mbPadRollReverseH = true;
    run("31.58");
    EXPECT_EQ(pad.mButtons[1], before.mButtons[1]);
    EXPECT_TRUE(mConfig->mbPadVibration);
    EXPECT_FALSE(mConfig->mbPadRollReverseH);
}

TEST_F(SettingsScriptTest, SkipWaitPassesOnOkAttackOrFastForwardUnlessDebugMenusHaveInput) {
    PAD_CONFIG_T& pad = activePad();
    run("31.60");
    EXPECT_TRUE(mWaited);
    mPads->getMerged().mTrigger = 1u << 27;
    run("31.60");
    EXPECT_FALSE(mWaited);
    // The mask comes from the pad's own record, so the attack button that ends the wait follows
    // the player's assignment.
    mPads->getMerged().mTrigger = pad.mButtons[PAD_CONFIG_T::ACTION_ATTACK_W];
    run("31.60");
    EXPECT_FALSE(mWaited);
    // With the trigger cleared, the raised speed alone has to end the wait.
    mPads->getMerged().mTrigger = 0;
    mTimer->mSpeed.mCurrent = 4.0f;
    run("31.60");
    EXPECT_FALSE(mWaited);

    Vx::sDebugMenu menus;
    Vx::cDebugMenuRoot tree;
    menus.setCurrentTree(&tree);
    // The speed is still 4, so the wait would pass here if the debug tree did not block it.
    run("31.60");
    EXPECT_TRUE(mWaited) << "a debug tree has the input";
    menus.setFocusReleased(true);
    run("31.60");
    EXPECT_FALSE(mWaited);
    // Locals are destroyed in reverse order, tree before menus, so the pointer is taken back while
    // tree still exists.
    menus.setCurrentTree(nullptr);
}

TEST_F(SettingsScriptTest, AchievementsAndStatistics) {
    // Each row gives a start value and a range. Stat_Down has ArrowDecrease and may therefore
    // fall; the other two may only rise.
    resident(Vx::sAchieve::kStatPath, achieveStatTable({"Stat_Up,0,0,100,-", "Stat_Real,0.5,0.0,10.0,-",
                                                         "Stat_Down,5,0,100,ArrowDecrease"}));
    resident(Vx::sAchieve::kDataPath, achieveDataTable({"Ach_Free,-,-,-"}));
    Vx::sAchieve achieve;
    achieve.loadTables();
    // The setup is global to the process, so its old value is put back for later tests.
    const bool develop = Vx::gAppSetup.mbDevelop;
    Vx::gAppSetup.mbDevelop = true;
    mark();
    run("31.63 \"Ach_Free\"");
    // An unknown name must still read its operand; run() checks that ip reaches the end.
    run("31.63 \"Ach_None\"");
    Vx::gAppSetup.mbDevelop = develop;
    EXPECT_NE(logSinceMark().find("iAchieveData::unlock: Ach_Free"), std::string::npos);
    EXPECT_TRUE(findData(achieve, "Ach_Free")->isUnlocked());

    run("31.64 #10, \"Stat_Up\"");
    // 31.66 adds to the current value: 10 - 4 would fall to 6 and is refused, 10 + 500 is cut to
    // 100, and Stat_Down goes from 5 to 2.
    run("31.66 #-4, \"Stat_Up\"");
    EXPECT_EQ(findStat(achieve, "Stat_Up")->getInt(), 10) << "may not fall";
    run("31.66 #500, \"Stat_Up\"");
    EXPECT_EQ(findStat(achieve, "Stat_Up")->getInt(), 100) << "limited to the range";
    run("31.66 #-3, \"Stat_Down\"");
    EXPECT_EQ(findStat(achieve, "Stat_Down")->getInt(), 2);

    // 0.5 - 0.25 would be a fall, so 0.5 stays. Adding 2.0 then gives 2.5, and the 20.0 below is
    // held at the upper limit of 10.
    run("31.67 #-0.25, \"Stat_Real\"");
    EXPECT_FLOAT_EQ(findStat(achieve, "Stat_Real")->getFloat(), 0.5f);
    run("31.67 #2.0, \"Stat_Real\"");
    EXPECT_FLOAT_EQ(findStat(achieve, "Stat_Real")->getFloat(), 2.5f);
    run("31.65 #20.0, \"Stat_Real\"");
    EXPECT_FLOAT_EQ(findStat(achieve, "Stat_Real")->getFloat(), 10.0f);
    run("31.66 #1, \"Stat_Missing\"");

    run("31.68 #1");
    EXPECT_TRUE(achieve.isSuspended());
}

TEST_F(SettingsScriptTest, ConfigurationValuesAndDifficulties) {
    const struct {
        const char* set;
        const char* get;
        uint32_t reg;
        uint64_t value;
    } cases[] = {
        {"31.3 #2", "31.2", 6, 2},    {"31.5 #0", "31.4", 6, 0},     {"31.7 #5", "31.6", 3, 1},
        {"31.9 #1", "31.8", 6, 1},    {"31.11 #1", "31.10", 3, 1},   {"31.28 #0", "31.27", 6, 0},
        {"31.32 #0", "31.31", 3, 0},  {"31.34 #0", "31.33", 3, 0},   {"31.36 #0", "31.35", 3, 0},
        {"31.40 #1", "31.39", 6, 1},  {"31.42 #1", "31.41", 6, 1},   {"31.44 #0", "31.43", 3, 0},
        {"31.46 #0", "31.45", 6, 0},  {"31.48 #1", "31.47", 6, 1},   {"31.50 #1", "31.49", 3, 1},
        {"31.54 #1", "31.53", 6, 1},  {"31.70 #2", "31.69", 6, 2},   {"31.72 #0", "31.71", 6, 0},
        {"31.22 #1", "31.21", 6, 1},
    };
    // Setter and getter run in separate scripts with fresh registers, so the value can only travel
    // through the shared objects. The 5 given to 31.7 comes back as 1, since 31.6 answers yes or
    // no.
    for (const auto& c : cases) {
        run(c.set);
        EXPECT_EQ(r(run(c.get), c.reg), c.value) << c.set;
    }
    // The 2 written by 31.70 arrives in the spec's play data, so this test needs the spec built in
    // SetUp().
    EXPECT_EQ(mSpec->getPlayData()->mBattleDiffic, 2);
    EXPECT_EQ(r(run("31.0"), 6), 0u);
    EXPECT_EQ(r(run("31.59"), 3), 1u) << "no active pad: keyboard play";
    activePad();
    EXPECT_EQ(r(run("31.59"), 3), 0u) << "a plain pad is active";
    run("31.73 \"ignored\"");
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

// An options script on the scheduler changes the language, the frame-rate limit and a preset,
// then saves the configuration file; reading the file back gives the same values.
class OptionsScriptTest : public FlowFixture {
protected:
    // These scripts run on the scheduler, which finds handlers through the registered groups,
    // whereas the fixture above calls its handler directly.
    static void SetUpTestSuite() { registerScriptCommands(); }
};

TEST_F(OptionsScriptTest, ChangedOptionsAreWrittenToTheConfigurationFile) {
    std::unique_ptr<Vx::sTimer> timer;
    // Made only when no timer exists yet, and kept to the end of the test, because the script
    // reads the timer through the global accessor.
    if (!Vx::sTimer::get()) timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
    mConfig->mLanguage = 1;
    mConfig->mRefreshRate = 144;
    Vx::sTimer::get()->mFpsLimit = 60;
    // Language 2, one frame-rate step up, preset 2, save, end. At 144 Hz the step from 60 leads to
    // 120.
    const auto result = tools::assembleVxs(".script 1 4 16\n 31.3 #2\n 31.15 #1\n 31.24 #2\n 20.4\n 0.0\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    mTasks->add(new tScriptCmd(result.mImage, "options.vxs", nullptr), 0, true);
    for (int i = 0; i < 3; ++i) mTasks->updateFrame();
    EXPECT_EQ(Vx::sTimer::get()->mFpsLimit, 120);

    const std::string text = TempDir::read(mDir / "YohaConfig.json");
    ASSERT_FALSE(text.empty());
    // Each field gets a value other than the saved one, so the checks below pass only if reading
    // the file brings the values back.
    mConfig->mLanguage = 0;
    mConfig->mFpsLimit = 0;
    mConfig->mShadow = 0;
    mConfig->mTanboQuality = 0;
    mConfig->mbDoF = false;
    ASSERT_TRUE(mConfig->readOnMemory(text.data(), text.size()));
    EXPECT_EQ(mConfig->mLanguage, 2);
    // The script's step was checked on the timer above; here the same limit has to come back
    // through the file into the configuration.
    EXPECT_EQ(mConfig->mFpsLimit, 120);
    EXPECT_EQ(mConfig->mShadow, 3);
    EXPECT_EQ(mConfig->mTanboQuality, 1);
    EXPECT_TRUE(mConfig->mbDoF);
}

}  // namespace
}  // namespace yoha::test
