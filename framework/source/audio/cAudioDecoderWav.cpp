/*
 * Reads a RIFF wave in two steps: setup() checks the headers and locates the data chunk, and
 * decodeFull() copies that chunk to memory and closes the file. Offsets are absolute, and chunk
 * sizes are checked against the RIFF chunk before use. The virtual functions for form type, plain
 * tag, format check, extra chunks and failure let a derived decoder reuse the same walk for
 * another RIFF format.
 */
#include "audio/cAudioDecoderWav.h"

#include <cstring>

#include "audio/cAudioPool.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Puts the first character in the lowest byte, the order in which readU32() assembles file bytes,
// so the two compare equal on any host.
uint32_t fourcc(const char id[4]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(id[0])) | static_cast<uint32_t>(static_cast<uint8_t>(id[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(id[3])) << 24;
}

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

cAudioDecoderWav::~cAudioDecoderWav() {
    cAudioDecoderWav::clear(nullptr);
}

void cAudioDecoderWav::clear(cAudioPool* pool) {
    iAudioDecoder::clear(pool);
    mbOpen = false;
    mDataChunk = {};
}

uint32_t cAudioDecoderWav::getFormType() const {
    return fourcc("WAVE");
}

bool cAudioDecoderWav::fail() {
    closeFile();
    mbOpen = false;
    freeData();
    return false;
}

bool cAudioDecoderWav::readAt(int64_t offset, void* buffer, uint32_t size) {
    if (seekFile(offset, Zarnik::CFilesTypes::Begin) != 0 || tellFile() != offset) return false;
    // Asked for as one element, so a short read counts as a failure.
    return size == 0 || readFile(buffer, size, 1) == 1;
}

bool cAudioDecoderWav::findChunk(const CHUNK_T& riff, const char id[4], CHUNK_T& out) {
    const int64_t end = riff.mOffset + riff.mSize;
    int64_t at = riff.mOffset + 4;  // after the form type
    // Each search starts over, so chunks may come in any order. With the RIFF data at 8 the first
    // header is at 12; a 16-byte chunk there puts the next header at 12 + 8 + 16 = 36.
    while (at + 8 <= end) {
        uint8_t head[8];
        if (!readAt(at, head, 8)) return false;
        const uint32_t size = readU32(head + 4);
        if (size > static_cast<uint64_t>(end - (at + 8))) return false;
        if (readU32(head) == fourcc(id)) {
            out = {at + 8, size};
            return true;
        }
        // Odd-sized chunks are followed by a pad byte.
        at += 8 + static_cast<int64_t>(size) + (size & 1u);
    }
    return false;
}

bool cAudioDecoderWav::acceptFormat(const WAVEFORMATEX& format, const cAudioDatabase* entry, const std::string& path) {
    (void)format;
    (void)entry;
    (void)path;
    return true;
}

bool cAudioDecoderWav::readExtraChunks(const CHUNK_T& riff) {
    (void)riff;
    return true;
}

bool cAudioDecoderWav::setup(const std::string& path, cAudioDatabase* entry) {
    // Clears what an earlier setup left. The call is virtual, so a derived class's own state goes
    // too.
    fail();
    if (!openFile(path, entry)) return false;
    mbOpen = true;

    // The readable bytes: the source's own size, found by seeking to its end.
    if (seekFile(0, Zarnik::CFilesTypes::End) != 0) return fail();
    const int64_t total = tellFile();
    if (total < 12) return fail();

    uint8_t head[12];
    if (!readAt(0, head, 12) || readU32(head) != fourcc("RIFF") || readU32(head + 8) != getFormType()) return fail();
    const CHUNK_T riff{8, readU32(head + 4)};
    // The size leaves out the 8 bytes of id and size, so a 1000-byte file can claim at most 992.
    if (riff.mSize < 4 || riff.mSize > total - 8) return fail();

    CHUNK_T fmt;
    if (!findChunk(riff, "fmt ", fmt) || fmt.mSize < 16) return fail();
    uint8_t bytes[16];
    if (!readAt(fmt.mOffset, bytes, 16)) return fail();
    WAVEFORMATEX format;
    format.wFormatTag = readU16(bytes);
    format.nChannels = readU16(bytes + 2);
    format.nSamplesPerSec = readU32(bytes + 4);
    format.nAvgBytesPerSec = readU32(bytes + 8);
    format.nBlockAlign = readU16(bytes + 12);
    format.wBitsPerSample = readU16(bytes + 14);
    format.cbSize = 0;
    if (format.wFormatTag != getPlainFormatTag()) {
        // The file stands right after the 16 bytes just read, so this read takes the extension
        // size without a seek; nothing may move the position in between.
        uint8_t extension[2];
        if (fmt.mSize < 18 || !readFile(extension, 2, 1)) return fail();
        if (readU16(extension) != 0) {
            VX_WARNING("SoundDecodeWav::decode: ３チャンネル以上の波形には非対応 (%s)",
                       entry ? entry->mPath.c_str() : path.c_str());
            return fail();
        }
    }
    if (!acceptFormat(format, entry, path)) return fail();
    if (format.nChannels == 0 || format.nBlockAlign == 0 || format.nAvgBytesPerSec == 0) return fail();
    mFormat = format;
    mChannels = static_cast<uint8_t>(format.nChannels);
    mSourceRate = format.nSamplesPerSec;

    if (!readExtraChunks(riff)) return fail();
    if (!findChunk(riff, "data", mDataChunk)) return fail();
    mDataBytes = mDataChunk.mSize;
    mTotalSamples = mDataBytes / format.nBlockAlign;
    // 352800 bytes at 176400 bytes per second give 2 seconds.
    mDuration = static_cast<float>(mDataBytes) / static_cast<float>(format.nAvgBytesPerSec);
    return true;
}

bool cAudioDecoderWav::decodeFull() {
    if (!mbOpen) return false;
    freeData();
    mData = new uint8_t[mDataBytes ? mDataBytes : 1];
    // Set before the read, so that fail() can free the buffer if the read falls short.
    mOwnsData = 1;
    if (!readAt(mDataChunk.mOffset, mData, mDataBytes)) return fail();
    closeFile();
    mbOpen = false;
    return true;
}

}  // namespace Vx
