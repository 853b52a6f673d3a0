// Command groups 15-17 (sound) through assembled one-instruction scripts, on the sound engine's
// null output with the game's front end: category volumes, voice limits, loader groups,
// plays, stops and finds, and the shaping of one channel.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdOneShot.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "game/sound/PlayedSounds.h"
#include "system/Hash.h"
#include "system/sConfig.h"

namespace yoha::test {
namespace {

using C = Vx::cAudioChannel;
using scriptCmd::pointerOf;

// Pool 0: sounds 0-3 SE and sound 4 BGM, short in-memory sounds.
class SoundScriptTest : public ::testing::Test, public OneInstruction {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    // The categories are written on the pool's entries before a test plays anything, so a channel
    // started later belongs to the category its test expects.
    void SetUp() override {
        mSounds = std::make_unique<PlayedSounds>(4);
        mSounds->front->getPool(0).getEntry(4)->mCategory = C::CATEGORY_BGM;
        for (uint16_t id = 0; id < 4; ++id) mSounds->front->getPool(0).getEntry(id)->mCategory = C::CATEGORY_SE;
    }
    // The scripts go first, while the sound engine their commands worked on still exists.
    void TearDown() override {
        mScripts.clear();
        mSounds.reset();
    }
    // Starts a sound directly on the front end, without a script, for tests that need a channel to
    // work on. The recent plays are forgotten first, because a quick repeat of the same sound
    // would otherwise be dropped and give no channel.
    C* play(uint16_t id) {
        mSounds->forgetRecent();
        return mSounds->front->play(0, id);
    }
    Vx::sAudio& engine() { return *mSounds->engine; }
    sAudio& front() { return *mSounds->front; }

    std::unique_ptr<PlayedSounds> mSounds;
};

// --- Group 15 ---------------------------------------------------------------------------

TEST_F(SoundScriptTest, CategoryVolumeEasesOrStopsAtTheTarget) {
    sAudio::FADE_T& fade = front().getFade(1);
    // The starting volume equals the last operand of the command below, so that command has no
    // distance to cover and must leave the easing inactive.
    fade.mValue.setValue(0.5f);
    run(15, "15.1 #1, $30, $0, $2.0, $0.5");
    EXPECT_TRUE(atEnd());
    EXPECT_FALSE(fade.mValue.isActive()) << "a target equal to the volume only stops the easing";
    EXPECT_FLOAT_EQ(fade.mValue.mEnd, 0.5f);

    run(15, "15.1 #1, $30, $0, $2.0, $0.0");
    EXPECT_TRUE(fade.mValue.isActive());
    EXPECT_TRUE(fade.mbActive);
    // Forty steps of 1.0 run past the 30 given in the command, so the easing has reached its
    // target of 0 before the values are compared. No engine frame runs here; the test moves the
    // fades itself.
    for (int i = 0; i < 40; ++i) front().updateFades(1.0f);
    EXPECT_FLOAT_EQ(fade.mValue.mCurrent, 0.0f);
    EXPECT_FLOAT_EQ(engine().getVolume()->getGain(1), 0.0f) << "the eased value reaches the engine";

    // 15.0 puts the category back to full volume at once: both the fade and the engine's gain read
    // 1.0 without another updateFades.
    run(15, "15.0 #1");
    EXPECT_FLOAT_EQ(fade.mValue.mCurrent, 1.0f);
    EXPECT_FLOAT_EQ(engine().getVolume()->getGain(1), 1.0f);
}

TEST_F(SoundScriptTest, CategoriesPastEnvChangeNothingButConsumeTheirWords) {
    // Valid categories are 0 to 3, so 4 is the first one past the end and -1 checks the other
    // side. The thread must still land behind the operands, or the next instruction would be read
    // from the middle of this one.
    for (const char* line : {"15.0 #4", "15.1 #4, $30, $0, $2.0, $0.0", "15.1 #-1, $30, $0, $2.0, $0.0"}) {
        run(15, line);
        EXPECT_TRUE(atEnd()) << line;
    }
    for (uint32_t c = 0; c < 4; ++c) EXPECT_FALSE(front().getFade(c).mValue.isActive()) << c;
}

TEST_F(SoundScriptTest, VoiceLimitsAreCappedByTheBackEnd) {
    const int32_t voices = engine().getBackendVoiceCount();
    // The largest default limit below is 100. With more voices than that, the defaults come back
    // uncut and the cap shows only in the request for 50 voices too many.
    ASSERT_GT(voices, 100);
    run(15, "15.3 #1, #7");
    EXPECT_EQ(engine().getVoiceLimit(1), 7);
    run(15, "15.3 #2, r8", {{8, static_cast<uint64_t>(voices) + 50}});
    EXPECT_EQ(engine().getVoiceLimit(2), voices);
    // The query answers in r6 and repeats the answer in r3, and it reads back the 7 set above.
    // 15.4 then puts the four categories back to their defaults.
    tScriptCmd& s = run(15, "15.2 #1");
    EXPECT_EQ(reg(s, 6), 7u);
    EXPECT_EQ(reg(s, 3), 7u);
    run(15, "15.4");
    EXPECT_TRUE(atEnd());
    const int32_t defaults[4] = {40, 40, 100, 50};
    for (uint32_t c = 0; c < 4; ++c) EXPECT_EQ(engine().getVoiceLimit(c), std::min(defaults[c], voices)) << c;
}

TEST_F(SoundScriptTest, OutputModeIsFoundByItsPlaceInTheList) {
    // Mode 6 gives 5, so the answer is a place in the list and not the mode itself. Modes 5 and 7
    // are not in the list and give 0, which a script cannot tell from mode 0.
    const std::pair<uint8_t, uint64_t> cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 4}, {6, 5}, {5, 0}, {7, 0}};
    for (const auto& [mode, position] : cases) {
        engine().setOutputMode(mode);
        tScriptCmd& s = run(15, "15.5");
        EXPECT_EQ(reg(s, 6), position) << int(mode);
        EXPECT_TRUE(atEnd());
    }
}

