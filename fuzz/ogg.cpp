// Sound files of the ogg codec: loaded into a pool through the framework's file hooks as a
// sound decoded in full, and read again block by block with loop points as a stream.
#include <cstddef>
#include <cstdint>

#include "support/AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::decodeSound("ogg", data, size);
    return 0;
}
