/*
 * Checks when a script component on an event volume starts its script and what that start changes.
 * The fixture puts spheres with such components around the heroine. One simulated frame sets the
 * decide press, lets the event registry pick the nearest event and then updates the volumes, so a
 * button event is offered in one frame and can start from the next. Tests end the started script
 * themselves and read the component's task pointer, count and flags. The area move tests follow a
 * start into event flags, the player's move target, tickets, sound and tower steps. Others cover
 * the prompt widget, copies and JSON, and the last one runs everything through the task lists.
 */
#include "event/cEvComScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PAD_CONFIG_T.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioPool.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "event/cEvComInRangeAction.h"
#include "flow/sAction.h"
#include "game/event/GatheringTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/sound/PlayedSounds.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "input/cPadButton.h"
#include "input/sPad.h"
#include "math/Matrix.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "sConfig.h"
#include "script/VxsAssembler.h"
#include "state/cSpecPlayData.h"
#include "support/PadStubs.h"
#include "widget/tHudBase.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
using S = cEvComScript;

// Both paths are served the same idle image, so any difference in behaviour comes from the file
// name: AreaMove selects the area move kind, while Talk selects no special kind.
constexpr const char* kTalk = "Script/Talk.vxs";
constexpr const char* kAreaMove = "Script/event/System/AreaMove.vxs";
// Given to both the pad stub and the pad configuration, so that the active pad and the button
// assignment carry the same product id.
constexpr uint32_t kProduct = 0x5C00u;

// Stands in for a connected pad. Tests feed it by writing its button word directly, as the area
// move test does for the stick.
class ProductPad : public Vx::iPadObject {
public:
    ProductPad() { mProductId = kProduct; }
    uint8_t getType() override { return 1; }
};

// Event volumes around the heroine with the game state's flags, idle scripts at kTalk and
// kAreaMove, a pad assignment whose attack and decide buttons differ, and the decide press a
// test injects into the merged pad word.
class EvComScriptTest : public GatheringFixture {
protected:
    // The base set-up must come first, because the lines below use its file system, game state and
    // player. The flag table must be resident before it is looked up. If that lookup fails, the
    // fatal assertion leaves this method early and the test body is not run, but the tear-down
    // still is, so it has to cope with null members.
    void SetUp() override {
        GatheringFixture::SetUp();
        const std::vector<uint8_t> image = idleScriptImage();
        resident(kTalk, std::string(image.begin(), image.end()));
        resident(kAreaMove, std::string(image.begin(), image.end()));
        resident("Param/Game/EventFlag.csv", flagTable({"Gate,bool,0,1,-", "Count,s32,5,9,-"}));
        const Vx::cFileContents* flags = mFile->find("Param/Game/EventFlag.csv");
        ASSERT_NE(flags, nullptr);
        mSpec->getEvent()->setupEventFlags(*flags->getResource<Vx::cResourceCsv>());

        mConfig = std::make_unique<sConfig>();
        PAD_CONFIG_T keys("Test Pad", kProduct);
        // Two different bits keep an attack press apart from a decide press. A case in the start
        // table moves decide onto bit 1 as well and expects that no button event starts.
        keys.mButtons[S::kActionAttackW] = 1u << 1;
        keys.mButtons[S::kActionDecide] = 1u << 2;
        mConfig->mPads.push_back(keys);
        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        mPads->getPads().push_back(std::make_unique<ProductPad>());
        // The index refers to the pad pushed just above, so the push has to come first.
        mPads->setActiveIndex(0);

        mPlayer->mSysFlag |= tCharacter::SYS_FLAG_EVENT_CONTACT;
        // The origin is also where most tests centre their sphere, so a test that does not move
        // her has her inside the volume from the first frame.
        mPlayer->setPosition(Vec3(0.0f, 0.0f, 0.0f));
    }
    // Tears down in reverse order of use: the volumes go first, while the process, pads,
    // configuration and base fixture that their components work with still exist. Resetting a
    // pointer that a test never filled does nothing.
    void TearDown() override {
        mVolumes.clear();
        mAction.reset();
        mPads.reset();
        mConfig.reset();
        GatheringFixture::TearDown();
    }

    // A sphere of radius 100 at the point carrying a script component.
    S& addVolume(const Vec3& at, uint8_t trigger, uint8_t limitFlag = 0, uint8_t limitCount = 0,
                 const char* path = kTalk) {
        // No stage object owns the volume. That matters for the area move, which resets the
        // arrival record for a stage object's event and leaves it alone for one made here.
        auto volume = std::make_unique<cEventSphere>(nullptr, cEventObject::OWNER_NONE, 100.0f);
        volume->mAttachment = Vx::cAttachment(at);
        auto script = std::make_unique<S>(volume.get(), path);
        script->mSwitch = trigger;
        script->mLimitFlag = limitFlag;
        script->mLimitCount = limitCount;
        // Taken before the pointer is moved away. The component itself stays at its address, both
        // when the volume takes it over and when mVolumes grows, so the returned reference is good
        // until mVolumes is cleared.
        S& made = *script;
        volume->addComponent(std::move(script));
        mVolumes.push_back(std::move(volume));
        return made;
    }
    // One frame: the registry's pick, then every volume; the decide press lasts the frame.
    void frame(bool decide = false) {
        // The pick runs before the volumes are updated, so it can see only what earlier frames
        // offered. A volume first touched in frame 1 is therefore picked in frame 2, and a decide
        // press in frame 1 starts nothing. The trigger word is set before both steps so that the
        // volumes see the press, and cleared after them so that it cannot leak into a later
        // update.
        mPads->getMerged().mTrigger = decide ? Vx::cPadButton::kOk : 0u;
        mEvents->updateNearest();
        for (auto& volume : mVolumes) volume->update(1.0f, true, true);
        mPads->getMerged().mTrigger = 0;
    }
    // The in-game process with its scene flags.
    void inGame(uint32_t sceneFlags) {
        // Tests that never call this run without an in-game process at all, and scripts start
        // there too: a missing process counts as no block.
        mAction = std::make_unique<sAction>();
        mAction->mScene.mSceneFlags = sceneFlags;
    }
    // Ends a running script at once (its task clears the component's pointer).
    static void endScript(S& script) {
        // The null check lets callers end a script without first asking whether one runs.
        if (script.mRunning) script.mRunning->kill();
    }

    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<Vx::sPad> mPads;
    std::unique_ptr<sAction> mAction;
    std::vector<std::unique_ptr<cEventObject>> mVolumes;
};

// --- starts ---------------------------------------------------------------------------------