TEST_F(SoundScriptTest, LoaderReferenceCountRisesFallsAndSaturates) {
    sAudio::LOADER_T loader;
    loader.mName = "Field";
    loader.mHash = Vx::hashString("Field");
    front().getLoaders().push_back(loader);
    // The list holds its own copy of the loader, so the counts have to be read there; the local
    // one never changes. Two requests and one release leave 1, and an unknown name must not
    // disturb that.
    const sAudio::LOADER_T& kept = front().getLoaders().back();
    run(15, "15.9 \"Field\"");
    EXPECT_TRUE(atEnd());
    run(15, "15.9 \"Field\"");
    run(15, "15.10 \"Field\"");
    EXPECT_EQ(kept.mRefCount, 1);
    run(15, "15.9 \"Unknown\"");
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(kept.mRefCount, 1);

    front().getLoaders().back().mRefCount = 255;
    run(15, "15.9 \"Field\"");
    EXPECT_EQ(kept.mRefCount, 255) << "the count stays at 255";
    front().getLoaders().back().mRefCount = 0;
    run(15, "15.10 \"Field\"");
    EXPECT_EQ(kept.mRefCount, 0) << "a release at 0 keeps 0";
}

// --- Group 16 ---------------------------------------------------------------------------

TEST_F(SoundScriptTest, RandomListOfOnePlaysThatSoundAndGoesOnBehindTheEnd) {
    // The list holds sound 3 and ends at -1. Repeating the draw gives a wrong pick, such as the
    // end mark, several chances to show. The recent plays are forgotten each time so that no
    // repeat is dropped.
    for (int i = 0; i < 5; ++i) {
        mSounds->forgetRecent();
        tScriptCmd& s = run(16, "16.1 $3, $-1");
        EXPECT_TRUE(atEnd());
        const C* channel = pointerOf<const C>(reg(s, 6));
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->getSoundId(), 3);
        EXPECT_EQ(reg(s, 3), reg(s, 6));
    }
}

