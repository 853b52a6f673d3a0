#pragma once
#include <array>
#include <cstdint>

#include "math/cEasing.h"
#include "system/Task.h"

// The screen-edge ring: between an inner and an outer radius it blends from the inner colour to
// the outer one, scaled by an eased strength. The in-game process keeps one as its low-health
// warning; owners change the radii, colours and strength directly.
class tVignette : public Vx::Task {
public:
    static constexpr uint8_t kDrawLayer = 3;
    static constexpr uint32_t kRingPairs = 32;
    static constexpr uint32_t kVertexCount = kRingPairs * 2;
    // The 2D reference space the radii are given in.
    static constexpr float kReferenceHeight = 720.0f;

    // A vertex of the ring: screen position and colour bytes r, g, b, a.
    struct VERTEX_T {
        float x;
        float y;
        uint8_t rgba[4];
    };
    using RING_T = std::array<VERTEX_T, kVertexCount>;

    tVignette();
    ~tVignette() override = default;

    // The strength eases by the timer's frame delta, not the task's own.
    void updateA() override;
    // One draw entry on layer 3, unless effects are hidden or the strength is 1e-5 or less.
    void draw() override;

    // The vertex colour of a packed colour (b0 lowest) at the strength: (b2, b1, b0) with the
    // alpha b3 x strength, clamped to 0-255.
    static void makeColor(uint32_t packed, float strength, uint8_t out[4]);
    // The ring as a triangle strip for a target of width x height: outer then inner vertex
    // of each step, the last pair closing the ring.
    RING_T buildRing(float width, float height) const;

    uint16_t mPriority = 0x1030;
    float mInnerRadius = 600.0f;
    uint32_t mInnerColor = 0x00000000u;
    float mOuterRadius = 1200.0f;
    uint32_t mOuterColor = 0xC0000000u;
    Vx::cEasing<float> mStrength;

private:
    static void drawRing(void* object);
};
