/*
 * Gives each frame short-lived GPU memory from a ring of chained buffers. allocVertices and
 * allocIndices check the size, have the ring find room, map it, bind it and return the pointer to
 * write through. The mapping must be closed before the draw, and the next allocation from the same
 * ring closes an earlier one that is still open. Calling reset opens a frame; when it merges a
 * chain, block pointers taken before it are dead.
 */
#include "device/TransientBuffer.h"

#include <epoxy/gl.h>

#include "device/Device.h"
#include "device/GlCheck.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"
#include "device/RenderState.h"

namespace Zarnik {

namespace {

constexpr const char* kCreateBufferFailed = "ID3D11Device::CreateBuffer is failed.";
constexpr const char* kMapFailed = "ID3D11DeviceContext::Map is failed.";
constexpr uint32_t kAlignment = 16;

// The alignment must be a power of two for the mask to work; 20 aligned to 16 gives 32.
uint64_t alignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

}  // namespace

CSubdivisionBuffer::CSubdivisionBuffer(int32_t kind, uint32_t capacity) : mKind(kind), mCapacity(capacity) {
    checkGlThread("CSubdivisionBuffer::CSubdivisionBuffer");
    if (!hasGpuContext()) throwGl(kCreateBufferFailed, GL_INVALID_OPERATION);
    clearGlErrors();
    glCreateBuffers(1, &mBuffer);
    if (mBuffer == 0) throwGl(kCreateBufferFailed, glGetError());
    // Stream output is written by the GPU only; the others are rewritten by the CPU each frame.
    glNamedBufferData(mBuffer, capacity, nullptr, kind == 2 ? GL_DYNAMIC_COPY : GL_DYNAMIC_DRAW);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        // The base class is still destroyed when this constructor throws, so the name is deleted
        // and zeroed first.
        glDeleteBuffers(1, &mBuffer);
        mBuffer = 0;
        throwGl(kCreateBufferFailed, error);
    }
}

CSubdivisionBuffer::ALLOCATION_T CSubdivisionBuffer::allocate(CTransientRing& ring, uint32_t byteCount) {
    checkGlThread("CSubdivisionBuffer::allocate");
    const CTransientRing::ROOM_T room = ring.findRoom(byteCount);
    CSubdivisionBuffer* block = room.block;
    if (block->mMapped) block->unmap();
    GLbitfield access = GL_MAP_WRITE_BIT;
    if (block->mRecycled) {
        // Discarding drops the whole buffer, which fits only the first map after reset, before the
        // frame has written anything.
        access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        block->mRecycled = false;
    } else {
        // No wait for the GPU: this relies on each room starting past those handed out since the
        // reset.
        access |= GL_MAP_UNSYNCHRONIZED_BIT;
    }
    clearGlErrors();
    // GL rejects a map of zero bytes, so an empty request gets a block and an offset but a null
    // pointer.
    void* pointer =
        byteCount == 0 ? nullptr : glMapNamedBufferRange(block->mBuffer, room.offset, byteCount, access);
    if (byteCount != 0 && pointer == nullptr) throwGl(kMapFailed, glGetError());
    block->mMapped = pointer != nullptr;
    return {pointer, block, room.offset};
}

void CSubdivisionBuffer::unmap() {
    checkGlThread("CSubdivisionBuffer::unmap");
    if (!mMapped) return;
    glUnmapNamedBuffer(mBuffer);
    mMapped = false;
}

CTransientRing::CTransientRing(int32_t kind, uint32_t blockSize, uint32_t initialSize) : mKind(kind) {
    // Doubling from 16 keeps blocks a multiple of the room alignment, and alignUp needs the power
    // of two; 100000 becomes 131072.
    uint32_t size = 16;
    while (size < blockSize && size < (1u << 31)) size <<= 1;
    mBlockSize = size;
    mFirst = std::make_unique<CSubdivisionBuffer>(kind, initialSize);
    mCurrent = mFirst.get();
}

uint32_t CTransientRing::roundToBlock(uint64_t bytes) const {
    const uint64_t rounded = alignUp(bytes, mBlockSize);
    if (rounded > UINT32_MAX) throwGl(kCreateBufferFailed, GL_OUT_OF_MEMORY);
    return static_cast<uint32_t>(rounded);
}

