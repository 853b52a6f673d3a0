#include "audio/iAudioDecoder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "audio/cAudioDecoderOgg.h"
#include "audio/cAudioDecoderOpus.h"
#include "audio/cAudioDecoderWav.h"
#include "audio/cAudioDecoderXwma.h"
#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Index = codec. Slot 0 holds 0 so that no extension maps to it; 5 and 6 are extensions
// the data names but no decoder reads.
constexpr uint32_t kCodecHashes[] = {
    0,
    hashStringConst("wav"),
    hashStringConst("ogg"),
    hashStringConst("opus"),
    hashStringConst("xwma"),
    hashStringConst("mp3"),
    hashStringConst("at9"),
};

std::atomic<iAudioDecoder::Maker> gMaker{nullptr};

// No codec in the table packs audio tighter than this: a full decode that claims more
// bytes per source byte has a lying header.
constexpr uint64_t kMaxExpansion = 1024;

}  // namespace

iAudioDecoder::~iAudioDecoder() {
    clear(nullptr);
}

uint8_t iAudioDecoder::codecOfPath(const std::string& path) {
    const size_t dot = path.rfind('.');
    const uint32_t hash = hashString(dot == std::string::npos ? path : path.substr(dot + 1));
    for (uint8_t i = 1; i < std::size(kCodecHashes); ++i) {
        if (kCodecHashes[i] == hash) return i;
    }
    return CODEC_NONE;
}

void iAudioDecoder::setMaker(Maker maker) {
    gMaker.store(maker);
}

iAudioDecoder* iAudioDecoder::newFromCodec(uint8_t codec) {
    if (const Maker maker = gMaker.load(); maker && codec >= CODEC_WAV && codec <= CODEC_XWMA) return maker(codec);
    switch (codec) {
        case CODEC_WAV:
            return new cAudioDecoderWav();
        case CODEC_OGG:
            return new cAudioDecoderOgg();
        case CODEC_OPUS:
            return new cAudioDecoderOpus();
        case CODEC_XWMA:
            return new cAudioDecoderXwma();
        default:
            VX_WARNING("iAudioDecoder::newFromCodec: コーデック不明: %d", static_cast<int>(codec));
            return nullptr;
    }
}

void iAudioDecoder::freeData() {
    if (mData && mOwnsData) delete[] mData;
    mData = nullptr;
}

void iAudioDecoder::clear(cAudioPool* pool) {
    if (mData && pool) {
        pool->addStats(-1, -static_cast<int32_t>(mDataBytes), -static_cast<int32_t>(mFileSize));
    }
    freeData();
    closeFile();
    mFile.mHandle = -1;
    mFile.mLoadedHandle = -1;
    mFile.mPosition = 0;
    mFile.mBaseOffset = 0;
    mFile.mSize = 0;
    mFile.mMemory = nullptr;
    mFile.mArchivePath.clear();
    mFile.mArchiveRef.reset();
    mFile.mCache = {};
    mFile.mCacheOffset = 0;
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
    while (n > 0 && remaining > 0) {
        // A decoder that claims more than it was asked for must not move the caller past
        // the block.
        const int64_t d = std::min(read(buffer, n), n);
        const int64_t e = d > 0 ? std::min<int64_t>(bytesFor(d), remaining) : 0;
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

bool iAudioDecoder::isPlausibleDecodedSize(uint64_t bytes) const {
    if (bytes > kMaxDecodedBytes) return false;
    return mFile.mSize <= 0 || bytes <= static_cast<uint64_t>(mFile.mSize) * kMaxExpansion;
}

// The hooks are called through the engine; without one no file can be reached.
bool iAudioDecoder::openFile(const std::string& path, cAudioDatabase* entry) {
    sAudio* audio = sAudio::get();
    return audio && audio->openFileCb()(this, path, entry);
}

uint64_t iAudioDecoder::readFile(void* buffer, uint64_t elementSize, uint64_t count) {
    sAudio* audio = sAudio::get();
    return audio ? audio->readFileCb()(this, buffer, elementSize, count) : 0;
}

int64_t iAudioDecoder::seekFile(int64_t offset, Zarnik::CFilesTypes::ESeekPositionType origin) {
    sAudio* audio = sAudio::get();
    return audio ? audio->seekFileCb()(this, offset, origin) : -1;
}

void iAudioDecoder::closeFile() {
    if (sAudio* audio = sAudio::get(); audio && audio->closeFileCb()) {
        audio->closeFileCb()(this);
        return;
    }
    // The engine went first: a disk file of our own is still closed (an archive's shared
    // descriptor never is).
    if (mFile.mHandle >= 0 && mFile.mLoadedHandle < 0 && mFile.mBaseOffset == 0) ::close(mFile.mHandle);
    mFile.mHandle = -1;
}

int64_t iAudioDecoder::tellFile() {
    sAudio* audio = sAudio::get();
    return audio ? audio->tellFileCb()(this) : -1;
}

}  // namespace Vx
