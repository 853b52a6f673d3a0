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
    // Advances the fade by the timer's delta, then, while something shows, covers the bound
    // target with the current colour (2D coloured shader, blend mode 2).
    void draw() override;

    // The colour uncovers the screen: alpha 255 to 0 over frames; 0 frames clears at once.
    void start(uint16_t frames, uint8_t r, uint8_t g, uint8_t b);
    // The colour covers the screen: alpha 0 to 255 over frames (a running fade restarts from
    // 0); 0 frames covers at once. Nothing happens when the colour already covers it fully.
    void startToColor(uint16_t frames, uint8_t r, uint8_t g, uint8_t b);

    // The overlay colour with its alpha; stopped at white with alpha 0 at first.
    cEasing<Color> mFade;
};

}  // namespace Vx
