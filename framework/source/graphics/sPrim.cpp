/*
 * Queues copies of debug shapes for one frame and registers each with the graphics draw list, so
 * the caller's own object need not outlive the call. The add calls end in enqueue, which picks a
 * layer, records the entry and passes drawEntry with the copy's address to sGraphics. A copy is
 * either a heap object owned by mOwned or a slot of a rectangle store that is kept between frames.
 * The draw list holds bare pointers to both, so endFrame may run only after the frame's lists have
 * been drawn.
 */
#include "graphics/sPrim.h"

#include "device/Buffer.h"
#include "device/MainThread.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"

namespace Vx {

// Twelve edges as index pairs: the ring of corners 0 to 3, the ring 4 to 7, then the edges joining
// corner n to n + 4. The vertices drawn with it must follow this numbering.
const uint16_t sPrim::kWireBoxIndices[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6,
                                             6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
// Two triangles to a face on the same corner numbering. Neighbouring faces run their shared edge
// in opposite directions, so the winding is consistent; reordering a triangle would break it for
// culling.
const uint16_t sPrim::kSolidBoxIndices[36] = {0, 1, 3, 1, 2, 3, 1, 5, 2, 5, 6, 2, 5, 4, 6, 4, 7, 6,
                                              4, 0, 7, 0, 3, 7, 4, 5, 0, 5, 1, 0, 3, 2, 7, 2, 6, 7};

sPrim::~sPrim() {
    endFrame();
    mpWireBox.reset();
    mpSolidBox.reset();
}

void sPrim::createIndexBuffers() {
    // Without a GPU context both pointers stay null, and the getters return them that way.
    if (!Zarnik::hasGpuContext()) return;
    mpWireBox = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, kWireBoxIndices,
                                              sizeof(kWireBoxIndices));
    mpSolidBox = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, kSolidBoxIndices,
                                               sizeof(kSolidBoxIndices));
}

void sPrim::setLayerTable(uint32_t word) {
    // The cast keeps the low byte of each shift: 0x08070201 gives the layers 1, 2, 7 and 8.
    for (uint32_t i = 0; i < 4; ++i) mLayers[i] = static_cast<uint8_t>(word >> (8 * i));
}

void sPrim::addPrim2Cross(const cPrim2Cross& prim) {
    queue(std::make_unique<cPrim2Cross>(prim), 0, 0);
}

void sPrim::addPrim2Line(const cPrim2Line& prim) {
    queue(std::make_unique<cPrim2Line>(prim), 0, 0);
}

void sPrim::addPrim2Rect(const cPrim2Rect& prim, uint32_t priority) {
    // Resolved at the time of the add, so a later change of the current camera does not move a
    // shape already queued.
    const uint32_t cameraMask = resolveCameraMask(0);
    // Taking the slot and recording it share one lock, so two threads cannot get the same
    // rectangle.
    cScopedLock lock(this);
    cPrim2Rect* copy = nextStoreRect();
    // The rectangle's own part, as a heap copy of this type would take it.
    *copy = prim;
    // kInStore tells takePrims that this entry has no index into mOwned.
    enqueue(copy, kInStore, priority, cameraMask);
}

void sPrim::addPrim2Rect(float x, float y, float width, float height, uint32_t color, uint32_t priority) {
    addPrim2Rect(cPrim2Rect(x, y, width, height, Color(color)), priority);
}

void sPrim::addPrim2RectTex(const cPrim2RectTex& prim) {
    queue(std::make_unique<cPrim2RectTex>(prim), 0, 0);
}

void sPrim::addPrim2QuadWire(const cPrim2Quad& prim) {
    queue(std::make_unique<cPrim2QuadWire>(prim), 0, 0);
}

void sPrim::addPrimLine(const cPrimLine& prim) {
    queue(std::make_unique<cPrimLine>(prim), 0, 0);
}

void sPrim::addPrimPlane(const cPrimPlane& prim, uint16_t priority, uint32_t cameraMask) {
    queue(std::make_unique<cPrimPlaneWire>(prim), priority, cameraMask);
}

void sPrim::addPrimBoxWire(const cPrimBoxWire& prim, uint32_t priority, uint32_t cameraMask) {
    queue(std::make_unique<cPrimBoxWire>(prim), priority, cameraMask);
}

void sPrim::addPrimCircle(const cPrimCircle& prim, uint32_t priority, uint32_t cameraMask) {
    queue(std::make_unique<cPrimCircle>(prim), priority, cameraMask);
}

void sPrim::addPrimCircleDirection(const cPrimCircleDirection& prim) {
    queue(std::make_unique<cPrimCircleDirection>(prim), 0, 0);
}

void sPrim::addPrimCylinder(const cPrimCylinder& prim) {
    queue(std::make_unique<cPrimCylinder>(prim), 0, 0);
}

void sPrim::addPrimCross(const cPrimCross& prim, uint32_t priority, uint32_t cameraMask) {
    queue(std::make_unique<cPrimCross>(prim), priority, cameraMask);
}

