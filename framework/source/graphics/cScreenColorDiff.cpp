/*
 * Measures how far the scene's colours move between two moments of a frame, at a quarter of the
 * render size. captureBefore copies the scene into capture 0 and raises mbCaptured; captureAfter
 * does nothing without that flag, fills capture 1 and draws the difference of both into mpResult.
 * While the filter is enabled update withdraws the last result, so it has to run before the
 * frame's captures.
 */
#include "graphics/cScreenColorDiff.h"

#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "graphics/FilterPasses.h"

namespace Vx {

namespace {

constexpr int32_t kDifferenceShader = 18;
constexpr int32_t kCaptureFormat = 0;
// One channel: the distance.
constexpr int32_t kResultFormat = 4;

}  // namespace

cScreenColorDiff::cScreenColorDiff() {
    mbEnabled = 0;
}

void cScreenColorDiff::update() {
    if (mbEnabled != 0) mbResultReady = 0;
}

void cScreenColorDiff::getTargetSize(int32_t& width, int32_t& height) {
    // The division by 4 is done in whole numbers before the cap: a width of 1366 gives 341, and a
    // cap of 0.5 then gives 170.
    const float cap = filterpass::capFactor();
    width = static_cast<int32_t>(static_cast<float>(filterpass::renderWidth() / 4) * cap);
    height = static_cast<int32_t>(static_cast<float>(filterpass::renderHeight() / 4) * cap);
}

bool cScreenColorDiff::fitTargets() {
    int32_t width = 0;
    int32_t height = 0;
    getTargetSize(width, height);
    return filterpass::fit(mpResult, width, height, kResultFormat) &&
           filterpass::fit(mpCapture[0], width, height, kCaptureFormat) &&
           filterpass::fit(mpCapture[1], width, height, kCaptureFormat);
}

void cScreenColorDiff::captureBefore(const Zarnik::CRenderTarget& scene) {
    if (!filterpass::hasGpu() || !fitTargets()) return;
    filterpass::copy(mpCapture[0].get(), scene);
    mbCaptured = 1;
}

void cScreenColorDiff::captureAfter(const Zarnik::CRenderTarget& scene) {
    if (mbCaptured == 0 || !filterpass::hasGpu() || !fitTargets()) return;
    filterpass::copy(mpCapture[1].get(), scene);
    // Remembered before bindTarget puts mpResult in their place.
    Zarnik::CRenderTarget* colour = Zarnik::getCurrentState().colorTarget;
    Zarnik::CDepthTarget* depth = Zarnik::getCurrentState().depthTarget;
    filterpass::bindTarget(mpResult.get());
    if (filterpass::applyShader(kDifferenceShader, 0)) {
        mpCapture[0]->bindPs(0);
        mpCapture[1]->bindPs(1);
        Zarnik::drawFullScreen();
    }
    // The layers go on into what they drew into.
    Zarnik::setRenderTarget(colour, depth);
    Zarnik::resetRenderStates();
    // Each difference uses up its first capture, so another captureAfter needs a new
    // captureBefore.
    mbCaptured = 0;
    mbResultReady = 1;
}

}  // namespace Vx
