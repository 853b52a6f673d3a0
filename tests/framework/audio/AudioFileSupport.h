#pragma once
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "../file/FileTestSupport.h"
#include "audio/SoundWriter.h"
#include "audio/cAudioPool.h"
#include "audio/nFrameworkAudioCb.h"
#include "file/cFileReadCb.h"
#include "file/sFile.h"

namespace yoha::test {

// The engine on the null output with a data root "dataWin" in the working folder, a file
// manager with the engine's file kinds, the framework's sound hooks and the rig's pool as
// the default pool whose directory is the data root.
struct AudioFileRig : AudioRig {
    AudioFileRig() {
        Vx::setDataRoot("dataWin");
        std::filesystem::create_directories(dir / "dataWin");
        Vx::registerEngineReadCallbacks(*file);
        Vx::nFrameworkAudioCb::install();
        pool.setDirectory("dataWin");
        audio->setDefaultPool(&pool);
    }
    ~AudioFileRig() {
        file.reset();
        Vx::nFrameworkAudioCb::clearArchives();
    }

    void writeData(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        dir.write("dataWin/" + relative, std::string(bytes.begin(), bytes.end()));
    }
    // The path the pool builds for a database path.
    static std::string poolPath(const std::string& relative) { return "dataWin/" + relative; }

    // Reads the database from JSON text; false when the text or the database is refused.
    bool setup(const std::string& json) {
        picojson::value value;
        const std::string error = picojson::parse(value, json);
        return error.empty() && pool.setupDatabase(value);
    }

    std::unique_ptr<Vx::sFile> file = std::make_unique<Vx::sFile>(2);
};

inline std::vector<uint8_t> toBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Interleaved 16-bit samples of decoded data.
inline std::vector<int16_t> samplesOf(const Vx::iAudioDecoder& decoder) {
    std::vector<int16_t> out(decoder.mDataBytes / 2);
    if (decoder.mData) std::memcpy(out.data(), decoder.mData, out.size() * 2);
    return out;
}

// Rising zero crossings per second of one channel over [from, to) frames: a sine's frequency.
inline double risingCrossingsPerSecond(const std::vector<int16_t>& pcm, int channels, uint32_t rate, size_t from,
                                       size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (pcm[(i - 1) * channels] < 0 && pcm[i * channels] >= 0) ++crossings;
    }
    return crossings * static_cast<double>(rate) / static_cast<double>(to - from);
}

}  // namespace yoha::test
