#include "graphics/sPrim.h"

#include "graphics/sCamera.h"

namespace Vx {

void sPrim::setLayerTable(uint32_t word) {
    for (uint32_t i = 0; i < 4; ++i) mLayers[i] = static_cast<uint8_t>(word >> (8 * i));
}

void sPrim::addPrim2Rect(float x, float y, float width, float height, uint32_t color, uint32_t priority) {
    cScopedLock lock(this);
    mRects.push_back(RECT2D_T{x, y, width, height, color, priority});
}

void sPrim::addPrimCross(const cPrimCross& prim, uint32_t priority, uint32_t cameraMask) {
    queue(std::make_unique<cPrimCross>(prim), priority, cameraMask);
}

void sPrim::addPrimCircle(const cPrimCircle& prim, uint32_t priority, uint32_t cameraMask) {
    queue(std::make_unique<cPrimCircle>(prim), priority, cameraMask);
}

void sPrim::addPrimCapsule(const cPrimCapsule& prim, uint32_t cameraMask) {
    queue(std::make_unique<cPrimCapsule>(prim), 0, cameraMask);
}

void sPrim::addPrimBoxWire(const cPrimBoxWire& prim, uint32_t priority, uint32_t cameraMask) {
    queue(std::make_unique<cPrimBoxWire>(prim), priority, cameraMask);
}

void sPrim::addPrimPlane(const cPrimPlane& prim, uint16_t priority, uint32_t cameraMask) {
    queue(std::make_unique<cPrimPlaneWire>(prim), priority, cameraMask);
}

void sPrim::addPrimPivot(const cPrimPivot& prim, uint32_t priority) {
    queue(std::make_unique<cPrimPivot>(prim), priority, 0);
}

void sPrim::queue(std::unique_ptr<iPrim> copy, uint32_t priority, uint32_t cameraMask) {
    uint8_t layer;
    if (copy->mFlags & iPrim::FLAG_OVERLAY) {
        layer = mLayers[3];
    } else if (copy->is2D()) {
        layer = mLayers[0];
    } else {
        layer = copy->isOpaque() ? mLayers[1] : mLayers[2];
    }
    if (cameraMask == 0) {
        const sCamera* camera = sCamera::get();
        cameraMask = 1u << ((camera ? camera->getCurrent() : 0u) % 32u);
    }
    cScopedLock lock(this);
    copy->prepare();
    mQueue.push_back(PRIM_ENTRY_T{std::move(copy), layer, priority, cameraMask});
}

std::vector<sPrim::PRIM_ENTRY_T> sPrim::takePrims() {
    cScopedLock lock(this);
    std::vector<PRIM_ENTRY_T> prims;
    prims.swap(mQueue);
    return prims;
}

size_t sPrim::getPrimCount() const {
    cScopedLock lock(this);
    return mQueue.size();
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
