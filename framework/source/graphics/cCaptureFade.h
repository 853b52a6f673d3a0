#pragma once
#include <memory>

#include "graphics/iTransition.h"
#include "math/cEasing.h"

namespace Zarnik {
class CRenderTarget;
}

namespace Vx {

// The picture of the moment the fade starts, dissolved into the live scene as its alpha
// falls; drawn in front of layer 5.
class cCaptureFade : public iTransition {
public:
    static constexpr uint8_t kLayer = 5;

    static constexpr int32_t kCaptureWidth = 2048;
    static constexpr int32_t kCaptureHeight = 1024;

    // The capture target is made only where a GPU context lives.
    cCaptureFade();
    // Releases the capture target, then leaves the renderer's list.
    ~cCaptureFade() override;

    const char* getName() const override { return "CaptureFade"; }
    bool isVisible() const override;
    bool isCovered() const override;
    // Advances the alpha by the timer's delta; on the first visible frame copies the scene
    // into the capture target, and on every visible frame draws that picture at the alpha.
    void draw() override;

    bool wasVisible() const { return mbWasActive; }
    const std::shared_ptr<Zarnik::CRenderTarget>& getCaptureTarget() const { return mpCapture; }

    // The picture's opacity, 1 covering and 0 gone; the caller starts it.
    cEasing<float> mAlpha;

private:
    void capture();

    std::shared_ptr<Zarnik::CRenderTarget> mpCapture;
    bool mbWasActive = false;
};

}  // namespace Vx
