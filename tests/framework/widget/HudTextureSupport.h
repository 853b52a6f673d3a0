#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/FileTexture.h"
#include "file/cFileContents.h"
#include "graphics/cTexture.h"
#include "texture/TexturePack.h"

namespace yoha::test {

// A registered texture made by the texture writer from RGBA8 rows (top first), as a loader
// leaves it: its file entry and the texture, which goes first (it unregisters itself). The
// texture registry has to outlive it.
class HudTexture {
public:
    HudTexture(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
        const std::vector<uint8_t> image = ::tools::packRgba8(rgba, width, height, false, false);
        mEntry = std::make_unique<Vx::cFileContents>(Vx::cPath(path), 1, 1, image.size());
        mEntry->createBuffer();
        std::memcpy(mEntry->getBuffer(), image.data(), image.size());
        mTexture = std::make_unique<Vx::cTexture>(*mEntry);
    }
    // One colour (bytes red, green, blue, alpha) all over.
    static std::unique_ptr<HudTexture> solid(const std::string& path, uint32_t width, uint32_t height,
                                             uint32_t rgba) {
        std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = static_cast<uint8_t>(rgba >> 24);
            texels[i + 1] = static_cast<uint8_t>(rgba >> 16);
            texels[i + 2] = static_cast<uint8_t>(rgba >> 8);
            texels[i + 3] = static_cast<uint8_t>(rgba);
        }
        return std::make_unique<HudTexture>(path, width, height, texels);
    }
    ~HudTexture() {
        mTexture.reset();
        mEntry.reset();
    }

    Vx::cTexture* get() const { return mTexture.get(); }
    uint32_t id() const { return mTexture->getId(); }

private:
    std::unique_ptr<Vx::cFileContents> mEntry;
    std::unique_ptr<Vx::cTexture> mTexture;
};

}  // namespace yoha::test
