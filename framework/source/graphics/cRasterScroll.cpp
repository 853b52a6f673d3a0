/*
 * Draws the scene through one wave pass, using the base filter's renderPass with a shader and
 * buffer from the renderer's tables. The phase comes from the clock, so the filter keeps no state
 * between frames.
 */
#include "graphics/cRasterScroll.h"

#include "device/RendererShaderTable.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

constexpr int32_t kScrollShader = 20;
constexpr int32_t kScrollBuffer = 10;
// One turn of the wave per 60 pi frames at speed 1.
constexpr float kPhaseDivisor = 188.49556f;

}  // namespace

cRasterScroll::cRasterScroll() {
    mbEnabled = 0;
}

void cRasterScroll::fillParams(float out[kParamFloats]) const {
    const sTimer* timer = sTimer::get();
    // Without a timer the phase is 0 and the wave stands still.
    const float time = timer ? timer->mTotalTime : 0.0f;
    out[0] = time / kPhaseDivisor * mSpeed;
    out[1] = mAmplitude;
    out[2] = mPeriod;
}

void cRasterScroll::render() {
    if (skipsPass(true, 1.0f)) return;
    // One float more than fillParams writes, so the upload is a full 16-byte row with a zero at
    // its end.
    float params[4] = {};
    fillParams(params);
    PASS_T pass;
    pass.mpShader = Zarnik::getRendererShader(kScrollShader).get();
    pass.mpBuffer = Zarnik::getRendererBuffer(kScrollBuffer).get();
    pass.mpParams = params;
    pass.mParamBytes = sizeof(params);
    renderPass(pass);
}

}  // namespace Vx
