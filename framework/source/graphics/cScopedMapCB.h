#pragma once
#include <cassert>
#include <cstdint>

#include "device/Buffer.h"

namespace Vx {

// A constant buffer mapped with discard and bound at a slot of the vertex and pixel stages
// (and the geometry stage when asked) for as long as the scope lives; it is unmapped, and what
// was written sent, when the scope ends. T is the buffer's layout; the buffer must be at least
// that large.
template <class T>
class cScopedMapCB {
public:
    cScopedMapCB(Zarnik::CConstantBuffer& buffer, uint32_t slot, bool geometryStage = false)
        : mBuffer(buffer),
          mpData(static_cast<T*>(geometryStage ? buffer.mapVsGsPs(slot) : buffer.mapVsPs(slot))) {
        static_assert(alignof(T) <= alignof(float), "constant buffer layouts hold 32-bit values");
        assert(buffer.getByteSize() >= sizeof(T));
    }
    ~cScopedMapCB() { mBuffer.unmap(); }
    cScopedMapCB(const cScopedMapCB&) = delete;
    cScopedMapCB& operator=(const cScopedMapCB&) = delete;

    T* get() const { return mpData; }
    T* operator->() const { return mpData; }
    T& operator*() const { return *mpData; }

private:
    Zarnik::CConstantBuffer& mBuffer;
    T* mpData;
};

}  // namespace Vx
