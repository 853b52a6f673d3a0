/*
 * Drives the action process through pausing, its create, begin and exit sequence, the low-health
 * overlay, demo fast-forward and its draw steps, then the save block that starts a move through
 * it. The fixture supplies the stage, file, pause and character systems, and action() hands out
 * the process under test. Most cases write flags or fields on that process, call one method and
 * look at what reached the shared systems: pause flags, draw lists, the frame limit or the log.
 * Tables run their rows on one process, so each row sets again whatever the row before could have
 * left. The save-block tests go further and take a fresh process per row, because a move changes
 * the current stage.
 */
#include "flow/sAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PAD_CONFIG_T.h"
#include "StageTestSupport.h"
#include "audio/sAudio.h"
#include "combat/sItemObject.h"
#include "event/cEventObject.h"
#include "farming/cSpecTanbo.h"
#include "flow/sRootProcess.h"
#include "graphics/cColorFade.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "hud/tScriptCmdHud.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "items/cFoodDatabase.h"
#include "particle/tVignette.h"
#include "sConfig.h"
#include "state/cGameData.h"
#include "state/cSpecEvent.h"
#include "state/sSystem.h"
#include "support/PadStubs.h"
#include "system/sTimer.h"
#include "village/cSpecNpc.h"

namespace yoha::test {
namespace {

// The root without its create: the process reads its start parameters.
class StartRoot : public sRootProcess {
public:
    void create() override {}
};

// Adds a renderer to the stage fixture, for the tests that read its colour fade or draw lists.
class sActionTest : public ActionStageFixture {
protected:
    void SetUp() override {
        ActionStageFixture::SetUp();
        mRenderer = std::make_unique<Vx::sRenderer>();
    }
    void TearDown() override {
        // The action goes first, while the renderer and the base fixture's systems it may still
        // use are alive.
        mAction.reset();
        mRenderer.reset();
        ActionStageFixture::TearDown();
    }
    bool permitted() {
        // The permission is not computed on reading: it is a pad bit in the pause flags that this
        // call refreshes from the present demo, scene, fade and event flags.
        action().updatePausePermission();
        return (mPause->getFlags() & Vx::sPause::FLAG_PAD) != 0;
    }

