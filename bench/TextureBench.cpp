// A texture from an in-memory 2048 x 2048 BC1 image with all mips, built as the file
// callback builds it (Vx::cTexture: the image checked, the GPU texture made from the image in
// place, the view and the registration), against the GPU calls alone: immutable storage and
// one compressed upload per mip of the same blocks.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchGpu.h"
#include "device/Device.h"
#include "device/FileTexture.h"
#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "graphics/sTexture.h"
#include "texture/TexturePack.h"

namespace {

constexpr uint32_t kSize = 2048;
constexpr uint32_t kMips = 12;

struct Bc1Image {
    tools::TEXTURE_DESC_T desc;
    std::vector<std::vector<uint8_t>> levels;
    std::vector<uint8_t> image;

    Bc1Image() {
        desc.formats[0] = 71;
        desc.formats[1] = 72;
        desc.formats[2] = 70;
        desc.width = kSize;
        desc.height = kSize;
        desc.mipLevels = kMips;
        for (uint32_t mip = 0; mip < kMips; ++mip) {
            const uint32_t size = std::max<uint32_t>(1, kSize >> mip);
            levels.emplace_back(tools::subresourceBytes(71, size, size, 1), static_cast<uint8_t>(mip * 17));
        }
        image = tools::packTextureImage(desc, levels);
    }
};

// One GPU context for the whole run.
bool openDevice() {
    static const bool open = [] { return yoha::bench::openBenchDevice(64, 64); }();
    return open;
}

void BM_TextureLoad(benchmark::State& state) {
    if (!openDevice()) {
        state.SkipWithError("no GPU context");
        return;
    }
    static const Bc1Image source;
    Vx::sTexture registry;
    Vx::cFileContents entry(Vx::cPath("Texture/Bench_Diffuse.zktex"), 1, 1, source.image.size());
    entry.createBuffer();
    std::memcpy(entry.getBuffer(), source.image.data(), source.image.size());
    for (auto _ : state) {
        Vx::cTexture texture(entry);
        benchmark::DoNotOptimize(texture.getImage()->getTexture());
        glFinish();
    }
    entry.releaseBuffer();
}
BENCHMARK(BM_TextureLoad)->Unit(benchmark::kMillisecond);

void BM_TextureLoad_Baseline(benchmark::State& state) {
    if (!openDevice()) {
        state.SkipWithError("no GPU context");
        return;
    }
    static const Bc1Image source;
    for (auto _ : state) {
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, kMips, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, kSize, kSize);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (uint32_t mip = 0; mip < kMips; ++mip) {
            const auto size = static_cast<GLsizei>(std::max<uint32_t>(1, kSize >> mip));
            glCompressedTextureSubImage2D(
                texture, static_cast<GLint>(mip), 0, 0, size, size, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,
                static_cast<GLsizei>(source.levels[mip].size()), source.levels[mip].data());
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        benchmark::DoNotOptimize(texture);
        glFinish();
        glDeleteTextures(1, &texture);
    }
}
BENCHMARK(BM_TextureLoad_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
