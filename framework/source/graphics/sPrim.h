#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/iPrim.h"
#include "system/Singleton.h"

namespace Vx {

// The debug primitives: shapes queued for one frame with a draw priority and drawn by the
// renderer. Any thread may queue.
class sPrim : public Singleton, public GlobalInstance<sPrim> {
public:
    // A queued copy with the layer it goes to, its draw priority and its camera mask.
    struct PRIM_ENTRY_T {
        std::unique_ptr<iPrim> mpPrim;
        uint8_t mLayer;
        uint32_t mPriority;
        uint32_t mCameraMask;
    };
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
    // A camera mask of 0 takes the current camera's bit.
    void addPrimCross(const cPrimCross& prim, uint32_t priority, uint32_t cameraMask);
    void addPrimCircle(const cPrimCircle& prim, uint32_t priority, uint32_t cameraMask);
    // At priority 0.
    void addPrimCapsule(const cPrimCapsule& prim, uint32_t cameraMask);
    void addPrimBoxWire(const cPrimBoxWire& prim, uint32_t priority, uint32_t cameraMask);
    // Always queues the plane's outline.
    void addPrimPlane(const cPrimPlane& prim, uint16_t priority, uint32_t cameraMask);
    // With the current camera's mask.
    void addPrimPivot(const cPrimPivot& prim, uint32_t priority);

    // The frame's primitives; the renderer empties the queue every frame.
    std::vector<PRIM_ENTRY_T> takePrims();
    size_t getPrimCount() const;

    // The frame's rectangles; the renderer empties the queue once it has drawn them.
    std::vector<RECT2D_T> takeRects();
    size_t getRectCount() const;

private:
    // Queues a heap copy under the lock: its layer by the overlay flag, then 2D, then
    // opaque; its mask the given one or the current camera's bit.
    void queue(std::unique_ptr<iPrim> copy, uint32_t priority, uint32_t cameraMask);

    uint8_t mLayers[4] = {};
    std::vector<PRIM_ENTRY_T> mQueue;
    std::vector<RECT2D_T> mRects;
};

}  // namespace Vx
