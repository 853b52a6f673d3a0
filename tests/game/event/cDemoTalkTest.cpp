#include "event/cDemoTalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "character/cChrFacial.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "flow/cGameInputBlock.h"
#include "flow/sAction.h"
#include "game/character/ChrSoundWorld.h"
#include "game/file/TalkTableSupport.h"
#include "hud/sHud.h"
#include "hud/tHudFukidashi.h"
#include "input/cPadButton.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "sound/sAudio.h"
#include "widget/cHudGroup.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

constexpr const char* kTelopLayout =
    R"({"Hud": [{"Class": "Font", "mName": "Text"}, {"Class": "Font", "mName": "InputWait"}]})";

// A world with puppets, the HUD managers, a pad, the configuration, a camera and the talk
// telop's layout; the in-game process's conversation player is the one played.
class DemoTalkTest : public ChrSoundWorld {
protected:
    void SetUp() override {
        ChrSoundWorld::SetUp();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        if (mFrameworkHud->getGroups(2).empty()) mFrameworkHud->createGroup(2);
        mPads = std::make_unique<Vx::sPad>();
        mConfig = std::make_unique<sConfig>();
        addCamera(Vx::Vec3(0, 100, -500), Vx::Vec3(0, 100, 0));
        writeData(cDemoTalk::kTelopPath, kTelopLayout);
    }
    void TearDown() override {
        // Its balloons and telop go while the HUD is still there.
        mGame->mDemo.mTalk = std::make_unique<cDemoTalk>();
        mTable.reset();
        mConfig.reset();
        mPads.reset();
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        ChrSoundWorld::TearDown();
    }

    cDemoTalk& talk() { return *mGame->mDemo.mTalk; }
    void start(const std::vector<TalkRow>& rows, const char* group = "T") {
        mTable = talkTable(talkTableText(rows));
        talk().start(mTable.get(), mTable->getGroup(group));
    }
    // The code of the current row, "-" without one.
    std::string current() { return talk().mpRow ? talk().mpRow->mName : "-"; }
    std::vector<std::string> shownRows() {
        std::vector<std::string> codes;
        for (const cDemoTalk::ENTRY_T& entry : talk().mEntries)
            codes.push_back(entry.mpRow ? entry.mpRow->mName : "?");
        return codes;
    }
    tHudFukidashi* balloon(size_t entry) {
        if (entry >= talk().mEntries.size()) return nullptr;
        return dynamic_cast<tHudFukidashi*>(
            mFrameworkHud->findHudByHash(talk().mEntries[entry].mBalloonHash));
    }
    static bool iconShown(const tHudFukidashi& balloon) {
        if (const Vx::tHudBase* icon = balloon.getWaitIcon())
            return (icon->mHudF & Vx::tHudBase::HUDF_HIDE) == 0;
        return balloon.getDecideIcon() != nullptr;
    }
    void press(bool decide) { mPads->getMerged().mTrigger = decide ? Vx::cPadButton::kOk : 0u; }
    // One frame as the in-game process runs it: the demo state, the HUD, the task phases.
    void frame() {
        mGame->mDemo.mFlags |= cActionDemo::FLAG_ACTIVE;
        mGame->mDemo.update(1.0f, 1.0f);
        mFrameworkHud->update();
        mTasks->updateFrame();
    }
    Vx::cHudGroup* telop() { return mFrameworkHud->findGroup(talk().mTelopGroupId); }
    // The event voice of the name in the pool of the configured voice language.
    void addVoice(const std::string& name) {
        addSound(static_cast<uint8_t>(cDemoTalk::kVoicePoolBase + ::sAudio::getVoiceLanguage()),
                 ::sAudio::getEventVoiceDir() + "Common/" + name);
    }

    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
    std::unique_ptr<Vx::sPad> mPads;
    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<cResourceCsvTextEx> mTable;
};

TEST_F(DemoTalkTest, AsyncRowsShowTogetherWithStaggeredDelays) {
    start({{"T_0", {{"Flag", "AsyncDelay"}}}, {"T_1", {{"Flag", "AsyncDelay"}}}, {"T_2", {}}, {"T_3", {}}});
    talk().update();
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"T_0", "T_1", "T_2"}));
    EXPECT_EQ(current(), "T_2");
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        tHudFukidashi* shown = balloon(i);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->mOpenDelay, 12 * i);
        EXPECT_NE(shown->mBalloonFlags & tHudFukidashi::FLAG_NO_SPEAKER, 0) << "no owner, no speaker";
        EXPECT_EQ(shown->getTextWidget()->getText(), "T_" + std::to_string(i) + ".English");
    }
    EXPECT_EQ(talk().mInputPhase, 0);
    EXPECT_EQ(talk().mStepTime, 0.0f);

    // "Async" alone chains without a delay.
    start({{"T_0", {{"Flag", "Async"}}}, {"T_1", {}}});
    talk().update();
    ASSERT_EQ(talk().mEntries.size(), 2u);
    EXPECT_EQ(balloon(1)->mOpenDelay, 0);
}

