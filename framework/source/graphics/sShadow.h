#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Matrix.h"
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

    // A cascade's light view-projection (the identity until the fit writes one).
    const Matrix& getLightViewProjection(uint8_t cascade) const {
        return cascade < mLightViewProjections.size() ? mLightViewProjections[cascade] : Matrix::identity;
    }

    bool mbEnable = true;
    std::vector<std::shared_ptr<Zarnik::CDepthTarget>> mCascades;
    std::vector<Matrix> mLightViewProjections;
    uint8_t mCameraId = 0;
    float mBias = 0.0f;
    uint8_t mCurrentCascade = 0;

private:
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
};

}  // namespace Vx
