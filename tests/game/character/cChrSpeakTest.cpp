/*
 * Checks the queue of spoken lines a character has, from its ordering rules to a full run on a
 * stage. A request adds a line with a class, where a lower number is more urgent; update begins
 * the head, asks it whether it has finished, and moves on to the next. A line may play a voice on
 * an audio channel, show a balloon on the HUD, or both, and while one speaks the facial code moves
 * the mouth. The first tests use a bare queue or hand-made lines, the later ones a puppet with
 * sound, HUD and font, and the last one the frame loop and a script.
 */
#include "character/cChrSpeak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChrCommandWorld.h"
#include "ChrSoundWorld.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/cChrFacial.h"
#include "character/cChrLand.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "file/GameReadCallbacks.h"
#include "hud/sHud.h"
#include "hud/tHudFukidashi.h"
#include "table/cCsvTableWriter.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

// Reads the queue from head to tail as a list of classes, so a whole ordering can be compared at
// once.
std::vector<uint8_t> classes(const cChrSpeak& speak) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < speak.getDataCount(); ++i) out.push_back(speak.getData(i)->mClass);
    return out;
}

TEST(ChrSpeakQueueTest, ClassesInterruptRefuseAndWaitInOrder) {
    // No character is attached: the ordering needs none as long as no line is begun.
    cChrSpeak speak(nullptr);
    // Each request in turn on the same queue: whether it may be made, and the queue after it
    // was added anyway.
    struct CASE_T {
        uint8_t mClass;
        bool mAllowed;
        std::vector<uint8_t> mQueue;
    };
    const CASE_T cases[] = {
        {5, true, {5}},            // an attack voice on an empty queue
        {5, false, {5}},           // a second one is refused (the add below replaces the head)
        {2, true, {2}},            // a damage voice replaces the speaking attack voice
        {1, true, {1}},            // "Dead" replaces the damage voice
        {6, true, {1, 6}},         // a balloon waits behind the voice
        {7, true, {1, 6, 7}},      // the idle voice waits last
        {6, true, {1, 6, 6, 7}},   // balloons keep their arrival order
        {3, false, {3, 6, 6, 7}},  // a less urgent voice than the head is refused
    };
    // Asking and adding are separate steps, and addData does not ask. That is why a refused class
    // 3 still takes the head's place in the last case, where the waiting 6, 6 and 7 stay behind
    // it.
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mClass));
        EXPECT_EQ(speak.canRequest(c.mClass), c.mAllowed);
        speak.addData(std::make_unique<cChrSpeak::cData>(c.mClass, 1));
        EXPECT_EQ(classes(speak), c.mQueue);
    }
    // With the flags cleared even a balloon, which was allowed behind any head above, is refused.
    speak.mFlags = 0;
    EXPECT_FALSE(speak.canRequest(cChrSpeak::kClassFukidashi)) << "speaking off";
    speak.stopAll();
    EXPECT_EQ(speak.getDataCount(), 0u);
}

// Adds the framework HUD, a font and the game HUD that balloon lines need, and a puppet that
// stands at the origin with its joints already placed.
class ChrSpeakTest : public ChrSoundWorld {
protected:
    void SetUp() override {
        ChrSoundWorld::SetUp();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        if (mFrameworkHud->getGroups(2).empty()) mFrameworkHud->createGroup(2);
        mPuppet = makePuppet();
        ASSERT_NE(mPuppet, nullptr);
        // One update now counts as exactly one frame, which the frame counts in the tests below
        // rely on.
        mPuppet->setFrameDelta(1.0f);
        mPuppet->setPosition(Vx::Vec3(0, 0, 0));
        mPuppet->updateModel(true);
    }
    void TearDown() override {
        // The reverse of the order in which they were made, with the sound world last.
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        ChrSoundWorld::TearDown();
    }
    // The tests fill in voice lists that the character itself can only read.
    cChrDatabase& database(tCharacter* character) { return const_cast<cChrDatabase&>(*character->mDatabase); }

    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
    tCharacter* mPuppet = nullptr;
};

