/*
 * Draws the scene through one shader without parameters; renderPass supplies the copy of the scene
 * that the shader reads, unless skipsPass calls the pass off.
 */
#include "graphics/cSrgbToLinear.h"

#include "device/RendererShaderTable.h"

namespace Vx {

namespace {

constexpr int32_t kLinearShader = 19;
constexpr int32_t kLinearBlendMode = 2;

}  // namespace

cSrgbToLinear::cSrgbToLinear() {
    mbEnabled = 0;
}

void cSrgbToLinear::render() {
    if (skipsPass(true, 1.0f)) return;
    PASS_T pass;
    pass.mpShader = Zarnik::getRendererShader(kLinearShader).get();
    pass.mBlendMode = kLinearBlendMode;
    renderPass(pass);
}

}  // namespace Vx