void sPrim::addPrimCapsule(const cPrimCapsule& prim, uint32_t cameraMask) {
    queue(std::make_unique<cPrimCapsule>(prim), 0, cameraMask);
}

void sPrim::addPrimArrow(const cPrimArrow& prim, uint32_t cameraMask) {
    queue(std::make_unique<cPrimArrow>(prim), 0, cameraMask);
}

void sPrim::addPrimPivot(const cPrimPivot& prim, uint32_t priority) {
    queue(std::make_unique<cPrimPivot>(prim), priority, 0);
}

// The pointer must have been an iPrim* when it became void*, as in enqueue; a derived pointer
// could make this cast land on the wrong address.
void sPrim::drawEntry(void* prim) {
    static_cast<iPrim*>(prim)->draw();
}

uint32_t sPrim::resolveCameraMask(uint32_t cameraMask) {
    if (cameraMask != 0) return cameraMask;
    const sCamera* camera = sCamera::get();
    // The remainder keeps the shift within 32 bits, so camera 33 shares bit 1 with camera 1; with
    // no sCamera it is bit 0.
    return 1u << ((camera ? camera->getCurrent() : 0u) % 32u);
}

void sPrim::queue(std::unique_ptr<iPrim> copy, uint32_t priority, uint32_t cameraMask) {
    cameraMask = resolveCameraMask(cameraMask);
    cScopedLock lock(this);
    // Read before the move empties copy. Growth of mOwned moves the owners, not the shapes, so
    // this address stays good for the draw list.
    iPrim* raw = copy.get();
    mOwned.push_back(std::move(copy));
    enqueue(raw, static_cast<int32_t>(mOwned.size() - 1), priority, cameraMask);
}

void sPrim::enqueue(iPrim* prim, int32_t owned, uint32_t priority, uint32_t cameraMask) {
    uint8_t layer;
    if (prim->mFlags & iPrim::FLAG_OVERLAY) {
        layer = mLayers[3];
    } else if (prim->is2D()) {
        layer = mLayers[0];
    } else {
        layer = prim->isOpaque() ? mLayers[1] : mLayers[2];
    }
    mQueue.push_back(ENTRY_T{prim, layer, priority, cameraMask, owned});
    // Runs after the layer was chosen, so nothing it changes in the shape can alter the layer.
    prim->prepare();
    // A full draw list drops the entry; the copy still goes at the end of the frame.
    if (sGraphics* graphics = sGraphics::get()) {
        // The draw list gets the low 16 bits of the priority while mQueue keeps all 32.
        graphics->addDraw(layer, static_cast<uint16_t>(priority), cameraMask, &sPrim::drawEntry, prim);
    }
}

cPrim2Rect* sPrim::nextStoreRect() {
    // With 64 to a block, index 130 is block 2, slot 2. The count rises by one at a time, so one
    // new block is enough.
    const size_t block = mRectsUsed / kRectBlock;
    if (block == mRectBlocks.size()) mRectBlocks.push_back(std::make_unique<cPrim2Rect[]>(kRectBlock));
    return &mRectBlocks[block][mRectsUsed++ % kRectBlock];
}

std::vector<sPrim::QUEUED_T> sPrim::getQueued() const {
    cScopedLock lock(this);
    std::vector<QUEUED_T> queued;
    queued.reserve(mQueue.size());
    for (const ENTRY_T& e : mQueue)
        queued.push_back(QUEUED_T{e.mpPrim, e.mLayer, e.mPriority, e.mCameraMask});
    return queued;
}

size_t sPrim::getPrimCount() const {
    cScopedLock lock(this);
    return mQueue.size();
}

std::vector<sPrim::PRIM_ENTRY_T> sPrim::takePrims() {
    cScopedLock lock(this);
    std::vector<PRIM_ENTRY_T> prims;
    prims.reserve(mQueue.size());
    for (const ENTRY_T& e : mQueue) {
        // The store is reused next frame, so its rectangles leave as heap copies of their own.
        std::unique_ptr<iPrim> prim = e.mOwned == kInStore
                                          ? std::make_unique<cPrim2Rect>(*static_cast<cPrim2Rect*>(e.mpPrim))
                                          : std::move(mOwned[static_cast<size_t>(e.mOwned)]);
        prims.push_back(PRIM_ENTRY_T{std::move(prim), e.mLayer, e.mPriority, e.mCameraMask});
    }
    // mOwned holds emptied pointers by now. Queue, owners and store count are reset together
    // because the queue's entries refer to the other two.
    mQueue.clear();
    mOwned.clear();
    mRectsUsed = 0;
    return prims;
}

void sPrim::endFrame() {
    cScopedLock lock(this);
    mQueue.clear();
    mOwned.clear();
    // The blocks stay allocated; nextStoreRect hands out their slots again from the first.
    mRectsUsed = 0;
}

}  // namespace Vx