TEST_F(ChrSpeakTest, VoiceKindsPickFromTheDatabaseAndDeadCanBeTurnedOff) {
    const uint16_t attack = addSound(0, "Attack");
    const uint16_t dead = addSound(0, "Dead");
    // A list with a single entry makes the pick certain.
    database(mPuppet).mVoices[cChrDatabase::VOICE_ATTACK_M] = {static_cast<int16_t>(attack)};
    database(mPuppet).mVoices[cChrDatabase::VOICE_DEAD] = {static_cast<int16_t>(dead)};
    cChrSpeak& speak = *mPuppet->getSpeak();

    // An empty list gives no line at all, so nothing enters the queue.
    EXPECT_EQ(speak.requestVoice(cChrDatabase::VOICE_DAMAGE_W), nullptr) << "no damage voices listed";
    cChrSpeak::cData* line = speak.requestVoice(cChrDatabase::VOICE_ATTACK_M);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mClass, 5);
    EXPECT_EQ(line->mVoice, static_cast<int16_t>(attack));
    // The request only queues the line; its channel exists after the update that begins it.
    speak.update();
    Vx::cAudioChannel* channel = speak.getCurrentChannel();
    ASSERT_NE(channel, nullptr);
    // The tag is the character's id, which lets the last check find leftover voices of this
    // character.
    EXPECT_EQ(channel->mTag.load(), static_cast<int32_t>(mPuppet->mId));
    EXPECT_EQ(channel->getSoundId(), attack);
    ASSERT_NE(channel->getEmitter(), nullptr) << "attached to the mouth";
    EXPECT_TRUE(channel->getEmitter()->mAttachment.hasTarget());
    EXPECT_EQ(channel->getEmitter()->mFullVolumeDistance, mPuppet->mDatabase->mVoiceDecayDistance);
    // Class 5 does not interrupt class 5, so the voice already speaking goes on.
    EXPECT_EQ(speak.requestVoice(cChrDatabase::VOICE_ATTACK_M), nullptr) << "a second attack voice";

    speak.setFlags(cChrSpeak::FLAG_NO_DEAD);
    EXPECT_EQ(speak.requestVoice(cChrDatabase::VOICE_DEAD), nullptr);
    // Clearing the bit allows the same request that was just refused.
    speak.mFlags &= static_cast<uint8_t>(~cChrSpeak::FLAG_NO_DEAD);
    ASSERT_NE(speak.requestVoice(cChrDatabase::VOICE_DEAD), nullptr);
    // The channel stops at the moment of replacement, before any update. The new voice starts only
    // in the update that follows.
    EXPECT_FALSE(channel->isLiveChannel()) << "the attack voice stopped when replaced";
    speak.update();
    EXPECT_EQ(speak.getCurrentChannel()->getSoundId(), dead);

    speak.stopAll();
    EXPECT_EQ(countTagged(static_cast<int32_t>(mPuppet->mId)), 0u);
}

TEST_F(ChrSpeakTest, ALineWithoutAChannelBeginsAndEndsAtOnce) {
    cChrSpeak& speak = *mPuppet->getSpeak();
    speak.addData(std::make_unique<cChrSpeak::cData>(3, 4000));  // no such sound
    // Beginning finds no sound and so no channel, but the line still counts as begun. The next
    // update then sees it as finished, so a missing sound cannot block the queue.
    speak.update();
    ASSERT_EQ(speak.getDataCount(), 1u);
    EXPECT_TRUE(speak.getData(0)->hasBegun());
    speak.update();
    EXPECT_EQ(speak.getDataCount(), 0u);
}

// A line that speaks until the test lets it finish, without a sound.
class HeldLine : public cChrSpeak::cData {
public:
    // The line keeps a reference to the test's flag, so one change of the flag reaches each line
    // made with it, and the flag must outlive them.
    HeldLine(uint8_t priorityClass, const bool& done) : cData(priorityClass, -1), mDone(done) {}
    bool isFinished(cChrSpeak&) override { return mDone; }
    const bool& mDone;
};

