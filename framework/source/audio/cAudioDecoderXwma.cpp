/*
 * Decodes xWMA, WMA 2 packets in a RIFF file, to 16-bit PCM through libavcodec. setup() runs the
 * base class's chunk walk, which calls back into the overrides here to check the format and load
 * the packet table, then replaces the compressed figures with those of the decoded sound.
 * decodeFull() loads the packets, closes the file, decodes them and fits the result to the length
 * from the table. mWmaFormat keeps the compressed format for that step, while mFormat describes
 * the output.
 */
#include "audio/cAudioDecoderXwma.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <endian.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "audio/cAudioPool.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// libavcodec's free functions take the address of the pointer, so they can't serve as deleters
// directly.
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

int16_t toPcm16(float value) {
    // Full scale overshoots by one: 1.0 becomes 32768 and is clamped to 32767, while -1.0 fits as
    // -32768.
    const float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Appends the frame's samples, interleaved, as 16-bit PCM, up to out's capacity.
void appendFrame(const AVFrame& frame, int channels, std::vector<int16_t>& out, size_t limit) {
    // Planar formats keep one array per channel, indexed by sample; packed ones interleave all
    // channels in the first array. A format not listed gives silence, which keeps the length
    // right.
    const auto format = static_cast<AVSampleFormat>(frame.format);
    // The limit is tested once per sample for all channels, so it has to be a multiple of the
    // channel count or out would pass it.
    for (int i = 0; i < frame.nb_samples && out.size() < limit; ++i) {
        for (int c = 0; c < channels; ++c) {
            float value = 0.0f;
            switch (format) {
                case AV_SAMPLE_FMT_FLTP:
                    value = reinterpret_cast<const float*>(frame.extended_data[c])[i];
                    break;
                case AV_SAMPLE_FMT_FLT:
                    value = reinterpret_cast<const float*>(frame.extended_data[0])[i * channels + c];
                    break;
                case AV_SAMPLE_FMT_S16P:
                    value = reinterpret_cast<const int16_t*>(frame.extended_data[c])[i] / 32768.0f;
                    break;
                case AV_SAMPLE_FMT_S16:
                    value = reinterpret_cast<const int16_t*>(frame.extended_data[0])[i * channels + c] / 32768.0f;
                    break;
                default:
                    break;
            }
            out.push_back(toPcm16(value));
        }
    }
}

}  // namespace

cAudioDecoderXwma::~cAudioDecoderXwma() {
    cAudioDecoderXwma::clear(nullptr);
}

void cAudioDecoderXwma::clear(cAudioPool* pool) {
    cAudioDecoderWav::clear(pool);
    mWmaFormat = {};
    mPacketTable.clear();
    mPacketCount = 0;
}

uint32_t cAudioDecoderXwma::getFormType() const {
    return 'X' | 'W' << 8 | 'M' << 16 | static_cast<uint32_t>('A') << 24;
}

bool cAudioDecoderXwma::fail() {
    // The base setup() starts with this call, so the table is empty before a new file is read.
    mPacketTable.clear();
    mPacketCount = 0;
    return cAudioDecoderWav::fail();
}

bool cAudioDecoderXwma::acceptFormat(const WAVEFORMATEX& format, const cAudioDatabase* entry,
                                     const std::string& path) {
    if (format.wFormatTag == kFormatTag && format.nChannels >= 1 && format.nChannels <= 2) return true;
    VX_WARNING("cAudioDecoderXwma::setup: Unsupported format (tag 0x%04x, %u channels) (%s)",
               static_cast<unsigned>(format.wFormatTag), static_cast<unsigned>(format.nChannels),
               entry ? entry->mPath.c_str() : path.c_str());
    return false;
}

bool cAudioDecoderXwma::readExtraChunks(const CHUNK_T& riff) {
    CHUNK_T dpds;
    // A file without this table is refused, since the decoded length comes from it.
    if (!findChunk(riff, "dpds", dpds) || dpds.mSize % 4 != 0) return false;
    mPacketCount = dpds.mSize / 4;
    mPacketTable.assign(mPacketCount, 0);
    if (mPacketCount != 0 && !readAt(dpds.mOffset, mPacketTable.data(), dpds.mSize)) return false;
    for (uint32_t& value : mPacketTable) value = le32toh(value);
    return true;
}

