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
// and deleted at the end of the frame. Any thread may queue; drawing and endFrame run on the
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
    // Queues a heap copy under the lock: its layer by the overlay flag, then 2D, then
    // opaque; its entry through the graphics add hook.
    void queue(std::unique_ptr<iPrim> copy, uint32_t priority, uint32_t cameraMask);
    static void drawEntry(void* prim);

    uint8_t mLayers[4] = {};
    std::vector<PRIM_ENTRY_T> mQueue;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpWireBox;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpSolidBox;
};

}  // namespace Vx
