/*
 * Generates test tones and encodes interleaved 16-bit PCM in memory as RIFF wave, Ogg Vorbis, Ogg
 * Opus or xWMA. The wave and xWMA writers gather chunks and leave sizes and padding to
 * `buildRiff`; the Vorbis and Opus writers feed packets to an Ogg stream and collect its pages
 * through `drainPages`. Each encoder first has `checkPcm` confirm whole frames, since the frame
 * counts and indexing after it depend on that. Codec state lives within one call, and refusals are
 * thrown as ToolError.
 */
#include "audio/SoundWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}
#include <ogg/ogg.h>
#include <opus/opus.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>

#include "archive/cArchiveWriter.h"

namespace yoha::tools {

namespace {

// Appends low byte first, the order that RIFF fields and the Opus head packet use.
void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, std::string_view text) {
    // One byte at a time: GCC's overflow check misreads a range insert into an empty vector.
    for (const char c : text) out.push_back(static_cast<uint8_t>(c));
}

// The page points into memory owned by the stream, so it is copied out before the next call on
// that stream.
void appendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Drains the stream's complete pages (all of them, cut short, when flush is set).
void drainPages(ogg_stream_state& stream, std::vector<uint8_t>& out, bool flush) {
    // Pageout holds data back until a page is reasonably full; flush also emits what is left,
    // which is how a page break is forced.
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) appendPage(out, page);
}

void checkPcm(const std::vector<int16_t>& pcm, uint16_t channels, const char* what) {
    // The zero test comes first because the remainder would otherwise divide by zero. Five samples
    // in two channels are refused; empty PCM passes.
    if (channels == 0 || pcm.size() % channels != 0) {
        throw ToolError(std::string(what) + ": the PCM is not whole frames of the channel count");
    }
}

}  // namespace

std::vector<int16_t> makeSine(uint32_t frames, uint16_t channels, uint32_t rate, double hz, double amplitude) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate);
        // Clamping before scaling keeps an amplitude above 1 from overflowing the sample. An
        // amplitude of 0.5 peaks at 16384, and full scale reaches -32767, not -32768.
        const auto sample = static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
        for (uint16_t c = 0; c < channels; ++c) pcm[static_cast<size_t>(i) * channels + c] = sample;
    }
    return pcm;
}

// A single "data" chunk of 3 bytes gives a body of 4 + 8 + 3 + 1 = 16. The RIFF size field says
// 16, as it leaves out its own 8-byte header, and the file is 24 bytes long.
std::vector<uint8_t> buildRiff(std::string_view form, const std::vector<RiffChunk>& chunks) {
    std::vector<uint8_t> body;
    putText(body, form.substr(0, 4));
    for (const RiffChunk& chunk : chunks) {
        putText(body, std::string_view(chunk.id).substr(0, 4));
        // An override changes only the number written; the bytes and the padding still follow the
        // real length.
        putU32(body, chunk.sizeOverride.value_or(static_cast<uint32_t>(chunk.bytes.size())));
        body.insert(body.end(), chunk.bytes.begin(), chunk.bytes.end());
        // RIFF chunks start on even offsets. The pad byte is not counted in the chunk's own size,
        // but it is in the RIFF size.
        if (chunk.bytes.size() & 1) body.push_back(0);
    }
    std::vector<uint8_t> out;
    putText(out, "RIFF");
    putU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avgBytes, uint16_t blockAlign,
                                uint16_t bits, std::optional<uint16_t> extensionBytes) {
    std::vector<uint8_t> out;
    putU16(out, tag);
    putU16(out, channels);
    putU32(out, rate);
    putU32(out, avgBytes);
    putU16(out, blockAlign);
    putU16(out, bits);
    // No value gives the plain 16-byte format without a size field, 0 gives 18 bytes, and 22 gives
    // 40 bytes with the extension zero-filled.
    if (extensionBytes) {
        putU16(out, *extensionBytes);
        out.resize(out.size() + *extensionBytes, 0);
    }
    return out;
}

std::vector<uint8_t> writeWave(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
                               const WaveOptions& options) {
    checkPcm(pcm, channels, "wave");
    // Two bytes per sample: stereo at 44100 Hz has a block of 4 bytes and 176400 bytes per second.
    const auto blockAlign = static_cast<uint16_t>(channels * 2);
    std::vector<RiffChunk> chunks;
    chunks.push_back({"fmt ",
                      waveFormat(options.extensible ? 0xFFFE : 1, channels, rate, rate * blockAlign, blockAlign, 16,
                                 options.extensible ? std::optional<uint16_t>(22) : std::nullopt),
                      std::nullopt});
    // Extra chunks go between the format and the data, so a reader has to step over them to find
    // the samples.
    chunks.insert(chunks.end(), options.extraChunks.begin(), options.extraChunks.end());
    RiffChunk data{"data", {}, std::nullopt};
    data.bytes.resize(pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        data.bytes[i * 2] = static_cast<uint8_t>(pcm[i]);
        // Shifted as unsigned, so a negative sample gives its plain high byte: -2 is FFFE and is
        // stored as FE FF.
        data.bytes[i * 2 + 1] = static_cast<uint8_t>(static_cast<uint16_t>(pcm[i]) >> 8);
    }
    chunks.push_back(std::move(data));
    return buildRiff("WAVE", chunks);
}

