/*
 * Runs the audio engine frame by frame and checks what reaches its voices: play rules, pauses,
 * fades, output matrices, category volumes and the hooks. Most tests use a null output, on which a
 * frame mixes a fixed amount of sound, so ends and fades can be pinned to single updates; one test
 * plays through SDL in real time. Settings travel from the channel to its voice and from there to
 * the mixer's source voice, and several tests compare these stages. Channels disappear once they
 * have ended, so the tests keep serials and look them up again.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/cAudioVoiceXA2.h"

namespace {

using yoha::test::AudioRig;
using C = Vx::cAudioChannel;
using P = Vx::cAudioPlayParam;

// The history is bypassed by default because many tests start a sound again within the few updates
// in which the engine drops repeats. Tests of the history itself pass 0 as flags.
P param(uint8_t mode = 0, uint32_t flags = P::FLAG_NO_HISTORY) {
    P p;
    p.mMode = mode;
    p.mFlags = flags;
    return p;
}

TEST(AudioEngine, StartsOnTheNullOutputAndRefusesWithoutBackEnd) {
    // The first setting is the full volume level. Zero is refused with a log line and 100 is used
    // in its place.
    AudioRig rig(2, {0, 1, 0, 8});
    EXPECT_TRUE(rig.audio->isReady());
    EXPECT_EQ(rig.audio->getVolume()->getFullLevel(), 100);
    EXPECT_NE(rig.logText().find("User Volume Level can't set zero."), std::string::npos);

    Vx::sAudio silent;  // no back end at all
    EXPECT_FALSE(silent.isReady());
}

TEST(AudioEngine, SpeakerCountFollowsTheBus) {
    struct Case {
        int bus;
        uint8_t stereoOnly;
        uint32_t bits;
        uint8_t count;
    };
    // The number of set bits is the speaker count: 0x1B has four and 0x9F six. The stereo setting
    // overrides the bus, so eight channels with it still give two speakers.
    for (const Case& c : {Case{2, 0, 0x03, 2}, Case{4, 0, 0x1B, 4}, Case{6, 0, 0x9F, 6}, Case{8, 0, 0xFF, 8},
                          Case{8, 1, 0x03, 2}}) {
        SCOPED_TRACE(c.bus);
        AudioRig rig(c.bus, {100, 1, c.stereoOnly, 8});
        EXPECT_EQ(rig.audio->getSpeakerBits(), c.bits);
        EXPECT_EQ(rig.audio->getSpeakerCount(), c.count);
    }
}

TEST(AudioChannel, PlaysToItsEndAndIsRemoved) {
    AudioRig rig;
    // A frame mixes 800 samples, so 1600 last exactly two frames.
    const uint16_t id = rig.addSound(C::CATEGORY_SE, 1600);
    C* channel = rig.audio->play(&rig.pool, id, param());
    ASSERT_NE(channel, nullptr);
    // Taken while the channel exists, since its pointer must not be used after the removal.
    const int32_t serial = channel->getSerial();
    EXPECT_EQ(rig.audio->findChannel(serial), channel);
    rig.frame();  // starts
    EXPECT_EQ(channel->mChannelState.load(), C::CH_PLAYING);
    rig.frame();  // the last sample is mixed
    EXPECT_EQ(rig.audio->findChannel(serial), channel);
    rig.frame();  // the update sees the end
    EXPECT_EQ(rig.audio->findChannel(serial), nullptr);
    rig.frame();
    EXPECT_TRUE(rig.audio->getChannels().empty());
    // The mixer has to let go of the voice as well, not just the channel list.
    EXPECT_EQ(rig.mOutput->mixer().voiceCount(), 0);
}

TEST(AudioChannel, LoopingNeverEndsAndDelayedFinishWaits90Frames) {
    AudioRig rig;
    const uint16_t loop = rig.addSound(C::CATEGORY_SE, 1600, true);
    const uint16_t once = rig.addSound(C::CATEGORY_SE, 1600);
    C* looping = rig.audio->play(&rig.pool, loop, param());
    C* delayed = rig.audio->play(&rig.pool, once, param());
    ASSERT_TRUE(looping && delayed);
    // Without this flag the sound would be gone on its third frame, like the one in the test
    // above; with it the channel outlives its sound, still there at frame 60 and gone by frame
    // 100.
    delayed->mFlags |= C::FLAG_DELAYED_FINISH;
    const int32_t loopSerial = looping->getSerial();
    const int32_t delayedSerial = delayed->getSerial();
    rig.frames(60);
    EXPECT_NE(rig.audio->findChannel(delayedSerial), nullptr);
    rig.frames(40);
    EXPECT_EQ(rig.audio->findChannel(delayedSerial), nullptr);
    rig.frames(100);
    EXPECT_NE(rig.audio->findChannel(loopSerial), nullptr);
}

TEST(AudioChannel, EndCallbackRunsOnceAtKill) {
    AudioRig rig;
    const uint16_t id = rig.addSound(C::CATEGORY_SE, 1600);
    C* channel = rig.audio->play(&rig.pool, id, param());
    ASSERT_NE(channel, nullptr);
    int calls = 0;
    channel->mEndCallback = [&](C*) { ++calls; };
    rig.frames(5);
    // The channel was removed during these frames, so the pointer is dropped before anyone can use
    // it again.
    channel = nullptr;
    EXPECT_EQ(calls, 1);
}

TEST(AudioChannel, SilentStartFadesIn) {
    AudioRig rig;
    const uint16_t id = rig.addSound(C::CATEGORY_SE, 48000, true);
    C* channel = rig.audio->play(&rig.pool, id, param(0, P::FLAG_NO_HISTORY | P::FLAG_SILENT_START));
    ASSERT_NE(channel, nullptr);
    // The silent start is a tiny value and not 0, and the fade set next runs from it.
    EXPECT_FLOAT_EQ(channel->mVolume.mCurrent, 0.00001f);
    channel->setVolume(1.0f, 30);
    // An update shows the value at the fade's time and then moves the clock, so the fade
    // reads its middle on the 16th update and its end on the 31st.
    rig.frames(16);
    EXPECT_NEAR(channel->mVolume.mCurrent, 0.5f, 0.001f);
    rig.frames(14);
    EXPECT_LT(channel->mVolume.mCurrent, 1.0f);
    rig.frame();
    EXPECT_FLOAT_EQ(channel->mVolume.mCurrent, 1.0f);
    auto* voice = static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice());
    EXPECT_FLOAT_EQ(voice->getSourceVoice()->volume(), 1.0f);
}

// The play rules, one sound pool and several sounds.
TEST(AudioEngine, PlayRules) {
    AudioRig rig;
    const uint16_t se = rig.addSound(C::CATEGORY_SE, 48000, true);
    // The fourth argument is the largest number of channels this sound may have at once, the last
    // one of the line below says whether a decoder is loaded.
    const uint16_t limited = rig.addSound(C::CATEGORY_SE, 48000, true, 2);
    const uint16_t unloaded = rig.addSound(C::CATEGORY_SE, 48000, true, 0, 1, false);
    Vx::cAudioPool empty;
    Vx::sAudio& audio = *rig.audio;

    // An ID with its top bit set is refused even though the lower bits name a valid sound.
    EXPECT_EQ(audio.play(&rig.pool, 0x8000 | se, param()), nullptr);
    EXPECT_EQ(audio.play(&rig.pool, 99, param()), nullptr);
    EXPECT_EQ(audio.play(&empty, 0, param()), nullptr);

    // Repeats within three updates are dropped unless the history is bypassed.
    C* first = audio.play(&rig.pool, se, param(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(audio.play(&rig.pool, se, param(0, 0)), nullptr);
    EXPECT_NE(audio.play(&rig.pool, se, param(0, P::FLAG_NO_HISTORY)), nullptr);
    // Two updates after the first play a repeat is still dropped; the third update lets it
    // through.
    rig.frames(2);
    EXPECT_EQ(audio.play(&rig.pool, se, param(0, 0)), nullptr);
    rig.frame();
    EXPECT_NE(audio.play(&rig.pool, se, param(0, 0)), nullptr);
    // Clears the stage for the mode checks, which look for a live channel of the same sound. The
    // frames are needed because stopped channels leave the list in an update.
    audio.stopAll(0, 0);
    rig.frames(2);
    ASSERT_TRUE(audio.getChannels().empty());

    // Mode 1 returns the playing channel; a fading one does not count.
    C* playing = audio.play(&rig.pool, se, param());
    const size_t listed = audio.getChannels().size();
    EXPECT_EQ(audio.play(&rig.pool, se, param(1)), playing);
    // The list did not grow, so the play handed back the existing channel and started nothing
    // beside it.
    EXPECT_EQ(audio.getChannels().size(), listed);
    playing->stop(30);
    C* second = audio.play(&rig.pool, se, param(1));
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, playing);

    // Mode 2 kills the playing channel and starts another with a new serial (the first
    // live channel of the sound is the one looked at, so the fading one goes first).
    playing->stop(0);
    const int32_t oldSerial = second->getSerial();
    C* restarted = audio.play(&rig.pool, se, param(2));
    ASSERT_NE(restarted, nullptr);
    EXPECT_NE(restarted->getSerial(), oldSerial);
    EXPECT_EQ(audio.findChannel(oldSerial), nullptr);

    // The maximum count kills the oldest.
    C* a = audio.play(&rig.pool, limited, param());
    const int32_t aSerial = a->getSerial();
    audio.play(&rig.pool, limited, param());
    EXPECT_NE(audio.play(&rig.pool, limited, param()), nullptr);
    EXPECT_EQ(audio.findChannel(aSerial), nullptr);

    // Serial 0 names no channel.
    EXPECT_EQ(audio.findChannel(0), nullptr);

    // No decoder loaded.
    EXPECT_EQ(audio.play(&rig.pool, unloaded, param()), nullptr);
    // The unloaded sound was the third one added, hence ID 2 and its name in the message.
    EXPECT_NE(rig.logText().find("cAudioPool::getDecoder: Not loaded data (2 sound2.wav)"),
              std::string::npos);
}

TEST(AudioEngine, ChannelListIsLimitedToTheVoiceCount) {
    AudioRig rig;
    const uint16_t id = rig.addSound(C::CATEGORY_SE, 480, true);
    // The bypassed history lets one sound fill the list within a single frame. The next play is
    // refused, and no older channel is ended for it.
    for (int i = 0; i < 256; ++i) ASSERT_NE(rig.audio->play(&rig.pool, id, param()), nullptr) << i;
    EXPECT_EQ(rig.audio->play(&rig.pool, id, param()), nullptr);
}

TEST(AudioEngine, StopAllPauseAllAndResumeAll) {
    AudioRig rig;
    C* bgm = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_BGM, 48000, true), param());
    C* se = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_SE, 48000, true), param());
    C* env = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_ENV, 48000, true), param());
    ASSERT_TRUE(bgm && se && env);
    // Serials are needed because the BGM and ENV channels end in the middle of the test and their
    // pointers go with them.
    const int32_t serials[3] = {bgm->getSerial(), se->getSerial(), env->getSerial()};
    rig.frame();

    // The second argument is a set of categories to leave out, and 0 leaves out none. A fade of
    // ten frames is complete on the eleventh update.
    rig.audio->pauseAll(10, 0);
    rig.frames(11);
    for (C* c : {bgm, se, env}) EXPECT_EQ(c->mChannelState.load(), C::CH_PAUSED);
    // Pausing goes further than silence: the source voice itself is halted, and resuming must
    // start it again.
    EXPECT_FALSE(static_cast<Vx::cAudioVoiceXA2*>(se->getVoice())->getSourceVoice()->isRunning());
    rig.audio->resumeAll(5, 1);  // BGM stays paused
    rig.frames(6);
    EXPECT_EQ(bgm->mChannelState.load(), C::CH_PAUSED);
    EXPECT_EQ(se->mChannelState.load(), C::CH_PLAYING);
    EXPECT_FLOAT_EQ(se->mPauseGain, 1.0f);
    EXPECT_TRUE(static_cast<Vx::cAudioVoiceXA2*>(se->getVoice())->getSourceVoice()->isRunning());

    // A paused channel stopped with a fade plays again and ends after the fade.
    rig.audio->stop(serials[0], 10);
    EXPECT_EQ(bgm->mChannelState.load(), C::CH_PLAYING);
    rig.frames(9);
    EXPECT_NE(rig.audio->findChannel(serials[0]), nullptr);
    rig.frames(2);
    EXPECT_EQ(rig.audio->findChannel(serials[0]), nullptr);

    // All bits set: ENV still fades.
    rig.audio->stopAll(30, 7);
    rig.frames(31);
    EXPECT_NE(rig.audio->findChannel(serials[1]), nullptr);
    EXPECT_EQ(rig.audio->findChannel(serials[2]), nullptr);

    se->mTag = 5;
    // Without a fade the channel can no longer be found right after the call, with no frame in
    // between.
    rig.audio->stopByTag(5, 0);
    EXPECT_EQ(rig.audio->findChannel(serials[1]), nullptr);
}

// Output matrices: rows are speakers, entries [row * channels + channel].
TEST(AudioChannel, OutputMatrix) {
    struct Case {
        const char* name;
        int bus;
        uint16_t channels;
        float pan;
        float balance;
        bool centreFixed;
        std::vector<std::pair<int, float>> entries;  // index, value; the rest 0
    };
    // The index is row times sound channels plus channel. For stereo on eight speakers, 11 is row
    // 5, channel 1; rows 2 and 3 stay silent there. A centred pan gives each side 0.5. With the
    // centre fixed the fronts get 0.3 each and the centre 1, whatever the pan. A balance of 0.5
    // halves the rear rows from 0.5 to 0.25, and -0.5 does the same to the front rows.
    const std::vector<Case> cases = {
        {"mono left on stereo", 2, 1, -1.0f, 0.0f, false, {{0, 1.0f}}},
        {"stereo on 7.1",
         8,
         2,
         0.0f,
         0.0f,
         false,
         {{0, 0.5f}, {3, 0.5f}, {8, 0.5f}, {11, 0.5f}, {12, 0.5f}, {15, 0.5f}}},
        {"centre fixed on 5.1", 6, 1, 0.5f, 0.0f, true, {{0, 0.3f}, {1, 0.3f}, {2, 1.0f}}},
        {"balance to the rear on 4", 4, 1, 0.0f, 0.5f, false, {{0, 0.5f}, {1, 0.5f}, {2, 0.25f}, {3, 0.25f}}},
        {"balance to the front on 4",
         4,
         1,
         0.0f,
         -0.5f,
         false,
         {{0, 0.25f}, {1, 0.25f}, {2, 0.5f}, {3, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioRig rig(c.bus);
        const uint16_t id = rig.addSound(C::CATEGORY_SE, 48000, true, 0, c.channels);
        C* channel = rig.audio->play(
            &rig.pool, id,
            param(0, P::FLAG_NO_HISTORY | (c.centreFixed ? uint32_t{P::FLAG_CENTER_FIXED} : 0u)));
        ASSERT_NE(channel, nullptr);
        // Fades of zero frames apply at once, so the matrices can be read without running a frame.
        channel->setBalance(c.balance, 0);
        channel->setPan(c.pan, 0);
        // Sixteen cells are the size of the voice's matrix and hold the largest shape here, two
        // channels on eight speakers. Unlisted cells are expected to be 0.
        std::vector<float> expected(16, 0.0f);
        for (auto [index, value] : c.entries) expected[static_cast<size_t>(index)] = value;
        const auto& matrix = static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice())->getMatrix();
        for (size_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(matrix[i], expected[i]) << i;
        // The mixer's copy has just the cells of this shape, so it is read into a buffer of that
        // size and not into the sixteen.
        std::vector<float> pushed(static_cast<size_t>(c.channels * c.bus));
        static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice())
            ->getSourceVoice()
            ->getOutputMatrix(pushed.data());
        for (size_t i = 0; i < pushed.size(); ++i) EXPECT_FLOAT_EQ(pushed[i], expected[i]) << i;
    }
}

// The voice rebuilds only the cells a matrix of the same shape writes; a matrix of another
// shape, or one set whole by the field, must leave no cell of its own behind.
TEST(AudioChannel, KeptMatrixHasNoCellsLeftFromAnotherShape) {
    AudioRig rig(4);
    const uint16_t stereoId = rig.addSound(C::CATEGORY_SE, 48000, true, 0, 2);
    const uint16_t monoId = rig.addSound(C::CATEGORY_SE, 48000, true, 0, 1);
    C* channel = rig.audio->play(&rig.pool, stereoId, param());
    ASSERT_NE(channel, nullptr);
    auto* voice = static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice());
    // The two decoders supply only their channel counts to the matrix calls below. The voice
    // itself belongs to the stereo sound throughout.
    const Vx::iAudioDecoder* stereo = channel->getDecoder();
    const Vx::iAudioDecoder* mono = rig.pool.getDecoder(monoId);
    // The first two gains go to the front rows and the last two to the rear ones; the third
    // reaches no cell on this bus. For stereo the cells are 0, 3, 4 and 7, which are rows 0 to 3
    // with the channels taking turns, and for mono they are 0 to 3.
    const Vx::nAudio::OUTPUT_GAINS_T gains{0.1f, 0.2f, 0.0f, 0.3f, 0.4f};
    std::array<float, 16> foreign;
    foreign.fill(1.0f);
    struct Step {
        const char* name;
        std::function<void()> run;
        std::vector<std::pair<int, float>> cells;
    };
    // The order matters, since each step must clear what the one before it left. Going from stereo
    // to mono, cells 4 and 7 have to return to 0, and going back, cells 1 and 2.
    const std::vector<Step> steps = {
        {"stereo on 4",
         [&] { voice->setOutputMatrix(stereo, gains); },
         {{0, 0.1f}, {3, 0.2f}, {4, 0.3f}, {7, 0.4f}}},
        {"mono on 4",
         [&] { voice->setOutputMatrix(mono, gains); },
         {{0, 0.1f}, {1, 0.2f}, {2, 0.3f}, {3, 0.4f}}},
        {"stereo again",
         [&] { voice->setOutputMatrix(stereo, gains); },
         {{0, 0.1f}, {3, 0.2f}, {4, 0.3f}, {7, 0.4f}}},
        {"the field's whole matrix, then the pan",
         [&] {
             // This matrix has the very shape of the sound but is filled everywhere, so comparing
             // shapes alone would miss that the other cells need clearing.
             voice->setMatrix(2, 4, foreign);
             channel->setPan(0.0f, 0);
         },
         {{0, 0.5f}, {3, 0.5f}, {4, 0.5f}, {7, 0.5f}}},
        {"a pan fade's update",
         [&] {
             // The first update shows the start of the fade, pan -1, so both left cells hold 1 and
             // the right ones 0.
             channel->startPanFade(-1.0f, 1.0f, 2);
             rig.frame();
         },
         {{0, 1.0f}, {4, 1.0f}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        std::array<float, 16> expected{};
        for (auto [index, value] : step.cells) expected[static_cast<size_t>(index)] = value;
        // All sixteen cells are compared, so a leftover outside the current shape fails the step
        // too.
        EXPECT_EQ(voice->getMatrix(), expected);
    }
}

// On a stereo bus a frame rewrites only the two gain cells of a matrix that already has the
// sound's shape; after the field set the whole matrix, the first frame rebuilds it.
TEST(AudioChannel, StereoBusFramesLeaveNoCellsOfTheFieldsMatrix) {
    struct Case {
        const char* name;
        uint16_t channels;
        size_t leftCell, rightCell;
    };
    // The right gain sits in row 1: cell 1 with one sound channel, cell 3 with two.
    for (const Case& c : {Case{"mono", 1, 0, 1}, Case{"stereo", 2, 0, 3}}) {
        SCOPED_TRACE(c.name);
        AudioRig rig(2);
        C* channel =
            rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_SE, 48000, true, 0, c.channels), param());
        ASSERT_NE(channel, nullptr);
        // Gives the voice a matrix of the sound's shape first, so that the foreign one below
        // replaces a matrix the frames would otherwise only touch in two cells.
        rig.frame();
        Vx::cAudioVoiceXA2& voice = *static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice());
        std::array<float, 16> foreign;
        foreign.fill(1.0f);
        voice.setMatrix(c.channels, 2, foreign);
        channel->startPanFade(-1.0f, 1.0f, 2);
        // Pan -1 on the first frame, 0 on the second, 1 on the third.
        struct Gains {
            float left, right;
        };
        for (const Gains& g : {Gains{1.0f, 0.0f}, Gains{0.5f, 0.5f}, Gains{0.0f, 1.0f}}) {
            SCOPED_TRACE(g.right);
            rig.frame();
            std::array<float, 16> expected{};
            expected[c.leftCell] = g.left;
            expected[c.rightCell] = g.right;
            EXPECT_EQ(voice.getMatrix(), expected);
            // The mixer fills two cells for mono and four for stereo; the rest of the zeroed array
            // then matches the zeros expected there.
            std::array<float, 16> pushed{};
            voice.getSourceVoice()->getOutputMatrix(pushed.data());
            EXPECT_EQ(pushed, expected);
        }
    }
}

TEST(AudioChannel, OutputLimitAndWidePanAreRefused) {
    AudioRig rig(6);
    // Three sound channels on six speakers need 18 cells, more than the 16 a voice's matrix holds.
    const uint16_t id = rig.addSound(C::CATEGORY_SE, 48000, true, 0, 3);
    C* channel = rig.audio->play(&rig.pool, id, param());
    ASSERT_NE(channel, nullptr);
    auto* voice = static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice());
    const auto before = voice->getMatrix();
    voice->setOutputMatrix(channel->getDecoder(), {1, 1, 1, 1, 1});
    // The refusal comes before anything is written, so the old matrix stays whole.
    EXPECT_EQ(voice->getMatrix(), before);
    EXPECT_NE(rig.logText().find("cAudioVoiceXA2::setOutputMatrix: 出力限界 (In:3, Out:6, Max:16)"),
              std::string::npos);
    channel->setPan(-1.0f, 0);
    // The channel's pan is refused as well and keeps its old value, so pan and matrix still agree.
    EXPECT_FLOAT_EQ(channel->mPan.mCurrent, 0.0f);
}

TEST(AudioChannel, EffectiveVolume) {
    struct Case {
        const char* name;
        uint8_t category;
        int32_t bgm, se, master;
        float pauseGain;
        float expected;
        // Gains the game's fades set while the channel plays (SE and master).
        float seGain = 1.0f, masterGain = 1.0f;
    };
    // Each result is the channel's 0.8 times the factors that apply. BGM at 50 under a master of
    // 80 gives 0.8 * 0.5 * 0.8 = 0.32. In the third row the SE level of 50 takes no part, 0.8 *
    // 0.8 = 0.64, while the SE gain does: 0.8 * 0.25 = 0.2. Master level and master gain multiply,
    // 0.8 * 0.5 * 0.5 = 0.2.
    for (const Case& c :
         {Case{"full levels", C::CATEGORY_SE, 100, 100, 100, 1.0f, 0.8f},
          Case{"BGM 50, master 80", C::CATEGORY_BGM, 50, 100, 80, 1.0f, 0.32f},
          Case{"SE under master 80", C::CATEGORY_SE, 50, 100, 80, 1.0f, 0.64f},
          Case{"pause gain halves", C::CATEGORY_SE, 100, 100, 100, 0.5f, 0.4f},
          Case{"ENV takes the master only", C::CATEGORY_ENV, 0, 0, 50, 1.0f, 0.4f},
          Case{"SE gain while playing", C::CATEGORY_SE, 100, 100, 100, 1.0f, 0.2f, 0.25f},
          Case{"master gain while playing", C::CATEGORY_BGM, 100, 100, 50, 1.0f, 0.2f, 1.0f, 0.5f},
          Case{"ENV takes the master gain", C::CATEGORY_ENV, 100, 100, 100, 1.0f, 0.4f, 0.0f, 0.5f}}) {
        SCOPED_TRACE(c.name);
        AudioRig rig;
        Vx::cAudioVolume& volume = *rig.audio->getVolume();
        volume.setLevel(Vx::cAudioVolume::SLOT_BGM, c.bgm);
        volume.setLevel(Vx::cAudioVolume::SLOT_SE, c.se);
        volume.setLevel(Vx::cAudioVolume::SLOT_MASTER, c.master);
        C* channel = rig.audio->play(&rig.pool, rig.addSound(c.category, 48000, true), param());
        ASSERT_NE(channel, nullptr);
        channel->setVolume(0.8f, 0);
        channel->mPauseGain = c.pauseGain;
        // Set after the play, so the factors must be read anew when the volume is worked out and
        // not kept from the start of the channel.
        volume.setGain(Vx::cAudioVolume::SLOT_SE, c.seGain);
        volume.setGain(Vx::cAudioVolume::SLOT_MASTER, c.masterGain);
        EXPECT_NEAR(channel->calcVolume(), c.expected, 1e-6f);
        // The next update hands the same volume to the mixer.
        rig.frame();
        EXPECT_NEAR(static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice())->getSourceVoice()->volume(),
                    c.expected, 1e-6f);
    }
}

}  // namespace

namespace {

TEST(AudioVolume, DuckingBlendsFromSourceToTargetPreset) {
    Vx::cAudioVolume volume(4, 100);
    auto target = std::make_unique<Vx::cAudioVolume::cCategoryValue<float>>(4, 1.0f);
    auto source = std::make_unique<Vx::cAudioVolume::cCategoryValue<float>>(4, 1.0f);
    target->set(Vx::cAudioVolume::SLOT_BGM, 0.2f);
    source->set(Vx::cAudioVolume::SLOT_BGM, 0.6f);
    Vx::cAudioVolume::cDucking& ducking = volume.getDucking();
    // The ducking gets plain pointers; the presets stay owned by this test.
    ducking.mTarget = target.get();
    // At blend 0 the result is the source's value, and a missing source counts as 1, so a target
    // alone changes nothing yet.
    EXPECT_FLOAT_EQ(volume.categoryFactor(0), 0.0f * (0.2f - 1.0f) + 1.0f);  // blend at 0, no source
    ducking.mSource = source.get();
    ducking.mBlend.mCurrent = 0.5f;
    // Halfway between the source's 0.6 and the target's 0.2 is 0.4.
    EXPECT_FLOAT_EQ(volume.categoryFactor(0), 0.5f * (0.2f - 0.6f) + 0.6f);
    // Both presets hold 1 for this slot, so the blend leaves it at 1.
    EXPECT_FLOAT_EQ(volume.categoryFactor(1), 1.0f);
    // ENV is never ducked and takes the master alone.
    volume.setLevel(Vx::cAudioVolume::SLOT_MASTER, 50);
    volume.setGain(Vx::cAudioVolume::SLOT_SE, 0.0f);
    // The master at 50 of 100 gives 0.5; the SE gain of 0 just set does not reach this category.
    EXPECT_FLOAT_EQ(volume.categoryFactor(3), 0.5f);
    // Levels are clamped to the full level.
    volume.setLevel(Vx::cAudioVolume::SLOT_SE, 400);
    EXPECT_EQ(volume.getLevel(Vx::cAudioVolume::SLOT_SE), 100u);
}

}  // namespace

namespace {

// The SDL output (its dummy driver in tests) mixes on its own thread: a short sound ends.
TEST(AudioEngine, PlaysToItsEndOnTheSdlDummyDriver) {
    yoha::test::TempDir dir{true};
    Vx::sLogger logger{"AudioSdlTest"};
    auto tasks = std::make_unique<Vx::sTask>(1);
    auto audio = std::make_unique<Vx::sAudio>(Vx::nAudio::SETTING_T{100, 1, 0, 8});
    ASSERT_TRUE(audio->isReady());
    Vx::cAudioPool pool;
    auto entry = std::make_unique<Vx::cAudioDatabase>();
    entry->mCategory = Vx::cAudioChannel::CATEGORY_SE;
    const uint16_t id = pool.addEntry(std::move(entry));
    pool.setDecoder(id, std::make_unique<yoha::test::PcmDecoder>(1, 2400));  // 50 ms
    Vx::cAudioChannel* channel = audio->play(&pool, id);
    ASSERT_NE(channel, nullptr);
    const int32_t serial = channel->getSerial();
    // The mixing runs in real time on another thread, so the loop has to sleep between updates. It
    // gives the 50 ms sound about three seconds before the test fails.
    for (int i = 0; i < 300 && audio->findChannel(serial); ++i) {
        audio->update();
        tasks->updateFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(audio->findChannel(serial), nullptr);
    // The engine goes first, while the task system still exists, and the log is read after both
    // are gone.
    audio.reset();
    tasks.reset();
    EXPECT_EQ(yoha::test::TempDir::read(dir / "AudioSdlTest.log").find("sAudio : API create failed."),
              std::string::npos);
}

}  // namespace

namespace {

// The hooks start as the engine's own (a plain database entry; the file hooks are filled
// by whoever reads sound files), setters replace them, and the listener hook places the
// field's one listener every update.
TEST(AudioEngine, HooksFieldAndDefaultPool) {
    AudioRig rig;
    Vx::sAudio& audio = *rig.audio;
    ASSERT_TRUE(audio.createDatabaseCb());
    const std::unique_ptr<Vx::cAudioDatabase> entry = audio.createDatabaseCb()();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mLoopBegin, 0xFFFFFFFFu);
    EXPECT_FALSE(audio.requestFileCb());
    EXPECT_FALSE(audio.listenerTransformCb());
    if (!audio.openFileCb()) {
        // An empty std::function throws when it is called. The check before it lets the test pass
        // as well when a hook is already in place.
        EXPECT_THROW(audio.openFileCb()(nullptr, "a.ogg", nullptr), std::bad_function_call);
    }

    std::vector<std::string> opened;
    audio.setOpenFileCb([&](Vx::iAudioDecoder*, const std::string& path, Vx::cAudioDatabase*) {
        opened.push_back(path);
        return true;
    });
    audio.setSeekFileCb(
        [](Vx::iAudioDecoder*, int64_t offset, Zarnik::CFilesTypes::ESeekPositionType origin) {
            return origin == Zarnik::CFilesTypes::End && offset > 0 ? int64_t{-1} : int64_t{0};
        });
    EXPECT_TRUE(audio.openFileCb()(nullptr, "b.ogg", nullptr));
    EXPECT_EQ(audio.seekFileCb()(nullptr, 4, Zarnik::CFilesTypes::End), -1);
    EXPECT_EQ(opened, std::vector<std::string>{"b.ogg"});

    ASSERT_EQ(audio.getField()->getListenerCount(), 1u);
    Vx::iAudioListener* listener = audio.getField()->getListener(0);
    listener->mOffset = {0.0f, 2.0f, 0.0f};
    std::vector<uint8_t> asked;
    audio.setListenerTransformCb([&](uint8_t index, const Vx::Vec3& offset) {
        asked.push_back(index);
        Vx::nAudio::LISTENER_TRANSFORM_T t;
        // The listener's offset is carried into the position, so the height of 2 read back below
        // proves that the hook received the offset and that its result was stored.
        t.mPosition = {1.0f, offset.y, 3.0f};
        return t;
    });
    rig.frames(2);
    // Two updates asked once each, for index 0.
    EXPECT_EQ(asked, (std::vector<uint8_t>{0, 0}));
    EXPECT_FLOAT_EQ(listener->mTransform.mPosition.y, 2.0f);

    EXPECT_EQ(audio.getDefaultPool(), nullptr);
    audio.setDefaultPool(&rig.pool);
    EXPECT_EQ(audio.getDefaultPool(), &rig.pool);
    EXPECT_FALSE(audio.isLfeRedirect());
}

}  // namespace

#include "system/sPause.h"

namespace {

// The cast is not checked at run time, so the channel must be one whose voice has this type.
Vx::cAudioVoiceXA2* voiceOf(const Vx::cAudioChannel* channel) {
    return static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice());
}

// Each fade runs linearly over its frames and its value reaches the voice in the update:
// the middle on the 16th update of a 30-frame fade, the end on the 31st.
TEST(AudioChannel, FadesReachTheVoice) {
    struct Case {
        const char* name;
        int bus;
        // Each case pairs the call that starts a fade with the reader of the value it should push,
        // so one loop can check volume, matrix cells and frequency ratio alike.
        std::function<void(C&)> start;
        std::function<float(Vx::cAudioVoiceXA2&)> pushed;
        float middle;
        float end;
    };
    auto matrixEntry = [](size_t index) {
        return [index](Vx::cAudioVoiceXA2& voice) { return voice.getMatrix()[index]; };
    };
    // The right gain is (1 + pan) / 2: a pan of 0.5 gives 0.75 and -0.5 gives 0.25. A balance
    // towards 1 lowers the rear cells in the same way, from 0.5 through 0.25 to 0, and one towards
    // -1 lowers the front cells.
    const std::vector<Case> cases = {
        {"volume", 2, [](C& c) { c.startVolumeFade(0.0f, 1.0f, 30); },
         [](Vx::cAudioVoiceXA2& v) { return v.getSourceVoice()->volume(); }, 0.5f, 1.0f},
        {"volume from the current value", 2, [](C& c) { c.setVolume(0.0f, 30); },
         [](Vx::cAudioVoiceXA2& v) { return v.getSourceVoice()->volume(); }, 0.5f, 0.0f},
        {"pan to the right (right gain)", 2, [](C& c) { c.setPan(1.0f, 30); }, matrixEntry(1), 0.75f, 1.0f},
        {"pan to the left (right gain)", 2, [](C& c) { c.startPanFade(0.0f, -1.0f, 30); }, matrixEntry(1),
         0.25f, 0.0f},
        {"balance to the front (rear left gain)", 4, [](C& c) { c.setBalance(1.0f, 30); }, matrixEntry(2),
         0.25f, 0.0f},
        {"balance to the rear (front left gain)", 4, [](C& c) { c.startBalanceFade(0.0f, -1.0f, 30); },
         matrixEntry(0), 0.25f, 0.0f},
        {"pitch", 2, [](C& c) { c.startPitchFade(1.0f, 2.0f, 30); },
         [](Vx::cAudioVoiceXA2& v) { return v.getSourceVoice()->frequencyRatio(); }, 1.5f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioRig rig(c.bus);
        C* channel = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_SE, 48000, true), param());
        ASSERT_NE(channel, nullptr);
        c.start(*channel);
        rig.frames(16);
        EXPECT_NEAR(c.pushed(*voiceOf(channel)), c.middle, 1e-5f);
        // Sixteen and fifteen make the 31st update, which shows the end value. The one after it
        // checks that the value then stays.
        rig.frames(15);
        EXPECT_NEAR(c.pushed(*voiceOf(channel)), c.end, 1e-5f);
        rig.frame();
        EXPECT_NEAR(c.pushed(*voiceOf(channel)), c.end, 1e-5f);
    }
}

// An update hands volume, matrix and ratio to the mixer together, the matrix widened to a
// bus with more channels than the engine mixes for; while a voice holds its pushes nothing
// reaches the mixer, and outside an update a setter reaches it at once.
TEST(AudioChannel, UpdateHandsItsSettingsToTheMixerTogether) {
    AudioRig rig(6, {100, 1, 1, 8});  // stereo only on a six-channel bus
    C* channel = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_SE, 48000, true, 0, 2), param());
    ASSERT_NE(channel, nullptr);
    channel->startVolumeFade(0.0f, 1.0f, 30);
    channel->setPan(1.0f, 30);
    channel->startPitchFade(1.0f, 2.0f, 30);
    rig.frames(16);
    Vx::cAudioVoiceXA2& voice = *voiceOf(channel);
    platform::SourceVoice& source = *voice.getSourceVoice();
    EXPECT_NEAR(source.volume(), 0.5f, 1e-5f);
    EXPECT_NEAR(source.frequencyRatio(), 1.5f, 1e-5f);
    std::array<float, 12> pushed{};
    source.getOutputMatrix(pushed.data());
    // Six rows of two channels. The pan of 0.5 puts 0.25 in cell 0 and 0.75 in cell 3, and the
    // rows beyond the two speakers the engine mixes for are filled with zeros.
    const std::array<float, 12> widened = {0.25f, 0.0f, 0.0f, 0.75f, 0.0f, 0.0f,
                                           0.0f,  0.0f, 0.0f, 0.0f,  0.0f, 0.0f};
    for (size_t i = 0; i < pushed.size(); ++i) EXPECT_NEAR(pushed[i], widened[i], 1e-5f) << i;

    // Between hold and release the voice only remembers what is set. The source keeps the old
    // volume and ratio until the release hands over the new ones.
    voice.holdPushes();
    voice.setVolume(0.25f);
    voice.setFrequencyRatio(0.5f);
    EXPECT_NEAR(source.volume(), 0.5f, 1e-5f);
    EXPECT_NEAR(source.frequencyRatio(), 1.5f, 1e-5f);
    voice.releasePushes();
    EXPECT_FLOAT_EQ(source.volume(), 0.25f);
    EXPECT_FLOAT_EQ(source.frequencyRatio(), 0.5f);

    // No update is running and no hold is in place from here on, so each setter is checked right
    // after its call.
    channel->setPitch(1.25f);
    EXPECT_FLOAT_EQ(source.frequencyRatio(), 1.25f);
    channel->setVolume(0.75f, 0);
    EXPECT_FLOAT_EQ(source.volume(), 0.75f);
    channel->setPan(-1.0f, 0);
    source.getOutputMatrix(pushed.data());
    EXPECT_FLOAT_EQ(pushed[0], 1.0f);
    EXPECT_FLOAT_EQ(pushed[3], 0.0f);
}

TEST(AudioChannel, FadeEndsAreClampedAndEqualEndsStop) {
    AudioRig rig;
    C* channel = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_SE, 48000, true), param());
    ASSERT_NE(channel, nullptr);

    // The ends are brought into the range of the value before the fade starts: 0 to 1 for volume,
    // -1 to 1 for pan.
    channel->startVolumeFade(-1.0f, 2.0f, 10);
    EXPECT_FLOAT_EQ(channel->mVolume.mStart, 0.0f);
    EXPECT_FLOAT_EQ(channel->mVolume.mEnd, 1.0f);
    channel->startPanFade(-3.0f, 3.0f, 10);
    EXPECT_FLOAT_EQ(channel->mPan.mStart, -1.0f);
    EXPECT_FLOAT_EQ(channel->mPan.mEnd, 1.0f);
    // Equal ends leave nothing to ease, so the fade is not active and the value stands at once.
    channel->startBalanceFade(0.5f, 0.5f, 10);
    EXPECT_FALSE(channel->mBalance.isActive());
    EXPECT_FLOAT_EQ(channel->mBalance.mCurrent, 0.5f);
    // Pitch ends are only raised to 0.01: both below it are equal, so the easing stops.
    channel->startPitchFade(0.0f, -2.0f, 10);
    EXPECT_FALSE(channel->mPitch.isActive());
    EXPECT_FLOAT_EQ(channel->mPitch.mCurrent, 0.01f);
    rig.frame();
    EXPECT_FLOAT_EQ(voiceOf(channel)->getSourceVoice()->frequencyRatio(), 0.01f);
    // Setting the pitch directly limits it at the top as well, here from 3 to 2.
    channel->setPitch(3.0f);
    EXPECT_FLOAT_EQ(channel->mPitch.mCurrent, 2.0f);
    EXPECT_FLOAT_EQ(voiceOf(channel)->getSourceVoice()->frequencyRatio(), 2.0f);

    // An ended channel ignores them all.
    channel->stop(0);
    channel->setVolume(0.3f, 0);
    channel->startPitchFade(1.0f, 1.5f, 10);
    channel->setBalance(-1.0f, 0);
    EXPECT_FALSE(channel->mPitch.isActive());
    EXPECT_FLOAT_EQ(channel->mBalance.mCurrent, 0.5f);
    EXPECT_NE(channel->mVolume.mCurrent, 0.3f);
}

// The game's pause works on the playing channels: BGM drops to half, the rest fade out
// over 15 frames and their voices stop; resuming brings both back.
TEST(AudioEngine, GamePauseFadesThePlayingChannels) {
    AudioRig rig;
    C* bgm = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_BGM, 48000, true), param());
    C* se = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_SE, 48000, true), param());
    C* voice = rig.audio->play(&rig.pool, rig.addSound(C::CATEGORY_VOICE, 48000, true), param());
    ASSERT_TRUE(bgm && se && voice);
    rig.frame();
    Vx::sPause pause;

    pause.pause();
    rig.frames(8);
    // The pause gain has moved eight of its fifteen steps by the eighth update, which leaves about
    // 0.467. It moves one update earlier than the channel's own fades, which are halfway only on
    // the 16th of 30.
    EXPECT_NEAR(voiceOf(se)->getSourceVoice()->volume(), 1.0f - 8.0f / 15.0f, 1e-5f);
    // Sixteen updates in total are one more than the fade's fifteen, so the voices of the faded
    // channels have been halted by now.
    rig.frames(8);
    EXPECT_NEAR(voiceOf(bgm)->getSourceVoice()->volume(), 0.5f, 1e-5f);
    EXPECT_EQ(bgm->mChannelState.load(), C::CH_PLAYING);
    for (C* c : {se, voice}) {
        EXPECT_EQ(c->mChannelState.load(), C::CH_PAUSED);
        EXPECT_FALSE(voiceOf(c)->getSourceVoice()->isRunning());
    }
    // BGM is only lowered, so its voice must keep running through the pause.
    EXPECT_TRUE(voiceOf(bgm)->getSourceVoice()->isRunning());

    pause.resume();
    EXPECT_FALSE(pause.isPaused());
    // Sixteen updates again cover the whole way back. Volume, state and running voice are checked
    // together, since a channel could be marked as playing while its voice still stands.
    rig.frames(16);
    for (C* c : {bgm, se, voice}) {
        EXPECT_EQ(c->mChannelState.load(), C::CH_PLAYING);
        EXPECT_TRUE(voiceOf(c)->getSourceVoice()->isRunning());
        EXPECT_NEAR(voiceOf(c)->getSourceVoice()->volume(), 1.0f, 1e-5f);
    }
}

}  // namespace