TEST_F(DemoTalkTest, TagsHaltJumpsGoOnlyForwardAndTheLastRowEnds) {
    start({{"T_0", {}}, {"T_1", {}}, {"T_2", {{"Tag", "Stop"}}}, {"T_3", {}}});
    talk().update();
    EXPECT_EQ(current(), "T_0");
    talk().nextTalk();
    EXPECT_EQ(current(), "T_1");

    for (const char* ignored : {"T_0", "T_1", "T_9"}) {
        talk().jumpTo(ignored);
        EXPECT_EQ(talk().mJumpRow, cDemoTalk::kNoRow) << ignored;
        EXPECT_EQ(talk().mFlags & cDemoTalk::FLAG_ADVANCE, 0) << ignored;
    }

    // The tagged row is current but not shown; the next advance shows it without halting.
    talk().nextTalk();
    EXPECT_EQ(current(), "T_2");
    EXPECT_NE(talk().mFlags & cDemoTalk::FLAG_HALTED, 0);
    EXPECT_TRUE(talk().mEntries.empty());
    press(true);
    for (int f = 0; f < 3; ++f) talk().update();
    EXPECT_EQ(current(), "T_2") << "a press does not release a halt";
    talk().nextTalk();
    EXPECT_EQ(shownRows(), std::vector<std::string>{"T_2"});
    EXPECT_EQ(talk().mFlags & cDemoTalk::FLAG_HALTED, 0);
    EXPECT_EQ(talk().mReleasedTagRow, 2);
    talk().nextTalk();
    talk().nextTalk();
    EXPECT_FALSE(talk().isRunning()) << "after the last row";
    EXPECT_TRUE(talk().mEntries.empty());

    // A jump forward passes over the tag.
    start({{"T_0", {}}, {"T_1", {}}, {"T_2", {{"Tag", "Stop"}}}, {"T_3", {}}});
    press(false);
    talk().update();
    talk().nextTalk();
    talk().jumpTo("T_3");
    EXPECT_EQ(talk().mJumpRow, 3);
    talk().update();
    EXPECT_EQ(shownRows(), std::vector<std::string>{"T_3"});
}

TEST_F(DemoTalkTest, AnEmptyGroupWarnsAndEnds) {
    start({{"T_0", {}}}, "Missing");
    mark();
    talk().update();
    EXPECT_EQ(countInLog("cDemoTalk::nextTalk: Group Empty"), 1u);
    EXPECT_FALSE(talk().isRunning());
    EXPECT_EQ(talk().mRowIndex, 0);
}

// Input: a frame after showing, the reveal, one more frame, then the wait icon or the press.
TEST_F(DemoTalkTest, InputWaitsForTheRevealAndOneMoreFrame) {
    start({{"T_0", {}}, {"T_1", {}}});
    press(false);
    frame();
    ASSERT_EQ(current(), "T_0");
    tHudFukidashi* first = balloon(0);
    ASSERT_NE(first, nullptr);
    Vx::tHudFont* text = first->getTextWidget();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(talk().mInputPhase, 0);
    frame();
    EXPECT_EQ(talk().mInputPhase, 1);

    // While the text reveals the phase stays; a press finishes the reveal without advancing.
    text->mRevealPos = 0.0f;
    frame();
    EXPECT_EQ(talk().mInputPhase, 1);
    EXPECT_FALSE(iconShown(*first));
    text->mRevealPos = 0.0f;
    press(true);
    frame();
    press(false);
    EXPECT_EQ(current(), "T_0");
    EXPECT_EQ(talk().mInputPhase, 2);
    EXPECT_FALSE(iconShown(*first));
    frame();
    EXPECT_TRUE(iconShown(*first)) << "one frame later, the icon";

    // Hold, halted and the debug menu keep input from advancing.
    talk().mFlags |= cDemoTalk::FLAG_HOLD;
    press(true);
    frame();
    EXPECT_EQ(current(), "T_0");
    talk().mFlags &= ~cDemoTalk::FLAG_HOLD;
    frame();
    EXPECT_EQ(current(), "T_1") << "decide advances";
    press(false);

    // Revealed by itself: phase 2 on the frame the reveal is seen done, the icon on the next.
    tHudFukidashi* second = balloon(0);
    ASSERT_NE(second, nullptr);
    int frames = 0;
    while (talk().mInputPhase != 2 && frames < 100) {
        frame();
        ++frames;
        EXPECT_FALSE(iconShown(*second));
    }
    EXPECT_GT(frames, 1) << "the text took frames to reveal";
    frame();
    EXPECT_TRUE(iconShown(*second));
}

