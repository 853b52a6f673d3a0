#pragma once
#include <cstdint>
#include <string>

#include "system/Singleton.h"

namespace Zarnik {
class CViewBase;
}

namespace Vx {

// The texture registry. So far: texture ids and the lookups start-up makes; no texture is
// registered yet.
class sTexture : public Singleton, public GlobalInstance<sTexture> {
public:
    sTexture() = default;
    ~sTexture() override = default;

    // "FB" 1, "RS" 2, "Depth" 3 (exact spelling), "" 0, any other name the FNV-1 hash of
    // its bytes upper-cased.
    static uint32_t nameToId(const std::string& name);
    // The view of a texture: 0 none; the renderer's 1 capture (requesting it for this
    // frame), 2 screen copy (made anew by each lookup) and 3 captured depth; else a
    // registered texture, or null.
    const Zarnik::CViewBase* getTextureView(uint32_t id) const;
    uint64_t getTotalBytes() const { return mTotalBytes; }

private:
    uint64_t mTotalBytes = 0;
};

}  // namespace Vx
