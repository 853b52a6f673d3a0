// Built without the tools library too (the ThreadSanitizer build), so the files are laid
// out here by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/cAudioDecoderWav.h"
#include "audio/nFrameworkAudioCb.h"
#include "file/cResourceArchive.h"
#include "file/sFile.h"

namespace {

using yoha::test::AudioRig;
namespace cb = Vx::nFrameworkAudioCb;

// Shifting by 0, 8, 16 and 24 bits puts the lowest byte first whatever the machine's own byte
// order: 8000 (0x1F40) becomes 40 1F 00 00. wave() relies on this to write two 16-bit fields with
// one call.
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// A mono 16-bit wave of the given samples.
std::string wave(uint32_t samples) {
    std::string out = "RIFF";
    // The RIFF size leaves out its own eight-byte prefix: 4 bytes of "WAVE", 24 of the fmt chunk
    // and 8 of the data chunk's header make 36, then two bytes a sample.
    put32(out, 36 + samples * 2);
    out += "WAVEfmt ";
    put32(out, 16);
    put32(out, 1 | 1u << 16);  // PCM, one channel
    put32(out, 8000);
    // The byte rate must agree with the fields around it: 8000 samples of two bytes each.
    put32(out, 16000);
    put32(out, 2 | 16u << 16);  // block align, bits
    out += "data";
    put32(out, samples * 2);
    // Sample i holds the low 16 bits of i, low byte first.
    for (uint32_t i = 0; i < samples; ++i) {
        out.push_back(static_cast<char>(i));
        out.push_back(static_cast<char>(i >> 8));
    }
    return out;
}

// A plain archive of the members, in the reader's own record layout.
std::string archive(const std::vector<std::pair<std::string, std::string>>& members) {
    Vx::cResourceArchive::HEAD_T head{};
    std::memcpy(head.mMagic, Vx::cResourceArchive::kMagic, 4);
    head.mVersion = Vx::cResourceArchive::kVersion;
    head.mCount = static_cast<uint32_t>(members.size());
    std::string data;
    std::string directory;
    for (const auto& [name, bytes] : members) {
        Vx::cResourceArchive::ENTRY_T entry{};
        // The copy takes the terminator along, so a name and its terminator must fit into mName;
        // the rest of the entry stays zero from its initialiser.
        std::memcpy(entry.mName, name.c_str(), name.size() + 1);
        // Taken before the bytes are appended, so the offset counts from the start of the data
        // area and not of the file: 0 for the first member, 20000 for the second one of the
        // streaming test.
        entry.mOffset = static_cast<uint32_t>(data.size());
        entry.mSize = static_cast<uint32_t>(bytes.size());
        directory.append(reinterpret_cast<const char*>(&entry), sizeof(entry));
        data += bytes;
    }
    head.mUnpackSize = static_cast<uint32_t>(data.size());
    // The order is header, directory, data. The directory is built apart from the data because its
    // length is known only after the last member.
    return std::string(reinterpret_cast<const char*>(&head), sizeof(head)) + directory + data;
}

struct ThreadsRig : AudioRig {
    ThreadsRig() {
        Vx::setDataRoot("dataWin");
        std::filesystem::create_directories(dir / "dataWin");
        cb::install();
        pool.setDirectory("dataWin");
    }
    // The archive list is reached through namespace functions and does not belong to the rig, so
    // it is emptied here to keep one test's archives out of the next.
    ~ThreadsRig() { cb::clearArchives(); }
};

TEST(AudioPoolThreads, TwoLoadsOfOneSoundKeepOneDecoder) {
    ThreadsRig rig;
    rig.dir.write("dataWin/Audio/a.wav", wave(8000));
    auto entry = std::make_unique<Vx::cAudioDatabase>();
    entry->mPath = "Audio/a.wav";
    rig.pool.addEntry(std::move(entry));
    for (int round = 0; round < 4; ++round) {
        std::atomic<int> ready{0};
        std::atomic<int> loaded{0};
        // Each thread reports in and then yields until both have arrived, so the two loads start
        // as close together as possible.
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
        // One sound of 8000 two-byte samples is 16000 bytes; a second decoder kept by the losing
        // load would show up in these figures.
        EXPECT_EQ(rig.pool.getStats().mSounds, 1u);
        EXPECT_EQ(rig.pool.getStats().mDecodedBytes, 16000u);
        // Each successful load took a hold of its own, so it takes two releases to drop the
        // decoder and let the next round start unloaded.
        EXPECT_EQ(rig.pool.getHoldCount(0), 2u);
        rig.pool.releaseDecoder(0);
        rig.pool.releaseDecoder(0);
        EXPECT_EQ(rig.pool.getStats().mSounds, 0u);
    }
}

TEST(AudioPoolThreads, StreamsShareOneArchive) {
    ThreadsRig rig;
    std::vector<std::pair<std::string, std::string>> members;
    for (int i = 0; i < 2; ++i) {
        // The members differ in length (20000 and 21111 bytes) and in content (byte 1 is 3 in one,
        // 5 in the other), so bytes taken from the wrong member or offset are noticed.
        std::string bytes(20000 + i * 1111, '\0');
        for (size_t j = 0; j < bytes.size(); ++j) bytes[j] = static_cast<char>(j * (i + 3) + i);
        members.emplace_back("Audio/Stream/m" + std::to_string(i) + ".bin", bytes);
    }
    rig.dir.write("dataWin/AudioStream.arc", archive(members));
    cb::addArchiveFile("AudioStream.arc");

    // The entry, the carrier and the result flag belong to one thread each; the archive behind the
    // hooks is what the two readers share.
    const auto reader = [&](int i, bool* same) {
        Vx::cAudioDatabase entry;
        entry.mPath = members[static_cast<size_t>(i)].first;
        entry.mArchivePath = "AudioStream.arc";
        *same = true;
        for (int pass = 0; pass < 20; ++pass) {
            Vx::cAudioDecoderWav carrier;
            if (!cb::fileHandle(&carrier, "dataWin/" + entry.mPath, &entry)) {
                *same = false;
                return;
            }
            std::string out;
            // 333 divides neither length: 20000 bytes end in a read of 20 and 21111 in one of 132,
            // so short last reads are covered too.
            char buffer[333];
            while (const uint64_t n = cb::read(&carrier, buffer, 1, sizeof(buffer))) out.append(buffer, n);
            *same = *same && out == members[static_cast<size_t>(i)].second;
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
