#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "GameAudioSupport.h"
#include "audio/cAudioChannel.h"

namespace {

using yoha::test::GameAudioRig;
namespace T = yoha::tools;

// Jobs keep playing voice lines while voice-language changes run on another thread: the change walks the
// engine's channel list under the engine's lock.
TEST(GameAudioVoiceLanguageThreads, ChangesWhileJobsPlay) {
    GameAudioRig rig;
    std::vector<T::SoundDbEntry> entries = GameAudioRig::numbered(4, "VOICE");
    for (T::SoundDbEntry& entry : entries) entry.language = "Jp";
    rig.setupPool(0, T::writeSoundDatabase(entries));

    std::atomic<int> running{2};
    std::atomic<int> played{0};
    std::vector<std::thread> jobs;
    for (int j = 0; j < 2; ++j) {
        jobs.emplace_back([&, j] {
            for (int i = 0; i < 200; ++i) {
                if (rig.front->play(0, static_cast<uint16_t>((i + j) % 4),
                                    Vx::cAudioPlayParam::FLAG_NO_HISTORY)) {
                    played.fetch_add(1);
                }
            }
            running.fetch_sub(1);
        });
    }
    // The language itself stays (the jobs read it); the change's walk is what runs.
    for (int i = 0; i < 50 || running.load() > 0; ++i)
        rig.front->onVoiceLanguageChanged(static_cast<uint8_t>(i % 2));
    for (std::thread& job : jobs) job.join();
    EXPECT_GT(played.load(), 0);
    rig.front->onVoiceLanguageChanged(0);
    for (Vx::cAudioChannel* channel : rig.audio->getChannels()) EXPECT_FALSE(channel->isLiveChannel());
}

}  // namespace
