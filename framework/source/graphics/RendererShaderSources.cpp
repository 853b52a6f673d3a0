// The renderer's full-screen shaders: which GLSL (graphics/glsl/RendererVertex.glsl and one
// graphics/glsl/RendererNN_*.glsl per slot) and which defines each slot is compiled with. Packed
// into images at build time by yoha-shd-images; the program creates them from those images.
#include <string>

#include "device/GlslBlendOutput.h"
#include "graphics/RendererShaders.h"
#include "graphics/glsl/Renderer00_BlurGauss.glsl.h"
#include "graphics/glsl/Renderer01_BlurGaussRed.glsl.h"
#include "graphics/glsl/Renderer02_RadialBlur.glsl.h"
#include "graphics/glsl/Renderer03_ScreenNoise.glsl.h"
#include "graphics/glsl/Renderer04_ToneMapBloom.glsl.h"
#include "graphics/glsl/Renderer05_ToneMapSaturation.glsl.h"
#include "graphics/glsl/Renderer06_ScaleColor.glsl.h"
#include "graphics/glsl/Renderer07_ScreenMask.glsl.h"
#include "graphics/glsl/Renderer08_Fxaa.glsl.h"
#include "graphics/glsl/Renderer09_DepthOfField.glsl.h"
#include "graphics/glsl/Renderer10_DepthOfFieldMasked.glsl.h"
#include "graphics/glsl/Renderer11_RadialGlow.glsl.h"
#include "graphics/glsl/Renderer12_DepthFade.glsl.h"
#include "graphics/glsl/Renderer13_ColorGradient.glsl.h"
#include "graphics/glsl/Renderer14_ColorGradientBlend.glsl.h"
#include "graphics/glsl/Renderer15_GradientCircle.glsl.h"
#include "graphics/glsl/Renderer16_GradientRing.glsl.h"
#include "graphics/glsl/Renderer17_ColorUniform.glsl.h"
#include "graphics/glsl/Renderer18_ScreenColorDiff.glsl.h"
#include "graphics/glsl/Renderer19_SrgbToLinear.glsl.h"
#include "graphics/glsl/Renderer20_RasterScroll.glsl.h"
#include "graphics/glsl/Renderer21_DepthPattern.glsl.h"
#include "graphics/glsl/RendererVertex.glsl.h"

namespace Vx::renderershaders {

namespace {

// What sets one slot's programs apart: vsInput and taps only reach the vertex text, rows and body
// only the pixel text.
struct SLOT_T {
    int vsInput;  // 0 position and texture coordinates, 1 with colour, 2 position only
    // Written as VS_TAPS 1 or 0; set for the two blur slots 0 and 1 alone.
    bool taps;
    // They become the defines B0, B1 and B2: slot 5 with {0, 3, 1} gets B0 0, B1 3 and B2 1.
    int rows[3];  // rows of ZRKCBuffer0-2
    const char* body;
};

// One vertex text serves all slots; the defines in front of it make the difference.
constexpr const char* kVertex = glsl::kRendererVertex;

// The position is the slot number, since no entry stores it, so entries must not be reordered. A
// new slot goes at the end and needs the 22 raised here and in both range checks below. Raising it
// without adding an entry would leave a null body, which pixelSources cannot append to a string.
constexpr SLOT_T kSlots[22] = {
    {0, true, {4, 0, 0}, glsl::kRenderer00_BlurGauss},
    {0, true, {4, 0, 0}, glsl::kRenderer01_BlurGaussRed},
    {0, false, {7, 0, 0}, glsl::kRenderer02_RadialBlur},
    {1, false, {7, 0, 0}, glsl::kRenderer03_ScreenNoise},
    {0, false, {0, 3, 0}, glsl::kRenderer04_ToneMapBloom},
    {0, false, {0, 3, 1}, glsl::kRenderer05_ToneMapSaturation},
    {0, false, {0, 0, 1}, glsl::kRenderer06_ScaleColor},
    {0, false, {0, 0, 0}, glsl::kRenderer07_ScreenMask},
    {0, false, {2, 0, 0}, glsl::kRenderer08_Fxaa},
    {0, false, {2, 0, 0}, glsl::kRenderer09_DepthOfField},
    {0, false, {2, 0, 0}, glsl::kRenderer10_DepthOfFieldMasked},
    {0, false, {7, 1, 0}, glsl::kRenderer11_RadialGlow},
    {0, false, {0, 1, 0}, glsl::kRenderer12_DepthFade},
    {0, false, {0, 0, 0}, glsl::kRenderer13_ColorGradient},
    {0, false, {1, 0, 0}, glsl::kRenderer14_ColorGradientBlend},
    {2, false, {4, 0, 0}, glsl::kRenderer15_GradientCircle},
    {2, false, {4, 0, 0}, glsl::kRenderer16_GradientRing},
    {0, false, {1, 0, 0}, glsl::kRenderer17_ColorUniform},
    {0, false, {0, 0, 0}, glsl::kRenderer18_ScreenColorDiff},
    {0, false, {0, 0, 0}, glsl::kRenderer19_SrgbToLinear},
    {0, false, {1, 0, 0}, glsl::kRenderer20_RasterScroll},
    {0, false, {4, 0, 0}, glsl::kRenderer21_DepthPattern},
};

}  // namespace

// Slot 0 gives VS_INPUT 0 and VS_TAPS 1, slot 3 gives VS_INPUT 1 and VS_TAPS 0. The #version line
// leads because GLSL allows only comments and white space before it.
std::string vertexSource(int32_t slot) {
    // A slot outside 0-21 falls back to slot 0, here and in pixelSources, so the vertex and pixel
    // texts still belong together.
    const SLOT_T& s = kSlots[slot >= 0 && slot < 22 ? slot : 0];
    return "#version 450 core\n#define VS_INPUT " + std::to_string(s.vsInput) + "\n#define VS_TAPS " +
           (s.taps ? "1" : "0") + "\n" + kVertex;
}

std::vector<std::string> pixelSources(int32_t slot) {
    const SLOT_T& s = kSlots[slot >= 0 && slot < 22 ? slot : 0];
    const std::string text = "#version 450 core\n#define B0 " + std::to_string(s.rows[0]) + "\n#define B1 " +
                             std::to_string(s.rows[1]) + "\n#define B2 " + std::to_string(s.rows[2]) + "\n";
    // The defines must stand ahead of the body, which is compiled against them.
    return Zarnik::glslBlendVariants(text + s.body);
}

}  // namespace Vx::renderershaders
