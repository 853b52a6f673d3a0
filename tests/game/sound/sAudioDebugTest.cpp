#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameAudioSupport.h"
#include "audio/cAudioChannelStream.h"
#include "framework/audio/AudioTestSupport.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "sound/sAudio.h"
#include "system/sTimer.h"

namespace {

// A channel the overlay can read without playing: serial, emitter and decoder set directly.
class ShownChannel : public Vx::cAudioChannelStream {
public:
    explicit ShownChannel(bool stream) : mbStream(stream) {}
    bool isStream() const override { return mbStream; }
    void setSerial(int32_t serial) { mSerial = serial; }
    void setSoundId(uint16_t id) { mSoundId = id; }
    void setDecoder(Vx::iAudioDecoder* decoder) { mDecoder = decoder; }
    // The position is written to the last-position field by hand because no engine update runs in
    // these tests to work it out from an attachment.
    void place(const Vx::Vec3& position, uint8_t listener) {
        mEmitter = std::make_unique<Vx::nAudio::EMITTER_T>();
        mEmitter->mListener = listener;
        mLastPosition = position;
    }

    bool mbStream;
};

class sAudioDebug : public ::testing::Test {
protected:
    // The engine's list holds raw pointers into mChannels. Members are destroyed in reverse order,
    // so mChannels goes before mRig, and without this clear the engine would be torn down with
    // dangling channels.
    ~sAudioDebug() override { mRig.audio->getChannels().clear(); }

    // Sound ids follow the order of adding, starting at 100. The size is read after the push,
    // hence the minus one: the first channel gets 100 and the seventeenth 116.
    ShownChannel& add(bool stream = false, uint8_t state = Vx::cAudioChannel::CH_PLAYING) {
        mChannels.push_back(std::make_unique<ShownChannel>(stream));
        ShownChannel& channel = *mChannels.back();
        channel.mChannelState = state;
        channel.setSoundId(static_cast<uint16_t>(100 + mChannels.size() - 1));
        mRig.audio->getChannels().push_back(&channel);
        return channel;
    }
    std::vector<Vx::sPrint::COMMAND_T> texts() const { return mPrint.getCommands(); }
    // Picks the rectangles out of the mixed queue by their dynamic type and copies them, keeping
    // the queue order, which the tests rely on when they index the result.
    std::vector<Vx::cPrim2Rect> rects() const {
        std::vector<Vx::cPrim2Rect> found;
        for (const auto& q : mPrim.getQueued()) {
            if (const auto* rect = dynamic_cast<const Vx::cPrim2Rect*>(q.mpPrim)) found.push_back(*rect);
        }
        return found;
    }
    // Covers every queued primitive, not just rectangles, so an index here matches one in rects()
    // only while nothing else is queued before it.
    std::vector<uint32_t> priorities() const {
        std::vector<uint32_t> found;
        for (const auto& q : mPrim.getQueued()) found.push_back(q.mPriority);
        return found;
    }

    yoha::test::GameAudioRig mRig;
    Vx::sPrint mPrint;
    Vx::sPrim mPrim;
    std::vector<std::unique_ptr<ShownChannel>> mChannels;
};

TEST_F(sAudioDebug, NoChannelsShowTheHeaderOverTwoColumnsAndNoStreams) {
    mRig.front->drawDebug();
    const auto commands = texts();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].mText, "[AUDIO CHANNEL]   0ch\n");
    EXPECT_EQ(commands[0].mX, 960);
    EXPECT_EQ(commands[0].mY, 32);
    EXPECT_EQ(commands[0].mColor, 0xFFA0FFA0u);
    const auto background = rects();
    // The box starts 4 pixels left of and above the text. Its width is two columns of 160, and its
    // height is 17 lines of 16 (the header and 16 rows) plus 4 pixels at both ends: 272 + 8 = 280.
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0].mX, 956.0f);
    EXPECT_EQ(background[0].mY, 28.0f);
    EXPECT_EQ(background[0].mWidth, 320.0f);
    EXPECT_EQ(background[0].mHeight, 280.0f);
    EXPECT_EQ(priorities()[0], 4u);
}

