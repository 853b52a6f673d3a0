/*
 * Compares loading a packed archive through the file manager with the bare work of decompressing
 * it and copying out its members. A shared fixture generates the data, compresses it as one LZ4
 * block, and writes the archive to a temporary folder while keeping the block in memory. The
 * manager benchmark reads the file by name and waits until loading has finished; the raw one
 * starts from the block in memory and touches no file. Both report throughput in unpacked bytes.
 */
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "file/cResourceArchive.h"
#include "file/sFile.h"

namespace {

// One LZ4-packed archive of about 64 MB in 2,000 members, written once into a
// temporary data root.
struct ArchiveFixture {
    static constexpr int kMembers = 2000;
    // Integer division gives 33,554 bytes, so the members total 67,108,000 bytes, 864 short of 64
    // MB.
    static constexpr size_t kMemberSize = 64u * 1024 * 1024 / kMembers;

    std::filesystem::path mRoot;
    std::string mPacked;  // the data area as one LZ4 block
    // Offsets into the unpacked data, not into the packed block; member 3 starts at 100,662.
    std::vector<uint32_t> mOffsets;
    uint32_t mUnpacked = 0;

    ArchiveFixture() {
        // Text-like bytes: words from a small vocabulary, so LZ4 packs them about as
        // well as it packs real data files.
        std::mt19937 random(12345);
        // The picker below takes a random number modulo 12, which has to match the number of words
        // here.
        static const char* const kWords[] = {"position", "0.25",  "rotation", "\"mName\"",
                                             "scale",    "1,0,0", "texture",  "0x1F3A",
                                             "\t:",      "model", "\n",       "Param/Game/"};
        std::string data;
        for (int i = 0; i < kMembers; ++i) {
            mOffsets.push_back(static_cast<uint32_t>(data.size()));
            std::string member;
            while (member.size() < kMemberSize) {
                member += kWords[random() % 12];
                member += static_cast<char>('a' + random() % 26);
            }
            // The loop stops only after reaching or passing the size, so the surplus is cut to
            // keep the members equally long.
            member.resize(kMemberSize);
            data += member;
        }
        mUnpacked = static_cast<uint32_t>(data.size());
        // LZ4_compressBound gives the worst-case size, so the output has room even if the data did
        // not shrink. The buffer is cut to the real length afterwards.
        mPacked.resize(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
        const int packed = LZ4_compress_default(data.data(), mPacked.data(), static_cast<int>(data.size()),
                                                static_cast<int>(mPacked.size()));
        mPacked.resize(static_cast<size_t>(packed));

        using Vx::cResourceArchive;
        cResourceArchive::HEAD_T head{};
        std::memcpy(head.mMagic, cResourceArchive::kMagic, 4);
        head.mVersion = cResourceArchive::kVersion;
        head.mFlags = cResourceArchive::FLAG_LZ4;
        head.mCount = kMembers;
        head.mUnpackSize = mUnpacked;
        std::vector<cResourceArchive::ENTRY_T> directory(kMembers);
        for (int i = 0; i < kMembers; ++i) {
            cResourceArchive::ENTRY_T& entry = directory[i];
            // Clears the unused tail of the name as well, so no indeterminate bytes reach the
            // file.
            std::memset(&entry, 0, sizeof(entry));
            std::snprintf(entry.mName, sizeof(entry.mName), "Bench/Member%04d.bin", i);
            entry.mOffset = mOffsets[i];
            entry.mSize = static_cast<uint32_t>(kMemberSize);
        }

        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/yoha-bench-XXXXXX";
        mRoot = mkdtemp(folder);
        std::filesystem::create_directories(mRoot / "dataWin");
        std::ofstream out(mRoot / "dataWin/Big.arc", std::ios::binary);
        // The file holds the head, then the 2,000 directory entries, then the packed block. The
        // stream closes when the constructor ends, which flushes it before a benchmark can read
        // it.
        out.write(reinterpret_cast<const char*>(&head), sizeof(head));
        out.write(reinterpret_cast<const char*>(directory.data()),
                  static_cast<std::streamsize>(directory.size() * sizeof(directory[0])));
        out.write(mPacked.data(), static_cast<std::streamsize>(mPacked.size()));
    }
    ~ArchiveFixture() {
        std::error_code ec;
        // The error_code overload reports failure without a filesystem exception, which must not
        // escape a destructor.
        std::filesystem::remove_all(mRoot, ec);
    }
};

ArchiveFixture& fixture() {
    // Built on first use and shared by both benchmarks. Its destructor removes the folder at
    // normal program exit.
    static ArchiveFixture instance;
    return instance;
}

void BM_ArchiveLoad_FileManager(benchmark::State& state) {
    ArchiveFixture& data = fixture();
    Vx::setDataRoot((data.mRoot / "dataWin").string());
    Vx::sFile file(std::thread::hardware_concurrency());
    for (auto _ : state) {
        const int32_t handle = file.read("Big.arc");
        // Waiting inside the timed part makes the result cover the finished load, not just the
        // request.
        file.waitIdle();
        state.PauseTiming();
        // Expects 2,001 entries: the members plus the archive itself.
        if (file.getEntryCount() != ArchiveFixture::kMembers + 1) state.SkipWithError("members missing");
        file.release(handle);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.mUnpacked);
    // Puts the global data root back so that later benchmarks do not look in the temporary folder.
    Vx::setDataRoot("dataWin");
}
// Wall time is used because work done on other threads would not show in the main thread's CPU
// time.
BENCHMARK(BM_ArchiveLoad_FileManager)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArchiveLoad_RawLz4(benchmark::State& state) {
    ArchiveFixture& data = fixture();
    for (auto _ : state) {
        // Plain new[] leaves the bytes uninitialised, so no time goes into zeroing a block that is
        // about to be overwritten.
        std::unique_ptr<char[]> block(new char[data.mUnpacked]);
        const int decoded =
            LZ4_decompress_safe(data.mPacked.data(), block.get(), static_cast<int>(data.mPacked.size()),
                                static_cast<int>(data.mUnpacked));
        if (decoded != static_cast<int>(data.mUnpacked)) state.SkipWithError("decode failed");
        std::vector<std::unique_ptr<uint8_t[]>> members;
        members.reserve(ArchiveFixture::kMembers);
        for (uint32_t offset : data.mOffsets) {
            members.emplace_back(new uint8_t[ArchiveFixture::kMemberSize]);
            std::memcpy(members.back().get(), block.get() + offset, ArchiveFixture::kMemberSize);
        }
        benchmark::DoNotOptimize(members.data());
        // Freeing the members and the block happens off the clock, as the handle's release does in
        // the other benchmark.
        state.PauseTiming();
        members.clear();
        block.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * data.mUnpacked);
}
BENCHMARK(BM_ArchiveLoad_RawLz4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