// isSpeaking is true only while the head has begun, so it must change on adding, interrupting,
// finishing and stopping. The test walks through these in turn and checks after each step.
TEST_F(ChrSpeakTest, SpeakingFollowsEveryChangeOfTheQueue) {
    cChrSpeak& speak = *mPuppet->getSpeak();
    bool done = false;
    const auto line = [&done](uint8_t priorityClass) {
        return std::make_unique<HeldLine>(priorityClass, done);
    };
    EXPECT_FALSE(speak.isSpeaking()) << "empty";
    speak.addData(line(cChrSpeak::kClassFukidashi));
    EXPECT_FALSE(speak.isSpeaking()) << "queued, not begun";
    speak.update();
    EXPECT_TRUE(speak.isSpeaking()) << "begun";
    // Class 5 takes the place of the balloon, which is dropped and does not wait. Only this line
    // and the idle one are left to finish further down.
    speak.addData(line(5));
    EXPECT_FALSE(speak.isSpeaking()) << "an interrupting line replaced the speaking head";
    speak.update();
    EXPECT_TRUE(speak.isSpeaking()) << "the new head began";
    speak.addData(line(cChrSpeak::kClassIdle));
    EXPECT_TRUE(speak.isSpeaking()) << "a waiting line leaves the head speaking";
    // Both queued lines share this flag, yet they need two updates: the first retires the head and
    // begins the next, the second retires that one.
    done = true;
    speak.update();
    EXPECT_TRUE(speak.isSpeaking()) << "the head finished and the next began in the same step";
    speak.update();
    EXPECT_EQ(speak.getDataCount(), 0u);
    EXPECT_FALSE(speak.isSpeaking()) << "the last line finished";
    const float idle = speak.mIdleTime;
    speak.update();
    // The first update on an empty queue adds the frame delta of 1.
    EXPECT_FLOAT_EQ(speak.mIdleTime, idle + 1.0f) << "an empty queue counts idle time";

    done = false;
    speak.addData(line(3));
    speak.update();
    ASSERT_TRUE(speak.isSpeaking());
    // Speaking puts the idle time back to zero, so the wait for an idle voice starts over after
    // each line.
    EXPECT_EQ(speak.mIdleTime, 0.0f);
    speak.stopAll();
    EXPECT_FALSE(speak.isSpeaking()) << "stopped";
}

// A line that, while it is asked whether it has finished, queues a balloon that waits ahead of it.
class QueueingLine : public cChrSpeak::cData {
public:
    // The idle class comes last in the order, so the balloon it queues is placed in front of it.
    QueueingLine() : cData(cChrSpeak::kClassIdle, -1) {}
    bool isFinished(cChrSpeak& queue) override {
        // The queue changes while update is in the middle of asking its head. The flag keeps this
        // to a single balloon, and returning false keeps this line in the queue.
        if (!mQueued) queue.addData(std::make_unique<cChrSpeak::cDataFukidashi>("Oi"));
        mQueued = true;
        return false;
    }
    bool mQueued = false;
};

TEST_F(ChrSpeakTest, ALineQueuedAheadFromInsideTheStepBeginsInThatStep) {
    cChrSpeak& speak = *mPuppet->getSpeak();
    speak.addData(std::make_unique<QueueingLine>());
    // The first update only begins the line and does not ask it yet, so the queue still holds one
    // entry.
    speak.update();
    ASSERT_EQ(speak.getDataCount(), 1u);
    ASSERT_TRUE(speak.getData(0)->hasBegun());
    // Now the line is asked, queues the balloon ahead of itself, and update has to look at the
    // head again to begin the newcomer in the same step.
    speak.update();
    ASSERT_EQ(speak.getDataCount(), 2u);
    EXPECT_EQ(speak.getData(0)->mClass, cChrSpeak::kClassFukidashi) << "the balloon waits ahead";
    EXPECT_TRUE(speak.getData(0)->hasBegun()) << "the new head began in the step that queued it";
    EXPECT_TRUE(speak.isSpeaking());
    speak.stopAll();
}

