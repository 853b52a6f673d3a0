#include "graphics/sPrim.h"

namespace Vx {

void sPrim::setLayerTable(uint32_t word) {
    for (uint32_t i = 0; i < 4; ++i) mLayers[i] = static_cast<uint8_t>(word >> (8 * i));
}

void sPrim::addPrim2Rect(float x, float y, float width, float height, uint32_t color, uint32_t priority) {
    cScopedLock lock(this);
    mRects.push_back(RECT2D_T{x, y, width, height, color, priority});
}

std::vector<sPrim::RECT2D_T> sPrim::takeRects() {
    cScopedLock lock(this);
    std::vector<RECT2D_T> rects;
    rects.swap(mRects);
    return rects;
}

size_t sPrim::getRectCount() const {
    cScopedLock lock(this);
    return mRects.size();
}

}  // namespace Vx
