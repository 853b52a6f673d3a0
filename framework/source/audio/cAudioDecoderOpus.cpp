/*
 * Decodes Ogg Opus to 16-bit PCM at a fixed 48000 Hz. libopusfile reads through callbacks that
 * lead to this object's file functions, and freeing its handle closes the file as well. A non-null
 * mOpus means the stream is open. read() counts in 16-bit values rather than bytes and stops at a
 * link with another channel count; a seek lets it go on.
 */
#include "audio/cAudioDecoderOpus.h"

#include <algorithm>
#include <climits>

#include "system/sLogger.h"

namespace Vx {

namespace {

int readCb(void* stream, unsigned char* ptr, int bytes) {
    if (bytes <= 0) return 0;
    // An element size of 1 makes the count returned a count of bytes, as libopusfile expects.
    return static_cast<int>(static_cast<iAudioDecoder*>(stream)->readFile(ptr, 1, static_cast<uint64_t>(bytes)));
}

int seekCb(void* stream, opus_int64 offset, int whence) {
    return static_cast<int>(static_cast<iAudioDecoder*>(stream)->seekFile(
        offset, static_cast<Zarnik::CFilesTypes::ESeekPositionType>(whence)));
}

opus_int64 tellCb(void* stream) {
    return static_cast<iAudioDecoder*>(stream)->tellFile();
}

int closeCb(void* stream) {
    static_cast<iAudioDecoder*>(stream)->closeFile();
    return 0;
}

}  // namespace

cAudioDecoderOpus::~cAudioDecoderOpus() {
    cAudioDecoderOpus::clear(nullptr);
}

void cAudioDecoderOpus::closeOpus() {
    if (mOpus) op_free(mOpus);
    mOpus = nullptr;
    mbLinkEnded = false;
}

void cAudioDecoderOpus::clear(cAudioPool* pool) {
    closeOpus();
    iAudioDecoder::clear(pool);
}

bool cAudioDecoderOpus::setup(const std::string& path, cAudioDatabase* entry) {
    if (!openFile(path, entry)) return false;
    closeOpus();
    const OpusFileCallbacks callbacks{&readCb, &seekCb, &tellCb, &closeCb};
    int error = 0;
    mOpus = op_open_callbacks(this, &callbacks, nullptr, 0, &error);
    if (!mOpus) {
        // A failed open leaves the source to us.
        closeFile();
        return false;
    }
    const OpusHead* head = op_head(mOpus, -1);
    const ogg_int64_t total = op_pcm_total(mOpus, -1);
    if (!head || head->channel_count < 1 || total < 0 ||
        static_cast<uint64_t>(total) * static_cast<uint64_t>(head->channel_count) * 2 > UINT32_MAX) {
        closeOpus();
        return false;
    }
    const auto channels = static_cast<uint16_t>(head->channel_count);
    const auto blockAlign = static_cast<uint16_t>(channels * 2);
    mFormat = {1, channels, kRate, blockAlign * kRate, blockAlign, 16, 0};
    mChannels = static_cast<uint8_t>(channels);
    // The rate before encoding, kept for information: the sample count and the duration below are
    // at kRate.
    mSourceRate = head->input_sample_rate;
    mTotalSamples = static_cast<uint32_t>(total);
    mDataBytes = mTotalSamples * blockAlign;
    // 144000 samples give 3 seconds, whatever mSourceRate says.
    mDuration = static_cast<float>(mTotalSamples) / static_cast<float>(kRate);
    return true;
}

bool cAudioDecoderOpus::decodeFull() {
    if (!mOpus) {
        VX_WARNING("cAudioDecoderOpus::decodeFull: セットアップが済んでいないためデコードできない");
        return false;
    }
    if (!isPlausibleDecodedSize(mDataBytes)) {
        closeOpus();
        return false;
    }
    freeData();
    mData = new uint8_t[mDataBytes ? mDataBytes : 1];
    mOwnsData = 1;
    decodeBlock(mData, mDataBytes, 0, 0, nullptr);
    closeOpus();
    return true;
}

int64_t cAudioDecoderOpus::read(uint8_t* buffer, int64_t units) {
    if (!mOpus || mChannels == 0 || mbLinkEnded) return 0;
    // op_read() takes its room in 16-bit values, which is this decoder's unit, so units pass
    // unscaled apart from the clamp to int.
    const int values = static_cast<int>(std::min<int64_t>(units, INT_MAX / 2));
    int link = -1;
    const int samples = op_read(mOpus, reinterpret_cast<opus_int16*>(buffer), values, &link);
    if (samples <= 0) return samples;
    // A chained file may change its channel count from one link to the next; the voice was
    // made for the first link's, so the sound ends where the layout changes.
    const OpusHead* head = op_head(mOpus, link);
    const int channels = head ? head->channel_count : 0;
    if (channels != mChannels) {
        mbLinkEnded = true;
        // This flag isn't cleared by a seek, so a looping sound warns once and not at each pass.
        if (!mbLinkWarned) {
            mbLinkWarned = true;
            VX_WARNING("cAudioDecoderOpus::read: link %d has %d channels, the sound %d: the data ends there",
                       link, channels, static_cast<int>(mChannels));
        }
        return 0;
    }
    // op_read() counts samples per channel: 960 from a stereo link are 1920 values.
    return static_cast<int64_t>(samples) * channels;
}

int64_t cAudioDecoderOpus::tellSample() {
    return mOpus ? op_pcm_tell(mOpus) : 0;
}

void cAudioDecoderOpus::seekSample(uint32_t sample) {
    if (!mOpus) return;
    op_pcm_seek(mOpus, sample);
    // The new position may lie in a link with the right channel count; if not, the next read()
    // sets the flag again.
    mbLinkEnded = false;
}

void cAudioDecoderOpus::seekTime(float seconds) {
    if (!mOpus) return;
    // In double, because a float holds whole numbers exactly only up to 16777216, about 349
    // seconds at 48000 Hz.
    op_pcm_seek(mOpus, static_cast<ogg_int64_t>(static_cast<double>(kRate) * seconds));
    mbLinkEnded = false;
}

}  // namespace Vx