TEST_F(DemoTalkTest, FastForwardPlaysNoVoiceAndAdvancesWithoutAPress) {
    addVoice("Line0");
    addVoice("Line1");
    start({{"T_0", {{"Voice", "Line0"}}}, {"T_1", {{"Voice", "Line1"}}}, {"T_2", {}}});
    press(false);
    talk().update();
    EXPECT_NE(talk().mEntries[0].mVoiceKey, 0u) << "the voice plays at normal speed";

    mTimer->mSpeed.setValue(4.0f);
    int frames = 0;
    while (current() == "T_0" && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(current(), "T_1") << "no press needed";
    EXPECT_GT(frames, 2);
    EXPECT_EQ(talk().mEntries[0].mVoiceKey, 0u) << "fast-forward plays no voice";
    mTimer->mSpeed.setValue(1.0f);
}

TEST_F(DemoTalkTest, TelopFadesInAndClosesWhenABalloonRowFollows) {
    addVoice("Narration");
    start({{"T_0", {{"Fukidashi", "Telop"}, {"Voice", "Narration"}}}, {"T_1", {}}});
    talk().update();
    ASSERT_EQ(talk().mEntries.size(), 1u);
    EXPECT_EQ(talk().mEntries[0].mKind, cDemoTalk::ENTRY_T::KIND_TELOP);
    Vx::cHudGroup* group = telop();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mAlpha.mCurrent, 0.0f);
    EXPECT_EQ(group->mAlpha.mEnd, 1.0f);
    auto* text = dynamic_cast<Vx::tHudFont*>(group->findHudByName("Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), "T_0.English");
    const size_t lines = text->getLines().size();
    EXPECT_FLOAT_EQ(text->mPos[1].mCurrent,
                    665.0f + (lines == 0 ? 0.0f : 8.0f * static_cast<float>(lines - 1)));
    Vx::cAudioChannel* voice = mAudio->findChannel(static_cast<int32_t>(talk().mEntries[0].mVoiceKey));
    ASSERT_NE(voice, nullptr);
    EXPECT_NE(voice->mFlags & cDemoTalk::kTelopChannelFlag, 0u) << "a telop's voice";

    // The HUD's first update after the group's creation takes no time.
    for (int f = 0; f < 31; ++f) mFrameworkHud->update();
    EXPECT_FLOAT_EQ(group->mAlpha.mCurrent, 1.0f);

    const int32_t id = group->getId();
    talk().nextTalk();
    EXPECT_EQ(talk().mTelopGroupId, -1);
    EXPECT_EQ(group->mAlpha.mEnd, 0.0f);
    EXPECT_FLOAT_EQ(group->mLifeTime, 30.0f);
    for (int f = 0; f < 31; ++f) mFrameworkHud->update();
    const Vx::cHudGroup* left = mFrameworkHud->findGroup(id);
    EXPECT_TRUE(left == nullptr || left->getWidgetCount() == 0) << "gone after its fade";
}

TEST_F(DemoTalkTest, SpeakersVoicesAndScreenRows) {
    tCharacter* first = makePuppet();
    tCharacter* second = makePuppet();
    ASSERT_TRUE(first && second);
    addVoice("Pan");
    start({{"T_0", {{"Owner", "Puppet"}, {"Flag", "Async"}}},
           {"T_1", {{"Owner", "Puppet/1"}, {"Flag", "Async"}}},
           {"T_2", {{"Owner", "Nobody"}, {"Flag", "Async"}}},
           {"T_3", {{"Flag", "Position_320_200"}, {"Voice", "Pan"}}}});
    talk().update();
    ASSERT_EQ(talk().mEntries.size(), 4u);

    // The index-th character of the owner's name speaks, its balloon hung on it.
    const uint32_t ids[] = {first->mId, second->mId};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(talk().mEntries[i].mSpeakerId, ids[i]);
        tHudFukidashi* shown = balloon(i);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->mSpeakerId, static_cast<int32_t>(ids[i]));
        EXPECT_EQ(shown->mBalloonFlags & tHudFukidashi::FLAG_NO_SPEAKER, 0);
        EXPECT_TRUE(shown->mAttachment.hasTarget());
    }
    ASSERT_EQ(talk().mBalloons.size(), 2u);
    EXPECT_EQ(talk().mBalloons[1].mSpeakerId, second->mId);

    // An owner who is not there: the line without a speaker.
    EXPECT_EQ(talk().mEntries[2].mSpeakerId, 0u);
    EXPECT_NE(balloon(2)->mBalloonFlags & tHudFukidashi::FLAG_NO_SPEAKER, 0);
    EXPECT_FALSE(balloon(2)->mAttachment.hasTarget());

    // A screen position: unattached, screen mode, no movement; its voice panned by x.
    tHudFukidashi* screen = balloon(3);
    EXPECT_EQ(screen->mBalloonFlags & (tHudFukidashi::FLAG_SCREEN | tHudFukidashi::FLAG_NO_SPEAKER),
              tHudFukidashi::FLAG_SCREEN | tHudFukidashi::FLAG_NO_SPEAKER);
    EXPECT_EQ(screen->mMoveMask, 0);
    EXPECT_EQ(screen->mHudF & Vx::tHudBase::HUDF_3DATTACH2D, 0u);
    EXPECT_FALSE(screen->mAttachment.hasTarget());
    EXPECT_FLOAT_EQ(screen->mAttachment.getOffset().x, 320.0f);
    EXPECT_FLOAT_EQ(screen->mAttachment.getOffset().y, 200.0f);
    Vx::cAudioChannel* voice = mAudio->findChannel(static_cast<int32_t>(talk().mEntries[3].mVoiceKey));
    ASSERT_NE(voice, nullptr);
    EXPECT_NEAR(voice->mPan.mCurrent, ((320.0f / 1280.0f) - 0.5f) * 2.0f * 0.6666667f, 1e-5f);
    EXPECT_FLOAT_EQ(voice->mBalance.mCurrent, 1.0f);
    EXPECT_EQ(voice->mFlags & cDemoTalk::kTelopChannelFlag, 0u);

    // Speaker masks narrow the row's move mask.
    talk().mSpeakerMasks.push_back({Vx::hashString("Puppet"), tHudFukidashi::MOVE_UP});
    start({{"T_0", {{"Owner", "Puppet"}, {"Flag", "FukidashiMove_TB"}}}});
    talk().update();
    EXPECT_EQ(balloon(0)->mMoveMask, tHudFukidashi::MOVE_UP);
}

