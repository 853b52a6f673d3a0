#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AudioFileSupport.h"
#include "archive/cArchiveWriter.h"
#include "audio/cAudioDecoderWav.h"

namespace {

using yoha::test::AudioFileRig;
namespace T = yoha::tools;
namespace cb = Vx::nFrameworkAudioCb;

TEST(AudioPoolThreads, TwoLoadsOfOneSoundKeepOneDecoder) {
    AudioFileRig rig;
    rig.writeData("Audio/a.ogg", T::writeVorbis(T::makeSine(8000, 1, 16000, 440.0), 1, 16000));
    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/a.ogg","mCategory":"SE"}]})"));
    for (int round = 0; round < 4; ++round) {
        std::atomic<int> ready{0};
        std::atomic<int> loaded{0};
        const auto load = [&] {
            ready.fetch_add(1);
            while (ready.load() < 2) std::this_thread::yield();
            if (rig.pool.load(0)) loaded.fetch_add(1);
        };
        std::thread first(load);
        std::thread second(load);
        first.join();
        second.join();
        EXPECT_EQ(loaded.load(), 2);
        ASSERT_NE(rig.pool.peekDecoder(0), nullptr);
        EXPECT_EQ(rig.pool.getStats().mSounds, 1u);
        EXPECT_EQ(rig.pool.getStats().mDecodedBytes, 16000u);
        rig.pool.releaseDecoder(0);
        EXPECT_EQ(rig.pool.getStats().mSounds, 0u);
    }
}

TEST(AudioPoolThreads, StreamsShareOneArchive) {
    AudioFileRig rig;
    std::vector<std::vector<uint8_t>> members;
    T::cArchiveWriter writer;
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> bytes(20000 + i * 1111);
        for (size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<uint8_t>(j * (i + 3) + i);
        writer.add("Audio/Stream/m" + std::to_string(i) + ".bin", bytes);
        members.push_back(std::move(bytes));
    }
    rig.writeData("AudioStream.arc", writer.build());
    cb::addArchiveFile("AudioStream.arc");

    const auto reader = [&](int i, bool* same) {
        Vx::cAudioDatabase entry;
        entry.mPath = "Audio/Stream/m" + std::to_string(i) + ".bin";
        entry.mArchivePath = "AudioStream.arc";
        *same = true;
        for (int pass = 0; pass < 20; ++pass) {
            Vx::cAudioDecoderWav carrier;
            if (!cb::fileHandle(&carrier, AudioFileRig::poolPath(entry.mPath), &entry)) {
                *same = false;
                return;
            }
            std::vector<uint8_t> out;
            uint8_t buffer[333];
            while (const uint64_t n = cb::read(&carrier, buffer, 1, sizeof(buffer))) out.insert(out.end(), buffer, buffer + n);
            *same = *same && out == members[static_cast<size_t>(i)];
        }
    };
    bool same0 = false;
    bool same1 = false;
    std::thread first(reader, 0, &same0);
    std::thread second(reader, 1, &same1);
    first.join();
    second.join();
    EXPECT_TRUE(same0);
    EXPECT_TRUE(same1);
}

}  // namespace