TEST_F(sAudioDebug, MarksColoursAndBarsFollowTheChannelState) {
    add(false, Vx::cAudioChannel::CH_STARTING);
    ShownChannel& playing = add(false, Vx::cAudioChannel::CH_PLAYING);
    playing.mStopGain = 0.5f;  // fading out
    playing.mPitch.setValue(1.5f);
    add(true, Vx::cAudioChannel::CH_PAUSED);
    add(false, Vx::cAudioChannel::CH_ENDED);
    mRig.front->drawDebug();
    const auto commands = texts();
    // At least five, not exactly: the header and four rows, while the stream among them also adds
    // text to the stream panel.
    ASSERT_GE(commands.size(), 5u);
    const struct {
        std::string text;
        uint32_t color;
        int16_t y;
    } expected[] = {{"-00 100\n", 0xFF7F7F7Fu, 48},
                    {"+01 101\n", 0xFFFFFFFFu, 64},
                    {"=02 102\n", 0xFF7F7F00u, 80},
                    {"|03 103\n", 0xFF7F7F7Fu, 96}};
    // Command 0 is the header, so channel i is command i + 1.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(commands[i + 1].mText, expected[i].text);
        EXPECT_EQ(commands[i + 1].mColor, expected[i].color);
        EXPECT_EQ(commands[i + 1].mY, expected[i].y);
    }
    // The playing channel's rectangles: background, then volume, pan, front/rear, pitch.
    const auto all = rects();
    // Row 1 covers y 64 up to but not including 80. The half-open test on y leaves out the
    // neighbouring rows and the background, which starts at y 28.
    std::vector<Vx::cPrim2Rect> second;
    for (const auto& r : all) {
        if (r.mY >= 72.0f - 8.0f && r.mY < 72.0f + 8.0f && r.mX >= 960.0f) second.push_back(r);
    }
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].mX, 1024.0f);
    EXPECT_FLOAT_EQ(second[0].mWidth, 44.0f);
    EXPECT_EQ(second[0].mColor.value, 0xC000FF00u);
    EXPECT_EQ(second[1].mX, 1067.0f);
    EXPECT_EQ(second[1].mColor.value, 0xC0FFFF00u);
    EXPECT_EQ(second[2].mColor.value, 0xC0FF00FFu);
    EXPECT_FLOAT_EQ(second[3].mWidth, 22.0f);
    EXPECT_EQ(second[3].mColor.value, 0xC0FF0000u);
    // The paused one's volume bar is grey.
    bool greyBar = false;
    for (const auto& r : all) greyBar |= r.mY == 84.0f && r.mColor.value == 0x80404040u && r.mHeight == 3.0f;
    EXPECT_TRUE(greyBar);
}

TEST_F(sAudioDebug, SeventeenthChannelOpensASecondColumn) {
    for (int i = 0; i < 17; ++i) add();
    mRig.front->drawDebug();
    const auto commands = texts();
    ASSERT_EQ(commands.size(), 18u);
    // Commands 1 to 16 fill the first column, down to y 48 + 15 * 16 = 288. The next one returns
    // to y 48, one column of 160 further right.
    EXPECT_EQ(commands[16].mX, 960);
    EXPECT_EQ(commands[17].mText, "+16 116\n");
    EXPECT_EQ(commands[17].mX, 1120);
    EXPECT_EQ(commands[17].mY, 48);
}

TEST_F(sAudioDebug, SelectedChannelPulsesAndPositionedChannelsShowACross) {
    Vx::sTimer timer;
    timer.mFrameCount = 14;  // (14 + 1) x 6 degrees: the pulse's peak
    ShownChannel& selected = add();
    selected.setSerial(42);
    selected.place({1, 2, 3}, 0);
    ShownChannel& other = add();
    other.place({4, 5, 6}, 1);
    mRig.front->setDebugSerial(42);
    mRig.front->drawDebug();
    bool pulse = false;
    for (const auto& r : rects()) {
        // The highlight is recognised by its size, one column by one row. The flag makes the test
        // fail if no such rectangle was queued, as the checks inside would then not run.
        if (r.mWidth == 160.0f && r.mHeight == 16.0f) {
            EXPECT_EQ(r.mColor.value, 0x8000FF00u);
            EXPECT_EQ(r.mY, 48.0f);
            pulse = true;
        }
    }
    EXPECT_TRUE(pulse);
    // Pairs each cross's centre with the camera mask of its queue entry. The second channel
    // belongs to listener 1, which gives mask 1.
    std::vector<std::pair<Vx::Vec3, uint32_t>> crosses;
    for (const auto& q : mPrim.getQueued()) {
        if (const auto* cross = dynamic_cast<const Vx::cPrimCross*>(q.mpPrim)) {
            EXPECT_EQ(cross->mSize, 50.0f);
            EXPECT_EQ(cross->mColor.value, 0xFFFFFF00u);
            crosses.emplace_back(cross->mCenter, q.mCameraMask);
        }
    }
    ASSERT_EQ(crosses.size(), 2u);
    EXPECT_EQ(crosses[0].first, Vx::Vec3(1, 2, 3));
    EXPECT_EQ(crosses[1].second, 1u);
}

TEST_F(sAudioDebug, StreamPanelShowsDurationAndLoopPointsInMinutes) {
    yoha::test::PcmDecoder decoder(1, 16, 44100);
    // 95 seconds show as 1:35. The loop end of 441000 samples at 44100 a second is 0:10, and the
    // loop begin of all ones shows as dashes.
    decoder.mDuration = 95.0f;
    ShownChannel& stream = add(true);
    stream.setDecoder(&decoder);
    stream.mLoopBegin = 0xFFFFFFFFu;
    stream.mLoopEnd = 441000;
    stream.mLoopCount = 2;
    stream.mVolume.setValue(0.5f);
    // This stream has no decoder, so its times come out as dashes.
    add(true, Vx::cAudioChannel::CH_ENDED);
    mRig.front->drawDebug();
    std::string panel;
    for (const auto& c : texts()) {
        // The channel list's background ends at y 28 + 280 = 308, so this limit keeps just the
        // stream panel's text.
        if (c.mY >= 312) panel += c.mText;
    }
    EXPECT_NE(panel.find("[STREAM]\n+00 0     0:00/1:35 [-:--~0:10] CB0 L2\n"), std::string::npos) << panel;
    EXPECT_NE(panel.find("|01 0     -:--/-:-- [-:--~-:--] L0\n"), std::string::npos) << panel;
    // The half-volume stream's bars left of its line.
    bool green = false;
    for (const auto& r : rects())
        green |= r.mColor.value == 0xFF00FF00u && r.mWidth == 32.0f && r.mX == 888.0f;
    EXPECT_TRUE(green);
}

}  // namespace
