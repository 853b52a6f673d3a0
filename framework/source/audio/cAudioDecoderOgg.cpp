/*
 * Decodes Ogg Vorbis to 16-bit PCM, block by block through read() or all at once in decodeFull().
 * libvorbisfile pulls its input through four callbacks that lead back to this object's file
 * functions, so closing the decoder also closes the file. setup() must succeed first; mbOpen
 * records that and guards the other calls.
 */
#include "audio/cAudioDecoderOgg.h"

#include <climits>

#include "system/sLogger.h"

namespace Vx {

namespace {

size_t readCb(void* ptr, size_t size, size_t count, void* source) {
    return static_cast<size_t>(static_cast<iAudioDecoder*>(source)->readFile(ptr, size, count));
}

// The whence value goes through as a number, so the engine's enum has to use the same values as
// SEEK_SET, SEEK_CUR and SEEK_END.
int seekCb(void* source, ogg_int64_t offset, int whence) {
    return static_cast<int>(static_cast<iAudioDecoder*>(source)->seekFile(
        offset, static_cast<Zarnik::CFilesTypes::ESeekPositionType>(whence)));
}

int closeCb(void* source) {
    static_cast<iAudioDecoder*>(source)->closeFile();
    return 0;
}

long tellCb(void* source) {
    return static_cast<long>(static_cast<iAudioDecoder*>(source)->tellFile());
}

}  // namespace

cAudioDecoderOgg::~cAudioDecoderOgg() {
    cAudioDecoderOgg::clear(nullptr);
}

void cAudioDecoderOgg::closeVorbis() {
    if (mbOpen) ov_clear(mVorbis.get());
    mbOpen = false;
}

void cAudioDecoderOgg::clear(cAudioPool* pool) {
    closeVorbis();
    iAudioDecoder::clear(pool);
}

bool cAudioDecoderOgg::setup(const std::string& path, cAudioDatabase* entry) {
    // Comes first because ov_clear() calls closeCb() on this same object: run after openFile(), it
    // would close the new file.
    closeVorbis();
    if (!openFile(path, entry)) return false;
    if (!mVorbis) mVorbis = std::make_unique<OggVorbis_File>();
    const ov_callbacks callbacks{&readCb, &seekCb, &closeCb, &tellCb};
    // ov_open_callbacks clears the file itself when it fails, but leaves our source open.
    if (ov_open_callbacks(this, mVorbis.get(), nullptr, 0, callbacks) < 0) {
        closeFile();
        return false;
    }
    mbOpen = true;
    const vorbis_info* info = ov_info(mVorbis.get(), -1);
    const ogg_int64_t total = ov_pcm_total(mVorbis.get(), -1);
    // Tested in 64 bits so that the 32-bit byte count below can't wrap: stereo takes 4 bytes a
    // sample, so at most 1073741823 samples pass.
    if (!ov_seekable(mVorbis.get()) || !info || info->channels < 1 || info->channels > 8 || info->rate <= 0 ||
        total < 0 || static_cast<uint64_t>(total) * static_cast<uint64_t>(info->channels) * 2 > UINT32_MAX) {
        closeVorbis();
        return false;
    }
    const auto channels = static_cast<uint16_t>(info->channels);
    const auto rate = static_cast<uint32_t>(info->rate);
    const auto blockAlign = static_cast<uint16_t>(channels * 2);
    mFormat = {1, channels, rate, blockAlign * rate, blockAlign, 16, 0};
    mChannels = static_cast<uint8_t>(channels);
    mSourceRate = rate;
    mTotalSamples = static_cast<uint32_t>(total);
    mDataBytes = mTotalSamples * blockAlign;
    mDuration = static_cast<float>(ov_time_total(mVorbis.get(), -1));
    return true;
}

bool cAudioDecoderOgg::decodeFull() {
    if (!mbOpen) {
        VX_WARNING("cAudioDecoderOgg::decodeFull: セットアップが済んでいないためデコードできない");
        return false;
    }
    if (!isPlausibleDecodedSize(mDataBytes)) {
        closeVorbis();
        return false;
    }
    freeData();
    mData = new uint8_t[mDataBytes ? mDataBytes : 1];
    mOwnsData = 1;
    decodeBlock(mData, mDataBytes, 0, 0, nullptr);
    closeVorbis();
    return true;
}

int64_t cAudioDecoderOgg::read(uint8_t* buffer, int64_t units) {
    if (!mbOpen) return 0;
    const int length = static_cast<int>(std::min<int64_t>(units, INT_MAX));
    // The fixed arguments ask for little-endian, 2-byte, signed samples. The result is in bytes, 0
    // at the end and negative on an error.
    return ov_read(mVorbis.get(), reinterpret_cast<char*>(buffer), length, 0, 2, 1, nullptr);
}

int64_t cAudioDecoderOgg::tellSample() {
    return mbOpen ? ov_pcm_tell(mVorbis.get()) : OV_EINVAL;
}

void cAudioDecoderOgg::seekSample(uint32_t sample) {
    if (mbOpen) ov_pcm_seek(mVorbis.get(), sample);
}

void cAudioDecoderOgg::seekTime(float seconds) {
    // A page seek is quicker than an exact one but lands on a page before the time asked for, so
    // playback may begin slightly early.
    if (mbOpen) ov_time_seek_page(mVorbis.get(), seconds);
}

}  // namespace Vx
