#pragma once
#include <cstdint>

#include "device/Device.h"
#include "device/InputLayoutData.h"
#include "device/RenderState.h"
#include "device/TransientBuffer.h"

namespace Vx {

// Room for vertices of one device vertex format in the frame's transient vertex ring, bound
// as vertex buffer 0 while it lives; the ring block is unmapped when it goes, so the caller
// draws after the scope. HUD widgets and effects fill their vertices through it.
template <int32_t Format>
class cScopedMapTempVB {
public:
    explicit cScopedMapTempVB(uint32_t count) : mpRoom(Zarnik::allocVertices(Format, count)) {}
    ~cScopedMapTempVB() {
        if (Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) {
            ring->unmap();
        }
    }
    cScopedMapTempVB(const cScopedMapTempVB&) = delete;
    cScopedMapTempVB& operator=(const cScopedMapTempVB&) = delete;

    void* get() const { return mpRoom; }
    template <class T>
    T* as() const {
        return static_cast<T*>(mpRoom);
    }

private:
    void* mpRoom;
};

// The same for vertices of an own input layout (a format of it, whose slot-0 stride is the
// record's size): the room is bound as vertex buffer 0 with that stride and the format made
// current. The block stays known, so a draw of more vertices than one index buffer reaches
// can bind the room again from any of its vertices. unmap ends the writing early (a draw
// needs the buffer unmapped); the destructor unmaps when that has not happened.
template <class Vertex>
class cScopedMapTempVBIL {
public:
    cScopedMapTempVBIL(const Zarnik::CInputLayoutData& layout, uint32_t count, int32_t format = 0)
        : mFormat(format), mStride(layout.getStride(static_cast<uint32_t>(format), 0)) {
        Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX);
        if (!ring || count == 0 || mStride != sizeof(Vertex)) return;
        const uint64_t bytes = static_cast<uint64_t>(count) * mStride;
        if (bytes > UINT32_MAX) return;
        const auto allocation = Zarnik::CSubdivisionBuffer::allocate(*ring, static_cast<uint32_t>(bytes));
        mpBlock = allocation.block;
        mOffset = allocation.offset;
        mpRoom = static_cast<Vertex*>(allocation.pointer);
        mCount = count;
        mbMapped = true;
        bindAt(0);
    }
    ~cScopedMapTempVBIL() { unmap(); }
    cScopedMapTempVBIL(const cScopedMapTempVBIL&) = delete;
    cScopedMapTempVBIL& operator=(const cScopedMapTempVBIL&) = delete;

    // Null when no room was taken (no vertex ring, no vertices, a record of another size).
    Vertex* get() const { return mbMapped ? mpRoom : nullptr; }
    uint32_t getCount() const { return mCount; }
    void unmap() {
        if (!mbMapped) return;
        mbMapped = false;
        if (Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) {
            ring->unmap();
        }
    }
    // Binds the room as vertex buffer 0 from vertex `first` on (nothing past the room).
    void bindAt(uint32_t first) const {
        if (!mpBlock || first >= mCount) return;
        Zarnik::bindVertexBufferRaw(0, mpBlock->getBuffer(), mOffset + first * mStride, mStride);
        Zarnik::setCurrentVertexFormat(mFormat);
    }

private:
    int32_t mFormat;
    uint32_t mStride;
    Zarnik::CSubdivisionBuffer* mpBlock = nullptr;
    uint32_t mOffset = 0;
    Vertex* mpRoom = nullptr;
    uint32_t mCount = 0;
    bool mbMapped = false;
};

}  // namespace Vx