// Each case: the component's trigger and limits, what the frames hold (the heroine inside the
// volume or not, the decide button), and the starts that follow. A started script ends in the
// same frame, so the next frame may start it again.
TEST_F(EvComScriptTest, StartsFollowTheTriggerTheLimitsAndThePlayer) {
    // One step of a case: where the heroine stands, and whether decide is pressed in that frame.
    struct FRAME_T {
        bool mInside;
        bool mDecide;
    };
    // A limit count of 0 means no cap, not zero starts: the once-per-entry case has 0 and starts
    // twice. mPrepare may be empty, and otherwise runs after the shared state is reset and before
    // the volume is made.
    struct CASE_T {
        const char* mWhat;
        uint8_t mSwitch;
        uint8_t mLimitFlag;
        uint8_t mLimitCount;
        std::vector<FRAME_T> mFrames;
        uint32_t mStarts;
        std::function<void()> mPrepare;
    };
    const FRAME_T in{true, false};
    const FRAME_T out{false, false};
    const FRAME_T press{true, true};
    // Button cases need a first frame just to be offered. In {in, press, press} the press of frame
    // 2 is the first that could start, and the last case shows that it does when nothing blocks:
    // {in, press, in} gives 1. The zeros of the blocked cases therefore come from the block and
    // not from timing. The in-range trigger counts entries: {in, in, in, out, out, in, in} gives
    // 2, although the script is ended in each frame where it starts.
    const CASE_T cases[] = {
        {"LocalOnce caps a limit of 3",
         S::SWITCH_INSTANT,
         S::LIMIT_LOCAL_ONCE,
         3,
         {in, in, in, in, in},
         1,
         nullptr},
        {"a limit of 3 alone", S::SWITCH_INSTANT, 0, 3, {in, in, in, in, in}, 3, nullptr},
        {"no trigger never starts by itself", S::SWITCH_NONE, 0, 0, {in, in, press}, 0, nullptr},
        {"Manual never starts by itself", S::SWITCH_INSTANT, S::LIMIT_MANUAL, 0, {in, in}, 0, nullptr},
        {"in range: once per entry",
         S::SWITCH_PLAYER_IN_RANGE,
         0,
         0,
         {in, in, in, out, out, in, in},
         2,
         nullptr},
        {"in range + button: only on the decide press",
         S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON,
         0,
         0,
         {in, in, press, in},
         1,
         nullptr},
        {"in range + button: not outside",
         S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON,
         0,
         0,
         {out, out, press},
         0,
         nullptr},
        {"in range + button: an action request already on the player",
         S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON,
         0,
         0,
         {in, in},
         1,
         [this] { mPlayer->mActionRequest.mKind = 2; }},
        {"in range + button: attack and decide on one button",
         S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON,
         0,
         0,
         {in, press, press},
         0,
         [this] { mConfig->mPads[0].mButtons[S::kActionDecide] = 1u << 1; }},
        {"in range + button: the player cannot act",
         S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON,
         0,
         0,
         {in, press, press},
         0,
         [this] { mPlayer->setFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE); }},
        {"DenyLeverLR with the lever pushed",
         S::SWITCH_INSTANT,
         S::LIMIT_DENY_LEVER_LR,
         0,
         {in, in},
         0,
         [this] { mPlayer->mInput->mButtons = 1u << 1; }},
        {"DenyLeverLR with the lever up",
         S::SWITCH_INSTANT,
         S::LIMIT_DENY_LEVER_LR,
         1,
         {in},
         1,
         [this] { mPlayer->mInput->mButtons = 1u << 2; }},
        {"PlayerActStandard at work",
         S::SWITCH_INSTANT,
         S::LIMIT_PLAYER_ACT_STANDARD,
         0,
         {in, in},
         0,
         [this] { mPlayer->mAct = 3; }},
        {"PlayerActStandard standing", S::SWITCH_INSTANT, S::LIMIT_PLAYER_ACT_STANDARD, 1, {in}, 1, nullptr},
        {"in range + button: the pause screen shows",
         S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON,
         0,
         0,
         {in, press, press},
         0,
         [this] { inGame(0x40); }},
        {"in range + button: before the player's first post-process pass",
         S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON,
         0,
         0,
         {in, press, press},
         0,
         [this] { mPlayer->mSysFlag |= tCharacter::SYS_FLAG_NOT_HITTABLE; }},
        {"the event block's state bit",
         S::SWITCH_INSTANT,
         0,
         0,
         {in, in},
         0,
         [this] { inGame(cActionScene::FLAG_EVENT_BLOCK_STATE); }},
        {"the first event-blocking bit",
         S::SWITCH_INSTANT,
         0,
         0,
         {in, in},
         0,
         [this] { inGame(cActionScene::FLAG_EVENT_BLOCK_A); }},
        {"the second event-blocking bit (an area move)",
         S::SWITCH_INSTANT,
         0,
         0,
         {in, in},
         0,
         [this] { inGame(cActionScene::FLAG_EVENT_BLOCK_B); }},
        {"other scene bits do not block",
         S::SWITCH_INSTANT,
         0,
         1,
         {in},
         1,
         [this] { inGame(~cActionScene::kEventBlockMask); }},
        {"the in-game process with its block clear",
         S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON,
         0,
         0,
         {in, press, in},
         1,
         [this] { inGame(0); }},
    };
    // The cases share one player, process and configuration, so whatever a preparation may have
    // changed is put back first. A preparation that touches anything else needs its own reset
    // here, or it would leak into the cases after it.
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mWhat);
        mVolumes.clear();
        mAction.reset();
        mPlayer->mActionRequest = {};
        mPlayer->clearFlag(0, tCharacter::CHR_FLAG_NO_ACTIVE);
        mPlayer->mSysFlag &= ~tCharacter::SYS_FLAG_NOT_HITTABLE;
        mPlayer->mInput->mButtons = 0;
        mPlayer->mAct = 0;
        mConfig->mPads[0].mButtons[S::kActionDecide] = 1u << 2;
        if (c.mPrepare) c.mPrepare();
        S& script = addVolume(Vec3(), c.mSwitch, c.mLimitFlag, c.mLimitCount);
        uint32_t starts = 0;
        for (const FRAME_T& f : c.mFrames) {
            // The sphere has radius 100 around the origin, so x = 1000 is well outside.
            mPlayer->setPosition(f.mInside ? Vec3() : Vec3(1000.0f, 0.0f, 0.0f));
            frame(f.mDecide);
            // Ending the script within the frame lets the trigger fire again in the next one. With
            // an instant trigger and a limit of 3, five frames give starts in frames 1, 2 and 3
            // and none after. Left running, the same script would be counted in each later frame.
            if (script.isRunning()) {
                ++starts;
                endScript(script);
            }
        }
        EXPECT_EQ(starts, c.mStarts);
        // The component keeps its own count even where no limit is set, so it must agree with the
        // starts seen from outside.
        EXPECT_EQ(script.mCount, c.mStarts);
    }
}

