#pragma once
#include <cstdint>

#include "system/Singleton.h"

namespace Vx {

// The shadow maps. So far: their size (0 when shadows are off).
class sShadow : public Singleton, public GlobalInstance<sShadow> {
public:
    sShadow() = default;
    ~sShadow() override = default;

    // Makes the shadow map targets again at the size.
    void createTargets(uint32_t width, uint32_t height) {
        mWidth = width;
        mHeight = height;
    }
    uint32_t getWidth() const { return mWidth; }
    uint32_t getHeight() const { return mHeight; }

private:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

}  // namespace Vx
