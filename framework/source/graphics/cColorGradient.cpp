/*
 * Regrades the scene through one or two look-up tables held as textures. render resolves the ids
 * to views, lets chooseTables pick from what exists and the blend, and hands a pass with the
 * matching shader to renderPass.
 */
#include "graphics/cColorGradient.h"

#include "device/RendererShaderTable.h"
#include "graphics/sTexture.h"
#include "system/sConfig.h"

namespace Vx {

namespace {

constexpr int32_t kOneTableShader = 13;
constexpr int32_t kTwoTableShader = 14;
constexpr int32_t kGradientBuffer = 7;

}  // namespace

cColorGradient::cColorGradient() {
    mbEnabled = 0;
}

// With both tables, blend 0.25 gives 1 | 2 = 3 and so the two-table shader, while 0 gives 1 and
// 1.0 gives 2, each needing a single read.
uint8_t cColorGradient::chooseTables(bool hasA, bool hasB, float blend) {
    if (!hasA) return 0;
    if (!hasB || blend <= 0.0f) return TABLE_A;
    if (blend >= 1.0f) return TABLE_B;
    return TABLE_A | TABLE_B;
}

void cColorGradient::render() {
    const sConfig* config = sConfig::get();
    // A missing configuration counts as switched on.
    if (skipsPass(config == nullptr || config->mbColorFilter, 1.0f)) return;
    const sTexture* textures = sTexture::get();
    if (!textures) return;
    const Zarnik::CViewBase* a = textures->getTextureView(mGradientA);
    // B is not looked up without A, since chooseTables returns 0 then whatever B is.
    const Zarnik::CViewBase* b = a ? textures->getTextureView(mGradientB) : nullptr;
    const uint8_t tables = chooseTables(a != nullptr, b != nullptr, mBlend);
    if (tables == 0) return;
    const float params[4] = {mBlend, 0.0f, 0.0f, 0.0f};
    PASS_T pass;
    if (tables == (TABLE_A | TABLE_B)) {
        pass.mpShader = Zarnik::getRendererShader(kTwoTableShader).get();
        pass.mpBuffer = Zarnik::getRendererBuffer(kGradientBuffer).get();
        pass.mpParams = params;
        pass.mParamBytes = sizeof(params);
        pass.mpExtra[0] = a;
        pass.mpExtra[1] = b;
    } else {
        pass.mpShader = Zarnik::getRendererShader(kOneTableShader).get();
        pass.mpExtra[0] = tables == TABLE_A ? a : b;
    }
    renderPass(pass);
}

}  // namespace Vx