TEST_F(SoundScriptTest, PlaysAndMissingSoundsGiveTheChannelOrZero) {
    tScriptCmd& s = run(16, "16.0 #2");
    EXPECT_EQ(pointerOf<const C>(reg(s, 6))->getSoundId(), 2);
    // Nothing can be played for this id, so both result registers hold 0 and a script may test
    // either one for failure.
    tScriptCmd& none = run(16, "16.0 #0x8000");
    EXPECT_EQ(reg(none, 6), 0u);
    EXPECT_EQ(reg(none, 3), 0u);
}

TEST_F(SoundScriptTest, WaitForKeyPollsWhileTheChannelLivesAndGoesOnOnceItEnded) {
    C* channel = play(1);
    ASSERT_NE(channel, nullptr);
    // The tag is the key that 16.20 waits for. While a live channel carries it the instruction
    // pointer does not move, so the same instruction runs again in the next step; after the stop
    // that second run falls through.
    channel->mTag = 77;
    tScriptCmd& s = run(16, "16.20 $77");
    EXPECT_EQ(lastIp(), -1) << "the thread stays on the instruction";
    channel->stop(0);
    again(s, 16);
    EXPECT_TRUE(atEnd());
}

TEST_F(SoundScriptTest, KeyedLengthInFrames) {
    C* channel = play(1);  // 4800 frames at 48 kHz: 0.1 s
    ASSERT_NE(channel, nullptr);
    channel->mTag = 5;
    tScriptCmd& s = run(16, "16.21 $5, $4");
    EXPECT_TRUE(atEnd());
    // 4800 samples at 48 kHz last 0.1 s, or 6 frames at 60 per second, and the operand adds 4,
    // giving 10.
    EXPECT_NEAR(bitsDouble(reg(s, 6)), 60.0 * 0.1 + 4.0, 1e-4);
    // No channel carries key 6. The answer is then a flat 1 and the 100 extra frames are not
    // added.
    tScriptCmd& missing = run(16, "16.21 $6, $100");
    EXPECT_DOUBLE_EQ(bitsDouble(reg(missing, 6)), 1.0);
    // 6 - 50 would be -44, which is raised to 1 so that a script waiting for this length still
    // waits a frame.
    tScriptCmd& small = run(16, "16.21 $5, $-50");
    EXPECT_DOUBLE_EQ(bitsDouble(reg(small, 6)), 1.0) << "never below one frame";
}

TEST_F(SoundScriptTest, StopByMaskSparesExcludedCategories) {
    C* se = play(1);
    C* bgm = play(4);
    ASSERT_TRUE(se && bgm);
    // 16.22 answers 1 while the music plays and 0 after it was stopped, although the SE channel is
    // still alive then. A live effect therefore does not count.
    tScriptCmd& s = run(16, "16.22");
    EXPECT_DOUBLE_EQ(bitsDouble(reg(s, 3)), 1.0);
    run(16, "16.10 $2, $0");  // bit 1 spares SE
    EXPECT_TRUE(atEnd());
    EXPECT_TRUE(se->isLiveChannel());
    EXPECT_FALSE(bgm->isLiveChannel());
    tScriptCmd& after = run(16, "16.22");
    EXPECT_DOUBLE_EQ(bitsDouble(reg(after, 3)), 0.0);
}