std::vector<uint8_t> writeVorbis(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate, float quality) {
    checkPcm(pcm, channels, "vorbis");
    vorbis_info info;
    vorbis_info_init(&info);
    // Nothing but `info` is set up yet, so it is all that a refusal has to release.
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(rate), quality) != 0) {
        vorbis_info_clear(&info);
        throw ToolError("vorbis: the encoder refused the channels, rate or quality");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x59F0);

    std::vector<uint8_t> out;
    ogg_packet header, headerComment, headerCode;
    // A decoder needs the three header packets first and in this order. The flush after them makes
    // the audio start on a fresh page, as Vorbis in Ogg requires.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    drainPages(stream, out, true);

    const size_t frames = pcm.size() / channels;
    constexpr size_t kChunk = 1024;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        // 2500 frames go in as 1024, 1024 and 452. The next pass finds 0 left and tells the
        // encoder that the input has ended; empty PCM does so on the first pass.
        const size_t n = std::min(kChunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder wants one float array per channel, so the interleaved samples are split
            // here and scaled to the range from -1 up to just below 1.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (uint16_t c = 0; c < channels; ++c) buffer[c][i] = pcm[(done + i) * channels + c] / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        // Blocks that are ready are drained before more input is given. Each passes through
        // analysis and the bitrate stage, which hands out the finished packets; the one marked as
        // end of stream stops the outer loop.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                drainPages(stream, out, false);
                if (packet.e_o_s) ended = true;
            }
        }
    }
    drainPages(stream, out, true);
    // Released in reverse order of set-up: the block refers to the DSP state, and that refers to
    // `info`, which therefore goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> writeOpus(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t inputRate,
                               int32_t bitRate, uint32_t serial) {
    checkPcm(pcm, channels, "opus");
    if (channels > 2) throw ToolError("opus: one or two channels");
    int error = 0;
    // The encoder runs at 48000 Hz and takes the PCM as it is, without resampling; `inputRate` is
    // only recorded in the head packet.
    OpusEncoder* encoder = opus_encoder_create(48000, channels, OPUS_APPLICATION_AUDIO, &error);
    if (!encoder) throw ToolError("opus: the encoder refused the channels");
    opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitRate));
    opus_int32 lookahead = 0;
    opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&lookahead));
    const auto preSkip = static_cast<uint16_t>(lookahead);

    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));
    std::vector<uint8_t> out;
    int64_t packetNo = 0;
    // The stream copies the packet's bytes, so the vector may be reused or destroyed after the
    // call. Packet numbers run on across the head, the tags and the audio.
    const auto put = [&](std::vector<uint8_t>& bytes, int64_t granule, bool bos, bool eos) {
        ogg_packet packet{};
        packet.packet = bytes.data();
        packet.bytes = static_cast<long>(bytes.size());
        packet.b_o_s = bos ? 1 : 0;
        packet.e_o_s = eos ? 1 : 0;
        packet.granulepos = granule;
        packet.packetno = packetNo++;
        ogg_stream_packetin(&stream, &packet);
    };

    // The head packet: version 1, channels, pre-skip, input rate, no gain, and mapping family 0,
    // which covers only mono and stereo, hence the channel check above.
    std::vector<uint8_t> head;
    putText(head, "OpusHead");
    head.push_back(1);
    head.push_back(static_cast<uint8_t>(channels));
    putU16(head, preSkip);
    putU32(head, inputRate);
    putU16(head, 0);
    head.push_back(0);
    put(head, 0, true, false);
    // Ogg Opus wants the head alone on the first page and audio to begin on a new page after the
    // tags, so both packets are flushed.
    drainPages(stream, out, true);
    std::vector<uint8_t> tags;
    putText(tags, "OpusTags");
    // The length of the vendor text that follows; the later 0 is the number of user comments.
    putU32(tags, 4);
    putText(tags, "yoha");
    putU32(tags, 0);
    put(tags, 0, false, false);
    drainPages(stream, out, true);

    // 20 ms at 48000 Hz, a frame length the encoder accepts; the last frame is filled up to it
    // with silence.
    constexpr size_t kFrame = 960;
    const size_t frames = pcm.size() / channels;
    // The encoder's look-ahead is decoded and skipped: the input runs that much further.
    const size_t padded = frames + preSkip;
    std::vector<int16_t> frame(kFrame * channels);
    std::vector<uint8_t> packet(4000);
    size_t done = 0;
    do {
        // Cleared each time, so a partly filled frame ends in silence and not in samples of the
        // previous one.
        std::fill(frame.begin(), frame.end(), 0);
        for (size_t i = 0; i < kFrame && done + i < frames; ++i) {
            for (uint16_t c = 0; c < channels; ++c) frame[i * channels + c] = pcm[(done + i) * channels + c];
        }
        const opus_int32 bytes = opus_encode(encoder, frame.data(), kFrame, packet.data(),
                                             static_cast<opus_int32>(packet.size()));
        if (bytes < 0) {
            opus_encoder_destroy(encoder);
            ogg_stream_clear(&stream);
            throw ToolError("opus: the encoder failed");
        }
        done += kFrame;
        const bool last = done >= padded;
        std::vector<uint8_t> bytesOut(packet.begin(), packet.begin() + bytes);
        // The last position stops at the true end so that a decoder drops the padding. With 1000
        // frames and a look-ahead of 312, two packets are written, at positions 960 and 1312
        // instead of 1920; taking off the pre-skip leaves 1000.
        const int64_t granule = last ? static_cast<int64_t>(frames) + preSkip : static_cast<int64_t>(done);
        put(bytesOut, granule, false, last);
        drainPages(stream, out, false);
    } while (done < padded);
    drainPages(stream, out, true);
    ogg_stream_clear(&stream);
    opus_encoder_destroy(encoder);
    return out;
}