TEST_F(DemoTalkTest, ExpressionsAndLookTargets) {
    tCharacter* puppet = makePuppet();
    tCharacter* other = makePuppet();
    ASSERT_TRUE(puppet && other && puppet->mTarget && puppet->getFacial());
    struct CASE_T {
        const char* flag;
        int kind;  // -1: no target
        bool disabled;
    };
    const CASE_T cases[] = {
        {"Lookat_Disable", 0, true}, {"Lookat_Puppet", 1, false}, {"Lookat_1_2_3", 2, false},
        {"Lookat_10_20", 3, false},  {"Lookat_Auto", -1, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.flag);
        puppet->mTarget->setFlags(cDemoTalk::kLookDisabled);
        start({{"T_0", {{"Owner", "Puppet"}, {"Flag", c.flag}}}});
        talk().update();
        const cChrTarget& target = *puppet->mTarget;
        if (c.kind < 0) {
            EXPECT_EQ(target.mScriptTarget, nullptr);
        } else {
            ASSERT_NE(target.mScriptTarget, nullptr);
            EXPECT_EQ(target.mScriptTarget->getKind(), c.kind);
        }
        EXPECT_EQ(target.testFlags(cDemoTalk::kLookDisabled), c.disabled);
    }
    const auto& angle = static_cast<const cChrTarget::cTargetAngle&>(*[&] {
        start({{"T_0", {{"Owner", "Puppet"}, {"Flag", "Lookat_10_20"}}}});
        talk().update();
        return puppet->mTarget->mScriptTarget.get();
    }());
    EXPECT_EQ(angle.mAngles.x, 10.0f);
    EXPECT_EQ(angle.mAngles.y, 20.0f);

    // "AllLookatAuto" clears every character's target and disabled flag.
    other->mTarget->setScriptTarget(std::make_unique<cChrTarget::cTargetDisable>());
    other->mTarget->setFlags(cDemoTalk::kLookDisabled);
    start({{"T_0", {{"Flag", "AllLookatAuto"}}}});
    talk().update();
    EXPECT_EQ(other->mTarget->mScriptTarget, nullptr);
    EXPECT_FALSE(other->mTarget->testFlags(cDemoTalk::kLookDisabled));

    // The line's expression, then the next-talk one when the step moves on.
    start({{"T_0", {{"Owner", "Puppet"}, {"Emotion", "Warai\nNEXTTALK:Naki"}}}, {"T_1", {}}});
    talk().update();
    EXPECT_EQ(puppet->getFacial()->mExpression, 2);
    talk().nextTalk();
    EXPECT_EQ(puppet->getFacial()->mExpression, 5);

    // The next-talk animation, except for the heroine in form 1 or 3 with a script state.
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    heroine->mbActionBusy = 1;  // requests wait in mAnmPlay
    const uint32_t nod = Vx::hashString("Anm_Nod");
    struct FORM_CASE_T {
        uint8_t mode;
        uint8_t state;
        bool played;
    };
    for (const FORM_CASE_T c : {FORM_CASE_T{1, 1, false}, FORM_CASE_T{3, 1, false}, FORM_CASE_T{1, 0, true},
                                FORM_CASE_T{0, 1, true}}) {
        SCOPED_TRACE(::testing::Message() << "form " << int(c.mode) << " state " << int(c.state));
        heroine->mPlayerMode = c.mode;
        heroine->mTalkSuppress = c.state;
        heroine->mAnmPlay = CHR_ANM_REQUEST_T{};
        start({{"T_0", {{"Owner", "Yorune"}, {"Animation", "NEXTTALK:Anm_Nod"}}}, {"T_1", {}}});
        talk().update();
        talk().nextTalk();
        EXPECT_EQ(heroine->mAnmPlay.mKey == nod, c.played);
    }
}

