#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/iPrim.h"
#include "system/Singleton.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// The debug primitives: copies queued for one frame, each with a draw entry that draws it,
// and dropped at the end of the frame. Any thread may queue; drawing and endFrame run on the
// main thread. A camera mask of 0 takes the current camera's bit.
class sPrim : public Singleton, public GlobalInstance<sPrim> {
public:
    // A queued copy with the layer it went to, its draw priority and its camera mask.
    struct PRIM_ENTRY_T {
        std::unique_ptr<iPrim> mpPrim;
        uint8_t mLayer;
        uint32_t mPriority;
        uint32_t mCameraMask;
    };
    // The same, for readers outside the frame.
    struct QUEUED_T {
        const iPrim* mpPrim;
        uint8_t mLayer;
        uint32_t mPriority;
        uint32_t mCameraMask;
    };

    sPrim() = default;
    ~sPrim() override;

    // The wire-box and solid-box index buffers; with a GPU context only.
    void createIndexBuffers();
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getWireBoxIndices() const { return mpWireBox; }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getSolidBoxIndices() const { return mpSolidBox; }
    static const uint16_t kWireBoxIndices[24];
    static const uint16_t kSolidBoxIndices[36];

    // The four draw-layer bytes in one word, the first layer in the low byte: 2D, opaque
    // 3D, translucent 3D, overlay.
    void setLayerTable(uint32_t word);
    uint8_t getLayer(uint32_t index) const { return index < 4 ? mLayers[index] : 0; }

    void addPrim2Cross(const cPrim2Cross& prim);
    void addPrim2Line(const cPrim2Line& prim);
    void addPrim2Rect(const cPrim2Rect& prim, uint32_t priority);
    void addPrim2Rect(float x, float y, float width, float height, uint32_t color, uint32_t priority);
    void addPrim2RectTex(const cPrim2RectTex& prim);
    // Always queues the quad's outline.
    void addPrim2QuadWire(const cPrim2Quad& prim);
    void addPrimLine(const cPrimLine& prim);
    // Always queues the plane's outline.
    void addPrimPlane(const cPrimPlane& prim, uint16_t priority, uint32_t cameraMask);
    void addPrimBoxWire(const cPrimBoxWire& prim, uint32_t priority, uint32_t cameraMask);
    void addPrimCircle(const cPrimCircle& prim, uint32_t priority, uint32_t cameraMask);
    void addPrimCircleDirection(const cPrimCircleDirection& prim);
    void addPrimCylinder(const cPrimCylinder& prim);
    void addPrimCross(const cPrimCross& prim, uint32_t priority, uint32_t cameraMask);
    // At priority 0.
    void addPrimCapsule(const cPrimCapsule& prim, uint32_t cameraMask);
    void addPrimArrow(const cPrimArrow& prim, uint32_t cameraMask);
    // With the current camera's mask.
    void addPrimPivot(const cPrimPivot& prim, uint32_t priority);

    // The frame's copies in order of addition.
    std::vector<QUEUED_T> getQueued() const;
    size_t getPrimCount() const;
    // Hands the frame's copies over, for readers outside a frame; the draw entries already
    // made for them must not run afterwards.
    std::vector<PRIM_ENTRY_T> takePrims();
    // Deletes the frame's copies; the renderer calls it after present.
    void endFrame();

private:
    // A queued copy: a heap copy held in mOwned, or a rectangle of the frame's rectangle store.
    struct ENTRY_T {
        iPrim* mpPrim;
        uint8_t mLayer;
        uint32_t mPriority;
        uint32_t mCameraMask;
        int32_t mOwned;  // index in mOwned, or kInStore
    };
    static constexpr int32_t kInStore = -1;
    // Rectangles are kept in blocks of this many.
    static constexpr size_t kRectBlock = 64;

    // The mask a camera mask of 0 stands for.
    static uint32_t resolveCameraMask(uint32_t cameraMask);
    // Queues a heap copy under the lock.
    void queue(std::unique_ptr<iPrim> copy, uint32_t priority, uint32_t cameraMask);
    // With the lock held: picks the layer by the overlay flag, then 2D, then opaque, and makes
    // the copy's entry through the graphics add hook.
    void enqueue(iPrim* prim, int32_t owned, uint32_t priority, uint32_t cameraMask);
    // With the lock held: the next free rectangle of the store, adding a block when all are used.
    cPrim2Rect* nextStoreRect();
    static void drawEntry(void* prim);

    uint8_t mLayers[4] = {};
    std::vector<ENTRY_T> mQueue;
    std::vector<std::unique_ptr<iPrim>> mOwned;
    // The panels of the debug pages and overlays queue rectangles every frame: their copies go
    // into blocks kept from frame to frame, so a steady frame queues them without allocating.
    std::vector<std::unique_ptr<cPrim2Rect[]>> mRectBlocks;
    size_t mRectsUsed = 0;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpWireBox;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpSolidBox;
};

}  // namespace Vx
