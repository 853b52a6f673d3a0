// Built without the tools library too (the ThreadSanitizer build): the database is written
// here by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "audio/cAudioChannel.h"
#include "framework/audio/AudioTestSupport.h"
#include "sound/sAudio.h"
#include "system/sConfig.h"

namespace {

// Jobs keep playing voice lines while voice-language changes run on another thread: the
// change walks the engine's channel list under the engine's lock.
TEST(GameAudioVoiceLanguageThreads, ChangesWhileJobsPlay) {
    yoha::test::AudioRig rig;
    Vx::sConfig config;
    config.mVoiceLanguage = 0;
    sAudio front;
    picojson::value db;
    ASSERT_TRUE(picojson::parse(db,
                                R"({"db":[)"
                                R"({"mPath":"a.wav","mCategory":"VOICE","Language":"Jp"},)"
                                R"({"mPath":"b.wav","mCategory":"VOICE","Language":"Jp","LanguageId":"2,3"},)"
                                R"({"mPath":"c.wav","mCategory":"VOICE","Language":"Jp"},)"
                                R"({"mPath":"d.wav","mCategory":"VOICE"}]})")
                    .empty());
    Vx::cAudioPool& pool = front.getPool(0);
    ASSERT_TRUE(pool.setupDatabase(db, &sAudio::readLanguage));
    for (uint16_t id = 0; id < 4; ++id)
        pool.setDecoder(id, std::make_unique<yoha::test::PcmDecoder>(1, 4800));

    std::atomic<int> running{2};
    std::atomic<int> played{0};
    std::vector<std::thread> jobs;
    for (int j = 0; j < 2; ++j) {
        jobs.emplace_back([&, j] {
            for (int i = 0; i < 200; ++i) {
                if (front.play(0, static_cast<uint16_t>((i + j) % 4), Vx::cAudioPlayParam::FLAG_NO_HISTORY)) {
                    played.fetch_add(1);
                }
            }
            running.fetch_sub(1);
        });
    }
    // The language itself stays (the jobs read it); the change's walk is what runs.
    for (int i = 0; i < 50 || running.load() > 0; ++i)
        front.onVoiceLanguageChanged(static_cast<uint8_t>(i % 2));
    for (std::thread& job : jobs) job.join();
    EXPECT_GT(played.load(), 0);
    front.onVoiceLanguageChanged(0);
    for (const Vx::cAudioChannel* channel : rig.audio->getChannels()) {
        // Only the line without a language record plays on.
        if (channel->isLiveChannel()) {
            EXPECT_EQ(channel->getSoundId(), 3);
        }
    }
}

}  // namespace