TEST_F(ChrSpeakTest, CommonVoicesPlayFromTheVoiceLanguagePoolByPathHash) {
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    // The voice pools start at 2, with one for each language.
    const uint8_t pool = static_cast<uint8_t>(2 + ::sAudio::getVoiceLanguage());
    const uint16_t id = addSound(pool, ::sAudio::getCommonVoicePath(0, 7));
    // A second voice in the same pool makes sure that the right one is found by its path and not
    // just the first.
    addSound(pool, ::sAudio::getCommonVoicePath(0, 8));
    EXPECT_EQ(::sAudio::getCommonVoicePath(0, 7), ::sAudio::getEventVoiceDir() + "Common/ch00_007");

    for (tCharacter* speaker : {heroine, mPuppet}) {
        // With the common voice flag, the 7 is the number in the voice's file name and not a sound
        // id.
        auto line = std::make_unique<cChrSpeak::cData>(4, 7);
        line->setFlags(cChrSpeak::cData::DATA_FLAG_COMMON_VOICE);
        speaker->getSpeak()->addData(std::move(line));
        speaker->getSpeak()->update();
    }
    Vx::cAudioChannel* voice = heroine->getSpeak()->getCurrentChannel();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getPool(), &mGameAudio->getPool(pool));
    EXPECT_EQ(voice->getSoundId(), id);
    EXPECT_EQ(voice->mTag.load(), static_cast<int32_t>(heroine->mId));
    // The puppet has no set of common voices, so its line begins without a channel.
    EXPECT_EQ(mPuppet->getSpeak()->getCurrentChannel(), nullptr) << "not a listed speaker";
    EXPECT_TRUE(mPuppet->getSpeak()->getData(0)->hasBegun());
}

TEST_F(ChrSpeakTest, AMouthAtNaNLeavesTheVoiceUnattached) {
    const uint16_t voice = addSound(0, "Hello");
    // The mouth is computed from the model's matrix, so one bad coordinate there spoils its
    // position.
    mPuppet->mModel->mMatrix.r3.x = std::numeric_limits<float>::quiet_NaN();
    mark();
    mPuppet->getSpeak()->addData(std::make_unique<cChrSpeak::cData>(4, static_cast<int16_t>(voice)));
    mPuppet->getSpeak()->update();
    Vx::cAudioChannel* channel = mPuppet->getSpeak()->getCurrentChannel();
    ASSERT_NE(channel, nullptr);
    // The voice is still played, but without an emitter, and the message names the character.
    EXPECT_EQ(channel->getEmitter(), nullptr);
    EXPECT_EQ(countInLog("cChrSpeak::cData::begin: Position NaN. (Puppet)"), 1u);
}

TEST_F(ChrSpeakTest, IdleVoiceRepeatsOnlyInTheNeutralState) {
    const uint16_t idle = addSound(0, "Hum");
    cChrSpeak& speak = *mPuppet->getSpeak();
    speak.setIdleVoice(static_cast<int16_t>(idle));
    // The idle voice is tied to this state flag; without it an empty queue stays empty.
    mPuppet->clearFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    speak.update();
    EXPECT_EQ(speak.getDataCount(), 0u) << "not neutral";

    mPuppet->setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    // One update queues the idle voice, begins it and draws the next waiting time, between 60 and
    // 180 frames.
    speak.update();
    ASSERT_EQ(speak.getDataCount(), 1u);
    EXPECT_EQ(speak.getData(0)->mClass, cChrSpeak::kClassIdle);
    EXPECT_GE(speak.mIdleThreshold, 60.0f);
    EXPECT_LE(speak.mIdleThreshold, 180.0f);
    speak.getCurrentChannel()->stop(0);

    // The next one comes once the queue has stood empty for the drawn threshold.
    int frames = 0;
    // Retires the stopped line, so that the loop below starts from an empty queue.
    speak.update();  // the ended line goes
    // The limit of 400 only ends the loop if the voice never returns.
    while (speak.getDataCount() == 0 && frames < 400) {
        speak.update();
        ++frames;
    }
    EXPECT_GE(frames, 60);
    // The longest wait drawn is 180; the two extra frames allow for the updates around the start
    // and end of the count.
    EXPECT_LE(frames, 182);
}

