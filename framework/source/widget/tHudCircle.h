#pragma once
#include <array>
#include <cstdint>
#include <memory>

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// The circle widget of the HUD. Every circle draws with one shared index buffer: four
// triangle fans of 16 triangles around a centre, 17 vertices a fan.
class tHudCircle {
public:
    static constexpr uint32_t kFanCount = 4;
    static constexpr uint32_t kSegments = 16;
    static constexpr uint32_t kIndexCount = kFanCount * kSegments * 3;  // 192, 384 bytes

    static std::array<uint16_t, kIndexCount> makeIndices();
    // Made once at start-up on the device and released at shutdown. Creation throws the
    // device layer's exception when the device refuses the buffer.
    static void createSharedIndexBuffer();
    static void releaseSharedIndexBuffer();
    static const std::shared_ptr<Zarnik::CImmutableBuffer>& getSharedIndexBuffer();
};

}  // namespace Vx
