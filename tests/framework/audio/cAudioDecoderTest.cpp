/*
 * Checks how a path picks its codec, and runs the WAV, Ogg Vorbis, Opus and xWMA decoders on files
 * built in memory by yoha::tools. Bytes are written under the rig's data root and opened by the
 * path the pool would build; setup reads the header values, then decodeFull fills mData or
 * decodeBlock hands out pieces. Lossy output is judged by length and by pitch, counted from zero
 * crossings. Each test declares its rig first, so the file manager and sound hooks outlive the
 * decoders using them. Two tests also play the sound through the engine until its channel is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AudioFileSupport.h"
#include "audio/cAudioDecoderOgg.h"
#include "audio/cAudioDecoderOpus.h"
#include "audio/cAudioDecoderWav.h"
#include "audio/cAudioDecoderXwma.h"

namespace {

using yoha::test::AudioFileRig;
using yoha::test::contains;
namespace T = yoha::tools;
using Vx::iAudioDecoder;

// Byte rate and block size follow from 16-bit samples: two channels at 44100 Hz give 176400 bytes
// per second and 4 bytes per frame.
std::vector<uint8_t> format16(uint16_t channels, uint32_t rate) {
    return T::waveFormat(1, channels, rate, rate * channels * 2u, static_cast<uint16_t>(channels * 2), 16);
}

TEST(AudioCodec, ExtensionsPickTheCodec) {
    AudioFileRig rig;
    const struct {
        const char* mPath;
        uint8_t mCodec;
    } cases[] = {
        {"Audio/a.wav", 1}, {"Audio/a.ogg", 2},   {"x/b.c.opus", 3},  {"a.xwma", 4}, {"Audio/a.WAV", 0},
        {"Audio/sound", 0}, {"Audio.v2/sound", 0}, {"a.mp3", 5},      {"a.at9", 6},  {"a.", 0},
    };
    // Only the text after the last dot of the file name counts, in lower case: b.c.opus is Opus,
    // a.WAV is nothing, and the dot in the folder Audio.v2 is no extension.
    for (const auto& c : cases) EXPECT_EQ(iAudioDecoder::codecOfPath(c.mPath), c.mCodec) << c.mPath;

    // 5 and 6 are codecs that codecOfPath can return but that have no decoder here, so callers
    // must expect null even for a recognised extension.
    for (const uint8_t codec : {0, 5, 6, 9}) {
        EXPECT_EQ(iAudioDecoder::newFromCodec(codec), nullptr);
        EXPECT_TRUE(contains(rig.logText(), "iAudioDecoder::newFromCodec: コーデック不明: " + std::to_string(codec)));
    }
    for (const uint8_t codec : {1, 2, 3, 4}) {
        std::unique_ptr<iAudioDecoder> decoder(iAudioDecoder::newFromCodec(codec));
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->getCodec(), codec);
    }
}

TEST(AudioDecoderWav, ReadsRiffThroughTheHooks) {
    AudioFileRig rig;
    const std::vector<int16_t> second = T::makeSine(44100, 2, 44100, 440.0);
    const std::vector<uint8_t> good = T::writeWave(second, 2, 44100);
    // 12 bytes of RIFF header and 24 of the fmt chunk put the data size at bytes 40 to 43. Three
    // FF bytes under a top byte of 0 claim 16777215 bytes where 176400 were written.
    std::vector<uint8_t> pastEnd = good;
    pastEnd[40] = 0xFF;  // the data chunk's size, far past the file
    pastEnd[41] = 0xFF;
    pastEnd[42] = 0xFF;
    T::WaveOptions withOddChunk;
    // RIFF pads a chunk of odd size to an even one. A reader that steps over only the 3 stated
    // bytes lands one byte short of the next chunk.
    withOddChunk.extraChunks.push_back({"LIST", {1, 2, 3}, std::nullopt});
    T::WaveOptions extensible;
    extensible.extensible = true;
    std::vector<uint8_t> tooBigRiff = good;
    // The RIFF size goes from 176436 to 176437, a single byte more than the file holds after that
    // field, and this is enough for a refusal.
    tooBigRiff[4] += 1;

    // A null mLog means that the case makes no claim about the log, not that nothing is logged.
    struct Case {
        const char* mName;
        std::vector<uint8_t> mBytes;
        bool mOk;
        const char* mLog;
    };
    const Case cases[] = {
        {"good.wav", good, true, nullptr},
        {"odd.wav", T::writeWave(T::makeSine(100, 1, 8000, 400.0), 1, 8000, withOddChunk), true, nullptr},
        {"short-fmt.wav",
         T::buildRiff("WAVE", {{"fmt ", std::vector<uint8_t>(12, 1), std::nullopt}, {"data", {0, 0}, std::nullopt}}),
         false, nullptr},
        {"extensible.wav", T::writeWave(T::makeSine(100, 2, 8000, 400.0), 2, 8000, extensible), false,
         "SoundDecodeWav::decode: ３チャンネル以上の波形には非対応 (extensible.wav)"},
        {"past-end.wav", pastEnd, false, nullptr},
        {"riff-past-end.wav", tooBigRiff, false, nullptr},
        {"no-data.wav", T::buildRiff("WAVE", {{"fmt ", format16(1, 8000), std::nullopt}}), false, nullptr},
        {"xwma-form.wav", T::buildRiff("XWMA", {{"fmt ", format16(1, 8000), std::nullopt}}), false, nullptr},
        {"empty.wav", {}, false, nullptr},
        {"text.wav", yoha::test::toBytes("RIFF and then some text"), false, nullptr},
    };
    for (const Case& c : cases) {
        rig.writeData(c.mName, c.mBytes);
        Vx::cAudioDatabase entry;
        // The log names a sound by the entry's path, so the expected text has extensible.wav
        // without the data root in front.
        entry.mPath = c.mName;
        Vx::cAudioDecoderWav decoder;
        const bool ok = decoder.setup(AudioFileRig::poolPath(c.mName), &entry);
        EXPECT_EQ(ok, c.mOk) << c.mName;
        if (c.mLog) {
            EXPECT_TRUE(contains(rig.logText(), c.mLog)) << c.mName;
        }
        if (!ok) {
            // A refused setup must leave the decoder in a state where a full decode fails cleanly
            // instead of using half-read header values.
            EXPECT_EQ(decoder.decodeFull(), false) << c.mName;
        }
    }

    Vx::cAudioDecoderWav decoder;
    ASSERT_TRUE(decoder.setup(AudioFileRig::poolPath("good.wav"), nullptr));
    // 44100 frames of two 16-bit channels: 44100 * 4 = 176400 bytes. The entry is null here, so
    // setup must not depend on having one.
    EXPECT_EQ(decoder.mDataBytes, 176400u);
    EXPECT_EQ(decoder.mTotalSamples, 44100u);
    EXPECT_FLOAT_EQ(decoder.mDuration, 1.0f);
    EXPECT_EQ(decoder.mChannels, 2);
    EXPECT_EQ(decoder.mFormat.nBlockAlign, 4);
    ASSERT_TRUE(decoder.decodeFull());
    // PCM is copied and not re-encoded, so the samples must match exactly, unlike those of the
    // lossy codecs below.
    EXPECT_EQ(yoha::test::samplesOf(decoder), second);
    EXPECT_EQ(decoder.mFile.mHandle, -1);  // the full decode closes the file
    // A stream gets nothing from a wave: the first block is the end.
    std::vector<uint8_t> block(4096, 0xAA);
    // decodeBlock returns 0 for a block with more to come, 1 when it wrapped round a loop and 2 at
    // the end of the data. Even at the end the buffer is overwritten with silence, so the 0xAA
    // filling must be gone.
    EXPECT_EQ(decoder.decodeBlock(block.data(), 4096, 0, 0, nullptr), 2);
    EXPECT_EQ(block, std::vector<uint8_t>(4096, 0));
}

TEST(AudioDecoderOgg, VorbisDecodesToTheWrittenLength) {
    AudioFileRig rig;
    const std::vector<int16_t> pcm = T::makeSine(22050, 2, 44100, 440.0);
    const std::vector<uint8_t> bytes = T::writeVorbis(pcm, 2, 44100);
    rig.writeData("a.ogg", bytes);
    Vx::cAudioDecoderOgg decoder;
    ASSERT_TRUE(decoder.setup(AudioFileRig::poolPath("a.ogg"), nullptr));
    EXPECT_EQ(decoder.mTotalSamples, 22050u);
    // Sizes count decoded 16-bit PCM, 4 bytes for each stereo frame, and not the compressed bytes
    // in the file.
    EXPECT_EQ(decoder.mDataBytes, 22050u * 4);
    EXPECT_EQ(decoder.getSampleRate(), 44100u);
    EXPECT_NEAR(decoder.mDuration, 0.5f, 1e-4f);
    ASSERT_TRUE(decoder.decodeFull());
    EXPECT_FALSE(decoder.isOpen());
    const std::vector<int16_t> out = yoha::test::samplesOf(decoder);
    // The 18000 frames looked at hold about 180 periods of 440 Hz. One crossing more or less moves
    // the result by 2.45 Hz, so the tolerance allows about four.
    EXPECT_NEAR(yoha::test::risingCrossingsPerSecond(out, 2, 44100, 2000, 20000), 440.0, 10.0);

    // Set-up refuses no file and no Ogg; a full decode needs a set-up.
    rig.writeData("bad.ogg", yoha::test::toBytes("OggS but nothing of the rest"));
    // One decoder takes both failed setups in a row, then the decode, so a failure must not leave
    // it looking ready.
    Vx::cAudioDecoderOgg other;
    EXPECT_FALSE(other.setup(AudioFileRig::poolPath("missing.ogg"), nullptr));
    EXPECT_FALSE(other.setup(AudioFileRig::poolPath("bad.ogg"), nullptr));
    EXPECT_FALSE(other.decodeFull());
    EXPECT_TRUE(contains(rig.logText(), "cAudioDecoderOgg::decodeFull: セットアップが済んでいないためデコードできない"));
}

TEST(AudioDecoderOgg, DamagedVorbisDecodesWithASilentTail) {
    AudioFileRig rig;
    // Noise, so the stream spans many pages.
    std::vector<int16_t> pcm(88200);
    // The fixed seed gives the same noise on each run. The shift by 17 keeps 15 bits, so samples
    // lie between 0 and 32767.
    uint32_t seed = 1;
    for (int16_t& sample : pcm) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(seed >> 17);
    }
    std::vector<uint8_t> bytes = T::writeVorbis(pcm, 1, 44100);
    // The pages between the middle and the last one are lost: the last page still gives
    // the length, and decoding stops at the gap.
    const std::string text(bytes.begin(), bytes.end());
    // Every Ogg page starts with "OggS", so cutting from one such mark to the last removes whole
    // pages. If no mark lies past the middle, find returns npos and the assertion below stops the
    // test before the erase.
    const size_t cut = text.find("OggS", text.size() / 2);
    const size_t last = text.rfind("OggS");
    ASSERT_LT(cut, last);
    bytes.erase(bytes.begin() + static_cast<long>(cut), bytes.begin() + static_cast<long>(last));
    rig.writeData("damaged.ogg", bytes);
    Vx::cAudioDecoderOgg decoder;
    ASSERT_TRUE(decoder.setup(AudioFileRig::poolPath("damaged.ogg"), nullptr));
    ASSERT_EQ(decoder.mTotalSamples, 88200u);
    ASSERT_TRUE(decoder.decodeFull());
    const std::vector<int16_t> out = yoha::test::samplesOf(decoder);
    ASSERT_EQ(out.size(), 88200u);
    // Some of the first 8000 samples must be non-zero, so sound before the gap was decoded. The
    // last 4000 must be exactly 0: the buffer keeps the full length, and what could not be decoded
    // is silence.
    EXPECT_NE(std::count(out.begin(), out.begin() + 8000, 0), 8000);
    EXPECT_EQ(std::count(out.end() - 4000, out.end(), 0), 4000);
}

TEST(AudioDecoderOpus, DecodesAt48kWhateverTheInputRate) {
    AudioFileRig rig;
    const std::vector<int16_t> pcm = T::makeSine(96000, 1, 48000, 500.0);
    // The samples are made at 48000 Hz and 44100 is only stated as the input rate. Opus decodes at
    // 48000, so the stated rate shows up in mSourceRate alone; using it for the duration would
    // give 2.18 s instead of 2.
    rig.writeData("a.opus", T::writeOpus(pcm, 1, 44100));
    Vx::cAudioDecoderOpus decoder;
    ASSERT_TRUE(decoder.setup(AudioFileRig::poolPath("a.opus"), nullptr));
    EXPECT_EQ(decoder.mSourceRate, 44100u);
    EXPECT_EQ(decoder.getSampleRate(), 48000u);
    EXPECT_EQ(decoder.mFormat.nSamplesPerSec, 48000u);
    EXPECT_EQ(decoder.mTotalSamples, 96000u);
    EXPECT_FLOAT_EQ(decoder.mDuration, 2.0f);
    decoder.seekTime(1.5f);
    // Positions count 48 kHz samples too: 1.5 * 48000 = 72000.
    EXPECT_EQ(decoder.tellSample(), 72000);
    // Back to the start, so that the full decode below is not asked to begin at sample 72000.
    decoder.seekSample(0);
    ASSERT_TRUE(decoder.decodeFull());
    const std::vector<int16_t> out = yoha::test::samplesOf(decoder);
    ASSERT_EQ(out.size(), 96000u);
    EXPECT_NEAR(yoha::test::risingCrossingsPerSecond(out, 1, 48000, 4800, 90000), 500.0, 5.0);
    // The first full decode uses up the setup, so a second one is refused with the same message as
    // a decoder that was never set up.
    EXPECT_FALSE(decoder.decodeFull());
    EXPECT_TRUE(contains(rig.logText(), "cAudioDecoderOpus::decodeFull: セットアップが済んでいないためデコードできない"));
}

// A chained file whose second link is mono: the data ends where the link starts, blocks never
// report more than they hold, and the stream plays out on the mixer.
TEST(AudioDecoderOpus, ALinkOfFewerChannelsEndsTheData) {
    AudioFileRig rig;
    std::vector<uint8_t> chained = T::writeOpus(T::makeSine(48000, 2, 48000, 500.0), 2, 48000);
    const std::vector<uint8_t> mono =
        T::writeOpus(T::makeSine(96000, 1, 48000, 300.0), 1, 48000, 64000, 0x0906);
    chained.insert(chained.end(), mono.begin(), mono.end());
    rig.writeData("Audio/chained.opus", chained);

    Vx::cAudioDecoderOpus decoder;
    ASSERT_TRUE(decoder.setup(AudioFileRig::poolPath("Audio/chained.opus"), nullptr));
    EXPECT_EQ(decoder.mChannels, 2);
    // The 64 bytes after the block are a guard: they stay 0xAB unless the decoder writes past the
    // 32768 it was given.
    std::vector<uint8_t> block(32768 + 64, 0xAB);
    uint64_t total = 0;
    int result = 0;
    // The limit of 100 keeps a decoder that never reports the end from hanging the test. The
    // stereo link needs far fewer: 192000 bytes fill five blocks and 28160 bytes of a sixth.
    for (int i = 0; i < 100 && result != 2; ++i) {
        uint32_t bytes = 0;
        result = decoder.decodeBlock(block.data(), 32768, 0, 0, &bytes);
        EXPECT_LE(bytes, 32768u) << "block " << i;
        total += bytes;
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(total, 48000u * 4u);  // the stereo link, and nothing of the mono one
    EXPECT_EQ(std::count(block.end() - 64, block.end(), 0xAB), 64) << "written past the block";
    EXPECT_EQ(decoder.decodeBlock(block.data(), 32768, 0, 0, nullptr), 2);
    const std::string warning =
        "cAudioDecoderOpus::read: link 1 has 1 channels, the sound 2: the data ends there";
    const std::string log = rig.logText();
    ASSERT_TRUE(contains(log, warning)) << log;
    // First and last match at the same place mean a single warning, although the decoder was asked
    // for data again after the end.
    EXPECT_EQ(log.find(warning), log.rfind(warning)) << "logged once";
    // A seek back starts the data again.
    decoder.seekSample(0);
    uint32_t bytes = 0;
    EXPECT_EQ(decoder.decodeBlock(block.data(), 32768, 0, 0, &bytes), 0);
    EXPECT_EQ(bytes, 32768u);

    ASSERT_TRUE(rig.setup(R"({"db":[{"mPath":"Audio/chained.opus","mCategory":"BGM","mbStream":"1"}]})"));
    Vx::cAudioPlayParam param;
    param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
    Vx::cAudioChannel* channel = rig.audio->play(&rig.pool, 0, param);
    ASSERT_NE(channel, nullptr);
    // The channel is followed by serial and not by pointer, as the test waits for the engine to
    // drop it.
    const int32_t serial = channel->getSerial();
    // 1 s of sound and four silent blocks: gone well within 10 s.
    for (int frame = 0; frame < 600 && rig.audio->findChannel(serial); ++frame) rig.frame();
    EXPECT_EQ(rig.audio->findChannel(serial), nullptr);
}

TEST(AudioDecoder, DecodeBlockLoopsOnlyWithALoopEnd) {
    AudioFileRig rig;
    rig.writeData("loop.opus", T::writeOpus(T::makeSine(48000, 1, 48000, 500.0), 1, 48000));
    rig.writeData("loop.ogg", T::writeVorbis(T::makeSine(44100, 1, 44100, 500.0), 1, 44100));
    for (const char* name : {"loop.opus", "loop.ogg"}) {
        std::unique_ptr<iAudioDecoder> decoder(iAudioDecoder::newFromCodec(iAudioDecoder::codecOfPath(name)));
        ASSERT_TRUE(decoder->setup(AudioFileRig::poolPath(name), nullptr)) << name;
        std::vector<uint8_t> block(32768);
        std::vector<int> results;
        int result = 0;
        while (result != 2 && results.size() < 100) {
            result = decoder->decodeBlock(block.data(), 32768, 0, 0, nullptr);
            results.push_back(result);
        }
        // With loop begin and end both 0 there is no loop, so the file plays through once and no
        // block may report a wrap.
        EXPECT_EQ(std::count(results.begin(), results.end(), 1), 0) << name;
        EXPECT_EQ(results.back(), 2) << name;

        // A loop of 8000 samples is shorter than a block (16384 samples): every block wraps.
        decoder->seekSample(0);
        for (int i = 0; i < 10; ++i) {
            uint32_t bytes = 0;
            // The first block plays 9000 samples up to the loop end, then 7384 more from sample
            // 1000. Ten blocks need 163840 samples, over three times what either file holds, so
            // only wrapping can fill them.
            EXPECT_EQ(decoder->decodeBlock(block.data(), 32768, 1000, 9000, &bytes), 1) << name << " block " << i;
            EXPECT_EQ(bytes, 32768u) << name;
            // The position may run past the loop end by up to 8192 samples, but it must not wander
            // on through the file.
            EXPECT_LE(decoder->tellSample(), 9000 + 8192) << name;
        }
    }
}

// Mono at 44100 Hz in packets of 2230 bytes. Only the tag varies, so a case with another tag fails
// for that reason alone.
std::vector<uint8_t> xwmaFormat(uint16_t tag) {
    return T::waveFormat(tag, 1, 44100, 16000, 2230, 16, uint16_t{0});
}

TEST(AudioDecoderXwma, ReadsTheFormatPacketSizesAndData) {
    AudioFileRig rig;
    // Two packets of zeros are enough, because these cases stop at setup and nothing is decoded
    // from them.
    const std::vector<uint8_t> packets(2230 * 2, 0);
    struct Case {
        const char* mName;
        std::vector<uint8_t> mBytes;
        bool mOk;
        const char* mLog;
    };
    // The dpds chunk holds one 32-bit number per packet, so 6 bytes are one and a half entries.
    // The PCM-tag case has a proper 8-byte table, which leaves the tag as its only fault; the last
    // two refusals lack the table or have the WAVE form.
    const Case cases[] = {
        {"dpds6.xwma",
         T::buildRiff("XWMA", {{"fmt ", xwmaFormat(0x161), std::nullopt},
                               {"dpds", std::vector<uint8_t>(6, 0), std::nullopt},
                               {"data", packets, std::nullopt}}),
         false, nullptr},
        {"pcm-tag.xwma",
         T::buildRiff("XWMA", {{"fmt ", xwmaFormat(1), std::nullopt},
                               {"dpds", std::vector<uint8_t>(8, 0), std::nullopt},
                               {"data", packets, std::nullopt}}),
         false, "cAudioDecoderXwma::setup: Unsupported format (tag 0x0001, 1 channels) (pcm-tag.xwma)"},
        {"no-dpds.xwma",
         T::buildRiff("XWMA", {{"fmt ", xwmaFormat(0x161), std::nullopt}, {"data", packets, std::nullopt}}), false,
         nullptr},
        {"wave-form.xwma", T::writeWave(T::makeSine(100, 1, 8000, 400.0), 1, 8000), false, nullptr},
        {"ok.xwma",
         T::buildRiff("XWMA", {{"fmt ", xwmaFormat(0x161), std::nullopt},
                               {"dpds", {0x00, 0x10, 0, 0, 0x00, 0x20, 0, 0}, std::nullopt},
                               {"data", packets, std::nullopt}}),
         true, nullptr},
    };
    for (const Case& c : cases) {
        rig.writeData(c.mName, c.mBytes);
        Vx::cAudioDatabase entry;
        entry.mPath = c.mName;
        Vx::cAudioDecoderXwma decoder;
        EXPECT_EQ(decoder.setup(AudioFileRig::poolPath(c.mName), &entry), c.mOk) << c.mName;
        if (c.mLog) {
            EXPECT_TRUE(contains(rig.logText(), c.mLog)) << c.mName;
        }
    }
    Vx::cAudioDecoderXwma decoder;
    ASSERT_TRUE(decoder.setup(AudioFileRig::poolPath("ok.xwma"), nullptr));
    EXPECT_EQ(decoder.mPacketCount, 2u);
    // The table is little-endian and cumulative: 00 10 00 00 is 0x1000 bytes of PCM after the
    // first packet, and the last entry, 0x2000, is the decoded size of the whole sound.
    EXPECT_EQ(decoder.mPacketTable, (std::vector<uint32_t>{0x1000, 0x2000}));
    // Described as the PCM it decodes to: 0x2000 bytes of mono 16-bit.
    EXPECT_EQ(decoder.mTotalSamples, 0x1000u);
    EXPECT_EQ(decoder.mFormat.wFormatTag, 1);
    // The compressed format is kept beside the PCM one, since the codec still needs the tag and
    // the packet size.
    EXPECT_EQ(decoder.mWmaFormat.wFormatTag, 0x161);
    EXPECT_EQ(decoder.mWmaFormat.nBlockAlign, 2230);
}

TEST(AudioDecoderXwma, WrittenToneDecodesToItsLengthAndPitch) {
    AudioFileRig rig;
    const std::vector<int16_t> pcm = T::makeSine(44100, 1, 44100, 1000.0);
    rig.writeData("Audio/tone.xwma", T::writeXwma(pcm, 1, 44100));
    rig.setup(R"({"db":[{"mPath":"Audio/tone.xwma","mCategory":"SE"}]})");

    Vx::cAudioDecoderXwma decoder;
    // The flags describe how the packets were encoded and are set before setup, here and for the
    // second decoder below.
    decoder.mStreamFlags = T::kXwmaEncoderStreamFlags;
    ASSERT_TRUE(decoder.setup(AudioFileRig::poolPath("Audio/tone.xwma"), nullptr));
    ASSERT_TRUE(decoder.decodeFull());
    EXPECT_EQ(decoder.mTotalSamples, 44100u);
    EXPECT_EQ(decoder.mDataBytes, 88200u);
    EXPECT_FLOAT_EQ(decoder.mDuration, 1.0f);
    EXPECT_EQ(decoder.mFormat.wFormatTag, 1);
    EXPECT_EQ(decoder.mFormat.wBitsPerSample, 16);
    const std::vector<int16_t> out = yoha::test::samplesOf(decoder);
    // A tenth of a second is left out at both ends. The 0.8 s between them hold about 800
    // crossings, each worth 1.25 Hz.
    EXPECT_NEAR(yoha::test::risingCrossingsPerSecond(out, 1, 44100, 4410, 39690), 1000.0, 10.0);

    // Through the pool and the engine: the pool decodes with the packets' own flags only
    // when told, so the pool's decoder is swapped for the one decoded above.
    auto owned = std::make_unique<Vx::cAudioDecoderXwma>();
    owned->mStreamFlags = T::kXwmaEncoderStreamFlags;
    ASSERT_TRUE(owned->setup(AudioFileRig::poolPath("Audio/tone.xwma"), nullptr));
    ASSERT_TRUE(owned->decodeFull());
    // The pool takes ownership, so the decoder is fully decoded before it is handed over, and the
    // swap comes before play.
    rig.pool.setDecoder(0, std::move(owned));
    Vx::cAudioChannel* channel = rig.audio->play(&rig.pool, 0);
    ASSERT_NE(channel, nullptr);
    const int32_t serial = channel->getSerial();
    // 30 frames of 1/60 s are half a second, so a one-second sound must still have its channel.
    rig.frames(30);
    EXPECT_NE(rig.audio->findChannel(serial), nullptr);
    rig.frames(60);  // 1.5 s in all: the one-second sound has ended
    EXPECT_EQ(rig.audio->findChannel(serial), nullptr);
}

}  // namespace
