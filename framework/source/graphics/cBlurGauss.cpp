/*
 * Blurs a picture with two perpendicular Gaussian passes. blur gets each pass's offsets and
 * weights from fillParams, then draws a quad into one target while reading the other. render feeds
 * it the whole scene through two work targets and copies the result back.
 */
#include "graphics/cBlurGauss.h"

#include <cmath>

#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/FilterPasses.h"
#include "graphics/sRenderer.h"

namespace Vx {

namespace {

constexpr int32_t kBlurShader = 0;
constexpr int32_t kBlurBuffer = 0;
constexpr float kLongStep = 16.0f;
constexpr float kShortStep = 5.3333335f;

}  // namespace

// The taps sit at 0.2, 0.4, 0.6 and 0.8 on the bell curve whatever the step, so dispersion alone
// shapes the weights. It is a divisor and must not be zero; blur checks it first.
void cBlurGauss::fillParams(float stepX, float stepY, float dispersion, float out[kParamFloats]) {
    float w[4];
    float sum = 1.0f;
    for (int i = 0; i < 4; ++i) {
        const float x = static_cast<float>(i + 1) / 5.0f;
        w[i] = std::exp(-0.5f * x * x / (dispersion * dispersion));
        // Counted twice, for a tap on either side, so centre and taps add up to 1 and brightness
        // is kept. With dispersion 1 the sum is about 7.93 and the centre weight 0.126.
        sum += 2.0f * w[i];
    }
    for (int i = 0; i < 4; ++i) {
        const float k = static_cast<float>(i + 1) * 0.25f;
        out[2 * i] = stepX * k;
        out[2 * i + 1] = stepY * k;
        out[8 + i] = w[i] / sum;
    }
    out[12] = 1.0f / sum;
}

void cBlurGauss::blur(Zarnik::CRenderTarget* destination, Zarnik::CRenderTarget* source,
                      Zarnik::CRenderTarget* temporary, const float positions[4], const float texcoords[4],
                      const float size[2]) {
    if (mbEnabled == 0 || mDispersion < kMinDispersion || !filterpass::hasGpu()) return;
    if (!destination || !source || !temporary || size[0] == 0.0f || size[1] == 0.0f) return;
    struct PASS {
        Zarnik::CRenderTarget* to;
        Zarnik::CRenderTarget* from;
        float step[2];
    };
    // The second step is the first turned a quarter. Dividing by size turns pixels into texture
    // coordinates. The source is fully read before destination is written, so those two may be the
    // same target, but temporary must be neither.
    const PASS passes[2] = {{temporary, source, {kLongStep / size[0], kShortStep / size[1]}},
                            {destination, temporary, {-kShortStep / size[0], kLongStep / size[1]}}};
    for (const PASS& pass : passes) {
        float params[kParamFloats];
        fillParams(pass.step[0], pass.step[1], mDispersion, params);
        filterpass::bindTarget(pass.to);
        if (!filterpass::applyShader(kBlurShader, 0)) return;
        filterpass::setBuffer(kBlurBuffer, 0, params, sizeof(params));
        pass.from->bindPs(0);
        filterpass::drawQuad(positions, texcoords);
    }
}

void cBlurGauss::render() {
    if (mbEnabled == 0 || mDispersion < kMinDispersion || !filterpass::hasGpu()) return;
    sRenderer* renderer = sRenderer::get();
    Zarnik::CRenderTarget* scene = filterpass::sceneTarget();
    if (!renderer || !scene) return;
    // The renderer's two work targets in the capture format.
    Zarnik::CRenderTarget* first = renderer->getWorkTarget(2).get();
    Zarnik::CRenderTarget* second = renderer->getWorkTarget(3).get();
    if (!first || !second) return;
    renderer->fitTarget(first, 0, false);
    renderer->fitTarget(second, 0, false);
    filterpass::copy(second, *scene);
    static constexpr float kPositions[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static constexpr float kTexcoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float size[2] = {static_cast<float>(filterpass::renderWidth()),
                           static_cast<float>(filterpass::renderHeight())};
    blur(second, second, first, kPositions, kTexcoords, size);
    filterpass::copy(scene, *second);
    // The blur bound its own targets, so the scene is bound again for what draws next.
    filterpass::bindTarget(scene);
}

}  // namespace Vx