    std::unique_ptr<Vx::sRenderer> mRenderer;
};

TEST_F(sActionTest, PausePermission) {
    // Both event flags have to be declared here before the rows can set them by name.
    setFlags({"11_Ukihashi,bool,0,1,-", "15_Funatsukiba,bool,0,1,-"});
    struct Case {
        const char* what;
        uint32_t demo;
        uint32_t scene;
        bool covered;
        bool ukihashi;
        bool funatsukiba;
        bool allowed;
    };
    // The columns after the label are demo flags, scene flags, covered screen, the two event flags
    // and the expected answer. Demo bit 0x1 forbids pausing unless 0x4 comes with it, so 0x5 is
    // allowed. The first event flag forbids it until the second is set as well.
    const Case cases[] = {
        {"plain", 0, 0, false, false, false, true},
        {"demo not pausable", 0x1, 0, false, false, false, false},
        {"demo pausable", 0x1 | 0x4, 0, false, false, false, true},
        {"scene 0x1", 0, 0x1, false, false, false, false},
        {"scene 0x2", 0, 0x2, false, false, false, false},
        {"area move", 0, 0x80000, false, false, false, false},
        {"ending", 0, 0x100000, false, false, false, false},
        {"other scene bits", 0, 0x40 | 0x20000, false, false, false, true},
        {"opaque fade", 0, 0, true, false, false, false},
        {"between the bridge flags", 0, 0, false, true, false, false},
        {"past the harbour", 0, 0, false, true, true, true},
    };
    sAction& game = action();
    for (const Case& c : cases) {
        game.mDemo.mFlags = c.demo;
        game.mScene.mSceneFlags = c.scene;
        // The rows share one renderer, so the fade is cleared each time; a screen left covered by
        // the opaque row would fail the last row, which expects permission.
        mRenderer->getColorFade()->start(0, 0, 0, 0);
        if (c.covered) mRenderer->getColorFade()->startToColor(0, 0, 0, 0);
        mSpec->getEvent()->setFlagByName("11_Ukihashi", c.ukihashi);
        mSpec->getEvent()->setFlagByName("15_Funatsukiba", c.funatsukiba);
        EXPECT_EQ(permitted(), c.allowed) << c.what;
    }
}

TEST_F(sActionTest, PauseOpensTheMenuAndItsEndRunsTheHooksInOrder) {
    // The menu script must be loaded under this name for onPauseStart to have something to start.
    loadScript(sAction::kPauseScript, ".script 1 0 4\nw: 1.0 n16=60\n 2.0 @w\n");
    Vx::sTimer& timer = *mTimer;
    sAction& game = action();
    // A rate below 60 makes both changes visible: the limit rises to max(60, 30) = 60 for the menu
    // and returns to 30 afterwards.
    game.mStage.mFrameRate = 30;
    std::vector<int> order;
    game.mResumeHooks.push_back([&order] { order.push_back(1); });
    game.mResumeHooks.push_back([&order] { order.push_back(2); });
    // Set beforehand so that the zero checked at the end proves the resume cleared it.
    game.mScene.mSceneFlags = 0x40;

    mPause->setFlags(Vx::sPause::FLAG_PAUSED);
    game.onPauseStart();
    ASSERT_NE(game.mPauseScript, nullptr);
    EXPECT_EQ(game.mPauseScript->getName(), sAction::kPauseScript);
    // The menu runs during the pause, so a pausable script would be halted by the very pause it
    // serves.
    EXPECT_FALSE(game.mPauseScript->isPausable());
    EXPECT_EQ(timer.mFpsLimit, 60) << "max(60, the stage's rate)";

    game.onPauseEnd();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(game.mPauseScript, nullptr);
    EXPECT_EQ(timer.mFpsLimit, 30);
    EXPECT_EQ(game.mScene.mSceneFlags, 0u);
    EXPECT_EQ(mFile->find(sAction::kPauseArchive, 0), nullptr) << "the menu archive is released";
}

TEST_F(sActionTest, AQuietPauseOpensNoMenuAndRunsNoHooks) {
    sAction& game = action();
    int hooks = 0;
    game.mResumeHooks.push_back([&hooks] { ++hooks; });
    game.mScene.mSceneFlags = 0x40;
    // The by-key bit is what makes the pause quiet. Start and end must agree on it: no menu was
    // opened, so the end has nothing to close and leaves the hooks alone.
    mPause->setFlags(Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_BY_KEY);
    game.onPauseStart();
    EXPECT_EQ(game.mPauseScript, nullptr);
    game.onPauseEnd();
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(game.mScene.mSceneFlags, 0x40u) << "the quiet end stops before the flag";
}

// The running game is the action when it is one or is made from one; any other game, or none,
// is no action.
TEST_F(sActionTest, TheActionIsTheRunningGameOnlyWhenItIsOne) {
    class DerivedAction : public sAction {};
    class OtherGame : public iGame {
    public:
        void create() override {}
    };
    // The fixture's action has not been asked for yet, so no game is running at this point.
    EXPECT_EQ(sAction::getAction(), nullptr);
    {
        // Constructing the object is enough to make it the running game; neither create nor begin
        // is called. The block ends its life before the next game is made.
        DerivedAction derived;
        EXPECT_EQ(sAction::getAction(), &derived);
    }
    {
        OtherGame other;
        EXPECT_EQ(sAction::getAction(), nullptr);
    }
    EXPECT_EQ(sAction::getAction(), &action());
}

TEST_F(sActionTest, CreateBeginExitAndExitWhilePaused) {
    addStages();
    // The root must live through create, which takes the starting stage and locator from its
    // mStart.
    StartRoot root;
    root.mStart.mBgName = "Dungeon";
    root.mStart.mLocatorName = "A";
    loadScript(sAction::kPauseScript, ".script 1 0 4\nw: 1.0 n16=60\n 2.0 @w\n");
    // Both archives are written to the test's data beforehand, so that the reads create starts can
    // find them.
    writeArchive(sAction::kActionArchive);
    writeArchive(sAction::kPauseArchive);

    sAction& game = action();
    // Counters are compared with their earlier value, as setting up the fixture may already have
    // moved them.
    const uint32_t schedules = mSpec->getNpc()->mScheduleUpdateCount;
    game.create();
    // Create only queues file work. Waiting here makes sure the data has arrived before begin uses
    // it.
    mFile->waitIdle();
    EXPECT_EQ(mSpec->getNpc()->mScheduleUpdateCount, schedules + 1) << "the villagers' schedules";
    // Create holds one reference on the starting stage's database, and exit has to give it back,
    // which the zero further down confirms.
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 1);
    // No character data was written, so this read fails. The failure is logged and the start
    // carries on without a player.
    EXPECT_TRUE(hasText(log(), "sAction::initialize: Player Character read failed (Yorune)"));
    game.begin();
    EXPECT_EQ(mBg->getCurrentTask()->getDatabase().mName, "Dungeon");
    EXPECT_EQ(game.mPauseTable, nullptr) << "no Pause.csvbs";
    ASSERT_NE(game.mVignette, nullptr);
    // The overlay exists from the start but at strength 0, so nothing shows until health is low.
    EXPECT_EQ(game.mVignette->mStrength.mCurrent, 0.0f);
    EXPECT_EQ(game.mVignette->mPriority, 4145);

