#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lz4.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "file/cSaveThread.h"
#include "file/sFile.h"
#include "file/sSaveWindows.h"

namespace {

// A 1 MB save body in the game's JSON form, and a working folder with a data root for the
// files. Both measurements write into the same folder on the same disk.
struct SaveFixture {
    std::filesystem::path mRoot;
    std::filesystem::path mPrevious;
    std::string mBody;

    SaveFixture() {
        mBody = "{\n";
        for (int i = 0; mBody.size() < 1024 * 1024 - 64; ++i) {
            mBody += "\t\"Spec" + std::to_string(i % 9) + "\":[{\n";
            mBody +=
                "\t\t\"mFlag" + std::to_string(i) + "\"\t: \"" + std::to_string(i * 7919 % 1000) + "\",\n";
            mBody += "\t\t\"mPosition\"\t: \"" + std::to_string(i % 100) + ".25,0,-" +
                     std::to_string(i % 37) + "\"\n";
            mBody += "\t}],\n";
        }
        mBody += "\t\"_f\":0\n}";
        char folder[] = "/tmp/yoha-savebench-XXXXXX";
        mRoot = mkdtemp(folder);
        std::filesystem::create_directories(mRoot / "dataWin/Savedata");
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        Vx::setDataRoot("dataWin");
    }
    ~SaveFixture() {
        std::error_code ec;
        std::filesystem::current_path(mPrevious, ec);
        std::filesystem::remove_all(mRoot, ec);
    }

    std::shared_ptr<Vx::sSave::WRITEINFO_T> record() const {
        auto info = std::make_shared<Vx::sSave::WRITEINFO_T>();
        info->mpData = mBody.data();
        info->mSize = static_cast<uint32_t>(mBody.size());
        info->mVersion = 18;
        info->mFileName = "game00";
        info->mIdentifier = "yohagame";
        info->mFlags = Vx::sSave::WRITE_COMPRESS;  // as the game saves
        return info;
    }
};

SaveFixture& fixture() {
    static SaveFixture instance;
    return instance;
}

void waitIdle(Vx::sSave& save) {
    while (!save.isIdle()) std::this_thread::yield();
}

// Asking for the save, packing and writing it on the save thread, until the main thread
// sees it done.
void BM_SaveWrite_SaveThread(benchmark::State& state) {
    SaveFixture& data = fixture();
    Vx::sSaveWindows save;
    auto info = data.record();
    for (auto _ : state) {
        save.getSaveThread()->push(std::make_unique<Vx::cSaveThreadDataWrite>(save, info));
        waitIdle(save);
    }
    if (info->mStatus != Vx::sSave::STATUS_SUCCESS) state.SkipWithError("save failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.mBody.size()));
}
BENCHMARK(BM_SaveWrite_SaveThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: LZ4 called directly and the file written with the same discipline as a
// save (temporary file, write, fsync, rename, fsync of the folder), on this thread. It packs
// from its own copy of the body, made afresh each time, as a save request must (the body is
// copied when the write is queued, so that the caller may change its text at once).
void BM_SaveWrite_RawLz4(benchmark::State& state) {
    SaveFixture& data = fixture();
    std::vector<char> packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(data.mBody.size()))));
    for (auto _ : state) {
        const std::vector<char> body(data.mBody.begin(), data.mBody.end());
        const int size = LZ4_compress_default(body.data(), packed.data(), static_cast<int>(body.size()),
                                              static_cast<int>(packed.size()));
        const int fd = ::open("dataWin/Savedata/raw.tmp", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const bool written = fd >= 0 && ::write(fd, packed.data(), static_cast<size_t>(size)) == size;
        const bool synced = fd >= 0 && fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!written || !synced || std::rename("dataWin/Savedata/raw.tmp", "dataWin/Savedata/raw") != 0) {
            state.SkipWithError("write failed");
            break;
        }
        const int dir = ::open("dataWin/Savedata", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            ::close(dir);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.mBody.size()));
}
BENCHMARK(BM_SaveWrite_RawLz4)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the main thread pays to ask for a save: the request with its copy of the body,
// queued. The disk work is left to the save thread (waited for outside the timing).
void BM_SaveRequest_MainThread(benchmark::State& state) {
    SaveFixture& data = fixture();
    Vx::sSaveWindows save;
    auto info = data.record();
    for (auto _ : state) {
        save.getSaveThread()->push(std::make_unique<Vx::cSaveThreadDataWrite>(save, info));
        state.PauseTiming();
        waitIdle(save);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(data.mBody.size()));
}
BENCHMARK(BM_SaveRequest_MainThread)->Unit(benchmark::kMicrosecond);

}  // namespace
