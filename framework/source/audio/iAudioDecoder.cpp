#include "audio/iAudioDecoder.h"

#include <atomic>
#include <cstring>

#include "system/sLogger.h"

namespace Vx {

namespace {
std::atomic<iAudioDecoder::Maker> gMaker{nullptr};
}  // namespace

uint8_t iAudioDecoder::codecOfPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? path : path.substr(dot + 1);
    static const char* const kExtensions[] = {"wav", "ogg", "opus", "xwma"};
    for (uint8_t i = 0; i < 4; ++i) {
        if (extension == kExtensions[i]) return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

iAudioDecoder* iAudioDecoder::newFromCodec(uint8_t codec) {
    if (codec < 1 || codec > 4) {
        VX_WARNING("iAudioDecoder::newFromCodec: コーデック不明: %d", static_cast<int>(codec));
        return nullptr;
    }
    const Maker maker = gMaker.load();
    return maker ? maker(codec) : nullptr;
}

void iAudioDecoder::setMaker(Maker maker) {
    gMaker.store(maker);
}

void iAudioDecoder::clear(cAudioPool* pool) {
    (void)pool;
    if (mData && mOwnsData) delete[] mData;
    mData = nullptr;
    mDataBytes = 0;
    mTotalSamples = 0;
    mFileSize = 0;
    mDuration = 0.0f;
    mChannels = 0;
    mSourceRate = 0;
    mFormat = {};
}

int iAudioDecoder::decodeBlock(uint8_t* buffer, uint32_t size, uint32_t loopBegin, uint32_t loopEnd,
                               uint32_t* outBytes) {
    if (outBytes) *outBytes = 0;
    int64_t n = unitsFor(size);
    if (n <= 0) return 0;
    uint32_t remaining = size;
    bool looped = false;
    while (n > 0) {
        const int64_t d = read(buffer, n);
        const int64_t e = d > 0 ? bytesFor(d) : 0;
        if (outBytes) *outBytes += static_cast<uint32_t>(e);
        if (d < 1) {
            std::memset(buffer, 0, remaining);
            return 2;
        }
        if (loopEnd != 0 && static_cast<uint64_t>(tellSample()) >= loopEnd) {
            seekSample(loopBegin);
            looped = true;
        }
        n -= d;
        buffer += e;
        remaining -= static_cast<uint32_t>(e);
    }
    return looped ? 1 : 0;
}

}  // namespace Vx