TEST_F(SoundScriptTest, CommonEventVoiceOfTheConfiguredLanguage) {
    Vx::sConfig config;
    config.mVoiceLanguage = 1;
    auto entry = std::make_unique<Vx::cAudioDatabase>();
    // Language 1 selects the "En" folder in the path. The entry is found by the hash of this whole
    // path, so the text must match what the command builds, down to the zero padding of ch03_012.
    entry->mNameHash = Vx::hashNameFnv("Audio/EventVoice/En/Common/ch03_012");
    Vx::cAudioPool& voices = front().getPool(3);
    const uint16_t id = voices.addEntry(std::move(entry));
    voices.setDecoder(id, std::make_unique<PcmDecoder>(1, 4800));

    // 259 is 0x103 and leaves 3 in its low 8 bits; 65548 is 0x1000C and leaves 12 in its low 16.
    // Together they name ch03_012. The later call with 13 finds no entry and gives 0.
    tScriptCmd& s = run(16, "16.7 $259, $65548");  // the low 8 and 16 bits count
    EXPECT_TRUE(atEnd());
    const C* channel = pointerOf<const C>(reg(s, 6));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getPool(), &voices);
    mSounds->forgetRecent();  // the same sound again, not a dropped repeat
    tScriptCmd& named = run(16, "16.6 $0, \"Common/ch03_012\"");
    EXPECT_TRUE(atEnd());
    EXPECT_NE(reg(named, 6), 0u);
    tScriptCmd& other = run(16, "16.7 $3, $13");
    EXPECT_EQ(reg(other, 6), 0u);
}

// --- Group 17 ---------------------------------------------------------------------------

TEST_F(SoundScriptTest, VolumeAndPitchAreClampedOnALiveChannel) {
    struct CASE_T {
        const char* command;
        double value;
        float expected;
    };
    const CASE_T cases[] = {{"17.0", 1.5, 1.0f}, {"17.0", -1.0, 0.0f}, {"17.0", 0.25, 0.25f},
                            {"17.24", 5.0, 2.0f}, {"17.24", 0.0, 0.01f}, {"17.24", 1.5, 1.5f}};
    for (const CASE_T& c : cases) {
        // A new channel for every case keeps the value set by the case before from passing for a
        // result. Volume is held to 0 to 1, pitch to 0.01 to 2.
        C* channel = play(2);
        ASSERT_NE(channel, nullptr);
        run(17, std::string(c.command) + " r8, r9", {{8, handle(channel)}, {9, bits(c.value)}});
        EXPECT_TRUE(atEnd());
        const float got = std::string(c.command) == "17.0" ? channel->mVolume.mCurrent : channel->mPitch.mCurrent;
        EXPECT_FLOAT_EQ(got, c.expected) << c.command << " " << c.value;
    }
}

TEST_F(SoundScriptTest, EndedOrUnknownChannelHandlesAreNotTouched) {
    C* channel = play(2);
    ASSERT_NE(channel, nullptr);
    channel->stop(0);
    ASSERT_FALSE(channel->isLiveChannel());
    const float volume = channel->mVolume.mCurrent;
    // The handle still points at a real channel object, but one that has ended. The fade and the
    // tag must both leave it as it was, since a script may keep a handle longer than its sound
    // lasts.
    run(17, "17.3 r8, r9, #0", {{8, handle(channel)}, {9, bits(0.1)}});
    EXPECT_TRUE(atEnd());
    EXPECT_FLOAT_EQ(channel->mVolume.mCurrent, volume);
    run(17, "17.31 r8, #9", {{8, handle(channel)}});
    EXPECT_EQ(channel->mTag.load(), 0);

    // Not a channel at all: nothing is read through it.
    uint64_t bogus[64] = {};
    run(17, "17.29 r8", {{8, handle(bogus)}});
    run(16, "16.9 r8, $0", {{8, handle(bogus)}});
    EXPECT_TRUE(atEnd());
    tScriptCmd& key = run(16, "16.15 r8", {{8, handle(bogus)}});
    EXPECT_EQ(reg(key, 6), 0u);
}

TEST_F(SoundScriptTest, CentreFlagToggles) {
    C* channel = play(2);
    // 17.29 raises bit 0x08 and 17.30 clears it. The mask keeps the channel's other flags out of
    // the comparison.
    run(17, "17.29 r8", {{8, handle(channel)}});
    EXPECT_EQ(channel->mFlags.load() & 0x08, 0x08);
    run(17, "17.30 r8", {{8, handle(channel)}});
    EXPECT_EQ(channel->mFlags.load() & 0x08, 0);
}

