/*
 * Makes, fills and frees GPU buffers, putting the work off when the calling thread cannot do it
 * yet. An object asked for too early keeps its bytes in memory, and getBuffer() makes the GPU
 * buffer the first time it is called where that is possible. Immutable buffers drop their copy
 * once uploaded, while constant buffers keep theirs and send it whole on every unmap(). Deletion
 * goes through the main thread, whichever thread drops the last reference.
 */
#include "device/Buffer.h"

#include <epoxy/gl.h>

#include <cstring>

#include "device/GlCheck.h"
#include "device/MainThread.h"
#include "device/RenderState.h"

namespace Zarnik {

namespace {

constexpr const char* kCreateBufferFailed = "ID3D11Device::CreateBuffer is failed.";

void deleteBuffer(uint32_t& buffer) {
    const GLuint name = buffer;
    // Clearing the name first makes a second call on the same field do nothing.
    buffer = 0;
    // A buffer outliving the context was already freed with it.
    if (name == 0 || !hasGpuContext()) return;
    // The name is captured by value because the owner may be gone when the work runs. The context
    // is checked again inside, since it can end in between.
    runOnMainThread([name] {
        if (hasGpuContext()) glDeleteBuffers(1, &name);
    });
}

}  // namespace

CBufferBase::~CBufferBase() {
    deleteBuffer(mBuffer);
}

void CBufferBase::bindVertexBuffer(int32_t format) const {
    bindVertexBufferRaw(0, getBuffer(), 0, getVertexStride(format, 0));
    setCurrentVertexFormat(format);
}

CImmutableBuffer::CImmutableBuffer(int32_t kind, const void* data, uint32_t byteSize)
    : mKind(kind), mByteSize(byteSize) {
    if (canMakeGpuObjectNow()) {
        create(data);
    } else {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Null data copies nothing, and the resize below then fills all byteSize bytes with zeros.
        mPending.assign(bytes, bytes + (bytes ? byteSize : 0));
        mPending.resize(byteSize);
    }
}

uint32_t CImmutableBuffer::getBuffer() const {
    if (mBuffer == 0 && canMakeGpuObjectNow()) {
        // If create() throws, the pending bytes are still there and the next call tries again. The
        // swap afterwards releases the memory, which clear() would keep as capacity.
        create(mPending.empty() ? nullptr : mPending.data());
        std::vector<uint8_t>().swap(mPending);
    }
    return mBuffer;
}

void CImmutableBuffer::create(const void* data) const {
    checkGlThread("CImmutableBuffer::create");
    if (!hasGpuContext()) throwGl(kCreateBufferFailed, GL_INVALID_OPERATION);
    // Older errors are cleared so that the one read after the upload belongs to this buffer.
    clearGlErrors();
    glCreateBuffers(1, &mBuffer);
    if (mBuffer == 0) throwGl(kCreateBufferFailed, glGetError());
    // Flags of 0 give storage that the CPU can neither map nor update afterwards, so the contents
    // must be complete here.
    glNamedBufferStorage(mBuffer, mByteSize, data, 0);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        deleteBuffer(mBuffer);
        throwGl(kCreateBufferFailed, error);
    }
}

std::shared_ptr<CImmutableBuffer> createImmutableBuffer(int32_t kind, const void* data, uint32_t byteSize) {
    return std::make_shared<CImmutableBuffer>(kind, data, byteSize);
}

CConstantBufferBase::~CConstantBufferBase() {
    deleteBuffer(mBuffer);
}

// The shadow copy starts as zeros, so a buffer bound before its first map() reads zeros.
CConstantBuffer::CConstantBuffer(uint32_t byteSize) : mByteSize(byteSize), mShadow(byteSize) {
    if (canMakeGpuObjectNow()) create();
}

uint32_t CConstantBuffer::getBuffer() const {
    if (mBuffer == 0 && canMakeGpuObjectNow()) create();
    return mBuffer;
}

void CConstantBuffer::create() const {
    checkGlThread("CConstantBuffer::create");
    if (!hasGpuContext()) throwGl(kCreateBufferFailed, GL_INVALID_OPERATION);
    clearGlErrors();
    glCreateBuffers(1, &mBuffer);
    if (mBuffer == 0) throwGl(kCreateBufferFailed, glGetError());
    glNamedBufferData(mBuffer, mByteSize, mShadow.data(), GL_DYNAMIC_DRAW);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        deleteBuffer(mBuffer);
        throwGl(kCreateBufferFailed, error);
    }
}

void* CConstantBuffer::map() {
    // No GL call happens here. Bytes the caller leaves unwritten keep their earlier values in the
    // shadow copy and are sent again by unmap().
    mMapped = true;
    return mShadow.data();
}

void* CConstantBuffer::mapVsPs(uint32_t slot) {
    bind(slot);
    return map();
}

void* CConstantBuffer::mapVsGsPs(uint32_t slot) {
    bind(slot);
    return map();
}

void CConstantBuffer::unmap() {
    if (!mMapped) return;
    mMapped = false;
    checkGlThread("CConstantBuffer::unmap");
    const GLuint buffer = getBuffer();
    // Orphaning first lets the GPU keep reading the previous contents for earlier draws.
    if (buffer != 0) glNamedBufferData(buffer, mByteSize, mShadow.data(), GL_DYNAMIC_DRAW);
}

void CConstantBuffer::bind(uint32_t slot) const {
    checkGlThread("CConstantBuffer::bind");
    glBindBufferBase(GL_UNIFORM_BUFFER, slot, getBuffer());
}

std::shared_ptr<CConstantBuffer> createConstantBuffer(uint32_t byteSize) {
    return std::make_shared<CConstantBuffer>(byteSize);
}

}  // namespace Zarnik
