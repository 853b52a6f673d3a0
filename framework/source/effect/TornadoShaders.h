#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Zarnik {
class CInputLayoutData;
class CShader;
}  // namespace Zarnik

namespace Vx {
class sEffect;
}

namespace Vx::tornadoShaders {

// The GLSL programs of the effect manager's entry 13, the tornado's funnel: the vertex program
// places each mesh vertex from its constriction factor, angle and height fraction and cbTornado
// (rows gBuffer0[16] at binding 0); the pixel program reads base, mask and flow at units 0-2
// moved by the layers' scroll, and fades the rim by the Fresnel terms.

// The 40-byte vertex format, the records of the renderer's layout 2.
const Zarnik::CInputLayoutData& formats();
std::string vertexSource();
// One pixel program per blend variant.
std::vector<std::string> pixelSources();
// Main thread.
std::shared_ptr<Zarnik::CShader> create();
// Fills the manager's entry 13.
void install(sEffect& effect);

}  // namespace Vx::tornadoShaders
