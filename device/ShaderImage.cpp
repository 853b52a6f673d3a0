#include "device/ShaderImage.h"

#include <cstring>

#include "device/CGraphicsException.h"
#include "device/MainThread.h"
#include "device/Shader.h"
#include "device/debugPrint.h"

namespace Zarnik {

namespace {

constexpr const char* kVertexFailed = "ID3D11Device::CreateVertexShader is failed.";
constexpr const char* kGeometryFailed = "ID3D11Device::CreateGeometryShader is failed.";
constexpr const char* kPixelFailed = "ID3D11Device::CreatePixelShader is failed.";
// E_INVALIDARG: the image does not describe a program.
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057u);
constexpr uint64_t kFlagBit = 1ull << 63;
constexpr uint64_t kReferenceBytes = 16;

class Reader {
public:
    Reader(const void* image, size_t size) : mBytes(static_cast<const uint8_t*>(image)), mSize(size) {}

    [[noreturn]] static void fail(const char* text) { throw CGraphicsException(text, kInvalidArgument); }

    uint64_t u64(uint64_t at, const char* text) const {
        if (!mBytes || at > mSize || mSize - at < 8) fail(text);
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i) value = (value << 8) | mBytes[at + static_cast<uint64_t>(i)];
        return value;
    }

    // base + offset, inside the image.
    uint64_t follow(uint64_t base, uint64_t offset, const char* text) const {
        if (offset > mSize || base > mSize - offset) fail(text);
        return base + offset;
    }

    // The program of a reference at `at`: offset from the reference, low 32 bits of the size.
    // Entries may share text, so each copy counts against the image's size: programs
    // together longer than the image are refused before they are copied.
    std::string program(uint64_t at, const char* text) {
        const uint64_t start = follow(at, u64(at, text), text);
        const uint64_t length = u64(at + 8, text) & 0xFFFFFFFFull;
        if (length > mSize - start) fail(text);
        if (length > mSize - mCopied) {
            debugPrint("Shader image refused: its programs take more than its %zu bytes", mSize);
            fail(text);
        }
        mCopied += length;
        std::string source(reinterpret_cast<const char*>(mBytes + start), static_cast<size_t>(length));
        while (!source.empty() && source.back() == '\0') source.pop_back();
        const size_t first = source.find_first_not_of(" \t\r\n");
        if (first == std::string::npos || source.compare(first, 8, "#version") != 0) fail(text);
        return source;
    }

    size_t size() const { return mSize; }

private:
    const uint8_t* mBytes;
    size_t mSize;
    uint64_t mCopied = 0;  // bytes of program text taken so far, never above mSize
};

}  // namespace

SHADER_IMAGE_T readShaderImage(const void* image, size_t size) {
    Reader in(image, size);
    SHADER_IMAGE_T programs;

    const uint64_t vertexPart = in.follow(0, in.u64(0x00, kVertexFailed), kVertexFailed);
    if (in.size() - vertexPart < 4 * kReferenceBytes) Reader::fail(kVertexFailed);
    programs.mVertex = in.program(vertexPart, kVertexFailed);
    const uint64_t geometryRef = vertexPart + 3 * kReferenceBytes;
    if ((in.u64(geometryRef + 8, kGeometryFailed) & ~kFlagBit) != 0) {
        programs.mGeometry = in.program(geometryRef, kGeometryFailed);
    }

    const uint64_t pixelPart = in.follow(0x10, in.u64(0x10, kPixelFailed), kPixelFailed);
    const uint64_t entries = in.follow(pixelPart, in.u64(pixelPart, kPixelFailed), kPixelFailed);
    const uint64_t count = in.u64(pixelPart + 8, kPixelFailed) & ~kFlagBit;
    if (count == 0 || count > (in.size() - entries) / kReferenceBytes) Reader::fail(kPixelFailed);
    programs.mPixels.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i)
        programs.mPixels.push_back(in.program(entries + i * kReferenceBytes, kPixelFailed));
    return programs;
}

std::shared_ptr<CShader> createShader(const void* image, size_t size, const CInputLayoutData* formats) {
    const SHADER_IMAGE_T programs = readShaderImage(image, size);
    auto shader = createShaderFromGlsl(programs.mVertex, programs.mGeometry, programs.mPixels, formats);
    if (!canMakeGpuObjectNow() && hasGpuContext()) {
        // Made at the next frame begin at the latest, unless a draw needs it sooner. A program
        // that fails then was reported by its exception; the frame goes on.
        std::weak_ptr<CShader> weak = shader;
        runOnMainThread([weak] {
            const std::shared_ptr<CShader> made = weak.lock();
            if (!made || !hasGpuContext()) return;
            try {
                const CVertexShaderData& vertex = *made->getVertexShader()->getData();
                vertex.getVertexProgram();
                vertex.getGeometryProgram();
                const CPixelShaderData& pixel = *made->getPixelShader()->getData();
                for (uint64_t i = 0; i < pixel.getCount(); ++i) pixel.get(i);
                made->getVertexShader()->getInputLayout()->get(0);
            } catch (const CGraphicsException&) {
            }
        });
    }
    return shader;
}

}  // namespace Zarnik
