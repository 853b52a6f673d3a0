#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Vx {

class sEffect;

// The GLSL programs of the effect manager's entries 14 (the ripple, cbRipple) and 16-17 (the
// effect lines for modes 0 and 1, cbFxLine), each with one pixel variant per blend mode 0-5.
// Entry 15 stays empty. Both read the standard vertex formats (12 and 4).
namespace screenEffectShaders {

std::string rippleVertexSource();
std::vector<std::string> ripplePixelSources();
// Entry 16 or 17.
std::string fxLineVertexSource(int32_t entry);
std::vector<std::string> fxLinePixelSources(int32_t entry);

// Fills the manager's entries 14, 16 and 17; main thread.
void install(sEffect& effect);

}  // namespace screenEffectShaders
}  // namespace Vx
