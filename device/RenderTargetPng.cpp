// Render targets saved as PNG files, for screenshots.
#include <epoxy/gl.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "device/GlCheck.h"
#include "device/MainThread.h"
#include "device/RenderTarget.h"

namespace Zarnik {

namespace {

// The half's bits moved into a float's without special cases: 0 becomes 2^-15, which the
// 16-bit channel still shows as 1.
uint16_t halfToChannel(uint16_t half) {
    // Adding 0x38000000 (112 << 23) moves the exponent bias from the half's 15 to the float's 127.
    // 0x3C00 (1.0) becomes 0x07800000 + 0x38000000 = 0x3F800000, again 1.0. The infinity 0x7C00
    // becomes the finite 65536, which the upper clamp cuts to 1.
    uint32_t bits = (static_cast<uint32_t>(half & 0x7FFF) << 13) + 0x38000000u;
    bits |= static_cast<uint32_t>(half & 0x8000) << 16;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    if (!(value > 0.0f)) value = 0.0f;  // negatives and NaN
    if (value > 1.0f) value = 1.0f;
    // The cast drops the fraction, so 0.5 gives 32767; the clamps above keep the product within 0
    // to 65535.
    return static_cast<uint16_t>(value * 65535.0f);
}

// `rows` holds height rows of width x 4 channels of `bitDepth` bits, big-endian for 16.
bool writePng(const std::string& path, int32_t width, int32_t height, int bitDepth,
              const std::vector<uint8_t>& rows) {
    // Written beside the final name and renamed over it, so no half-written file is left.
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // On an error libpng's default handler jumps back to setjmp, after which a plain local changed
    // since then has no certain value; volatile keeps this flag readable.
    volatile bool written = false;
    if (png && info) {
        const size_t stride = static_cast<size_t>(width) * 4 * (bitDepth / 8);
        // Built before setjmp, so a jump back from libpng cannot skip its construction and its
        // destructor still runs normally.
        std::vector<png_bytep> rowPointers(static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            rowPointers[y] = const_cast<png_bytep>(rows.data() + stride * static_cast<size_t>(y));
        }
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, file);
            png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                         bitDepth, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                         PNG_FILTER_TYPE_DEFAULT);
            png_set_rows(png, info, rowPointers.data());
            // The identity transform swaps no bytes, which is why 16-bit rows must arrive in PNG's
            // big-endian order.
            png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
            written = true;
        }
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    bool ok = written;
    // Buffered bytes may reach the disk only here, so a failing close counts as a failed write and
    // stops the rename.
    if (std::fclose(file) != 0) ok = false;
    std::error_code error;
    if (ok) std::filesystem::rename(temporary, path, error);
    if (!ok || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace

// The pixels are read from level 0 into memory first and the file is opened only after that
// succeeded, so a refused read leaves an earlier file at the path untouched.
bool CRenderTarget::saveAsPng(const char* path) const {
    if (!path || !*path || !mDataShared || !hasGpuContext() || !isMainThread()) return false;
    const GLenum format = mDataShared->getFormat(mVariant);
    const int32_t width = mDataShared->getWidth();
    const int32_t height = mDataShared->getHeight();
    if (width <= 0 || height <= 0) return false;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> rows;
    int bitDepth = 8;
    clearGlErrors();
    if (format == GL_RGBA8 || format == GL_SRGB8_ALPHA8) {
        rows.resize(pixels * 4);
        // Given the buffer's size, GL raises an error instead of writing past the end; the
        // glGetError check after the branches turns that into false.
        glGetTextureImage(mDataShared->getTexture(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                          static_cast<GLsizei>(rows.size()), rows.data());
    } else if (format == GL_RGBA16F) {
        std::vector<uint16_t> halves(pixels * 4);
        glGetTextureImage(mDataShared->getTexture(), 0, GL_RGBA, GL_HALF_FLOAT,
                          static_cast<GLsizei>(halves.size() * sizeof(uint16_t)), halves.data());
        bitDepth = 16;
        rows.resize(halves.size() * 2);
        for (size_t i = 0; i < halves.size(); ++i) {
            const uint16_t channel = halfToChannel(halves[i]);
            // High byte first: channel 32767 (0x7FFF) is stored as 0x7F, 0xFF.
            rows[i * 2] = static_cast<uint8_t>(channel >> 8);
            rows[i * 2 + 1] = static_cast<uint8_t>(channel & 0xFF);
        }
    } else {
        return false;
    }
    if (glGetError() != GL_NO_ERROR) return false;
    return writePng(path, width, height, bitDepth, rows);
}

}  // namespace Zarnik
