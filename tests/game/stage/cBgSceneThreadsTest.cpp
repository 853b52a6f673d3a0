#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "game/stage/SceneEnvSupport.h"

namespace yoha::test {
namespace {

class cBgSceneThreadsTest : public SceneEnvFixture {};

// The stage's update writes its gain into every registered channel while other threads play
// sounds, register them with the stage, read the channels' volumes as the audio job does, and
// end some: the list and the gain are shared across those threads. At the end every live
// registered channel carries the stage's last gain and the ended ones have left the list.
TEST_F(cBgSceneThreadsTest, StageGainAndAudioListAcrossThreads) {
    std::unique_ptr<tBg> stage = makeBareStage("Field");
    cBgScene& scene = *stage->getScene();
    constexpr int kChannels = 60;
    std::atomic<bool> done{false};
    std::vector<int32_t> live;
    std::vector<int32_t> ended;
    float volumes = 0.0f;

    std::thread sounds([&] {
        std::vector<Vx::cAudioChannel*> mine;
        for (int i = 0; i < kChannels; ++i) {
            mSounds->forgetRecent();
            Vx::cAudioChannel* channel = mSounds->front->play(0, static_cast<uint16_t>(10 + i % 40));
            if (!channel) continue;
            scene.addAudioChannel(channel->getSerial());
            mine.push_back(channel);
            for (Vx::cAudioChannel* playing : mine) {
                if (playing->isLiveChannel()) volumes += playing->calcVolume();
            }
            // Every third channel ends while the stage may be walking its list.
            if (i % 3 == 2) {
                ended.push_back(mine[mine.size() - 2]->getSerial());
                mine[mine.size() - 2]->kill();
            }
        }
        for (Vx::cAudioChannel* channel : mine) {
            if (channel->isLiveChannel()) live.push_back(channel->getSerial());
        }
        done.store(true);
    });
    int frames = 0;
    while (!done.load() || frames < 20) {
        if (frames % 40 == 0) scene.setStageVolume(frames % 80 == 0 ? 0.25f : 0.75f, 10.0f);
        stage->updateA();
        ++frames;
    }
    sounds.join();
    scene.setStageVolume(0.5f, 0.0f);
    stage->updateA();

    ASSERT_FALSE(live.empty());
    EXPECT_GT(volumes, 0.0f);
    const std::vector<int32_t> keys = scene.getAudioKeys();
    for (int32_t key : live) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
        Vx::cAudioChannel* channel = mSounds->engine->findChannel(key);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->mStageGain.load(), 0.5f) << key;
    }
    for (int32_t key : ended) EXPECT_EQ(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
}

}  // namespace
}  // namespace yoha::test
