/*
 * Tints the scene towards an eased colour with an eased strength, passed to the shader as four
 * floats: the colour, then the alpha.
 */
#include "graphics/cColorUniform.h"

#include "device/RendererShaderTable.h"
#include "system/sConfig.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

constexpr int32_t kUniformShader = 17;
constexpr int32_t kUniformBuffer = 9;

}  // namespace

cColorUniform::cColorUniform() {
    mColor.setValue(Vec3(1.0f, 1.0f, 1.0f));
    mAlpha.setValue(1.0f);
    mbEnabled = 0;
}

void cColorUniform::render() {
    const sConfig* config = sConfig::get();
    // Returning here also holds both easings still, as they advance further down.
    if (skipsPass(config == nullptr || config->mbColorFilter, 1.0f)) return;
    sTimer* timer = sTimer::get();
    const float delta = timer ? timer->getDeltaTime() : 1.0f;
    mColor.update(delta);
    mAlpha.update(delta);
    // Tested after the updates, so an alpha easing up from 0 still gets going.
    if (mAlpha.mCurrent < 1e-5f) return;
    const Vec3& c = mColor.mCurrent;
    const float params[4] = {c.x, c.y, c.z, mAlpha.mCurrent};
    PASS_T pass;
    pass.mpShader = Zarnik::getRendererShader(kUniformShader).get();
    pass.mpBuffer = Zarnik::getRendererBuffer(kUniformBuffer).get();
    pass.mpParams = params;
    pass.mParamBytes = sizeof(params);
    renderPass(pass);
}

}  // namespace Vx