// A start request starts whatever the trigger and the blocks say, once.
TEST_F(EvComScriptTest, AStartRequestBypassesTheTriggerAndTheBlocks) {
    // Everything that could hold a start back is set together: a blocking scene flag, no trigger,
    // a heroine 1000 away and, in the second round, the Manual limit. A start can then come only
    // from the request.
    mAction = std::make_unique<sAction>();
    mAction->mScene.mSceneFlags = cActionScene::FLAG_EVENT_BLOCK_STATE;
    for (const uint8_t limits : {uint8_t(0), uint8_t(S::LIMIT_MANUAL)}) {
        mVolumes.clear();
        S& script = addVolume(Vec3(1000.0f, 0.0f, 0.0f), S::SWITCH_NONE, limits);
        script.mFlags |= S::FLAG_START_REQUEST;
        frame();
        ASSERT_TRUE(script.isRunning()) << int(limits);
        EXPECT_EQ(script.mFlags & S::FLAG_START_REQUEST, 0u) << "the counted start clears the request";
        EXPECT_EQ(script.mRunning->getMessageId(), S::kMessageId);
        EXPECT_EQ(script.mRunning->getOwnerObject(), mVolumes.back().get());
        endScript(script);
        // A second frame shows that the request was used up; had the flag survived, the script
        // would start again and the count would be 2.
        frame();
        EXPECT_FALSE(script.isRunning());
        EXPECT_EQ(script.mCount, 1u);
    }
}

// Of two overlapping button events only the nearer starts, and only from the frame after both
// were touched; the heroine is marked as having an action the while.
TEST_F(EvComScriptTest, OfTwoButtonEventsOnlyTheNearerStartsFromTheNextFrame) {
    // From x = 20 the volume at -50 is 70 away and the one at 40 is 20 away. Both are within the
    // radius of 100, so both are touched and only the distance decides between them.
    mPlayer->setPosition(Vec3(20.0f, 0.0f, 0.0f));
    S& far = addVolume(Vec3(-50.0f, 0.0f, 0.0f), S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON);
    S& near = addVolume(Vec3(40.0f, 0.0f, 0.0f), S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON);
    frame(true);
    EXPECT_FALSE(far.isRunning());
    EXPECT_FALSE(near.isRunning()) << "no pick before both were offered";
    EXPECT_EQ(mEvents->getCandidateIds().size(), 2u);
    // Cleared so that the check below proves the second frame sets the flag, and does not pass on
    // a value left by the first.
    mPlayer->mSysFlag &= ~tCharacter::SYS_FLAG_FRAME;
    frame(true);
    EXPECT_FALSE(far.isRunning());
    EXPECT_TRUE(near.isRunning());
    EXPECT_TRUE(mPlayer->mSysFlag & tCharacter::SYS_FLAG_FRAME);
    // The loser of the pick is flagged as blocked, although the heroine is inside it and the
    // button was pressed.
    EXPECT_TRUE(far.mFlags & S::FLAG_BLOCKED);
}

// --- the once record ------------------------------------------------------------------------

TEST_F(EvComScriptTest, GlobalOnceSetsTheRecordAtTheFirstStartAndThenNeverStarts) {
    constexpr uint32_t kHash = 0xA11CE;
    // The record has to exist with value 0 under the hash that the volume carries, as the
    // component finds it through its owner's hash. The hash is therefore put on the volume before
    // the first frame.
    mSpec->getEvent()->mOnces[kHash] = {0, mStage->getId()};
    S& first = addVolume(Vec3(), S::SWITCH_INSTANT, S::LIMIT_GLOBAL_ONCE);
    mVolumes.back()->mHash = kHash;
    EXPECT_TRUE(first.usesGlobalOnce());
    frame();
    ASSERT_TRUE(first.isRunning());
    EXPECT_EQ(mSpec->getEvent()->getOnce(kHash), 1);
    endScript(first);

    // A reload: a new component with the record already set.
    mVolumes.clear();
    S& again = addVolume(Vec3(), S::SWITCH_INSTANT, S::LIMIT_GLOBAL_ONCE);
    mVolumes.back()->mHash = kHash;
    frame();
    // A second frame makes sure that the refusal lasts and is not just a delay of one frame.
    frame();
    EXPECT_FALSE(again.isRunning());
    EXPECT_EQ(again.mCount, 0u);
    EXPECT_TRUE(again.mFlags & S::FLAG_LIMIT_REACHED);

    // A script that does not load is counted and logged but leaves the saved game's record.
    mSpec->getEvent()->mOnces[kHash].mValue = 0;
    // The third part starts again from a clear record, so that a 0 at the end means the failed
    // start did not write it.
    mVolumes.clear();
    S& missing = addVolume(Vec3(), S::SWITCH_INSTANT, S::LIMIT_GLOBAL_ONCE, 0, "Script/Missing.vxs");
    mVolumes.back()->mHash = kHash;
    missing.mFlags |= S::FLAG_START_REQUEST;
    // Marks the place in the log, so that the search below sees only what this frame wrote.
    mark();
    frame();
    EXPECT_EQ(missing.mRunning, nullptr);
    // The failed start still counts and still uses up its request, although no task exists.
    EXPECT_EQ(missing.mCount, 1u);
    EXPECT_EQ(missing.mFlags & S::FLAG_START_REQUEST, 0u);
    EXPECT_EQ(mSpec->getEvent()->getOnce(kHash), 0);
    EXPECT_NE(logSinceMark().find("cEvComScript::update: Script begin failed. Script/Missing.vxs"),
              std::string::npos);
}

// --- kinds and the area move ------------------------------------------------------------------

