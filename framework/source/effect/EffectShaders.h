#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vx {

class sEffect;

// The effect manager's own GLSL programs, each with one pixel variant per blend mode 0-5 as
// the 2D kinds have them:
// - entries 0 and 1, the shine's depth fade (standard vertex formats 4 and 12): the vertex
//   colour, entry 1 times the base texture at unit 0, times the intensity and raised to the
//   contrast, its alpha faded where the pixel comes within the fade distance of the captured
//   depth at unit 1; cbDepthFade at binding 0;
// - entry 12, the directional distortion (vertex format A): the scene colour at unit 0 is read
//   at the vertex's screen position, moved by the base texture's red and green at unit 1
//   turned by the angle and scaled by the first value and the vertex alpha; cbDirDist at
//   binding 0;
// - entry 18, the particles' frame blend (vertex format B): the base texture at unit 0 read at
//   the current and next frame's coordinates and mixed by the blend, times the vertex colour
//   and the intensity, raised to the contrast; cbParticleTexAnm at binding 0.
namespace effect_shaders {

std::string dirDistVertexSource();
std::vector<std::string> dirDistPixelSources();
std::string particleVertexSource();
std::vector<std::string> particlePixelSources();
// Entry 0 without, 1 with a base texture.
std::string depthFadeVertexSource(int32_t entry);
std::vector<std::string> depthFadePixelSources(int32_t entry);

// Fills the manager's entries 0, 1, 12 and 18 (needs its vertex formats).
void install(sEffect& effect);

}  // namespace effect_shaders
}  // namespace Vx