    game.mScene.mSceneFlags = 0;
    // Goes through the pause system instead of calling onPauseStart, which also proves that the
    // action registered its callables there.
    mPause->pause();
    ASSERT_NE(game.mPauseScript, nullptr);
    // Leaving while paused has to end the pause first, so that the menu script is closed while the
    // action can still do it.
    game.exit();
    EXPECT_FALSE(mPause->isPaused()) << "exit resumes first";
    EXPECT_EQ(game.mPauseScript, nullptr);
    EXPECT_EQ(game.mVignette, nullptr);
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 0);
    EXPECT_EQ(mBg->getCurrentTask(), nullptr);
    // The flags are cleared to get a fresh pause. With the callables removed it must not reach the
    // exited action, so no script appears.
    mPause->setFlags(0);
    mPause->pause();
    EXPECT_EQ(game.mPauseScript, nullptr) << "the pause callables are gone";
    mPause->resume();
}

TEST_F(sActionTest, LowHealthOverlayWithoutAPlayerFadesOutAndPulses) {
    Vx::sTimer& timer = *mTimer;
    sAction& game = action();
    tVignette vignette;
    // The action only borrows this local overlay. The pointer is cleared at the end because the
    // action lives on until teardown, after the local is gone.
    game.mVignette = &vignette;
    vignette.mStrength.setValue(1.0f);
    game.updateVignette();
    EXPECT_TRUE(vignette.mStrength.isActive());
    EXPECT_EQ(vignette.mStrength.mEnd, 0.0f);

    // The times take in both ends of the pulse: 15.7 is close to 5 pi, where alpha is lowest, and
    // 47.1 close to 15 pi, where it is highest.
    for (const float t : {0.0f, 15.7f, 47.1f, 100.0f}) {
        timer.mTotalTime = t;
        game.updateVignette();
        const uint32_t alpha = vignette.mOuterColor >> 24;
        EXPECT_GE(alpha, 64u);
        EXPECT_LE(alpha, 192u);
        // The pulse moves the top byte alone; the colour below it stays fixed.
        EXPECT_EQ(vignette.mOuterColor & 0xFFFFFFu, 0xC00000u);
    }
    game.mVignette = nullptr;
}