TEST_F(EvComScriptTest, TheFileNameSelectsTheKindAndItsParameters) {
    // The kind comes from the file name between the last slash and the first dot after it:
    // "Catapult.v2.vxs" is still a catapult, and a bare "Catapult.vxs" without a folder works too.
    // The whole name has to match, so "AreaMoveX" is no area move. The kind also fixes how many
    // parameters the component creates, and an unknown or empty name gives none.
    struct CASE_T {
        const char* mPath;
        uint8_t mKind;
        size_t mParams;
    };
    const CASE_T cases[] = {
        {"Script/event/System/AreaMove.vxs", S::KIND_AREA_MOVE, 6},
        {"Script/event/System/Stopper.vxs", S::KIND_STOPPER, 1},
        {"Script/Catapult.v2.vxs", S::KIND_CATAPULT, 2},
        {"Script/AreaMoveX.vxs", S::KIND_NONE, 0},
        {"Script/-.vxs", S::KIND_NONE, 0},
        {"", S::KIND_NONE, 0},
    };
    // Declared before the scripts because they are given its address and must not outlive it.
    cEventObject object;
    for (const CASE_T& c : cases) {
        S script(&object, c.mPath);
        EXPECT_EQ(script.mKind, c.mKind) << c.mPath;
        EXPECT_EQ(script.mParams.size(), c.mParams) << c.mPath;
        EXPECT_EQ(static_cast<bool>(script.mAction), c.mKind == S::KIND_AREA_MOVE) << c.mPath;
    }
    S catapult(&object, "Catapult.vxs");
    // The parameters are stored through a common base, so the cast must name the type that the
    // kind gives to that slot. These are the defaults from before any file or test sets them.
    EXPECT_EQ(static_cast<cEventParam<float>&>(*catapult.mParams[0]).mValue, -60.0f);
    EXPECT_EQ(static_cast<cEventParam<float>&>(*catapult.mParams[1]).mValue, 100000.0f);
    S move(&object, kAreaMove);
    // NaN marks a goal that was never set. The area move tests it before sending the player, so an
    // event without a goal moves no one.
    EXPECT_TRUE(std::isnan(static_cast<cEventParam<Vec3>&>(*move.mParams[S::PARAM_GOAL]).mValue.x));
}

TEST_F(EvComScriptTest, TheAreaMoveSetsItsFlagSendsThePlayerAndResetsTheArrival) {
    mAction = std::make_unique<sAction>();
    cStage::MOVE_T& move = mAction->mStage.mMove;
    // Both fields start with values that the reset does not produce, so the 0 and the 0xFF000000
    // expected below can only come from the start.
    move.mFlags = cStage::MOVE_T::FLAG_ARRIVED;
    move.mFadeColour = 0x12345678u;

    // A stage object's event: the arrival record is reset.
    mEvent->addComponent(std::make_unique<S>(mEvent.get(), kAreaMove));
    // Adding the component also sets the event's own script pointer, which is used here in place
    // of a kept reference.
    S& script = *mEvent->mScript;
    script.setTextParam(S::PARAM_ON_EVENT_FLAG, "Gate");
    static_cast<cEventParam<Vec3>&>(*script.mParams[S::PARAM_GOAL]).mValue = Vec3(300.0f, 0.0f, 0.0f);
    script.mFlags |= S::FLAG_START_REQUEST;
    // This event belongs to the fixture's stage object and is not in mVolumes, so the frame helper
    // would not reach it. The start request needs no pick by the registry, so a direct update is
    // enough.
    mEvent->update(1.0f, true, true);
    ASSERT_TRUE(script.isRunning());
    EXPECT_TRUE(mSpec->getEvent()->getFlagByName("Gate"));
    EXPECT_EQ(mWorld.mFlagHooks, std::vector<std::string>{"Gate"}) << "the change is notified";
    EXPECT_EQ(move.mFlags, 0u);
    EXPECT_EQ(move.mFadeColour, 0xFF000000u);
    const cChrMoveTarget& target = *mPlayer->getMoveTarget();
    // The goal becomes the only point on her path. The request of kind 1 with the goal action and
    // the automatic move mode then go with it, and the mode is what shuts out the pad below.
    ASSERT_EQ(target.getPoints().size(), 1u);
    EXPECT_EQ(target.getPoints()[0], Vec3(300.0f, 0.0f, 0.0f));
    EXPECT_EQ(target.mSpeedRate, 1.0f);
    EXPECT_EQ(target.mTurnBlend, 0.2f);
    EXPECT_EQ(mPlayer->mActionRequest.mKind, 1);
    EXPECT_EQ(mPlayer->mActionRequest.mAction, S::kGoalAction);
    EXPECT_TRUE(mPlayer->mMoveMode & tCharacter::MOVE_MODE_AUTO);
    // On the way the pad does not steer her; the next area's reset gives it back.
    Vx::iPadObject& pad = *mPads->getActivePad();
    pad.mButtons.mData = Vx::cPadButton::kMainUp << 3;  // the stick pushed right
    // The same pushed stick is read twice. It gives 0 while the automatic mode is on and something
    // else after the reset, which shows that the mode suppressed the input and that the pad really
    // was delivering it.
    mPlayer->mInput->readInput();
    EXPECT_EQ(mPlayer->mInput->mRawButtons, 0u);
    mPlayer->resetMoveLimits();
    EXPECT_FALSE(mPlayer->mMoveMode & tCharacter::MOVE_MODE_AUTO);
    mPlayer->mInput->readInput();
    EXPECT_NE(mPlayer->mInput->mRawButtons, 0u);
    pad.mButtons.mData = 0;
    endScript(script);

    // Read-only: the flag stays; an event that no stage object owns leaves the arrival; a goal
    // with NaN sends no one.
    mSpec->getEvent()->setFlagByName("Gate", false);
    mSpec->setFlags(sSpec::FLAG_EVENT_FLAG_FIX);
    // Removes the point left by the first half; otherwise the check that no one is sent would find
    // it.
    mPlayer->getMoveTarget()->reset();
    move.mFlags = cStage::MOVE_T::FLAG_ARRIVED;
    S& loose = addVolume(Vec3(), S::SWITCH_NONE, 0, 0, kAreaMove);
    loose.setTextParam(S::PARAM_ON_EVENT_FLAG, "Gate");
    loose.mFlags |= S::FLAG_START_REQUEST;
    frame();
    EXPECT_TRUE(loose.isRunning());
    EXPECT_FALSE(mSpec->getEvent()->getFlagByName("Gate"));
    EXPECT_EQ(mWorld.mFlagHooks.size(), 3u) << "notified all the same";
    EXPECT_EQ(move.mFlags, cStage::MOVE_T::FLAG_ARRIVED);
    EXPECT_TRUE(mPlayer->getMoveTarget()->getPoints().empty());
    EXPECT_FALSE(mPlayer->mMoveMode & tCharacter::MOVE_MODE_AUTO);
}

