/*
 * Freezes the scene at the moment a fade becomes visible and draws that picture over the live
 * scene with a falling alpha. draw advances the easing, calls capture on the change from hidden to
 * visible, and draws the picture while it is visible.
 */
#include "graphics/cCaptureFade.h"

#include <algorithm>
#include <cmath>

#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"

namespace Vx {

cCaptureFade::cCaptureFade() : iTransition(kLayer) {
    mAlpha.setValue(0.0f);
    // Without a context or off the main thread the target stays null, and draw then only advances
    // the alpha.
    if (Zarnik::hasGpuContext() && Zarnik::isMainThread()) {
        mpCapture = Zarnik::createRenderTarget(kCaptureWidth, kCaptureHeight, 0, 7, 1, 1);
    }
}

cCaptureFade::~cCaptureFade() {
    mpCapture.reset();
}

bool cCaptureFade::isVisible() const {
    return mbActive && mAlpha.mCurrent > 0.0f;
}

bool cCaptureFade::isCovered() const {
    return mbActive && mAlpha.mCurrent > 0.99999f;
}

void cCaptureFade::draw() {
    mAlpha.update(timerDelta());
    const bool visible = isVisible();
    if (visible && mpCapture && Zarnik::hasGpuContext() && Zarnik::isMainThread()) {
        // Must come before the picture is drawn, or the target would still show an earlier fade.
        if (!mbWasActive) capture();
        if (sGraphics* graphics = sGraphics::get()) {
            // The clamp keeps the cast in byte range if the easing overshoots. An alpha of 0.5
            // gives 127 and the colour 0x7FFFFFFF.
            const float alpha = std::clamp(mAlpha.mCurrent * 255.0f, 0.0f, 255.0f);
            const uint32_t color = (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
            graphics->drawFullScreenColor(color, mpCapture.get(), 5);
        }
    }
    mbWasActive = visible;
}

void cCaptureFade::capture() {
    // A reference to the live state, so the bound targets are copied out before anything is
    // rebound.
    Zarnik::CURRENT_STATE_T& state = Zarnik::getCurrentState();
    Zarnik::CRenderTarget* previous = state.colorTarget;
    Zarnik::CDepthTarget* previousDepth = state.depthTarget;
    sRenderer* renderer = sRenderer::get();
    Zarnik::CRenderTarget* scene = renderer ? renderer->getSceneTarget().get() : nullptr;
    if (scene && scene != previous) Zarnik::setRenderTarget(scene, scene->getDepthTarget().get());
    // Without a scene target this is whatever was bound already.
    if (Zarnik::CRenderTarget* source = state.colorTarget) {
        // The capture keeps its own size; the copy is scaled.
        Zarnik::blit(mpCapture.get(), kCaptureWidth, kCaptureHeight, *source, 4);
    }
    if (state.colorTarget != previous) Zarnik::setRenderTarget(previous, previousDepth);
}

}  // namespace Vx