// The sums are 64-bit, so a request near 4 GiB cannot wrap and seem to fit. In a fresh ring, 20
// bytes get offset 0 and move the mark to 32, where the next room starts.
CTransientRing::ROOM_T CTransientRing::findRoom(uint32_t byteCount) {
    const uint64_t request = alignUp(byteCount, kAlignment);
    const uint64_t used = alignUp(mUsed, kAlignment);
    if (mCurrent->getCapacity() >= used + request) {
        mUsed = static_cast<uint32_t>(used + request);
        return {mCurrent, static_cast<uint32_t>(used)};
    }
    // Built before the ring changes, so a refused block leaves the chain intact. With 65536-byte
    // blocks, 70000 bytes get 131072; the rest of the old block stays unused this frame.
    auto block = std::make_unique<CSubdivisionBuffer>(mKind, roundToBlock(byteCount == 0 ? 1 : byteCount));
    if (mCurrent->mMapped) mCurrent->unmap();
    mCurrent->mNext = std::move(block);
    mCurrent = mCurrent->mNext.get();
    mUsed = static_cast<uint32_t>(request);
    return {mCurrent, 0};
}

void CTransientRing::reset() {
    if (mFirst->mNext) {
        // Blocks of 65536 and 131072 become one of 196608, so a frame with the same requests fits
        // without chaining.
        uint64_t total = 0;
        for (CSubdivisionBuffer* block = mFirst.get(); block; block = block->mNext.get()) {
            total += block->getCapacity();
        }
        // The new block first, so a refused block leaves the ring as it was.
        auto single = std::make_unique<CSubdivisionBuffer>(mKind, roundToBlock(total));
        std::unique_ptr<CSubdivisionBuffer> chain = std::move(mFirst);
        mFirst = std::move(single);
        // Freed one by one, so a long chain never recurses deeply.
        while (chain) chain = std::move(chain->mNext);
    } else {
        mFirst->unmap();
    }
    mFirst->mRecycled = true;
    mCurrent = mFirst.get();
    mUsed = 0;
}

void CTransientRing::unmap() {
    for (CSubdivisionBuffer* block = mFirst.get(); block; block = block->mNext.get()) block->unmap();
}

uint32_t CTransientRing::getBlockCount() const {
    uint32_t count = 0;
    for (CSubdivisionBuffer* block = mFirst.get(); block; block = block->mNext.get()) ++count;
    return count;
}

void bindVertexBufferAt(const CSubdivisionBuffer* block, int32_t format, uint32_t offset) {
    bindVertexBufferRaw(0, block ? block->getBuffer() : 0, offset, getVertexStride(format, 0));
    setCurrentVertexFormat(format);
}

void* allocVertices(const CInputLayoutData& formats, int32_t format, uint32_t count) {
    CTransientRing* ring = getTransientRing(CTransientRing::KIND_VERTEX);
    if (ring == nullptr) throwGl(kMapFailed, GL_INVALID_OPERATION);
    // Multiplied in 64 bits, so a huge count is refused by the check below instead of wrapping to
    // a small size.
    const uint64_t bytes = static_cast<uint64_t>(count) * formats.getStride(static_cast<uint32_t>(format), 0);
    if (bytes > UINT32_MAX) throwGl(kCreateBufferFailed, GL_OUT_OF_MEMORY);
    const auto allocation = CSubdivisionBuffer::allocate(*ring, static_cast<uint32_t>(bytes));
    bindVertexBufferRaw(0, allocation.block->getBuffer(), allocation.offset,
                        formats.getStride(static_cast<uint32_t>(format), 0));
    setCurrentVertexFormat(format);
    return allocation.pointer;
}

void* allocVertices(int32_t format, uint32_t count) {
    return allocVertices(getVertexFormatData(), format, count);
}

void* allocIndices(uint32_t count, bool is32Bit) {
    CTransientRing* ring = getTransientRing(CTransientRing::KIND_INDEX);
    if (ring == nullptr) throwGl(kMapFailed, GL_INVALID_OPERATION);
    const uint64_t bytes = static_cast<uint64_t>(count) * (is32Bit ? 4 : 2);
    if (bytes > UINT32_MAX) throwGl(kCreateBufferFailed, GL_OUT_OF_MEMORY);
    const auto allocation = CSubdivisionBuffer::allocate(*ring, static_cast<uint32_t>(bytes));
    bindIndexBufferRaw(allocation.block->getBuffer(), allocation.offset, is32Bit);
    return allocation.pointer;
}

}  // namespace Zarnik