TEST_F(ChrSpeakTest, ABalloonShowsItsTextsAndStaysForItsLength) {
    mPuppet->mCenterJointName = "Hip";
    const std::string text = "Seventeen letters";  // 17 characters
    ASSERT_EQ(text.size(), 17u);
    auto balloon = std::make_unique<cChrSpeak::cDataFukidashi>(text, "Puppet");
    // Kept for its HUD hash, because the queue takes over ownership of the line. It is valid only
    // as long as the line is queued.
    const cChrSpeak::cDataFukidashi* line = balloon.get();
    mPuppet->getSpeak()->addData(std::move(balloon));
    mPuppet->getSpeak()->update();
    // The line keeps the hash of its balloon and not a pointer, so the widget is looked up by it.
    auto* widget = dynamic_cast<tHudFukidashi*>(mFrameworkHud->findHudByHash(line->mHudHash));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getText(), text);
    EXPECT_EQ(widget->getSubText(), "Puppet");
    EXPECT_EQ(widget->mSpeakerId, static_cast<int32_t>(mPuppet->mId));
    EXPECT_TRUE(widget->mAttachment.hasTarget());
    EXPECT_TRUE(mPuppet->getFacial()->isTalking(*mPuppet));

    // Typed out, then 180 + 180 x 12/25 = 266.4 frames on screen.
    widget->mRevealPos = 17.0f;
    EXPECT_FALSE(widget->isTyping());
    // The first 5 characters are free, and the other 12 of 17 add 180/25 = 7.2 frames each: 180 +
    // 86.4 = 266.4.
    EXPECT_FLOAT_EQ(cChrSpeak::cDataFukidashi::displayFrames(17), 266.4f);
    int frames = 0;
    while (mPuppet->getSpeak()->getDataCount() > 0 && frames < 400) {
        mPuppet->getSpeak()->update();
        ++frames;
    }
    // The line that reaches 266.4 is dropped in that update, and its balloon with it.
    EXPECT_EQ(frames, 267);
    const Vx::tHudBase* left = mFrameworkHud->findHudByHash(widget->getId());
    EXPECT_TRUE(left == nullptr || left->getState() >= Vx::Task::STATE_DYING);
}

TEST_F(ChrSpeakTest, ABalloonLineMovesTheMouthAndHandsItsBalloonTheMouthPoints) {
    // The post-process object that answers the balloon's request is taken from the character
    // manager after this call.
    mGame->begin();
    auto* post = static_cast<tChrPostProcess*>(mCharacters->mPostProcess);
    ASSERT_NE(post, nullptr);
    cChrFacial& facial = *mPuppet->getFacial();
    const auto talk = static_cast<int32_t>(Vx::hashString(tools::kPresetFacial));
    facial.mExpressions[cChrFacial::SLOT_BASE] = {0, talk};
    // Blinking is turned off, so it cannot disturb the facial animation checked below.
    facial.mFlags |= cChrFacial::FLAG_NO_BLINK;
    auto balloon = std::make_unique<cChrSpeak::cDataFukidashi>("Hello there");
    const cChrSpeak::cDataFukidashi* line = balloon.get();
    mPuppet->getSpeak()->addData(std::move(balloon));
    // The line has to begin before the facial update, which looks at whether the character is
    // talking.
    mPuppet->getSpeak()->update();
    facial.update(*mPuppet);
    EXPECT_EQ(mPuppet->findAnimationLayer(3)->getCurrent().mId, talk) << "the mouth moves";

    auto* widget = dynamic_cast<tHudFukidashi*>(mFrameworkHud->findHudByHash(line->mHudHash));
    ASSERT_NE(widget, nullptr);
    // The mouth point takes three steps in a fixed order: the widget asks in updateA, the
    // post-process pass answers in updateB and clears the request, and the widget holds the point
    // after updateC.
    widget->updateA();
    EXPECT_EQ(post->mMouthRequest.load(), 1);
    post->updateB();
    EXPECT_EQ(post->mMouthRequest.load(), 0);
    widget->updateC();
    ASSERT_EQ(widget->getMouthPoints().size(), 1u);
    const cChrDbModel::JOINT_T& mouth = mPuppet->mDatabase->mModel->mMouth;
    // The mouth is an offset in the space of a named joint, so the joint's current matrix gives
    // its place in the world.
    const Vx::Vec3 expected =
        Vx::Vec3::transform(mouth.mOffset, mPuppet->getJointMatrix(mouth.mName.c_str()));
    EXPECT_NEAR(widget->getMouthPoints()[0].x, expected.x, 1e-3f);
    EXPECT_NEAR(widget->getMouthPoints()[0].y, expected.y, 1e-3f);
    EXPECT_NEAR(widget->getMouthPoints()[0].z, expected.z, 1e-3f);
}

