#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writers of the sound files the program reads, for tests and hand-made data folders:
// RIFF wave, Ogg Vorbis, Ogg Opus and xWMA, from 16-bit interleaved PCM. Every writer
// throws yoha::tools::ToolError when an encoder refuses its input.
namespace yoha::tools {

// A tone: frames of interleaved 16-bit PCM, every channel the same sine.
std::vector<int16_t> makeSine(uint32_t frames, uint16_t channels, uint32_t rate, double hz, double amplitude = 0.5);

// One chunk of a RIFF file. The size field is the bytes' size unless overridden (to
// write broken files); an odd-sized chunk is followed by a pad byte.
struct RiffChunk {
    std::string id;  // four characters
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> sizeOverride;
};
// "RIFF", the size of what follows, the form type and the chunks.
std::vector<uint8_t> buildRiff(std::string_view form, const std::vector<RiffChunk>& chunks);

// The 16 bytes of a format, plus the extension size and extension bytes when
// extensionBytes is given (an extensible header when tag is 0xFFFE).
std::vector<uint8_t> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avgBytes, uint16_t blockAlign,
                                uint16_t bits, std::optional<uint16_t> extensionBytes = std::nullopt);

struct WaveOptions {
    // Format tag 0xFFFE with a 22-byte extension (which the program refuses).
    bool extensible = false;
    // Chunks placed between "fmt " and "data" (e.g. an odd-sized "LIST").
    std::vector<RiffChunk> extraChunks;
};
// A 16-bit PCM wave.
std::vector<uint8_t> writeWave(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
                               const WaveOptions& options = {});

// Ogg Vorbis (libvorbisenc, variable bit rate at the quality -0.1..1).
std::vector<uint8_t> writeVorbis(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
                                 float quality = 0.1f);

// Ogg Opus: pcm is at 48000 Hz (Opus's own rate); inputRate is recorded in the header
// as the rate the sound was made at. 20 ms frames, the last one trimmed by the final
// granule position so the stream decodes to exactly the frames given. Files written with
// different serials may be concatenated into one chained file.
std::vector<uint8_t> writeOpus(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t inputRate,
                               int32_t bitRate = 64000, uint32_t serial = 0x0905);

// xWMA: WMA version 2 packets from libavcodec's encoder, their cumulative decoded sizes
// ("dpds", the last one the PCM's size) and the packets ("data"). The encoder's packets
// use stream flags 1.
std::vector<uint8_t> writeXwma(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate,
                               int32_t bitRate = 128000);
inline constexpr uint16_t kXwmaEncoderStreamFlags = 1;

}  // namespace yoha::tools
