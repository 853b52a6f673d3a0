#pragma once
#include "graphics/iTransition.h"
#include "math/cEasing.h"

namespace Vx {

// A full-screen colour whose alpha eases; drawn in front of layer 6.
class cColorFade : public iTransition {
public:
    static constexpr uint8_t kLayer = 6;

    cColorFade();
    ~cColorFade() override = default;

    const char* getName() const override { return "ColorFade"; }
    // Something shows while the current colour's alpha is not 0.
    bool isVisible() const override;
    // The screen is covered at alpha 255.
    bool isCovered() const override;
    // Advances the fade by the timer's delta; the colour is not drawn yet.
    void draw() override;

    // The overlay colour with its alpha; stopped at white with alpha 0 at first.
    cEasing<Color> mFade;
};

}  // namespace Vx