bool cAudioDecoderXwma::setup(const std::string& path, cAudioDatabase* entry) {
    mWmaFormat = {};
    if (!cAudioDecoderWav::setup(path, entry)) return false;
    // Saved before mFormat is overwritten: decodeFull() needs the block size and byte rate of the
    // packets.
    mWmaFormat = mFormat;
    const uint32_t channels = mFormat.nChannels;
    const uint32_t frameBytes = channels * 2;
    // The last entry is taken as the decoded size in bytes. 1000002 bytes of stereo give 250000
    // samples, and mDataBytes is rounded down to 1000000.
    const uint32_t totalBytes = mPacketTable.empty() ? 0 : mPacketTable.back();
    mTotalSamples = totalBytes / frameBytes;
    mDataBytes = mTotalSamples * frameBytes;
    mFormat = {1,
               static_cast<uint16_t>(channels),
               mFormat.nSamplesPerSec,
               mFormat.nSamplesPerSec * frameBytes,
               static_cast<uint16_t>(frameBytes),
               16,
               0};
    mDuration = mFormat.nSamplesPerSec ? static_cast<float>(mTotalSamples) / static_cast<float>(mFormat.nSamplesPerSec)
                                       : 0.0f;
    return true;
}

bool cAudioDecoderXwma::decodeFull() {
    if (!mbOpen) return false;
    const uint32_t channels = mWmaFormat.nChannels;
    const uint32_t frameBytes = channels * 2;
    const uint32_t total = mTotalSamples;
    if (total == 0 || !isPlausibleDecodedSize(uint64_t{total} * frameBytes)) return fail();

    // The packets, read whole; a partial last packet is dropped.
    const uint32_t packetBytes = mWmaFormat.nBlockAlign;
    // setup() has refused a block size of 0. A chunk of 10000 bytes with 2230-byte packets gives 4
    // packets.
    const uint32_t packets = mDataChunk.mSize / packetBytes;
    // libavcodec may read past the end of a packet, so zeroed padding follows the last one.
    std::vector<uint8_t> stream(static_cast<size_t>(packets) * packetBytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    if (packets != 0 && !readAt(mDataChunk.mOffset, stream.data(), packets * packetBytes)) return fail();
    closeFile();
    mbOpen = false;

    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_WMAV2);
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context(codec ? avcodec_alloc_context3(codec) : nullptr);
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!context || !frame || !packet) return fail();
    av_channel_layout_default(&context->ch_layout, static_cast<int>(channels));
    context->sample_rate = static_cast<int>(mWmaFormat.nSamplesPerSec);
    context->bit_rate = static_cast<int64_t>(mWmaFormat.nAvgBytesPerSec) * 8;
    context->block_align = static_cast<int>(packetBytes);
    // WMA 2's codec data: four bytes of nothing, then the stream flags.
    context->extradata = static_cast<uint8_t*>(av_mallocz(6 + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) return fail();
    context->extradata_size = 6;
    // Low byte first: flags of 0x0102 are stored as 02 01.
    context->extradata[4] = static_cast<uint8_t>(mStreamFlags & 0xFF);
    context->extradata[5] = static_cast<uint8_t>(mStreamFlags >> 8);
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return fail();

    const size_t limit = static_cast<size_t>(total) * channels;
    std::vector<int16_t> pcm;
    pcm.reserve(limit);
    const auto drain = [&] {
        // One packet can give several frames, so the decoder is emptied before the next one is
        // sent.
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            appendFrame(*frame, static_cast<int>(channels), pcm, limit);
            av_frame_unref(frame.get());
        }
    };
    for (uint32_t i = 0; i < packets && pcm.size() < limit; ++i) {
        packet->data = stream.data() + static_cast<size_t>(i) * packetBytes;
        packet->size = static_cast<int>(packetBytes);
        // A broken packet is skipped; its samples become silence at the end.
        if (avcodec_send_packet(context.get(), packet.get()) == 0) drain();
    }
    // A null packet marks the end of input, which makes the decoder hand out the frames it still
    // holds.
    avcodec_send_packet(context.get(), nullptr);
    drain();

    // Trimmed or padded to the length the file gives.
    pcm.resize(limit, 0);
    mDataBytes = total * frameBytes;
    // total isn't 0 here, so the size needs no minimum. The samples are copied to a new[] array
    // because the vector frees its own memory on return.
    mData = new uint8_t[mDataBytes];
    mOwnsData = 1;
    std::memcpy(mData, pcm.data(), mDataBytes);
    return true;
}

}  // namespace Vx
