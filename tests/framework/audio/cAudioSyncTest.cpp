/*
 * Starts three looping tracks as one set and reads their channel volumes back through the serials
 * the set keeps. One track is selected and audible while the others run on almost or fully silent,
 * and a new selection cross-fades between them. The tests also cover replacing a playing set,
 * stopping it with and without a fade, and tracks that cannot start. Time moves only through the
 * rig's frames, so each fade is checked after a known number of updates.
 */
#include "audio/cAudioSync.h"

#include <gtest/gtest.h>

#include <vector>

#include "AudioTestSupport.h"

namespace {

using yoha::test::AudioRig;
using C = Vx::cAudioChannel;

struct SyncRig : AudioRig {
    SyncRig() {
        for (int i = 0; i < 3; ++i) {
            const uint16_t id = addSound(C::CATEGORY_BGM, 48000, true);
            Vx::cAudioSync::TRACK_T track;
            track.mPool = &pool;
            track.mId = id;
            tracks.push_back(track);
        }
    }
    // The values follow the order of the serials, so with every track started the index is the
    // track's number. A serial whose channel is gone gives -1, which no volume can be.
    std::vector<float> volumes() {
        std::vector<float> out;
        for (const int32_t serial : sync.getSerials()) {
            const C* channel = audio->findChannel(serial);
            out.push_back(channel ? channel->mVolume.mCurrent : -1.0f);
        }
        return out;
    }
    std::vector<Vx::cAudioSync::TRACK_T> tracks;
    // As a member of the derived rig it is destroyed before the base's engine and pool, which its
    // tracks refer to.
    Vx::cAudioSync sync;
};

TEST(AudioSync, OneTrackAudibleAndCrossFades) {
    SyncRig rig;
    rig.sync.play(rig.tracks, 1);
    ASSERT_EQ(rig.sync.getSerials().size(), 3u);
    // Unselected tracks start at 0.00001 and not at 0; only a finished fade brings them to exactly
    // 0, as checked further down.
    EXPECT_EQ(rig.volumes(), (std::vector<float>{0.00001f, 1.0f, 0.00001f}));
    rig.frame();

    rig.sync.selectTrack(2, 30);
    // Fifteen updates into a 30-frame fade both tracks are near their middle; the wide bounds do
    // not tie the test to the exact update.
    rig.frames(15);
    const std::vector<float> half = rig.volumes();
    EXPECT_GT(half[1], 0.1f);
    EXPECT_LT(half[1], 0.9f);
    EXPECT_GT(half[2], 0.1f);
    EXPECT_LT(half[2], 0.9f);
    rig.frames(20);
    EXPECT_EQ(rig.volumes(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    // Selecting the selected track again starts nothing.
    rig.sync.selectTrack(2, 30);
    rig.frame();
    EXPECT_EQ(rig.volumes(), (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(rig.sync.getSelectedTrack(), 2);

    // The tracks do not stop one another, and they play on together.
    for (const int32_t serial : rig.sync.getSerials()) EXPECT_NE(rig.audio->findChannel(serial), nullptr);
}

TEST(AudioSync, PlayingAgainWithAnotherSelectionMakesItAudible) {
    SyncRig rig;
    rig.sync.play(rig.tracks, 1);
    const std::vector<int32_t> first = rig.sync.getSerials();
    // The caller's tracks keep their own flags.
    for (const auto& track : rig.tracks) EXPECT_EQ(track.mParam.mFlags, 0u);
    rig.frames(3);  // past the engine's recent-play history
    rig.sync.play(rig.tracks, 2);
    EXPECT_EQ(rig.volumes(), (std::vector<float>{0.00001f, 0.00001f, 1.0f}));
    // The first set was stopped at once.
    rig.frame();
    for (const int32_t serial : first) EXPECT_EQ(rig.audio->findChannel(serial), nullptr);

    rig.sync.stop(10);
    EXPECT_EQ(rig.sync.getSerials().size(), 3u);  // a fade keeps the serials
    rig.frames(12);
    EXPECT_EQ(rig.volumes(), (std::vector<float>{-1.0f, -1.0f, -1.0f}));
    // Stopping without a fade drops the serials, which the fading stop above had kept even after
    // its channels ended.
    rig.sync.stop(0);
    EXPECT_TRUE(rig.sync.getSerials().empty());
}

TEST(AudioSync, FailedTracksAreNamed) {
    SyncRig rig;
    std::vector<Vx::cAudioSync::TRACK_T> tracks = rig.tracks;
    tracks[0].mId = 40;  // outside the database
    // The rig's own sounds took the IDs 0 to 2, so this one gets 3, the number and name expected
    // in the log below.
    tracks[1].mId = rig.addSound(C::CATEGORY_BGM, 4800, false, 0, 1, false);  // not loaded
    rig.sync.play(tracks, 2);
    // The two failures do not hold back the third track, which is the only one to leave a serial.
    EXPECT_EQ(rig.sync.getSerials().size(), 1u);
    const std::string log = rig.logText();
    EXPECT_NE(log.find("cAudioSync::play: Failed. ID:40 ()"), std::string::npos);
    EXPECT_NE(log.find("cAudioSync::play: Failed. ID:3 (sound3.wav)"), std::string::npos);
}

}  // namespace