TEST(ChrSpeakBalloonTest, DisplayTimeGrowsWithTheText) {
    struct CASE_T {
        uint32_t mCharacters;
        float mFrames;
    };
    // Up to 5 characters the time stays at 180. Above that each one adds 7.2 frames until 30
    // characters reach 180 + 25 x 7.2 = 360, and longer texts stay there.
    for (const CASE_T& c :
         {CASE_T{0, 180.0f}, CASE_T{5, 180.0f}, CASE_T{17, 266.4f}, CASE_T{30, 360.0f}, CASE_T{80, 360.0f}})
        EXPECT_FLOAT_EQ(cChrSpeak::cDataFukidashi::displayFrames(c.mCharacters), c.mFrames) << c.mCharacters;
}

// The puppet on a floor of the test stage, run by the frame loop, with the game HUD for its
// balloons and a foot sound table whose "Walk" on dirt plays one sound.
class ChrSpeakOnStageTest : public ChrCommandWorld {
protected:
    void SetUp() override {
        ChrCommandWorld::SetUp();
        registerGameReadCallbacks(*mFile);
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        if (mFrameworkHud->getGroups(2).empty()) mFrameworkHud->createGroup(2);
        tools::cCsvTableWriter table(
            {"Owner", "Bg", "Walk", "Takeon", "Jump", "Down", "Bound", "BoundS", "Stylish", "Rush"});
        table.addCells({"Waraji", "Dirt", "Step"});
        // The table is only loaded here. The static setup is left to the test, because the sound
        // it names must be registered before names are turned into ids.
        writeData(cChrLand::kPath, table.write());
        mFile->read(cChrLand::kPath, sync());
        mFile->waitIdle();
    }
    void TearDown() override {
        // Released before the base class takes down the character and its world.
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        ChrCommandWorld::TearDown();
    }

    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

// The puppet's own script says a balloon line and takes a left-foot step every 20 frames: the
// line speaks from the mouth and moves it, the balloon receives the mouth point through the
// post-process pass, and each step plays its foot sound.
TEST_F(ChrSpeakOnStageTest, ABalloonLineMovesTheMouthReachesItsBalloonAndStepsSound) {
    const uint16_t voice = addSound(0, "Line");
    // The table says just "Step"; the setup looks it up under the common folder, so the sound is
    // registered with its full path.
    const uint16_t step = addSound(0, "Audio/Character/Common/Step");
    cChrLand::setupStaticData();
    // Confirms the table before the stage runs, so a missing step sound later points to the frame
    // loop and not to the setup.
    ASSERT_EQ(cChrLand::getFootSound(1, 0, cChrLand::EVENT_WALK, 0), step);

    addStage(GroundShapes().floor(0.0f, -1000.0f, 1000.0f));
    mGame->begin();
    auto* post = static_cast<tChrPostProcess*>(mCharacters->mPostProcess);
    ASSERT_NE(post, nullptr);
    mChr->setPosition(Vx::Vec3(0.0f, 0.0f, 0.0f));
    mChr->mFootWear[0] = 0;  // Waraji
    cChrFacial& facial = *mChr->getFacial();
    const auto talk = static_cast<int32_t>(Vx::hashString(tools::kPresetFacial));
    facial.mExpressions[cChrFacial::SLOT_BASE] = {0, talk};
    facial.mFlags |= cChrFacial::FLAG_NO_BLINK;

    // The first command says the line once. The block after the "step" label takes a step with the
    // joint "L_Foot", waits 20 frames and jumps back, so it repeats for as long as the script
    // runs.
    const auto result = tools::assembleVxs(
        ".script 1 8 16\n"
        "    42.62 r10, \"Hello there\", \"Puppet\", $" +
        std::to_string(voice) +
        "\n"
        "step: 42.38 r10, #0\n"
        "    42.43 r10, $0.0, $0.0, $0.0, \"L_Foot\"\n"
        "    42.37 r10\n"
        "    1.0 n16=20\n"
        "    2.0 @step\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    mChr->mScript = std::make_unique<tScriptCmd>(result.mImage, "Puppet.vxs", nullptr);
    // The commands name their character through r10, so its handle must be in that register before
    // the first frame.
    mChr->mScript->getRecord(1)[10] = handle(mChr);

    // The sounds each frame started, by the channels' serials.
    std::vector<std::pair<uint16_t, Vx::Vec3>> started;
    // A channel lives for many frames, so its serial is remembered and each sound is counted once,
    // in the frame it started.
    std::vector<int32_t> seen;
    // Runs one frame in order: the game, the tasks, a look at the new channels, then the audio.
    // Looking before the audio update also catches a channel which that update might drop.
    const auto frame = [&] {
        mGame->update();
        mTasks->updateFrame();
        for (Vx::cAudioChannel* channel : mAudio->getChannels()) {
            if (std::find(seen.begin(), seen.end(), channel->getSerial()) != seen.end()) continue;
            seen.push_back(channel->getSerial());
            const Vx::nAudio::EMITTER_T* emitter = channel->getEmitter();
            // A sound without an emitter gets NaN as its position, which fails the distance checks
            // below instead of passing as the origin.
            started.emplace_back(channel->getSoundId(),
                                 emitter ? emitter->mAttachment.getPosition() : Vx::Vec3(NAN, NAN, NAN));
        }
        mAudio->update();
    };
    // Three frames are enough for the script to say the line and for the balloon's request to be
    // answered.
    for (int i = 0; i < 3; ++i) frame();

    cChrSpeak& speak = *mChr->getSpeak();
    ASSERT_EQ(speak.getDataCount(), 1u);
    const auto* line = dynamic_cast<const cChrSpeak::cDataFukidashi*>(speak.getData(0));
    ASSERT_NE(line, nullptr);
    Vx::cAudioChannel* spoken = speak.getCurrentChannel();
    ASSERT_NE(spoken, nullptr) << "the line's voice";
    EXPECT_EQ(spoken->getSoundId(), voice);
    EXPECT_EQ(spoken->mTag.load(), static_cast<int32_t>(mChr->mId));
    EXPECT_TRUE(facial.isTalking(*mChr));
    Vx::cPartsAnimation* mouthLayer = mChr->findAnimationLayer(3);
    ASSERT_NE(mouthLayer, nullptr);
    EXPECT_EQ(mouthLayer->getCurrent().mId, talk) << "the mouth moves";

    auto* widget = dynamic_cast<tHudFukidashi*>(mFrameworkHud->findHudByHash(line->mHudHash));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->getText(), "Hello there");
    EXPECT_EQ(widget->mSpeakerId, static_cast<int32_t>(mChr->mId));
    // Unlike in the test with the bare widget, nothing calls the three passes by hand; the frame
    // loop has to run them in the right order.
    ASSERT_EQ(widget->getMouthPoints().size(), 1u) << "the post-process pass answered the request";
    const cChrDbModel::JOINT_T& mouth = mChr->mDatabase->mModel->mMouth;
    const Vx::Vec3 expected = Vx::Vec3::transform(mouth.mOffset, mChr->getJointMatrix(mouth.mName.c_str()));
    EXPECT_NEAR(widget->getMouthPoints()[0].x, expected.x, 1e-2f);
    EXPECT_NEAR(widget->getMouthPoints()[0].y, expected.y, 1e-2f);
    EXPECT_NEAR(widget->getMouthPoints()[0].z, expected.z, 1e-2f);

    // Brings the total to 45 frames. Steps every 20 frames from frame 1 on give three, and the
    // fourth would come at 61.
    for (int i = 3; i < 45; ++i) frame();
    // Steps at frames 1, 21 and 41, each at the left foot.
    const Vx::Vec3 foot = mChr->getJointMatrix("L_Foot").getTranslation();
    size_t steps = 0;
    for (const auto& [id, at] : started) {
        if (id != step) continue;
        ++steps;
        // The foot is measured once, at the end, while the steps sounded earlier, so half a unit
        // is allowed for the movement in between.
        EXPECT_NEAR(at.x, foot.x, 0.5f);
        EXPECT_NEAR(at.y, foot.y, 0.5f);
        EXPECT_NEAR(at.z, foot.z, 0.5f);
    }
    EXPECT_EQ(steps, 3u);
    // The script goes on looping for 45 frames, but the command for the line stands before the
    // label and must not run again.
    EXPECT_EQ(std::count_if(started.begin(), started.end(), [&](const auto& s) { return s.first == voice; }),
              1)
        << "one voice for the line";
}

}  // namespace
}  // namespace yoha::test