// A pad of a fixed name for the configuration's records to match.
class NamedPad : public Vx::iPadObject {
public:
    uint8_t getType() override { return 2; }
};

// Decide is the pad's decide bit or a button of the active record's skip mask; nothing
// advances while the game process blocks input.
TEST_F(DemoTalkTest, DecideBySkipMaskAndNoAdvanceWhileInputIsBlocked) {
    auto pad = std::make_unique<NamedPad>();
    pad->setName("Test Pad");
    mPads->getPads().push_back(std::move(pad));
    mPads->setActiveIndex(static_cast<int32_t>(mPads->getPads().size() - 1));
    PAD_CONFIG_T record("Test Pad", 0);
    record.setName("Test Pad");
    record.mButtons[PAD_CONFIG_T::ACTION_ATTACK_W] = 0x400;
    mConfig->mPads.push_back(record);
    ASSERT_NE(mConfig->getActivePadConfig(), nullptr);

    struct CASE_T {
        const char* name;
        uint32_t pressed;
        bool block;
        bool advances;
    };
    const CASE_T cases[] = {
        {"nothing", 0, false, false},
        {"decide bit", Vx::cPadButton::kOk, false, true},
        {"skip-mask button", 0x400, false, true},
        {"another button", 0x800, false, false},
        {"decide while blocked", Vx::cPadButton::kOk, true, false},
        {"skip while blocked", 0x400, true, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        start({{"T_0", {}}, {"T_1", {}}});
        mPads->getMerged().mTrigger = 0;
        talk().update();  // shows the row
        talk().update();  // phase 1
        balloon(0)->getTextWidget()->mRevealPos = 1e6f;
        talk().update();  // revealed: phase 2
        ASSERT_EQ(talk().mInputPhase, 2);
        cGameInputBlock::set(c.block);
        mPads->getMerged().mTrigger = c.pressed;
        for (int f = 0; f < 3; ++f) talk().update();
        cGameInputBlock::set(false);
        EXPECT_EQ(current(), c.advances ? "T_1" : "T_0");
    }

    // The block is the game process's: a new process starts without the old one's.
    cGameInputBlock::set(true);
    EXPECT_TRUE(cGameInputBlock::isSet());
    mGame.reset();
    EXPECT_FALSE(cGameInputBlock::isSet()) << "no process, no block";
    mGame = std::make_unique<sAction>();
    EXPECT_FALSE(cGameInputBlock::isSet());
}

// "Zuro" speaks through the heroine's sword when he is not there himself: in her form 0 the
// balloon hangs on her "Sword" joint with the sword bit and no speaker; in another form the line
// shows without a speaker.
TEST_F(DemoTalkTest, ZuroSpeaksThroughTheHeroinesSwordInHerFirstForm) {
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    for (const uint8_t form : {uint8_t{0}, uint8_t{0x10}, uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(::testing::Message() << "form " << int(form));
        heroine->mPlayerMode = form;
        start({{"T_0", {{"Owner", "Zuro"}}}});
        talk().update();
        ASSERT_EQ(talk().mEntries.size(), 1u);
        tHudFukidashi* shown = balloon(0);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(talk().mEntries[0].mSpeakerId, 0u);
        const bool sword = (form & 0x0F) == 0;
        EXPECT_EQ(shown->mBalloonFlags & tHudFukidashi::FLAG_SWORD, sword ? tHudFukidashi::FLAG_SWORD : 0);
        EXPECT_EQ(shown->mBalloonFlags & tHudFukidashi::FLAG_NO_SPEAKER, sword ? 0 : tHudFukidashi::FLAG_NO_SPEAKER);
        EXPECT_EQ(shown->mAttachment.hasTarget(), sword);
        if (sword) {
            const Vx::cAttachment joint = heroine->createJointAttachment("Sword", Vx::Vec3());
            EXPECT_EQ(shown->mAttachment.getTargetMatrix(), joint.getTargetMatrix());
            EXPECT_EQ(shown->mAttachment.getJointMatrix(), joint.getJointMatrix());
            ASSERT_FALSE(talk().mBalloons.empty());
            EXPECT_EQ(talk().mBalloons.back().mSpeakerId, heroine->mId) << "kept while she lives";
        }
    }
}

// Four rows, two speakers, a telop and a tag, played through the demo's frame with the decide
// button held down: balloons over both speakers, the telop in and out, a halt at the tag until
// the script advances, and nothing left afterwards.
TEST_F(DemoTalkTest, AConversationPlaysThroughTheFrameLoop) {
    tCharacter* first = makePuppet();
    tCharacter* second = makePuppet();
    ASSERT_TRUE(first && second);
    start({{"T_0", {{"Owner", "Puppet"}}},
           {"T_1", {{"Owner", "Puppet/1"}}},
           {"T_2", {{"Fukidashi", "Telop"}}},
           {"T_3", {{"Owner", "Puppet"}, {"Tag", "Wait"}}}});
    press(true);
    std::set<uint32_t> speakers;
    float telopPeak = 0.0f;
    int frames = 0;
    while (!(talk().mFlags & cDemoTalk::FLAG_HALTED) && frames < 200) {
        frame();
        ++frames;
        for (const cDemoTalk::ENTRY_T& entry : talk().mEntries) {
            if (entry.mKind == cDemoTalk::ENTRY_T::KIND_BALLOON) speakers.insert(entry.mSpeakerId);
        }
        if (Vx::cHudGroup* group = telop()) telopPeak = std::max(telopPeak, group->mAlpha.mCurrent);
    }
    ASSERT_NE(talk().mFlags & cDemoTalk::FLAG_HALTED, 0) << "halted at the tag";
    EXPECT_EQ(speakers, (std::set<uint32_t>{first->mId, second->mId}));
    EXPECT_GT(telopPeak, 0.0f) << "the telop fades in";
    EXPECT_EQ(current(), "T_3");

    // Held at the tag while the telop finishes fading in.
    for (int f = 0; f < 40; ++f) frame();
    EXPECT_EQ(current(), "T_3");
    ASSERT_NE(telop(), nullptr);
    EXPECT_FLOAT_EQ(telop()->mAlpha.mCurrent, 1.0f);

    talk().mFlags |= cDemoTalk::FLAG_ADVANCE;
    frames = 0;
    while (talk().isRunning() && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_FALSE(talk().isRunning());
    for (int f = 0; f < 40; ++f) frame();
    press(false);
    size_t widgets = 0;
    for (const auto& group : mFrameworkHud->getGroups(2)) {
        for (const Vx::tHudBase* widget : group->copyWidgets()) {
            if (widget->getState() < Vx::Task::STATE_DYING) ++widgets;
        }
    }
    EXPECT_EQ(widgets, 0u) << "no balloon or telop left";
}

}  // namespace
}  // namespace yoha::test
