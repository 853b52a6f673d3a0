#pragma once
#include <cstdint>

#include "device/Device.h"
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

}  // namespace Vx