// "CompleteThrough" completes the open "Through" tickets of the current stage, not its other
// reach tickets; without the name in "Flag" nothing is completed.
TEST_F(EvComScriptTest, TheAreaMoveCompletesTheStagesThroughTickets) {
    // Two reach tickets share one stage and differ in their target, Through and Mastery. A reached
    // count of 1 therefore shows that one was completed and the other was not; completing both
    // would give 2.
    const std::vector<std::string> header = {"Bg",     "Kind",   "Sub",    "Target", "Point",
                                             "Reveal", "Cond",   "TextJp", "TextEn", "TextCT",
                                             "TextCS", "TextKr", "TextEs"};
    const auto table =
        buildTable<cResourceCsvTravel>(csvTable(header, {{"Quarry", "Reach", "Through", "-", "1", "0", "-"},
                                                         {"Quarry", "Reach", "Mastery", "-", "2", "0", "-"}}),
                                       "Param/Game/Travel/Quarry.csvtr");
    cSpecEvent& event = *mSpec->getEvent();
    event.mTravels.push_back(std::make_unique<cTravel>(*table));
    const cTravel& travel = *event.mTravels.back();
    ASSERT_EQ(travel.getStages().size(), 1u);
    struct CASE_T {
        const char* mFlag;
        uint16_t mReached;
    };
    for (const CASE_T& c : {CASE_T{"", 0}, CASE_T{"Other", 0}, CASE_T{"CompleteThrough", 1}}) {
        // Opens the tickets again, so that the count belongs to this case alone.
        for (const auto& ticket : travel.getStages()[0]->mTickets) ticket->reset();
        mVolumes.clear();
        S& script = addVolume(Vec3(), S::SWITCH_NONE, 0, 0, kAreaMove);
        script.setTextParam(S::PARAM_FLAG, c.mFlag);
        script.mFlags |= S::FLAG_START_REQUEST;
        frame();
        EXPECT_TRUE(script.isRunning());
        EXPECT_EQ(travel.countProgress().mReached, c.mReached) << c.mFlag;
        endScript(script);
    }
    // The game state outlives this test body but the table does not, so the travel built from it
    // is released first. The reference taken above must not be used after this.
    event.mTravels.clear();
}

// "Sound" plays the named sound of pool 0 panned to where the event stands on screen: the
// centre gives 0, a point to the right its share of the half width; a name the pool does not
// know plays nothing.
TEST_F(EvComScriptTest, TheAreaMoveSoundIsPannedToTheEventOnScreen) {
    PlayedSounds sounds(0);
    Vx::cAudioPool& pool = sounds.front->getPool(0);
    // The sound is registered by the hash of its name, which is how the name in the parameter can
    // find it. Its decoder lets the sound really start, so that a live channel can be looked up
    // afterwards.
    auto named = std::make_unique<Vx::cAudioDatabase>();
    named->mNameHash = Vx::hashNameFnv("Se_Gate");
    const uint16_t id = pool.addEntry(std::move(named));
    pool.setDecoder(id, std::make_unique<PcmDecoder>(1, 4800));
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    // The camera stands 500 in front of the origin and looks straight at it, so a point at x = 0
    // projects to the centre of the screen. The matrices have to be updated before anything is
    // projected.
    camera.setDefault(Vec3(0.0f, 0.0f, -500.0f), Vec3(), 40.0f, 0.0f);
    camera.updateMatrices();
    // Where a point shows across the screen, -1 at the left edge to 1 at the right.
    const auto across = [&camera](float x) {
        const Vec3 screen = Vx::projectToScreen(Vec3(x, 0.0f, 0.0f), 1280.0f, 720.0f,
                                                camera.getProjectionMatrix(), camera.getViewMatrix());
        // Turns a pixel column into a pan value: 640 of 1280 gives 0, 960 gives 0.5 and 1280 gives
        // 1.
        return (screen.x / 1280.0f - 0.5f) * 2.0f;
    };
    // Guards the expected values themselves: the two points must lie clearly on opposite sides of
    // the centre, or a pan stuck at 0 could pass the cases below.
    ASSERT_GT(across(100.0f), 0.1f);
    ASSERT_LT(across(-200.0f), -0.2f);

    struct CASE_T {
        const char* mSound;
        float mX;
        bool mPlays;
        float mPan;
    };
    const CASE_T cases[] = {
        {"Se_Gate", 0.0f, true, 0.0f},
        {"Se_Gate", 100.0f, true, across(100.0f)},
        {"Se_Gate", -200.0f, true, across(-200.0f)},
        {"Se_Other", 0.0f, false, 0.0f},
        {"", 0.0f, false, 0.0f},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::string(c.mSound) + " at " + std::to_string(c.mX));
        // Several cases play the same sound, so channels from the case before are stopped and the
        // list of recent sounds is emptied. A channel found below then belongs to this case, and
        // the silent cases cannot find an old one.
        for (Vx::cAudioChannel* channel : sounds.engine->getChannels()) channel->stop(0);
        sounds.engine->update();
        sounds.forgetRecent();
        mVolumes.clear();
        S& script = addVolume(Vec3(c.mX, 0.0f, 0.0f), S::SWITCH_NONE, 0, 0, kAreaMove);
        script.setTextParam(S::PARAM_SOUND, c.mSound);
        script.mFlags |= S::FLAG_START_REQUEST;
        frame();
        Vx::cAudioChannel* played = nullptr;
        for (Vx::cAudioChannel* channel : sounds.engine->getChannels()) {
            if (channel->isLiveChannel() && channel->getPool() == &pool && channel->getSoundId() == id)
                played = channel;
        }
        ASSERT_EQ(played != nullptr, c.mPlays);
        if (played) {
            EXPECT_NEAR(played->mPan.mCurrent, c.mPan, 1e-3f);
            // The position of the event moves the sound left or right but does not lower its
            // volume.
            EXPECT_EQ(played->mVolume.mCurrent, 1.0f);
        }
        endScript(script);
    }
}

TEST_F(EvComScriptTest, TheAreaMoveMarksATowerStepBetweenFloors61And64) {
    mAction = std::make_unique<sAction>();
    struct CASE_T {
        uint8_t mFloor;
        const char* mBgName;
        bool mStep;
    };
    // Next counts from floors 61 and 63 but not from 60 or 64, and Prev from 64 but not from 61:
    // both ends of the step must lie within 61 to 64. The name is searched for a marker, not
    // compared whole. Without the star it does not count, while "x*Amagaeshi_Nex" does, with text
    // in front and its last letter missing.
    const CASE_T cases[] = {
        {61, "*Amagaeshi_Next", true},  {64, "*Amagaeshi_Next", false}, {64, "*Amagaeshi_Prev", true},
        {61, "*Amagaeshi_Prev", false}, {60, "*Amagaeshi_Next", false}, {62, "Amagaeshi_Next", false},
        {63, "x*Amagaeshi_Nex", true},
    };
    for (const CASE_T& c : cases) {
        mVolumes.clear();
        mSpec->getPlayData()->mAmagaeshi.mAmagaeshi_Floor = c.mFloor;
        // The process is shared by the cases, so a step marked by one of them must be cleared
        // before the next.
        mAction->mStage.mMove.mFlags = 0;
        S& script = addVolume(Vec3(), S::SWITCH_NONE, 0, 0, kAreaMove);
        script.setTextParam(S::PARAM_BG_NAME, c.mBgName);
        script.mFlags |= S::FLAG_START_REQUEST;
        frame();
        EXPECT_EQ((mAction->mStage.mMove.mFlags & cStage::MOVE_T::FLAG_TOWER_STEP) != 0, c.mStep)
            << int(c.mFloor) << " " << c.mBgName;
        endScript(script);
    }
}

