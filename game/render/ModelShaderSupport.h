#pragma once
#include <cstdint>

#include "model/cModel.h"

namespace Zarnik {
class CConstantBuffer;
class CShader;
class CViewBase;
struct MATERIAL_INSTANCE_T;
}  // namespace Zarnik

namespace Vx {
class cTexture;
class iModelShader;
struct cbWind;
struct cbFlag;
}  // namespace Vx

// What the game's model shaders share: reading a draw, the material's parameters, the
// running time and wind, and binding textures with their fallbacks.
namespace model_shaders {

using DRAW_CONTEXT_T = Vx::cModel::DRAW_CONTEXT_T;
using MATERIAL_SB_T = Vx::cModel::MATERIAL_SB_T;

// Values nearer 0 than this count as 0 in rates and switches.
constexpr float kEpsilon = 0.00001f;

// The draw record, or null when there is nothing to fill (no model, no material, no GPU).
const DRAW_CONTEXT_T* drawContext(const void* context);

// Shader parameter i of the material's block (p0 at byte 80 of the block).
float param(const MATERIAL_SB_T& material, uint32_t i);
float* params(MATERIAL_SB_T& material);
// W, the draw's world matrix.
void storeWorld(const DRAW_CONTEXT_T& context, float out[16]);
// M: the colour multiplier times the material definition's colour.
void storeColor(const DRAW_CONTEXT_T& context, const Zarnik::MATERIAL_INSTANCE_T& material, float out[4]);
// S: the first two scroll accumulators.
void storeScroll(const DRAW_CONTEXT_T& context, float out[2]);
// t / x, or 0 when |x| < 0.00001.
float rate(float t, float x);
// x != 0 (beyond 0.00001) ? T / x : otherwise.
float timeOr(float modelTime, float x, float otherwise);

// t: the game clock while an in-game process runs, else the framework timer's total time.
float runningTime();
// The framework timer's target frame rate (60 without a timer, 1 for a rate of 0).
float frameRate();
// Bit 0 of the framework timer's frame count: 0 on odd frames, 1 on even ones.
float frameParity();
// The current camera's projection elements at rows 2 and 3 of column 2 (0 and 1 without one).
void cameraDepthElements(float& p22, float& p32);

// The wind and flag buffers from the material's first parameters.
void fillWind(const MATERIAL_SB_T& material, Vx::cbWind& out);
void fillFlag(const MATERIAL_SB_T& material, Vx::cbFlag& out);

// Binds the texture's view at the slot, else the default texture of the kind.
void bindTexture(uint32_t slot, const Vx::cTexture* texture, uint8_t kind);
// A view, or the default texture of the kind when null.
void bindView(uint32_t slot, const Zarnik::CViewBase* view, uint8_t kind);
// The material's blend mode, 1 read as 0 when the shader carries the alpha-to-coverage flag.
int32_t blendMode(const Vx::iModelShader& shader, const MATERIAL_SB_T& material);
// The shadow map at its slot, and the ordered-dither pattern at slot 8 for "_Dither" programs.
void bindShadowMap();
void bindDitherPattern();
// Whether a file path names a dithered program.
bool isDitherPath(const char* path);

}  // namespace model_shaders
