#pragma once
#include <cstdint>
#include <vector>

#include "system/Singleton.h"

namespace Vx {

// The debug primitives: shapes queued for one frame with a draw priority and drawn by the
// renderer. Any thread may queue.
class sPrim : public Singleton, public GlobalInstance<sPrim> {
public:
    struct RECT2D_T {
        float mX, mY, mWidth, mHeight;
        uint32_t mColor;
        uint32_t mPriority;
    };

    sPrim() = default;
    ~sPrim() override = default;

    // The four draw-layer bytes in one word, the first layer in the low byte.
    void setLayerTable(uint32_t word);
    uint8_t getLayer(uint32_t index) const { return index < 4 ? mLayers[index] : 0; }

    void addPrim2Rect(float x, float y, float width, float height, uint32_t color, uint32_t priority);

    // The frame's rectangles; the renderer empties the queue once it has drawn them.
    std::vector<RECT2D_T> takeRects();
    size_t getRectCount() const;

private:
    uint8_t mLayers[4] = {};
    std::vector<RECT2D_T> mRects;
};

}  // namespace Vx
