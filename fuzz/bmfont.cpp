// Bitmap font reader: the bytes as a font file, then every lookup the HUD font code makes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "file/cResourceBmFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Vx::cResourceBmFont font(data, size);
    int64_t sum = 0;
    for (const auto& [code, index] : font.getGlyphMap()) {
        const Vx::cResourceBmFont::CHAR_T* glyph = font.findChar(code);
        if (glyph) sum += glyph->mXAdvance + index;
    }
    // The same bytes as text: decode and kern every position of a terminated copy.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < text.size(); ++at) {
        int32_t length = 0;
        sum += Vx::decodeUtf8(text.c_str() + at, &length) + length;
        sum += font.getKerning(text.c_str() + at);
    }
    volatile auto sink = sum;  // keep the lookups
    (void)sink;
    return 0;
}