// --- activity, prompts and copies ---------------------------------------------------------------

TEST_F(EvComScriptTest, AnInactiveObjectSuspendsItsRunningScript) {
    S& script = addVolume(Vec3(), S::SWITCH_NONE);
    script.mFlags |= S::FLAG_START_REQUEST;
    frame();
    ASSERT_TRUE(script.isRunning());
    cEventObject& volume = *mVolumes.back();
    // Suppressing activity pauses the task but does not end it. The same task goes on once the
    // status is cleared, and the component keeps its pointer throughout.
    volume.mStatus |= cEventObject::STATUS_SUPPRESS_ACTIVE;
    volume.update(1.0f, true, true);
    EXPECT_TRUE(script.mRunning->isSuspended());
    volume.mStatus &= ~cEventObject::STATUS_SUPPRESS_ACTIVE;
    volume.update(1.0f, true, true);
    EXPECT_FALSE(script.mRunning->isSuspended());
}

// The button trigger makes its prompt on the first update; the prompt shows only while the
// heroine touches and the script could start; a new path takes it away; a copy has none.
TEST_F(EvComScriptTest, TheButtonTriggerMakesAPromptThatFollowsTheEvent) {
    S& script = addVolume(Vec3(30.0f, 0.0f, 0.0f), S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON);
    // Set before the first frame, because that update creates the prompt and hands it this text.
    script.setText("Open");
    cEventObject& volume = *mVolumes.back();
    mPlayer->setPosition(Vec3(1000.0f, 0.0f, 0.0f));
    frame();
    auto* prompt =
        static_cast<cEvComInRangeAction*>(volume.findComponent(iEventComponent::TYPE_IN_RANGE_ACTION));
    ASSERT_NE(prompt, nullptr);
    // The prompt remembers which script made it, which lets a new path remove just that prompt. It
    // is also marked as not written, which keeps it out of the event's JSON.
    EXPECT_EQ(prompt->mCreator, &script);
    EXPECT_FALSE(prompt->mWritten);
    EXPECT_EQ(prompt->mPromptText, "Open");
    EXPECT_EQ(prompt->mPromptHud, 0u) << "no widget before the first contact";

    mPlayer->setPosition(Vec3());
    // At the origin she is 30 from the centre, so this frame is the first contact. It creates the
    // widget, at the event's position and not at hers.
    frame();
    ASSERT_NE(prompt->mPromptHud, 0u);
    Vx::tHudBase* widget = mFrameworkHud->findHudByHash(prompt->mPromptHud);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->mpGroup, mFrameworkHud->getGroups(cEvComInRangeAction::kHudList).front().get());
    EXPECT_EQ(widget->mHudF, cEvComInRangeAction::kWidgetFlags);
    EXPECT_EQ(widget->DrawPriority, cEvComInRangeAction::kDrawPriority);
    EXPECT_EQ(widget->getList(), cEvComInRangeAction::kTaskList);
    EXPECT_EQ(widget->mAttachment.getPosition(), Vec3(30.0f, 0.0f, 0.0f));
    EXPECT_EQ(static_cast<Vx::tHudFont*>(widget)->getText(), "Open");

    // Made hidden; shown once the registry has picked the event and the script is not blocked,
    // hidden while the script runs and when she leaves.
    EXPECT_FALSE(prompt->isShown());
    frame();
    frame();
    EXPECT_TRUE(prompt->isShown());
    // The press starts the script, and the frame after it lets the prompt follow the new state
    // before it is checked.
    frame(true);
    frame();
    EXPECT_TRUE(script.isRunning());
    EXPECT_FALSE(prompt->isShown());
    endScript(script);
    frame();
    EXPECT_TRUE(prompt->isShown());
    mPlayer->setPosition(Vec3(1000.0f, 0.0f, 0.0f));
    frame();
    frame();
    EXPECT_FALSE(prompt->isShown());

    // A copy of the event copies the prompt's text, not its widget.
    std::unique_ptr<cEventObject> copy = volume.clone();
    const auto* copied =
        static_cast<const cEvComInRangeAction*>(copy->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->mPromptHud, 0u);
    EXPECT_EQ(copied->mPromptText, "Open");
    // Destroying the copy must leave the original's widget alone, which is why the copy starts
    // with id 0 and not with the id of the original.
    copy.reset();
    EXPECT_NE(mFrameworkHud->findHudByHash(prompt->mPromptHud), nullptr);

    // A new path removes the prompt this component made, and its widget with it.
    const uint32_t id = prompt->mPromptHud;
    // The widget id was saved first because this call destroys the prompt, and the pointer to it
    // is invalid from here on.
    script.setPath(kTalk);
    EXPECT_EQ(volume.findComponent(iEventComponent::TYPE_IN_RANGE_ACTION), nullptr);
    const Vx::tHudBase* gone = mFrameworkHud->findHudByHash(id);
    // The widget may already be gone or may still wait in a dying state for the task lists to
    // remove it, so both are accepted.
    EXPECT_TRUE(!gone || gone->getState() >= Vx::Task::STATE_DYING);
}

TEST_F(EvComScriptTest, ACopyKeepsTheSettingsButNoRunningState) {
    S& script = addVolume(Vec3(), S::SWITCH_PLAYER_NEAR, S::LIMIT_LOCAL_ONCE, 4, kAreaMove);
    script.mText = std::make_unique<S::cTextCsv>("Text/Event/Common.csvtxt", "Door");
    script.setTextParam(S::PARAM_AREA, "Gate");
    script.mFlags |= S::FLAG_START_REQUEST;
    frame();
    ASSERT_TRUE(script.isRunning());
    // The start cleared the first request, so it is raised again. The original then has a task, a
    // count and a flag that are all set, and the empty values in the copy cannot be a coincidence.
    script.mFlags |= S::FLAG_START_REQUEST;

    std::unique_ptr<iEventComponent> cloned = script.clone();
    const auto& copy = static_cast<const S&>(*cloned);
    EXPECT_EQ(copy.mPath, kAreaMove);
    EXPECT_EQ(copy.mKind, S::KIND_AREA_MOVE);
    EXPECT_EQ(copy.mSwitch, S::SWITCH_PLAYER_NEAR);
    EXPECT_EQ(copy.mLimitFlag, S::LIMIT_LOCAL_ONCE);
    EXPECT_EQ(copy.mLimitCount, 4);
    const auto* text = dynamic_cast<const S::cTextCsv*>(copy.mText.get());
    ASSERT_NE(text, nullptr);
    // The text object is duplicated and not shared, so that each component owns its own.
    EXPECT_NE(text, script.mText.get());
    EXPECT_EQ(text->mCode, "Door");
    EXPECT_EQ(*copy.getTextParam(S::PARAM_AREA), "Gate");
    EXPECT_EQ(copy.mRunning, nullptr);
    EXPECT_EQ(copy.mFlags, 0u);
    EXPECT_EQ(copy.mCount, 0u);
    // The kind and its parameters are copied but the action bound to them is not, so a copy still
    // reports itself as an area move without performing one.
    EXPECT_FALSE(copy.mAction) << "the copy's starts skip the area move";
}