std::vector<uint8_t> writeXwma(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate, int32_t bitRate) {
    checkPcm(pcm, channels, "xwma");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (!codec) throw ToolError("xwma: libavcodec has no wmav2 encoder");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // The three free functions accept null pointers, so this also cleans up when only some of the
    // allocations worked.
    const auto release = [&] {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    };
    if (!context || !frame || !packet) {
        release();
        throw ToolError("xwma: out of memory");
    }
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context->sample_rate = static_cast<int>(rate);
    av_channel_layout_default(&context->ch_layout, channels);
    context->bit_rate = bitRate;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        release();
        throw ToolError("xwma: the encoder refused the channels, rate or bit rate");
    }
    // Both values are known only once the encoder is open: the samples it takes per frame and the
    // size of one packet.
    const auto frameSize = static_cast<size_t>(context->frame_size);
    const auto blockAlign = static_cast<uint32_t>(context->block_align);

    std::vector<uint8_t> data;
    uint32_t packets = 0;
    // Takes packets until the encoder has none ready. The data chunk has no packet boundaries of
    // its own, so every packet is brought to the block size for a reader to step by. The count
    // sizes the "dpds" table.
    const auto drain = [&] {
        while (avcodec_receive_packet(context, packet) == 0) {
            std::vector<uint8_t> bytes(packet->data, packet->data + packet->size);
            bytes.resize(blockAlign, 0);
            data.insert(data.end(), bytes.begin(), bytes.end());
            ++packets;
            av_packet_unref(packet);
        }
    };
    const size_t frames = pcm.size() / channels;
    // The encoder gets full frames only: 5000 samples per channel with a frame size of 2048 make
    // three frames, the last with 904 samples and 1144 zeros.
    for (size_t done = 0; done < frames; done += frameSize) {
        frame->nb_samples = static_cast<int>(frameSize);
        frame->format = context->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) {
            release();
            throw ToolError("xwma: out of memory");
        }
        for (uint16_t c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
            for (size_t i = 0; i < frameSize; ++i) {
                plane[i] = done + i < frames ? pcm[(done + i) * channels + c] / 32768.0f : 0.0f;
            }
        }
        if (avcodec_send_frame(context, frame) < 0) {
            release();
            throw ToolError("xwma: the encoder failed");
        }
        // Drops the frame's buffer and its settings, which is why each pass fills them in again.
        av_frame_unref(frame);
        drain();
    }
    // A null frame marks the end of input and makes the encoder release packets it still holds, so
    // one more drain follows.
    avcodec_send_frame(context, nullptr);
    drain();
    release();

    // Each packet decodes to one frame; the last entry is the sound's own length.
    const uint32_t frameBytes = channels * 2u;
    const uint32_t totalBytes = static_cast<uint32_t>(frames) * frameBytes;
    std::vector<uint8_t> dpds;
    for (uint32_t i = 0; i < packets; ++i) {
        // Entries are running totals of decoded bytes, computed in 64 bits and capped at the
        // sound's length. Mono with 5000 frames, a frame size of 2048 and three packets gives
        // 4096, 8192 and 10000.
        const uint64_t decoded = static_cast<uint64_t>(i + 1) * frameSize * frameBytes;
        putU32(dpds, i + 1 == packets ? totalBytes : static_cast<uint32_t>(std::min<uint64_t>(decoded, totalBytes)));
    }
    std::vector<RiffChunk> chunks;
    // The block size in the format is the packet length used in the data chunk, and the extension
    // size is written out as 0.
    chunks.push_back({"fmt ",
                      waveFormat(0x0161, channels, rate, static_cast<uint32_t>(bitRate / 8),
                                 static_cast<uint16_t>(blockAlign), 16, uint16_t{0}),
                      std::nullopt});
    chunks.push_back({"dpds", std::move(dpds), std::nullopt});
    chunks.push_back({"data", std::move(data), std::nullopt});
    return buildRiff("XWMA", chunks);
}

}  // namespace yoha::tools
