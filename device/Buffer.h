#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Zarnik {

// Owns one GPU buffer. The name is 0 until the buffer exists.
class CBufferBase {
public:
    CBufferBase() = default;
    virtual ~CBufferBase();
    CBufferBase(const CBufferBase&) = delete;
    CBufferBase& operator=(const CBufferBase&) = delete;

    // The GPU buffer; made here first when it was requested off the main thread.
    virtual uint32_t getBuffer() const { return mBuffer; }

    // Binds the buffer at vertex slot 0, offset 0, with the format's slot-0 stride; the
    // format becomes current.
    void bindVertexBuffer(int32_t format) const;

protected:
    mutable uint32_t mBuffer = 0;
};

// A buffer made with its contents, never written again: kind 0 vertices, kind 1 indices.
// Asked for off the main thread, it keeps a copy of the contents and makes the GPU buffer
// on the main thread at its first use.
class CImmutableBuffer : public CBufferBase {
public:
    enum EKind : int32_t { KIND_VERTEX = 0, KIND_INDEX = 1 };

    // Throws CGraphicsException "ID3D11Device::CreateBuffer is failed." when the GPU
    // refuses the buffer.
    CImmutableBuffer(int32_t kind, const void* data, uint32_t byteSize);

    uint32_t getBuffer() const override;
    int32_t getKind() const { return mKind; }
    uint32_t getByteSize() const { return mByteSize; }

private:
    void create(const void* data) const;

    int32_t mKind;
    uint32_t mByteSize;
    mutable std::vector<uint8_t> mPending;
};

std::shared_ptr<CImmutableBuffer> createImmutableBuffer(int32_t kind, const void* data, uint32_t byteSize);

// Owns one uniform buffer. The name is 0 until the buffer exists.
class CConstantBufferBase {
public:
    CConstantBufferBase() = default;
    virtual ~CConstantBufferBase();
    CConstantBufferBase(const CConstantBufferBase&) = delete;
    CConstantBufferBase& operator=(const CConstantBufferBase&) = delete;

    // The GPU buffer; made here first when it was requested off the main thread.
    virtual uint32_t getBuffer() const { return mBuffer; }

protected:
    mutable uint32_t mBuffer = 0;
};

// A uniform buffer the CPU rewrites whole per draw. Shaders declare it as a block of vec4
// rows at binding = slot, so byte offsets are those of the CPU layout. Asked for off the
// main thread, it makes its GPU buffer on the main thread at its first use.
class CConstantBuffer : public CConstantBufferBase {
public:
    // Throws CGraphicsException "ID3D11Device::CreateBuffer is failed." when the GPU
    // refuses the buffer (at its first use when made later).
    explicit CConstantBuffer(uint32_t byteSize);

    uint32_t getBuffer() const override;

    // The write pointer to the whole buffer; its old contents are gone (discard).
    void* map();
    // Binds the buffer at the slot for every stage, then maps it.
    void* mapVsPs(uint32_t slot);
    void* mapVsGsPs(uint32_t slot);
    // Sends what was written to the GPU.
    void unmap();
    void bind(uint32_t slot) const;

    uint32_t getByteSize() const { return mByteSize; }

private:
    void create() const;

    uint32_t mByteSize;
    std::vector<uint8_t> mShadow;
    bool mMapped = false;
};

std::shared_ptr<CConstantBuffer> createConstantBuffer(uint32_t byteSize);

}  // namespace Zarnik