// --- JSON -------------------------------------------------------------------------------------

constexpr const char* kGoldenScript =
    "\t\t\t\t\"EvCom_Script\":[{\n"
    "\t\t\t\t\t\"mPath\"\t: \"Script/Talk.vxs\",\n"
    "\t\t\t\t\t\"Switch\"\t: \"Player_InRange_AttackButton\",\n"
    "\t\t\t\t\t\"mLimitCount\"\t: \"2\",\n"
    "\t\t\t\t\t\"LimitFlag\"\t: \"LocalOnce,PlayerActStandard,\",\n"
    "\t\t\t\t\t\"TextCsvPath\"\t: \"Text/Event/Common.csvtxt\",\n"
    "\t\t\t\t\t\"TextCsvCode\"\t: \"InRangeAction_Talk\",\n"
    "\t\t\t\t\t\"_e\":0\n"
    "\t\t\t\t}],\n";

TEST_F(EvComScriptTest, TheScriptComponentWritesAndReadsBackByteForByte) {
    cEventObject object;
    auto script = std::make_unique<S>(&object, kTalk);
    script->mSwitch = S::SWITCH_PLAYER_IN_RANGE_ATTACK_BUTTON;
    script->mLimitCount = 2;
    script->mLimitFlag = S::LIMIT_LOCAL_ONCE | S::LIMIT_PLAYER_ACT_STANDARD;
    script->mText = std::make_unique<S::cTextCsv>("Text/Event/Common.csvtxt", "InRangeAction_Talk");
    object.addComponent(std::move(script));
    // A prompt is never written.
    object.addComponent(std::make_unique<cEvComInRangeAction>(&object, "Talk"));
    std::string written;
    // The golden text fixes the key order, the tabs and the comma after the last limit name, so a
    // change to the writer that a JSON reader would not notice still fails here.
    object.writeEventJson(written);
    EXPECT_NE(written.find(kGoldenScript), std::string::npos) << written;
    EXPECT_EQ(written.find("EvCom_InRangeAction"), std::string::npos) << written;

    cEventObject reread;
    // The written fragment is wrapped into a complete object before parsing. Comparing a second
    // write with the first shows that reading lost nothing, without checking field by field.
    reread.readEventJson(parseObject(asStageObject(written)));
    std::string again;
    reread.writeEventJson(again);
    EXPECT_EQ(again, written);

    // A literal text; an empty path writes nothing of its own and needs no contact.
    auto literal = std::make_unique<S>(&object, kTalk);
    literal->setText("Hello");
    std::string direct;
    literal->writeInternal(direct, 0);
    EXPECT_NE(direct.find("\"TextDirect\"\t: \"Hello\",\n"), std::string::npos) << direct;
    EXPECT_EQ(direct.find("LimitFlag"), std::string::npos) << "no flags, no key";
    S empty(&object);
    std::string nothing;
    empty.writeInternal(nothing, 0);
    EXPECT_TRUE(nothing.empty());
    EXPECT_FALSE(empty.needsPlayerContact());
}

TEST_F(EvComScriptTest, ReadingTakesSwitchNamesLimitsAndTexts) {
    struct CASE_T {
        const char* mBody;
        uint8_t mSwitch;
        uint8_t mLimitFlag;
        uint8_t mLimitCount;
        const char* mText;
    };
    // Unknown names are dropped without spoiling the rest: "Nope" adds no limit and "Sometimes"
    // leaves no trigger. The count is stored in eight bits, so "-1" becomes 255. A text table path
    // without a code does not hide the direct text, and a body without any text gives an empty
    // prompt.
    const CASE_T cases[] = {
        {R"("mPath":"Script/Talk.vxs","Switch":"Player_Near","LimitFlag":"Manual,GlobalOnce,Nope,")",
         S::SWITCH_PLAYER_NEAR, S::LIMIT_MANUAL | S::LIMIT_GLOBAL_ONCE, 0, ""},
        {R"("mPath":"Script/Talk.vxs","Switch":"None","mLimitCount":"-1")", S::SWITCH_NONE, 0, 255, ""},
        {R"("mPath":"Script/Talk.vxs","Switch":"Sometimes","TextDirect":"Hi")", S::SWITCH_NONE, 0, 0, "Hi"},
        {R"("mPath":"Script/Talk.vxs","TextCsvPath":"T.csvtxt","TextDirect":"Hi")", S::SWITCH_NONE, 0, 0,
         "Hi"},
    };
    for (const CASE_T& c : cases) {
        cEventObject object;
        object.readEventJson(parseObject(std::string(R"({"Event":[{"EvCom_Script":[{)") + c.mBody + "}]}]}"));
        const auto* script = static_cast<const S*>(object.findComponent(iEventComponent::TYPE_SCRIPT));
        ASSERT_NE(script, nullptr) << c.mBody;
        EXPECT_EQ(script->mPath, kTalk);
        EXPECT_EQ(script->mSwitch, c.mSwitch) << c.mBody;
        EXPECT_EQ(script->mLimitFlag, c.mLimitFlag) << c.mBody;
        EXPECT_EQ(script->mLimitCount, c.mLimitCount) << c.mBody;
        EXPECT_EQ(script->getPromptText(), c.mText) << c.mBody;
    }
}

// --- the frame loop -----------------------------------------------------------------------------

