/*
 * Smooths the scene's edges in one pass whose constants are the render size, its reciprocals and
 * the four tuning members.
 */
#include "graphics/cFxaa.h"

#include "device/RendererShaderTable.h"
#include "graphics/FilterPasses.h"
#include "system/sConfig.h"

namespace Vx {

namespace {

constexpr int32_t kFxaaShader = 8;
constexpr int32_t kFxaaBuffer = 4;

}  // namespace

void cFxaa::fillParams(float out[kParamFloats]) const {
    const auto width = static_cast<float>(filterpass::renderWidth());
    const auto height = static_cast<float>(filterpass::renderHeight());
    out[0] = width;
    out[1] = height;
    // A width of 1920 gives about 0.00052; a size of 0 gives 0 instead of a division by zero.
    out[2] = width > 0.0f ? 1.0f / width : 0.0f;
    out[3] = height > 0.0f ? 1.0f / height : 0.0f;
    out[4] = QualitySubpix;
    out[5] = EdgeThreshold;
    out[6] = EdgeThresholdMin;
    out[7] = SubpixShift;
}

void cFxaa::render() {
    const sConfig* config = sConfig::get();
    // A missing configuration counts as on; otherwise values of mAA other than 1 switch the pass
    // off.
    if (skipsPass(config == nullptr || config->mAA == 1, 1.0f)) return;
    float params[kParamFloats];
    fillParams(params);
    PASS_T pass;
    pass.mpShader = Zarnik::getRendererShader(kFxaaShader).get();
    pass.mpBuffer = Zarnik::getRendererBuffer(kFxaaBuffer).get();
    pass.mpParams = params;
    pass.mParamBytes = sizeof(params);
    renderPass(pass);
}

}  // namespace Vx
