/*
 * Lays out GLSL programs as one binary image with offsets relative to where they are stored.
 * packShaderImage reserves zeroed slots first, then appendProgram adds each text and fills its
 * slot. makeVariants can supply the pixel list.
 */
#include "shader/ShaderPack.h"

namespace tools {

namespace {

// Overwrites eight existing bytes, low byte first on any host; the space must already be there.
void putU64(std::vector<uint8_t>& out, size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void align4(std::vector<uint8_t>& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

// Appends the text at a 4-byte boundary; the reference at `ref` points to it.
void appendProgram(std::vector<uint8_t>& out, size_t ref, const std::string& text) {
    align4(out);
    putU64(out, ref, out.size() - ref);
    putU64(out, ref + 8, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<uint8_t> packShaderImage(const std::string& vertex, const std::string& geometry,
                                     const std::vector<std::string>& pixels) {
    std::vector<uint8_t> out(32 + 64, 0);
    const size_t vertexPart = 32;
    putU64(out, 0x00, vertexPart);
    appendProgram(out, vertexPart, vertex);
    // Slot four, at 32 + 48 = 80; the two between stay zero.
    if (!geometry.empty()) appendProgram(out, vertexPart + 48, geometry);
    // Padding comes before the size is taken: a 10-byte vertex text ends at 106, is padded to 108
    // and gives size 76.
    align4(out);
    putU64(out, 0x08, out.size() - vertexPart);

    const size_t pixelPart = out.size();
    // All entries must exist before the first program is appended behind them.
    out.resize(pixelPart + 16 + 16 * pixels.size(), 0);
    putU64(out, 0x10, pixelPart - 0x10);
    putU64(out, pixelPart, 16);
    putU64(out, pixelPart + 8, pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) appendProgram(out, pixelPart + 16 + 16 * i, pixels[i]);
    align4(out);
    putU64(out, 0x18, out.size() - pixelPart);
    return out;
}

std::vector<std::string> makeVariants(const std::string& pixel, uint32_t count) {
    std::vector<std::string> variants;
    // GLSL wants #version ahead of any other directive, so the define goes below it.
    const size_t version = pixel.find("#version");
    const size_t lineEnd = version == std::string::npos ? std::string::npos : pixel.find('\n', version);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string define = "#define VARIANT " + std::to_string(i) + "\n";
        if (lineEnd == std::string::npos) {
            variants.push_back(define + pixel);
        } else {
            variants.push_back(pixel.substr(0, lineEnd + 1) + define + pixel.substr(lineEnd + 1));
        }
    }
    return variants;
}

}  // namespace tools
