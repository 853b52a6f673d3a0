#include "effect/RingShaders.h"

#include "device/GlslBlendOutput.h"
#include "device/InputLayoutData.h"
#include "device/Shader.h"

namespace Vx::ringShaders {

namespace {

// Inputs at the locations of their semantics: POSITION 0, COLOR 4, TEXCOORD0-2 6-8. The
// position holds radius U, height, radius V and the angle in radians.
constexpr const char* kVertex = R"(
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
layout(location = 7) in vec4 inTex1;
layout(location = 8) in vec4 inTex2;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[15]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
layout(location = 2) out vec2 vTex1;
layout(location = 3) out vec2 vTex2;
layout(location = 4) out vec2 vScreen;

vec2 rotateUv(vec2 uv, float a) {
    float c = cos(a);
    float s = sin(a);
    return vec2(uv.x * c + uv.y * s, -uv.x * s + uv.y * c);
}

void main() {
    float s = sin(inPosition.w);
    float c = cos(inPosition.w);
    vec3 r0 = gBuffer0[4].xyz;
    vec3 r1 = gBuffer0[5].xyz;
    vec3 r2 = gBuffer0[6].xyz;
    vec3 r3 = gBuffer0[7].xyz;
#if STANDING
    vec3 p = s * inPosition.x * r0 + c * inPosition.z * r1 + inPosition.y * r2 + r3;
#else
    // The vertical wave: amplitude x sin((angle + phase) x waves).
    float wave = gBuffer0[8].w * sin((inPosition.w + gBuffer0[9].y) * gBuffer0[9].x);
    vec3 p = s * inPosition.x * r0 + (inPosition.y + wave) * r1 + c * inPosition.z * r2 + r3;
#endif
    gl_Position = p.x * gBuffer0[0] + p.y * gBuffer0[1] + p.z * gBuffer0[2] + gBuffer0[3];
    gl_PointSize = 1.0;
    vColor = inColor;
    vTex0 = rotateUv(inTex0.xy, gBuffer0[8].x);
    vTex1 = rotateUv(inTex1.xy, gBuffer0[8].y);
    vTex2 = rotateUv(inTex2.xy, gBuffer0[8].z);
    vScreen = vec2(0.0);
#if ENTRY >= 8
    // Screen coordinates 0-1 from the top left, at the pixel's centre, scaled about the ring's
    // own place on the screen.
    vec2 ndc = gl_Position.xy / max(abs(gl_Position.w), 1e-6) * sign(gl_Position.w);
    vec2 uv = vec2(ndc.x * 0.5 + 0.5, -ndc.y * 0.5 + 0.5) + 0.5 / max(gBuffer0[11].xy, vec2(1.0));
    vScreen = (uv - gBuffer0[12].xy) * gBuffer0[12].zw + gBuffer0[12].xy;
#endif
}
)";

constexpr const char* kPixel = R"(
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 2) in vec2 vTex1;
layout(location = 3) in vec2 vTex2;
layout(location = 4) in vec2 vScreen;
layout(location = 0) out vec4 outColor;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[15]; };
#if ENTRY >= 4
layout(binding = 0) uniform sampler2D Texture0;
#endif
#if ENTRY == 6 || ENTRY == 7 || ENTRY >= 10
layout(binding = 1) uniform sampler2D Texture1;
#endif
#if ENTRY == 6 || ENTRY == 7
layout(binding = 2) uniform sampler2D Texture2;
#endif

)" ZARNIK_GLSL_BLEND_OUTPUT R"(
void main() {
    vec4 t = vec4(1.0);
#if ENTRY == 4 || ENTRY == 5
    t = texture(Texture0, vTex0);
#elif ENTRY == 6 || ENTRY == 7
    // The flow texture pushes the base coordinates (by a fifth, the flow block's usual
    // strength); the mask's red, moved by the mask offset, ramps the alpha over the fade.
    vec2 flow = texture(Texture2, vTex2).rg - 0.5;
    t = texture(Texture0, vTex0 + flow * 0.2);
    float m = texture(Texture1, vTex1).r + gBuffer0[9].z;
    float soft = max(gBuffer0[9].w, 1e-4);
    t.a *= clamp((m - 0.5 + soft) / (2.0 * soft), 0.0, 1.0);
#elif ENTRY == 8 || ENTRY == 9
    t = texture(Texture0, vScreen);
#elif ENTRY >= 10
    // The base texture's red and green, around their middle, push the screen coordinates.
    vec4 b = texture(Texture1, vTex0);
    vec2 push = (b.rg - 0.5) * gBuffer0[13].xy * b.a * 0.1;
    t = vec4(texture(Texture0, vScreen + push).rgb, 1.0);
#endif
    vec4 c = t * vColor;
    c.rgb *= gBuffer0[10].xyz;
    c.rgb = pow(abs(c.rgb), vec3(gBuffer0[10].w));
    float textureAlpha = t.a;
    outColor = blendOutput(c, textureAlpha, vColor.a);
}
)";

std::string header(int32_t entry) {
    return "#version 450 core\n#define ENTRY " + std::to_string(entry) + "\n#define STANDING " +
           std::to_string(entry & 1) + "\n";
}

Zarnik::CInputLayoutData makeFormats() {
    using namespace Zarnik;
    const INPUT_ELEMENT_RECORD_T position{SEMANTIC_POSITION, 0, ELEMENT_FLOAT4, 0, -1};
    const INPUT_ELEMENT_RECORD_T color{SEMANTIC_COLOR, 0, ELEMENT_UBYTE4_UNORM, 0, -1};
    const INPUT_ELEMENT_RECORD_T end{-1, 0, 0, 0, 0};
    auto tex = [](int32_t index) {
        return INPUT_ELEMENT_RECORD_T{SEMANTIC_TEXCOORD, index, ELEMENT_FLOAT2, 0, -1};
    };
    const INPUT_ELEMENT_RECORD_T records[] = {
        position, color, end,                          //
        position, color, tex(0), end,                  //
        position, color, tex(0), tex(1), tex(2), end,  //
    };
    return CInputLayoutData(records, 3);
}

}  // namespace

const Zarnik::CInputLayoutData& formats() {
    static const Zarnik::CInputLayoutData sFormats = makeFormats();
    return sFormats;
}

int32_t format(int32_t entry) {
    if (entry == 6 || entry == 7) return 2;
    if (entry == 4 || entry == 5 || entry == 10 || entry == 11) return 1;
    return 0;
}

std::string vertexSource(int32_t entry) {
    return header(entry) + kVertex;
}

std::vector<std::string> pixelSources(int32_t entry) {
    return Zarnik::glslBlendVariants(header(entry) + kPixel);
}

std::shared_ptr<Zarnik::CShader> create(int32_t entry) {
    if (entry < 2 || entry > 11) return nullptr;
    return Zarnik::createShaderFromGlsl(vertexSource(entry), "", pixelSources(entry), &formats());
}

}  // namespace Vx::ringShaders
