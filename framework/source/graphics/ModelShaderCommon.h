#pragma once
#include <cstdint>

namespace Zarnik {
class CViewBase;
struct MATERIAL_INSTANCE_T;
}  // namespace Zarnik

namespace Vx {

struct Matrix;

namespace model_shader {

// The default texture of a slot kind (sGraphics::getDefaultTexture) that a material slot
// without a texture samples; kind 1 is the common white one.
const Zarnik::CViewBase* defaultTexture(uint8_t kind = 1);
// Binds view j of the material at pixel slot j, a missing one as the default texture.
void bindMaterialTextures(const Zarnik::MATERIAL_INSTANCE_T& material);
// The six pixel variants of the blend modes, as the flat shaders write them: c is the
// colour, t the sampled texel (its alpha tests variant 1), v the vertex colour.
extern const char* const kPixelVariants;

}  // namespace model_shader
}  // namespace Vx
