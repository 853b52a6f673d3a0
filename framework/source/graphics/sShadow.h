#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "system/Singleton.h"

namespace Zarnik {
class CDepthTarget;
}

namespace Vx {

// The shadow maps. So far: their size (0 when shadows are off) and what the renderer's
// shadow pass reads: the switch, the cascades' depth targets, the shadow camera's id, the
// depth bias and the cascade being drawn.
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

    bool isEnabled() const { return mbEnable; }
    size_t getCascadeCount() const { return mCascades.size(); }
    // Called once a frame before the cascades draw.
    void prepareCascades() {}

    bool mbEnable = true;
    std::vector<std::shared_ptr<Zarnik::CDepthTarget>> mCascades;
    uint8_t mCameraId = 0;
    float mBias = 0.0f;
    uint8_t mCurrentCascade = 0;

private:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

}  // namespace Vx
