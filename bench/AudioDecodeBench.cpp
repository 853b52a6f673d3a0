// Decoding a 10 s stereo Ogg Vorbis sound held in a sound archive, through the decoder and
// the framework's file hooks (the archive member read under the archive's lock), against
// libvorbisfile reading the same bytes from plain memory callbacks.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "audio/SoundWriter.h"
#include "audio/cAudioDecoderOgg.h"
#include "audio/cAudioPool.h"
#include "audio/cAudioXA2.h"
#include "audio/nFrameworkAudioCb.h"
#include "audio/sAudio.h"
#include "file/sFile.h"
#include "platform/AudioOutput.h"

namespace {

constexpr const char* kMember = "Audio/Stream/bench.ogg";

// The sound, the archive holding it and an engine with the framework's hooks, made once.
struct DecodeRig {
    // Everything is written under a temporary folder, which also becomes the data root. The sound
    // itself exists on disk only inside the archive.
    DecodeRig() {
        // A writable array and not a literal, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/yoha-bench-XXXXXX";
        if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        std::filesystem::create_directories(folder / "dataWin");
        Vx::setDataRoot((folder / "dataWin").string());
        // Noise-like music: a chord of three tones, so the encoder has work to do.
        std::vector<int16_t> pcm = yoha::tools::makeSine(441000, 2, 44100, 220.0, 0.3);
        const std::vector<int16_t> fifth = yoha::tools::makeSine(441000, 2, 44100, 330.0, 0.2);
        const std::vector<int16_t> high = yoha::tools::makeSine(441000, 2, 44100, 1760.0, 0.1);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(pcm[i] + fifth[i] + high[i]);
        ogg = yoha::tools::writeVorbis(pcm, 2, 44100, 0.4f);
        yoha::tools::cArchiveWriter writer;
        writer.add(kMember, ogg);
        const std::vector<uint8_t> archive = writer.build();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the archive is registered below.
        std::ofstream(folder / "dataWin/AudioStream.arc", std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
        audio = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        Vx::nFrameworkAudioCb::install();
        Vx::nFrameworkAudioCb::addArchiveFile("AudioStream.arc");
        // The entry tells the decoder which member of which archive to read; the path built below
        // leads to no file of its own.
        entry.mPath = kMember;
        entry.mArchivePath = "AudioStream.arc";
        path = (folder / "dataWin" / kMember).string();
    }
    // The engine goes first, then the registered archives, and only then the folder that holds the
    // archive file. The error_code form keeps a failed removal from throwing out of the
    // destructor.
    ~DecodeRig() {
        audio.reset();
        Vx::nFrameworkAudioCb::clearArchives();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    std::vector<uint8_t> ogg;
    std::unique_ptr<Vx::sAudio> audio;
    Vx::cAudioDatabase entry;
    std::string path;
};

// Built on the first call and shared by both benchmarks, which call it before their loops, so
// encoding and archive writing are not timed.
DecodeRig& rig() {
    static DecodeRig instance;
    return instance;
}

void BM_VorbisDecode_Hooks(benchmark::State& state) {
    DecodeRig& r = rig();
    for (auto _ : state) {
        // A new decoder per iteration, so opening the stream is timed along with decoding.
        Vx::cAudioDecoderOgg decoder;
        if (!decoder.setup(r.path, &r.entry) || !decoder.decodeFull()) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(decoder.mData);
    }
    // Counts decoded bytes: 441000 frames of 2 channels at 2 bytes each.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 441000 * 4);
}
BENCHMARK(BM_VorbisDecode_Hooks)->Unit(benchmark::kMillisecond);

// Baseline: the library over memory callbacks of our own, into one buffer of the whole sound.
struct Memory {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Follows fread: it copies whole items only and returns their number. With 10 bytes left, a
// request for 5 items of 4 bytes yields 2 items and moves on by 8. The size check prevents a
// division by zero, and position never passes size, so the subtraction cannot wrap.
size_t memoryRead(void* ptr, size_t size, size_t count, void* source) {
    auto* m = static_cast<Memory*>(source);
    if (size == 0) return 0;
    const size_t n = std::min(count, (m->size - m->position) / size);
    std::memcpy(ptr, m->data + m->position, n * size);
    m->position += n * size;
    return n;
}

// Follows fseek. The end itself is a valid position, anything outside the data returns -1 and
// leaves the position as it was.
int memorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<Memory*>(source);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->position)
                                                                       : static_cast<int64_t>(m->size);
    const int64_t position = base + offset;
    if (position < 0 || position > static_cast<int64_t>(m->size)) return -1;
    m->position = static_cast<size_t>(position);
    return 0;
}

long memoryTell(void* source) {
    return static_cast<long>(static_cast<Memory*>(source)->position);
}

void BM_VorbisDecode_Baseline(benchmark::State& state) {
    DecodeRig& r = rig();
    for (auto _ : state) {
        // The cursor starts at 0 again for each pass over the shared bytes.
        Memory memory{r.ogg.data(), r.ogg.size(), 0};
        OggVorbis_File file;
        // No close callback, as the bytes belong to the rig and outlive the decoder.
        const ov_callbacks callbacks{&memoryRead, &memorySeek, nullptr, &memoryTell};
        if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) < 0) {
            state.SkipWithError("open failed");
            break;
        }
        // With -1 the total covers the whole stream, in frames, hence the 4 bytes for each.
        const auto bytes = static_cast<size_t>(ov_pcm_total(&file, -1)) * 4;
        std::unique_ptr<uint8_t[]> data(new uint8_t[bytes]);
        size_t done = 0;
        // ov_read may return less than asked for, so it is called until the buffer is full. The
        // length is capped because it is passed as an int; 0, 2, 1 ask for little-endian, 16-bit,
        // signed samples.
        while (done < bytes) {
            const long got = ov_read(&file, reinterpret_cast<char*>(data.get() + done),
                                     static_cast<int>(std::min<size_t>(bytes - done, 1 << 30)), 0, 2, 1, nullptr);
            // 0 is the end of the stream and a negative value an error; both end the loop.
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        // Frees the decoder's own state, which each iteration opens anew.
        ov_clear(&file);
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 441000 * 4);
}
BENCHMARK(BM_VorbisDecode_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