TEST_F(SoundScriptTest, PlacementsAtPointsAndJoints) {
    C* channel = play(2);
    // run() builds the script and steps it at once, before the vector is in its registers. The
    // vector is then written and the instruction repeated, so the second pass is the one checked.
    // The listener is the low byte of 0x103, which is 3.
    tScriptCmd& s = run(17, "17.12 r8, r10, r13, r14, #0x103", {{8, handle(channel)}, {13, bits(50.0)}, {14, bits(2.0)}});
    putVector(s, 10, 1.0, 2.0, 3.0);
    again(s, 17);
    EXPECT_TRUE(atEnd());
    ASSERT_NE(channel->getEmitter(), nullptr);
    EXPECT_FLOAT_EQ(channel->getEmitter()->mAttachment.getPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(channel->getEmitter()->mFullVolumeDistance, 50.0f);
    EXPECT_EQ(channel->getEmitter()->mListener, 3);

    // The short form takes no distances or listener. It resets them to FLT_MAX and 0, so the 50
    // and the 3 of the placement above do not carry over.
    tScriptCmd& d = run(17, "17.13 r8, r10", {{8, handle(channel)}});
    putVector(d, 10, 4.0, 5.0, 6.0);
    again(d, 17);
    EXPECT_FLOAT_EQ(channel->getEmitter()->mAttachment.getPosition().z, 6.0f);
    EXPECT_EQ(channel->getEmitter()->mFullVolumeDistance, FLT_MAX);
    EXPECT_EQ(channel->getEmitter()->mListener, 0);

    run(17, "17.21 r8", {{8, handle(channel)}});
    EXPECT_EQ(channel->getEmitter()->mCurve, 2);
    run(17, "17.20 r8, r9", {{8, handle(channel)}, {9, bits(8.0)}});
    EXPECT_FLOAT_EQ(channel->getEmitter()->mFullVolumeDistance, 8.0f);

    // At a live character's joint: without a model the joint is the character's matrix.
    sCharacter characters;
    tCharacter character;
    character.mId = 9;
    character.mCameraId = 1;
    // With the character at x = 10 and an offset of 1 in y, the emitter must stand at (10, 1, 0).
    // Its listener comes from the character's camera id.
    character.setPosition(Vx::Vec3(10.0f, 0.0f, 0.0f));
    characters.getTeam(0).add(&character);
    run(17, "17.14 r8, r9, $0.0, $1.0, $0.0, \"Head\"", {{8, handle(channel)}, {9, handle(&character)}});
    EXPECT_TRUE(atEnd());
    const Vx::Vec3 at = channel->getEmitter()->mAttachment.getPosition();
    EXPECT_FLOAT_EQ(at.x, 10.0f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_EQ(channel->getEmitter()->mListener, 1);
    // A character no manager lists is refused.
    tCharacter stray;
    // The offset of 7 would show up in y if the placement were accepted; y staying at 1 proves
    // that the emitter was not moved.
    run(17, "17.14 r8, r9, $0.0, $7.0, $0.0, \"Head\"", {{8, handle(channel)}, {9, handle(&stray)}});
    EXPECT_TRUE(atEnd());
    EXPECT_FLOAT_EQ(channel->getEmitter()->mAttachment.getPosition().y, 1.0f);
    // The team holds a plain pointer to a local that is destroyed before the manager, so it is
    // taken out here.
    characters.getTeam(0).clear();
}

TEST_F(SoundScriptTest, SynchronisedMusicSelectsItsTrack) {
    // The command leaves two synchronised plays with track 0 selected. 17.27 then switches the
    // selection to track 1.
    run(16, "16.5 #4, #3");
    EXPECT_TRUE(atEnd());
    ASSERT_EQ(front().getSync().getSerials().size(), 2u);
    EXPECT_EQ(front().getSync().getSelectedTrack(), 0);
    run(17, "17.27 #1, #10");
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(front().getSync().getSelectedTrack(), 1);
}

}  // namespace
}  // namespace yoha::test