TEST_F(sActionTest, LowHealthOverlayFollowsThePlayersLife) {
    Vx::sTimer& timer = *mTimer;
    sAction& game = action();
    tVignette vignette;
    game.mVignette = &vignette;
    struct Case {
        const char* what;
        float hp;  // of 100; below 0: no player
        bool demo;
        float from;
        bool fades;
        float to;
    };
    // The limit is inclusive: 25 of 100 fades the overlay in, 26 fades it out. No fade is started
    // when the strength is already at its target, and a demo holds back fade and pulse alike.
    const Case cases[] = {
        {"at 25 %", 25.0f, false, 0.0f, true, 1.0f},
        {"at 26 %", 26.0f, false, 1.0f, true, 0.0f},
        {"at 26 %, already out", 26.0f, false, 0.0f, false, 0.0f},
        {"no player", -1.0f, false, 1.0f, true, 0.0f},
        {"a demo", 25.0f, true, 0.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        // Rows must not inherit the player of the row before; a negative hp leaves the team empty.
        mCharacters->getTeam(0).clear();
        if (c.hp >= 0.0f) addPlayer(c.hp);
        game.mDemo.mFlags = c.demo ? cActionDemo::FLAG_ACTIVE : 0u;
        // Setting the value also ends a fade left from the row before, so isActive reports just
        // what this update starts.
        vignette.mStrength.setValue(c.from);
        // Zero marks the colour as untouched: a pulse would write 0xC00000 into the lower bits, so
        // a zero left afterwards means the update did not get that far.
        vignette.mOuterColor = 0;
        game.updateVignette();
        EXPECT_EQ(vignette.mStrength.isActive(), c.fades) << c.what;
        EXPECT_EQ(vignette.mStrength.mEnd, c.to) << c.what;
        EXPECT_EQ(vignette.mOuterColor == 0, c.demo) << c.what << ": the pulse waits for the demo too";
    }

    // The outer alpha: 128 at rest, 64 at the top of the sine, 192 at its bottom.
    game.mDemo.mFlags = 0;
    // The points fit alpha = 128 - 64 sin(t / 10). At 5 pi the sine is 1 and alpha 64, at 15 pi it
    // is -1 and alpha 192.
    const std::pair<float, uint32_t> pulse[] = {
        {0.0f, 128u}, {5.0f * 3.14159265f, 64u}, {15.0f * 3.14159265f, 192u}};
    for (const auto& [time, alpha] : pulse) {
        timer.mTotalTime = time;
        game.updateVignette();
        // A tolerance of one allows for cutting the alpha to a whole byte.
        EXPECT_NEAR(static_cast<double>(vignette.mOuterColor >> 24), alpha, 1.0) << time;
    }
    mCharacters->getTeam(0).clear();
    game.mVignette = nullptr;
}

using yoha::test::NoPads;
class ProductPad : public Vx::iPadObject {
public:
    // The product id is what ties a pad to its key configuration, so the test has to choose it.
    explicit ProductPad(uint32_t productId) { mProductId = productId; }
    uint8_t getType() override { return 1; }
};

TEST_F(sActionTest, TimeScaleFastForwardsSeenDemosWhileBothSkipButtonsAreHeld) {
    constexpr uint32_t kProduct = 0x1234ABCDu;
    sSystem system;
    sConfig config;
    PAD_CONFIG_T keys("Test Pad", kProduct);
    // Actions are stored as button masks: Cancel is bit 3 (8) and Next is bit 6 (64), so holding
    // both reads as 72.
    keys.mButtons[PAD_CONFIG_T::ACTION_CANCEL] = 1u << 3;
    keys.mButtons[PAD_CONFIG_T::ACTION_NEXT] = 1u << 6;
    config.mPads.push_back(keys);
    Vx::sPad pads(std::make_unique<NoPads>());
    pads.getPads().push_back(std::make_unique<ProductPad>(kProduct));
    pads.setActiveIndex(0);
    // Demos are remembered by key, not by name, so the entry has to be built with the same
    // function the lookup relies on.
    system.getSeenDemos().insert(sSystem::makeDemoKey("Seen"));

    struct Case {
        const char* what;
        uint32_t held;
        const char* demo;
        uint32_t flags;
        float scale;
    };
    constexpr uint32_t kBoth = (1u << 3) | (1u << 6);
    // Four conditions must hold together for the scale of 4: both buttons down, an active demo,
    // one already seen, and no flag against it. The rows after the first two break one condition
    // each. Extra buttons do no harm, since 73 still contains both bits of 72.
    const Case cases[] = {
        {"both held, a seen demo", kBoth, "Seen", cActionDemo::FLAG_ACTIVE, 4.0f},
        {"more buttons held too", kBoth | 1u, "Seen", cActionDemo::FLAG_ACTIVE, 4.0f},
        {"only Cancel", 1u << 3, "Seen", cActionDemo::FLAG_ACTIVE, 1.0f},
        {"only Next", 1u << 6, "Seen", cActionDemo::FLAG_ACTIVE, 1.0f},
        {"a demo not seen", kBoth, "New", cActionDemo::FLAG_ACTIVE, 1.0f},
        {"no demo runs", kBoth, "Seen", 0, 1.0f},
        {"never fast-forwarded", kBoth, "Seen", cActionDemo::FLAG_ACTIVE | cActionDemo::FLAG_NO_FAST_FORWARD,
         1.0f},
    };
    sAction& game = action();
    for (const Case& c : cases) {
        // The held buttons are set on the merged pad, while the configuration is found through the
        // active pad's product id.
        pads.getMerged().mData = c.held;
        game.mDemo.mName = c.demo;
        game.mDemo.mFlags = c.flags;
        EXPECT_EQ(game.getTimeScale(), c.scale) << c.what;
    }
    // A pad without a key configuration cannot fast-forward.
    pads.getMerged().mData = kBoth;
    game.mDemo.mName = "Seen";
    game.mDemo.mFlags = cActionDemo::FLAG_ACTIVE;
    // One off the configured id, so the lookup finds no keys although buttons, demo and flags are
    // all right.
    pads.getPads()[0]->mProductId = kProduct + 1;
    EXPECT_EQ(game.getTimeScale(), 1.0f);
    // The demo is put away because the action outlives the local system, config and pads of this
    // test.
    game.mDemo.mName.clear();
    game.mDemo.mFlags = 0;
}

TEST_F(sActionTest, DrawActiveAddsThreeEntriesPerSetHoldingPickups) {
    sAction& game = action();
    sItemObject items;
    auto kind = [&items](const char* name) {
        auto entry = std::make_unique<cItemObjectDatabase>();
        entry->mName = name;
        // Requests and findSet look a kind up by the hash of its name, so the key has to be made
        // the same way.
        entry->mKey = Vx::hashString(name);
        items.addDatabase(std::move(entry), false);
    };
    kind("Material");
    kind("Kohaku");
    kind("Magatama");
    auto request = [](const char* name) {
        PICKUP_REQUEST_T pickup;
        pickup.mKey = Vx::hashString(name);
        pickup.mKohaku = 1;
        return pickup;
    };
    auto count = [this](uint8_t layer) { return mRenderer->getDrawList(layer).getCount(); };
    // The entry counts before any pickup is drawn, for layers 2, 3 and 9 in that order.
    const uint16_t before[3] = {count(2), count(3), count(9)};

    // Until setup has run, a request is refused with null and drawActive adds nothing, even though
    // the kinds are registered.
    EXPECT_EQ(items.createItemObject(request("Kohaku"), {}), nullptr) << "not set up yet";
    game.drawActive();
    EXPECT_EQ(count(2), before[0]) << "the manager is not running yet";

    // Two pickups of one set, one of another, none of the third: one entry per set and layer.
    items.setup();
    ASSERT_NE(items.createItemObject(request("Kohaku"), {}), nullptr);
    ASSERT_NE(items.createItemObject(request("Kohaku"), {}), nullptr);
    ASSERT_NE(items.createItemObject(request("Magatama"), {}), nullptr);
    game.drawActive();
    for (const uint8_t layer : {2, 3, 9}) {
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        // Turns the layer number into its place in before: 2 is 0, 3 is 1 and 9 is 2.
        const uint16_t added = static_cast<uint16_t>(list.getCount() - before[layer == 2   ? 0
                                                                              : layer == 3 ? 1
                                                                                           : 2]);
        // Three pickups lie in two sets, and a set is queued once however many it holds. Each of
        // the three lists therefore grows by 2, six entries in all.
        ASSERT_EQ(added, 2u) << +layer;
        // The two new entries are the last ones, so count - 2 is the first of them. It belongs to
        // Kohaku, which was registered ahead of Magatama.
        const Vx::cDrawList::ENTRY_T& first = list.getEntry(static_cast<uint16_t>(list.getCount() - 2));
        // The priority sits above the low 11 bits of the key, so dividing by 2048 brings it back
        // whatever those bits hold.
        EXPECT_EQ(first.mKey / 2048u, sAction::kItemObjectPriority) << +layer;
        EXPECT_EQ(first.mpObject, items.findSet(Vx::hashString("Kohaku"))) << +layer;
        EXPECT_EQ(first.mpCallback, &cItemObjectSet::draw) << +layer;
    }

    items.finishAll();
    // Counted again after the pickups were finished, so that the comparison covers the next
    // drawActive alone.
    const uint16_t after = count(2);
    game.drawActive();
    EXPECT_EQ(count(2), after) << "no pickups, no entries";
}

// The paddy's and the characters' draw steps are part of the active drawing: under a child
// process (state 4) the process manager calls only draw and drawLate, which add neither.
TEST_F(sActionTest, PaddyAndCharactersDrawOnlyWhileTheProcessIsActive) {
    Vx::sPrint print;
    // Counts the headings of the characters' debug listing printed so far, then closes the print
    // frame.
    const auto listings = [&print] {
        size_t n = 0;
        for (const auto& command : print.getCommands())
            n += hasText(command.mText, "[Character Resource]") ? 1 : 0;
        print.endFrame();
        return n;
    };
    // Makes the characters' draw step print a listing, which gives the test a visible trace of a
    // step that otherwise leaves none here.
    mCharacters->mDebugFlag = sCharacter::DEBUG_FLAG_RESOURCES;
    const cSpecTanbo& paddy = *mSpec->getTanbo();
    const uint32_t before = paddy.getDrawCount();
    sAction& game = action();

    game.setState(Vx::iProcess::STATE_CALLING);
    game.draw();
    game.drawLate();
    EXPECT_EQ(listings(), 0u);
    EXPECT_EQ(paddy.getDrawCount(), before);

    game.setState(Vx::iProcess::STATE_RUNNING);
    game.drawActive();
    game.draw();
    // Exactly one, although draw ran after drawActive: the listing comes from the active step and
    // is not repeated.
    EXPECT_EQ(listings(), 1u);
    EXPECT_EQ(paddy.getDrawCount(), before + 1);
    mCharacters->mDebugFlag = 0;
}

TEST_F(sActionTest, VignetteStrengthScalesTheAlphaAndZeroDrawsNothing) {
    tVignette vignette;
    // The colour is packed as alpha, red, green, blue from the top byte down, while the ring
    // stores red first. Red 0x10 lands in rgba[0], blue 0x30 in rgba[2].
    vignette.mOuterColor = 0xC0102030u;
    vignette.mStrength.setValue(0.5f);
    const tVignette::RING_T ring = vignette.buildRing(1280.0f, 720.0f);
    EXPECT_EQ(ring[0].rgba[0], 0x10);
    EXPECT_EQ(ring[0].rgba[2], 0x30);
    EXPECT_EQ(ring[0].rgba[3], 0x60) << "half of 0xC0";
    // The partner of the first vertex is fully clear, so the colour fades out across the band
    // between them.
    EXPECT_EQ(ring[1].rgba[3], 0);
    EXPECT_NEAR(ring[0].x, 640.0f, 0.01f);
    // The ring is centred on the screen, at (640, 360) for 1280 x 720, and its first vertex lies
    // 1200 straight below that.
    EXPECT_NEAR(ring[0].y, 360.0f + 1200.0f, 0.01f);
    EXPECT_NEAR(ring[62].x, ring[0].x, 0.5f) << "the last pair closes the ring";

    const uint16_t before = mRenderer->getDrawList(tVignette::kDrawLayer).getCount();
    vignette.draw();
    EXPECT_EQ(mRenderer->getDrawList(tVignette::kDrawLayer).getCount(), before + 1);
    // At strength 0 the overlay would be invisible, so draw queues no entry and the count stays
    // where the first call left it.
    vignette.mStrength.setValue(0.0f);
    vignette.draw();
    EXPECT_EQ(mRenderer->getDrawList(tVignette::kDrawLayer).getCount(), before + 1);
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

class CommonBlockTest : public sActionTest {
protected:
    // The area-move script's stage and locator texts of the event object started last.
    std::pair<std::string, std::string> lastMove() {
        const std::vector<cEventObject*> events = stage().getEventTask()->getEvents();
        // An answer is given even when no event or script exists, so a missing move shows up as a
        // readable mismatch and not as a crash.
        if (events.empty() || !events.back()->mScript) return {"<none>", ""};
        const cEvComScript& script = *events.back()->mScript;
        return {*script.getTextParam(cEvComScript::PARAM_BG_NAME),
                *script.getTextParam(cEvComScript::PARAM_AREA)};
    }
};

TEST_F(CommonBlockTest, ApplyMovesThroughTheSystemEvents) {
    addStages();
    // A stage that carries the area-connect flag, which sends a move to it through the connecting
    // stage whatever the current stage is.
    addTestStage("Cave", "Field", cBgDatabase::FLAG_LOAD_AREA_CONNECT);
    StartRoot root;
    struct Case {
        const char* what;
        const char* bg;
        const char* current;
        const char* event;
        const char* locator;
    };
    // An unknown stage falls back to Home without a locator. The connecting stage is used when the
    // target has the connect flag or when a different stage is current. With no current stage, or
    // the same one, the move goes straight to the target and its area.
    const Case cases[] = {
        {"unknown stage", "Nowhere", nullptr, "Home", ""},
        {"connect flag", "Cave", nullptr, "Event_StageConnect", ""},
        {"another current stage", "Dungeon", "Home", "Event_StageConnect", ""},
        {"plain", "Dungeon", nullptr, "Dungeon", "B"},
        {"the current stage", "Dungeon", "Dungeon", "Dungeon", "B"},
    };
    for (const Case& c : cases) {
        // Each row starts from a new action and no background tasks, so neither the stage nor the
        // events of the row before can decide the outcome.
        mAction.reset();
        mBg->killTasks();
        sAction& game = action();
        if (c.current) {
            // Loading alone is not enough for this setup: the stage is entered as well, so that it
            // counts as the current one.
            stage().load({c.current, "-"});
            stage().enterArea({c.current, "-"});
        }
        cGameData::cBackupData block;
        block.mCharacterName = "Hero";
        block.mCharacterColor = 2;
        block.mBgName = c.bg;
        block.mBgAreaName = "B";
        // A flag from an earlier move is left in place on purpose. The exact comparison below
        // shows that apply replaces the flags and does not add to them.
        stage().mMove.mFlags = cStage::MOVE_T::FLAG_ARRIVED;
        block.apply();
        EXPECT_EQ(lastMove(), (std::pair<std::string, std::string>{c.event, c.locator})) << c.what;
        EXPECT_EQ(stage().mMove.mFlags, cStage::MOVE_T::FLAG_FIRST_AREA) << c.what;
        // Name and colour reach the root's start parameters in all rows, even when the saved stage
        // is unknown.
        EXPECT_EQ(root.mStart.mPlayerName, "Hero");
        EXPECT_EQ(root.mStart.mPlayerVariant, 2);
        if (std::string(c.event) == "Event_StageConnect") {
            // The move itself names just the connecting stage, so the action has to remember the
            // real destination and area for the second half of the trip.
            EXPECT_EQ(game.mConnectBgName, c.bg) << c.what;
            EXPECT_EQ(game.mConnectAreaName, "B") << c.what;
        }
    }
}

TEST_F(CommonBlockTest, CaptureTakesTheSaveStageWhenFound) {
    addStages();
    StartRoot root;
    // Capture takes the character's name from the root's start parameters, the same place apply
    // writes it to.
    root.mStart.mPlayerName = "Hero";
    // The fixture's world must report both a game and a stage, as capture is tested here with play
    // under way.
    mWorld.mbGameProcess = true;
    mWorld.mbStage = true;
    stage().load({"Dungeon", "B"});
    stage().enterArea({"Dungeon", "B"});
    cGameData::cBackupData block;

    block.capture();
    EXPECT_EQ(block.mCharacterName, "Hero");
    EXPECT_EQ(block.mBgName, "Dungeon");
    EXPECT_EQ(block.mBgAreaName, "B");

    // The stage can name another one to save in its place. The area is emptied along with it,
    // since B belongs to the Dungeon and not to Home.
    db("Dungeon").mSaveBgHash = Vx::hashString("Home");
    block.capture();
    EXPECT_EQ(block.mBgName, "Home");
    EXPECT_EQ(block.mBgAreaName, "");

    db("Dungeon").mSaveBgHash = Vx::hashString("Nowhere");
    // Limits the log search to what the next capture writes.
    mark();
    block.capture();
    EXPECT_TRUE(hasText(logSinceMark(), "cGameData::cBackupData::build: SaveBg not found"));
    // A hash that matches no stage is logged and leaves the block's stage alone, so the Home of
    // the capture before is still there.
    EXPECT_EQ(block.mBgName, "Home") << "kept";
}

}  // namespace
}  // namespace yoha::test
