#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// The window widget of the HUD. Every framed window draws its sixteen frame vertices (four
// per corner square: top-left, top-right, bottom-right, bottom-left square, each listed
// top-left, top-right, bottom-right, bottom-left) with three shared index buffers, made when
// the HUD manager starts and released when it goes.
class tHudWindow {
public:
    enum IndexBuffer : uint32_t { INDEX_CORNERS = 0, INDEX_SIDE_U, INDEX_SIDE_V, INDEX_BUFFER_COUNT };
    static constexpr uint32_t kFrameVertexCount = 16;

    // Two triangles per corner square.
    static constexpr std::array<uint16_t, 24> kCornerIndices = {0, 1, 3,  1, 2,  3,  4,  5,  7,  5,  6,  7,
                                                                8, 9, 11, 9, 10, 11, 12, 13, 15, 13, 14, 15};
    // The top strip between the two top squares, then the bottom strip.
    static constexpr std::array<uint16_t, 12> kSideUIndices = {1, 4, 2, 4, 7, 2, 13, 8, 14, 8, 11, 14};
    // The right strip between the two right squares, then the left strip.
    static constexpr std::array<uint16_t, 12> kSideVIndices = {7, 6, 8, 6, 9, 8, 3, 2, 12, 2, 13, 12};

    // The indices of a buffer (empty for a bad number).
    static std::span<const uint16_t> getIndices(uint32_t buffer);
    // Made on the device (or at the first use on the main thread when there is no context
    // yet); throws the device layer's exception when the device refuses a buffer. A second
    // call replaces the buffers.
    static void createIndexBuffers();
    static void releaseIndexBuffers();
    // Null before createIndexBuffers, after releaseIndexBuffers and for a bad number.
    static const Zarnik::CImmutableBuffer* getIndexBuffer(uint32_t buffer);
};

}  // namespace Vx
