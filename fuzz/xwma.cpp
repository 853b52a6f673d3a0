// xWMA files: loaded into a pool through the framework's file hooks (the RIFF reader, then
// the packets through libavcodec) with the decoder's own stream flags, and decoded again
// with the flags the first input byte gives.
#include <cstddef>
#include <cstdint>

#include "audio/cAudioDecoderXwma.h"
#include "support/AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::decodeSound("xwma", data, size);
    Vx::cAudioDecoderXwma decoder;
    decoder.mStreamFlags = size > 0 ? data[0] & 0x1F : 0;
    if (decoder.setup("dataWin/Fuzz/input.xwma", nullptr)) decoder.decodeFull();
    return 0;
}
