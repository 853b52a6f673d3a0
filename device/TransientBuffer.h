#pragma once
#include <cstdint>
#include <memory>

#include "device/Buffer.h"

namespace Zarnik {

class CTransientRing;

// One block of a transient ring.
class CSubdivisionBuffer : public CBufferBase {
public:
    struct ALLOCATION_T {
        void* pointer = nullptr;
        CSubdivisionBuffer* block = nullptr;
        uint32_t offset = 0;
    };

    // Throws CGraphicsException "ID3D11Device::CreateBuffer is failed." when the GPU
    // refuses the block.
    CSubdivisionBuffer(int32_t kind, uint32_t capacity);

    // Takes room for byteCount bytes in the ring and maps it: with discard when the block
    // was recycled (the flag is cleared), without waiting otherwise. Throws
    // "ID3D11DeviceContext::Map is failed." when the map fails. The caller unmaps.
    static ALLOCATION_T allocate(CTransientRing& ring, uint32_t byteCount);

    void unmap();

    uint32_t getCapacity() const { return mCapacity; }
    bool isRecycled() const { return mRecycled; }
    bool isMapped() const { return mMapped; }
    CSubdivisionBuffer* getNext() const { return mNext.get(); }

private:
    friend class CTransientRing;

    int32_t mKind;
    uint32_t mCapacity;
    bool mRecycled = false;
    bool mMapped = false;
    std::unique_ptr<CSubdivisionBuffer> mNext;
};

// A per-frame ring of GPU memory: kind 0 vertices, 1 indices, 2 stream output. A frame that
// overflows chains further blocks; the next frame starts with one block of their sum.
class CTransientRing {
public:
    enum EKind : int32_t { KIND_VERTEX = 0, KIND_INDEX = 1, KIND_STREAM_OUT = 2 };

    struct ROOM_T {
        CSubdivisionBuffer* block = nullptr;
        uint32_t offset = 0;
    };

    // A block size that is not a power of two is raised to the next one.
    CTransientRing(int32_t kind, uint32_t blockSize, uint32_t initialSize);

    // Room for n bytes, 16-byte aligned, in the current block or in a new block of n
    // rounded up to the block size.
    ROOM_T findRoom(uint32_t byteCount);
    // Start of a frame: one block again, recycled so its first map discards.
    void reset();
    // Unmaps the current block after the caller wrote into it.
    void unmap();

    int32_t getKind() const { return mKind; }
    uint32_t getBlockSize() const { return mBlockSize; }
    CSubdivisionBuffer* getFirst() const { return mFirst.get(); }
    CSubdivisionBuffer* getCurrent() const { return mCurrent; }
    uint32_t getUsed() const { return mUsed; }
    uint32_t getBlockCount() const;

private:
    uint32_t roundToBlock(uint64_t bytes) const;

    int32_t mKind;
    uint32_t mBlockSize;
    std::unique_ptr<CSubdivisionBuffer> mFirst;
    CSubdivisionBuffer* mCurrent = nullptr;
    uint32_t mUsed = 0;
};

// Takes count vertices of the format's slot-0 stride from the vertex ring, binds the room
// as vertex buffer 0 with the format and returns where to write. The caller then unmaps
// the vertex ring (CTransientRing::unmap). Throws when there is no vertex ring.
void* allocVertices(const class CInputLayoutData& formats, int32_t format, uint32_t count);
void* allocVertices(int32_t format, uint32_t count);
// Takes count 16-bit (or 32-bit) indices from the index ring and binds them as the index
// buffer; the caller unmaps the index ring.
void* allocIndices(uint32_t count, bool is32Bit = false);

// Binds a ring block at slot 0 with the format's slot-0 stride and the offset.
void bindVertexBufferAt(const CSubdivisionBuffer* block, int32_t format, uint32_t offset);

}  // namespace Zarnik
