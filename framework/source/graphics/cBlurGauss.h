#pragma once
#include <cstdint>

#include "graphics/iFilter.h"

namespace Zarnik {
class CRenderTarget;
}

namespace Vx {

// The two-pass Gaussian blur. Its axes are turned about 18.4 degrees off the texture's so the
// eight taps of a pass never line up with the pixel grid. Others call blur on their own
// targets; registered on its own it blurs the whole scene.
class cBlurGauss : public iFilter {
public:
    // The parameter rows of one pass: four offsets (x, y), four tap weights, the centre weight.
    static constexpr uint32_t kParamFloats = 13;
    static constexpr float kMinDispersion = 1e-5f;

    cBlurGauss() = default;
    const char* getTypeName() const override { return "BlurGauss"; }
    void render() override;

    // Source to temporary, then temporary to destination (which may be the source), each a
    // strip over positions (clip space, left, top, right, bottom) reading the texture
    // coordinates; size is the width and height the steps are measured in.
    void blur(Zarnik::CRenderTarget* destination, Zarnik::CRenderTarget* source,
              Zarnik::CRenderTarget* temporary, const float positions[4], const float texcoords[4],
              const float size[2]);
    // One pass's parameters for a step (the first tap's offset is a quarter of it).
    static void fillParams(float stepX, float stepY, float dispersion, float out[kParamFloats]);

    float mDispersion = 1.0f;
};

}  // namespace Vx
