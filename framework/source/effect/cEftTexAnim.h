#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"
#include "math/cEasing.h"

namespace Vx {

// The animator of one texture layer: UV scrolling, cell animation over a grid of frames and
// the eased mask offset. Elements keep one per layer, and so does every pooled primitive.
class cEftTexAnim {
public:
    static constexpr uint8_t FLIP_U = 0x1;
    static constexpr uint8_t FLIP_V = 0x2;

    // Starts again over the layer for a duration in frames (the interval of a life-spread
    // animation and the length of the mask offset easing).
    void reset(const EFT_TEXTURE_T* layer, int32_t duration);
    // Scrolls or steps the cells by d frames and eases the mask offset; a layer whose texture
    // id is below 4 (none or a screen texture) stays as it is.
    void update(float d);

    // Frames across and down; 0 counts as 1.
    uint8_t getFramesU() const { return mFramesU; }
    uint8_t getFramesV() const { return mFramesV; }
    uint32_t getFrameCount() const { return static_cast<uint32_t>(mFramesU) * mFramesV; }
    // The top-left UV of a frame number.
    void frameOrigin(uint8_t frame, float& u, float& v) const;

    const EFT_TEXTURE_T* mpLayer = nullptr;
    float mUv[2] = {0.0f, 0.0f};
    uint8_t mAnmType = 0;
    uint8_t mFlip = 0;
    float mOrigin[2] = {0.0f, 0.0f};
    float mFrameSize[2] = {1.0f, 1.0f};
    uint8_t mFramesU = 1;
    uint8_t mFramesV = 1;
    uint8_t mInterval = 1;
    uint8_t mPrevFrame = 0;
    uint8_t mFrame = 0;
    uint8_t mNextFrame = 0;
    float mTimer = 0.0f;
    cEasing<float> mMaskOffset;

private:
    // Previous takes current, current takes next, next is computed by the animation type.
    void step(int32_t direction);
    uint8_t randomFrame() const;
};

}  // namespace Vx
