#pragma once
#include "graphics/iTransition.h"
#include "math/cEasing.h"

namespace Vx {

// The picture of the moment the fade starts, dissolved into the live scene as its alpha
// falls; drawn in front of layer 5.
class cCaptureFade : public iTransition {
public:
    static constexpr uint8_t kLayer = 5;

    cCaptureFade();
    ~cCaptureFade() override = default;

    const char* getName() const override { return "CaptureFade"; }
    bool isVisible() const override;
    bool isCovered() const override;
    // Advances the alpha by the timer's delta and notes whether the fade showed; the
    // captured picture is not drawn yet.
    void draw() override;

    bool wasVisible() const { return mbWasActive; }

    // The picture's opacity, 1 covering and 0 gone; the caller starts it.
    cEasing<float> mAlpha;

private:
    bool mbWasActive = false;
};

}  // namespace Vx