// A stage with one scripted object and a villager whose talk script sits in the stage's
// script folder, run in the frame loop's order (HUD manager, the nearest pick of the in-game
// process, the game HUD's lists, then the tasks: the stage, the villager, the scripts). The
// heroine walks up to the villager: the talk prompt shows once she stands in its volume, the
// decide button starts the talk as a HUD script task owned by the volume, and the stage's
// event, whose own prompt came and went while she passed, writes back as it was read.
TEST_F(EvComScriptTest, WalkingUpToAVillagerShowsThePromptAndTheButtonStartsTheTalk) {
    // The folder has to be set before the villager's event is created, because the talk path is
    // built from it: the part after Param/Bg, then the villager's name as both folder and file.
    mStageDatabase->mFolder = "Param/Bg/Field/Quarry";
    const std::string talkPath = "Script/stage/Field/Quarry/Villager/Villager.vxs";
    // The script jumps back to its own label, so the talk never ends by itself and runs until the
    // test kills it.
    const auto talk = tools::assembleVxs(".script 1 0 8\nidle: 1.0 n16=1\n    2.0 @idle\n");
    ASSERT_TRUE(talk.ok()) << talk.errorText();
    resident(talkPath, std::string(talk.mImage.begin(), talk.mImage.end()));

    // The stage object's event, read as a stage file holds it.
    mObject->mpEventObject = mObject->createEventVolume();
    ASSERT_NE(mObject->mpEventObject, nullptr);
    // Ties the volume to the object's matrix, so that the event sits where the object stands.
    mObject->mpEventObject->bindToMatrix(&mObject->mMatrix);
    mObject->mpEventObject->readEventJson(
        parseObject(asStageObject(std::string("\"Event\":[{\n") + kGoldenScript + "\"_e\":0\n}],\n")));
    std::string before;
    // Taken before the first frame, while the event has no prompt yet, to be compared with the
    // state after the walk.
    mObject->iBgObject::writeJson(before, {});
    ASSERT_NE(before.find("\"Player_InRange_AttackButton\""), std::string::npos) << before;

    auto* villager = new tCharacter();
    villager->mName = "Villager";
    villager->setPosition(Vec3(-600.0f, 0.0f, 0.0f));
    // The task list takes the villager here, so the test does not delete it but ends it with a
    // kill. Its name and the stage folder are already set, and the creation of its event relies on
    // both.
    ASSERT_TRUE(mTasks->add(villager, 2));
    mCharacters->getTeam(1).add(villager);
    villager->createStageEvent();
    ASSERT_NE(villager->mStageEvent, nullptr) << "the talk script is found in the stage's folder";
    cEventObject* volume = villager->mStageEvent->mpEventObject;
    ASSERT_NE(volume, nullptr);
    auto* talkScript = static_cast<S*>(volume->findComponent(iEventComponent::TYPE_SCRIPT));
    // Unlike the volumes above, whose prompt appears on their first update, this event already has
    // one when it is created.
    auto* prompt =
        static_cast<cEvComInRangeAction*>(volume->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION));
    ASSERT_NE(talkScript, nullptr);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(talkScript->mPath, talkPath);

    // Hides the fixture's helper of the same name. It does not walk mVolumes: the events are
    // updated by the tasks that own them, so the order of these calls decides what each step sees.
    const auto frame = [&](bool decide) {
        mPads->getMerged().mTrigger = decide ? Vx::cPadButton::kOk : 0u;
        mFrameworkHud->update();
        mEvents->updateNearest();
        mHud->dropEndedTasks();
        mHud->updatePlaneSelectors();
        mTasks->updateFrame();
        mPads->getMerged().mTrigger = 0;
    };
    const auto stagePrompt = [&]() -> const cEvComInRangeAction* {
        // Looked up anew on each call because the stage event gets its prompt only during an
        // update; before that the result is null, which the walk has to check.
        return static_cast<const cEvComInRangeAction*>(
            mObject->mpEventObject->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION));
    };

    // She starts at the stage object and walks toward the villager, pressing nothing.
    bool stagePromptShown = false;
    bool shownOutside = false;
    int firstShown = -1;
    // Walks from x = 100 in steps of 50 down to -600, which is the villager's position at step 14.
    for (int step = 0; step <= 14; ++step) {
        const float x = 100.0f - 50.0f * static_cast<float>(step);
        mPlayer->setPosition(Vec3(x, 0.0f, 0.0f));
        frame(false);
        if (stagePrompt() && stagePrompt()->isShown()) stagePromptShown = true;
        if (prompt->isShown()) {
            if (firstShown < 0) firstShown = step;
            // Collected over the whole walk, so a prompt that shows for a single frame without
            // contact is still caught after the loop.
            if (!(volume->mStatus & cEventObject::STATUS_TOUCH)) shownOutside = true;
        }
        EXPECT_FALSE(talkScript->isRunning()) << "no start without the button, step " << step;
    }
    EXPECT_TRUE(stagePromptShown) << "the stage object's own prompt showed while she stood there";
    ASSERT_GE(firstShown, 0) << "the talk prompt shows once she stands in the villager's volume";
    EXPECT_FALSE(shownOutside);
    ASSERT_TRUE(prompt->isShown());
    EXPECT_FALSE(stagePrompt()->isShown()) << "only the nearer event offers its prompt";
    ASSERT_NE(prompt->mPromptHud, 0u);
    EXPECT_NE(mFrameworkHud->findHudByHash(prompt->mPromptHud), nullptr);

    // The decide button starts the talk as a HUD script task of list 0 owned by the volume.
    frame(true);
    ASSERT_TRUE(talkScript->isRunning());
    // Kept so that the later comparison shows the same task still running, and not a second start
    // that replaced it.
    tScriptCmdHud* running = talkScript->mRunning;
    EXPECT_EQ(running->getList(), S::kTaskList);
    EXPECT_EQ(running->getOwnerObject(), volume);
    EXPECT_EQ(talkScript->mCount, 1u);
    frame(false);
    frame(false);
    EXPECT_EQ(talkScript->mRunning, running) << "the talk keeps running in the task lists";
    EXPECT_FALSE(prompt->isShown()) << "hidden while the talk runs";
    const auto* stageScript =
        static_cast<const S*>(mObject->mpEventObject->findComponent(iEventComponent::TYPE_SCRIPT));
    ASSERT_NE(stageScript, nullptr);
    EXPECT_FALSE(stageScript->isRunning()) << "the press went to the nearer event only";

    std::string after;
    mObject->iBgObject::writeJson(after, {});
    // The stage event was given a prompt during the walk, and equal texts show that nothing made
    // at run time reaches the file.
    EXPECT_EQ(after, before);

    running->kill();
    frame(false);
    EXPECT_FALSE(talkScript->isRunning());
    // The team lets go of the villager before it is killed, so that it keeps no pointer to a task
    // on its way out. The last update lets the task list finish the removal before the fixture is
    // torn down.
    mCharacters->getTeam(1).erase(villager);
    villager->kill();
    mTasks->updateFrame();
}

}  // namespace
}  // namespace yoha::test
