/*
 * Drives the audio option of a model with one-unit updates and checks when its play hook fires, at
 * the first update and then on multiples of the interval drawn from its range. Sounds started by
 * the hook run on a null-output engine, so reset and disabling can be checked by looking their
 * serials up. Further tests read and write the option's keys and clone it. The hook is static and
 * shared by every option, so the fixture installs it before each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/cModelOptionAudio.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/model/ModelOptionTestSupport.h"

namespace {

using namespace yoha::test;
using Vx::cModelOptionAudio;
using yoha::tools::audioOption;

// The engine on a null output with one looping sound, and the hook a game installs: each
// play starts that sound and keeps its serial in the option; the elapsed time of every play
// is recorded.
class ModelOptionAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSound = mRig.addSound(Vx::cAudioChannel::CATEGORY_SE, 48000, true);
        cModelOptionAudio::playHook = [this](cModelOptionAudio& option) {
            Vx::cAudioPlayParam param;
            // A repeat of the same sound within a few updates would otherwise be dropped by the
            // engine, and the option would get no serial.
            param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
            if (Vx::cAudioChannel* channel = mRig.audio->play(&mRig.pool, mSound, param))
                option.mSerials.push_back(channel->getSerial());
            // Recorded whether or not the engine gave a channel, so mPlays counts the hook's
            // calls.
            mPlays.push_back(option.mElapsed);
        };
    }
    // The hook captures this fixture, so it must not outlast it.
    void TearDown() override { cModelOptionAudio::playHook = nullptr; }

    // The hash decides whether the option is active at all: with 0 it does nothing, hence the
    // non-zero default.
    std::unique_ptr<cModelOptionAudio> make(const std::string& range, uint32_t hash = 0x1234) {
        return makeOption<cModelOptionAudio>(mOwner, audioOption(hash, range));
    }

    AudioRig mRig;
    uint16_t mSound = 0;
    std::vector<float> mPlays;
    OptionOwnerStub mOwner;
};

// The first play comes at an elapsed time of 1, and later ones count from zero and not from that
// play: with 60 they fall on 60, 120 and 180, not on 61 and 121. An interval of 0 gives the first
// play alone.
TEST_F(ModelOptionAudioTest, PlaysAtTheFirstUpdateThenOnMultiplesOfTheDrawnInterval) {
    struct Case {
        const char* range;
        uint32_t hash;
        int updates;
        std::vector<float> plays;
    };
    const Case cases[] = {
        {"0,0", 0x1234, 200, {1}},
        {"60,60", 0x1234, 200, {1, 60, 120, 180}},
        {"45", 0x1234, 100, {1, 45, 90}},
        {"60,60", 0, 200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // The cases share the fixture, so the plays of the one before must go first.
        mPlays.clear();
        auto option = make(c.range, c.hash);
        EXPECT_EQ(option->isActive(), c.hash != 0);
        for (int i = 0; i < c.updates; ++i) option->update(1.0f);
        EXPECT_EQ(mPlays, c.plays);
    }
}

TEST_F(ModelOptionAudioTest, IntervalDrawnLateCountsFromTheStart) {
    auto option = make("50,50");
    // Sets the option up as if its first play were long past. From 130 the next multiple of 50 is
    // 150, and the 60 updates end at 190, short of 200.
    option->mbFirst = 0;
    option->mElapsed = 130.0f;
    option->mNextInterval = 50;
    for (int i = 0; i < 60; ++i) option->update(1.0f);
    EXPECT_EQ(mPlays, (std::vector<float>{150}));
    // Drawn again at each play, from the range.
    option->mIntervalMin = 7;
    option->mIntervalMax = 7;
    // The interval of 50 was already drawn at the play on 150, so the new range does not bring 200
    // forward; it is used for the draw made at 200, which gives 7.
    for (int i = 0; i < 10; ++i) option->update(1.0f);
    EXPECT_EQ(mPlays, (std::vector<float>{150, 200}));
    EXPECT_EQ(option->mNextInterval, 7u);
}

// While no hook is installed the elapsed time stands still as well, so a hook installed later
// still gets its first play.
TEST_F(ModelOptionAudioTest, WithoutTheHookTheFirstPlayStaysPending) {
    auto option = make("60,60");
    cModelOptionAudio::playHook = nullptr;
    for (int i = 0; i < 100; ++i) option->update(1.0f);
    EXPECT_EQ(option->mbFirst, 1);
    EXPECT_FLOAT_EQ(option->mElapsed, 0.0f);
}

TEST_F(ModelOptionAudioTest, ResetAndDisableStopTheChannels) {
    auto option = make("0,0");
    option->update(1.0f);
    ASSERT_EQ(option->mSerials.size(), 1u);
    const int32_t serial = option->mSerials[0];
    mRig.frames(2);
    ASSERT_NE(mRig.audio->findChannel(serial), nullptr);

    // Besides stopping its channels and forgetting their serials, reset arms the first play again,
    // which the update further down uses.
    option->reset();
    EXPECT_TRUE(option->mSerials.empty());
    EXPECT_EQ(option->mbFirst, 1);
    mRig.frames(3);
    EXPECT_EQ(mRig.audio->findChannel(serial), nullptr);

    option->update(1.0f);
    ASSERT_EQ(option->mSerials.size(), 1u);
    const int32_t again = option->mSerials[0];
    mRig.frames(2);
    option->setEnable(0);
    EXPECT_TRUE(option->mSerials.empty());
    mRig.frames(3);
    EXPECT_EQ(mRig.audio->findChannel(again), nullptr);
    option->update(1.0f);
    // The two plays are the one before the reset and the one after it.
    EXPECT_EQ(mPlays.size(), 2u) << "disabled: no play";
}

TEST_F(ModelOptionAudioTest, ReadsItsKeys) {
    struct Case {
        const char* key;
        const char* text;
        uint32_t intervalMin, intervalMax;
        float volumeMin, volumeMax;
    };
    const Case cases[] = {
        {"mIntervalRange", "10,20", 10, 20, 1, 1},
        {"mIntervalRange", "25", 25, 25, 1, 1},
        {"mIntervalRange", "0x10 3", 16, 3, 1, 1},
        // No number: both kept. (Hexadecimal letters count as digits, so the text avoids a-f.)
        {"mIntervalRange", "", 5, 6, 1, 1},
        {"mIntervalRange", "xyz", 5, 6, 1, 1},
        {"mVolume", "0.5", 5, 6, 0.5f, 0.5f},
        {"mVolume", "0.25,0.75", 5, 6, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        cModelOptionAudio option;
        // 5 and 6 stand for values set earlier, so a row that expects them shows that its text
        // left the interval alone. A single number fills both ends, and the ends are not sorted:
        // "0x10 3" gives 16 and 3.
        option.mIntervalMin = 5;
        option.mIntervalMax = 6;
        option.readJson(picojson::object{{c.key, picojson::value(c.text)}});
        EXPECT_EQ(option.mIntervalMin, c.intervalMin);
        EXPECT_EQ(option.mIntervalMax, c.intervalMax);
        EXPECT_FLOAT_EQ(option.mVolumeMin, c.volumeMin);
        EXPECT_FLOAT_EQ(option.mVolumeMax, c.volumeMax);
    }
}

TEST_F(ModelOptionAudioTest, WritesItsKeysInOrder) {
    yoha::tools::MDL_OPTION_T desc = audioOption(0xABCD, "30,90");
    desc.values.insert(desc.values.end(), {{"mPath", "se/bell.wav"},
                                           {"mVolume", "0.5,1"},
                                           {"mVolumeCurve", "2"},
                                           {"mPitch", "0.9,1.1"},
                                           {"mDecay", "1500"}});
    auto option = makeOption<cModelOptionAudio>(mOwner, desc);
    std::string out;
    option->writeJson(out, 1);
    // The hash comes out in decimal, 0xABCD as 43981, and a whole number in a range is written
    // without a fraction, as in "0.5,1".
    EXPECT_EQ(out,
              "\t\"mPath\"\t: \"se/bell.wav\",\n"
              "\t\"mPathHash\"\t: \"43981\",\n"
              "\t\"mIntervalRange\"\t: \"30,90\",\n"
              "\t\"mVolume\"\t: \"0.5,1\",\n"
              "\t\"mVolumeCurve\"\t: \"2\",\n"
              "\t\"mPitch\"\t: \"0.9,1.1\",\n"
              "\t\"mDecay\"\t: \"1500\",\n");
}

TEST_F(ModelOptionAudioTest, ClonePlaysAtItsOwnFirstUpdate) {
    auto source = make("60,60");
    source->mDecay = 300.0f;
    // Ten updates stay below the interval of 60, so the source has played once, at its first
    // update.
    for (int i = 0; i < 10; ++i) source->update(1.0f);
    ASSERT_EQ(mPlays.size(), 1u);
    // Declared before the copy and so destroyed after it, because the clone's attachment points at
    // this owner's matrix.
    OptionOwnerStub other;
    std::unique_ptr<Vx::iModelOption> copy(source->clone(&other));
    auto* clone = dynamic_cast<cModelOptionAudio*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->mSerials.empty());
    EXPECT_EQ(clone->mIntervalMax, 60u);
    EXPECT_FLOAT_EQ(clone->mDecay, 300.0f);
    EXPECT_EQ(clone->mAttachment.getTargetMatrix(), &other.mMatrix);
    clone->update(1.0f);
    // The clone copies the settings but neither the serials nor the clock: its play is recorded at
    // 1, where a copied clock would give 11.
    EXPECT_EQ(mPlays, (std::vector<float>{1, 1}));
    clone->reset();
    source->reset();
}

}  // namespace
