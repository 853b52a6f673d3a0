#pragma once
#include <cstdint>

#include "graphics/iFilter.h"

namespace Vx {

// Colour grading through one 16-entry look-up cube, or two blended. Made disabled.
class cColorGradient : public iFilter {
public:
    static constexpr uint8_t TABLE_A = 1;
    static constexpr uint8_t TABLE_B = 2;

    cColorGradient();
    const char* getTypeName() const override { return "ColorGradient"; }
    void render() override;

    // The tables a frame reads: none without A; A alone without B or at blend 0 or below, B
    // alone at 1 or above, else both.
    static uint8_t chooseTables(bool hasA, bool hasB, float blend);

    // Texture ids (sTexture).
    uint32_t mGradientA = 0;
    uint32_t mGradientB = 0;
    float mBlend = 0.0f;
};

}  // namespace Vx
