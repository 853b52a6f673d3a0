// The GLSL of the renderer's full-screen shaders. Packed into images at build time by
// yoha-shd-embed; the program creates them from those images.
#include <cstring>
#include <string>

#include "device/GlslBlendOutput.h"
#include "graphics/RendererShaders.h"

namespace Vx::renderershaders {

namespace {

// Inputs at the locations of their semantics: POSITION 0, COLOR 4, TEXCOORD0 6. Slot 0 and 1
// form their eight blur taps here (uv plus and minus each offset).
constexpr const char* kVertex = R"(
layout(location = 0) in vec4 inPosition;
#if VS_INPUT == 1
layout(location = 4) in vec4 inColor;
#endif
#if VS_INPUT != 2
layout(location = 6) in vec4 inTexcoord;
#endif
#if VS_TAPS
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[4]; };
#endif
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTexcoord;
layout(location = 2) out vec2 vTaps[8];
void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
#if VS_INPUT == 1
    vColor = inColor;
#else
    vColor = vec4(1.0);
#endif
#if VS_INPUT != 2
    vTexcoord = inTexcoord.xy;
#else
    vTexcoord = vec2(0.0);
#endif
    for (int k = 0; k < 4; ++k) {
#if VS_TAPS
        vec2 d = (k & 1) == 0 ? gBuffer0[k >> 1].xy : gBuffer0[k >> 1].zw;
#else
        vec2 d = vec2(0.0);
#endif
        vTaps[2 * k] = vTexcoord + d;
        vTaps[2 * k + 1] = vTexcoord - d;
    }
}
)";

constexpr const char* kPixelHead = R"(
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTexcoord;
layout(location = 2) in vec2 vTaps[8];
layout(location = 0) out vec4 outColor;
#if B0 > 0
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[B0]; };
#endif
#if B1 > 0
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gBuffer1[B1]; };
#endif
#if B2 > 0
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gBuffer2[B2]; };
#endif
float smoothT(float t) { return t * t * (3.0 - 2.0 * t); }
)" ZARNIK_GLSL_BLEND_OUTPUT;

// The tone-map curve of slots 4 and 5 on gBuffer1.
constexpr const char* kToneCurve = R"(
vec3 toneCurve(vec3 x) {
    vec4 c0 = gBuffer1[0], c1 = gBuffer1[1];
    vec3 f = (x * (c0.x * x + c0.z) + c0.w) / (x * (c0.x * x + c0.y) + c1.x) - c1.y;
    return f / c1.z;
}
)";

// The radial sum of slots 2 and 11: b0.w times the centre sample plus sixteen weighted
// samples towards b0.xy, each sample through SAMPLE_RGB.
constexpr const char* kRadial = R"(
vec3 radialSum() {
    vec4 b0 = gBuffer0[0];
    vec2 d = (b0.xy - vTexcoord) * b0.z;
    vec3 sum = b0.w * SAMPLE_RGB(vTexcoord);
    for (int i = 1; i <= 16; ++i) {
        float w = gBuffer0[1 + (i - 1) / 4][(i - 1) % 4];
        sum += w * SAMPLE_RGB(vTexcoord + d * (float(i) / 16.0));
    }
    return sum;
}
)";

// Quality FXAA with the three search steps 1.5, 3 and 12 texels, luma from green.
constexpr const char* kFxaa = R"(
layout(binding = 0) uniform sampler2D gColorTexture;
float lumaAt(vec2 p) { return textureLod(gColorTexture, p, 0.0).g; }
vec4 fxaa(vec2 posM) {
    vec2 rcp = gBuffer0[0].zw;
    float subpix = gBuffer0[1].w, edgeThreshold = gBuffer0[1].y, edgeThresholdMin = gBuffer0[1].z;
    vec4 rgbyM = textureLod(gColorTexture, posM, 0.0);
    float lumaM = rgbyM.g;
    float lumaS = lumaAt(posM + vec2(0.0, 1.0) * rcp);
    float lumaE = lumaAt(posM + vec2(1.0, 0.0) * rcp);
    float lumaN = lumaAt(posM + vec2(0.0, -1.0) * rcp);
    float lumaW = lumaAt(posM + vec2(-1.0, 0.0) * rcp);
    float maxSM = max(lumaS, lumaM), minSM = min(lumaS, lumaM);
    float maxESM = max(lumaE, maxSM), minESM = min(lumaE, minSM);
    float maxWN = max(lumaN, lumaW), minWN = min(lumaN, lumaW);
    float rangeMax = max(maxWN, maxESM), rangeMin = min(minWN, minESM);
    float range = rangeMax - rangeMin;
    if (range < max(edgeThresholdMin, rangeMax * edgeThreshold)) return rgbyM;
    float lumaNW = lumaAt(posM + vec2(-1.0, -1.0) * rcp);
    float lumaSE = lumaAt(posM + vec2(1.0, 1.0) * rcp);
    float lumaNE = lumaAt(posM + vec2(1.0, -1.0) * rcp);
    float lumaSW = lumaAt(posM + vec2(-1.0, 1.0) * rcp);
    float lumaNS = lumaN + lumaS, lumaWE = lumaW + lumaE;
    float subpixRcpRange = 1.0 / range;
    float subpixNSWE = lumaNS + lumaWE;
    float edgeHorz1 = -2.0 * lumaM + lumaNS, edgeVert1 = -2.0 * lumaM + lumaWE;
    float lumaNESE = lumaNE + lumaSE, lumaNWNE = lumaNW + lumaNE;
    float edgeHorz2 = -2.0 * lumaE + lumaNESE, edgeVert2 = -2.0 * lumaN + lumaNWNE;
    float lumaNWSW = lumaNW + lumaSW, lumaSWSE = lumaSW + lumaSE;
    float edgeHorz4 = abs(edgeHorz1) * 2.0 + abs(edgeHorz2);
    float edgeVert4 = abs(edgeVert1) * 2.0 + abs(edgeVert2);
    float edgeHorz3 = -2.0 * lumaW + lumaNWSW, edgeVert3 = -2.0 * lumaS + lumaSWSE;
    float edgeHorz = abs(edgeHorz3) + edgeHorz4, edgeVert = abs(edgeVert3) + edgeVert4;
    float subpixNWSWNESE = lumaNWSW + lumaNESE;
    float lengthSign = rcp.x;
    bool horzSpan = edgeHorz >= edgeVert;
    float subpixA = subpixNSWE * 2.0 + subpixNWSWNESE;
    if (!horzSpan) { lumaN = lumaW; lumaS = lumaE; } else { lengthSign = rcp.y; }
    float subpixB = (subpixA * (1.0 / 12.0)) - lumaM;
    float gradientN = lumaN - lumaM, gradientS = lumaS - lumaM;
    float lumaNN = lumaN + lumaM, lumaSS = lumaS + lumaM;
    bool pairN = abs(gradientN) >= abs(gradientS);
    float gradient = max(abs(gradientN), abs(gradientS));
    if (pairN) lengthSign = -lengthSign;
    float subpixC = clamp(abs(subpixB) * subpixRcpRange, 0.0, 1.0);
    vec2 posB = posM;
    vec2 offNP = horzSpan ? vec2(rcp.x, 0.0) : vec2(0.0, rcp.y);
    if (!horzSpan) posB.x += lengthSign * 0.5; else posB.y += lengthSign * 0.5;
    vec2 posN = posB - offNP * 1.5, posP = posB + offNP * 1.5;
    float subpixD = -2.0 * subpixC + 3.0;
    float lumaEndN = lumaAt(posN), lumaEndP = lumaAt(posP);
    float subpixE = subpixC * subpixC;
    if (!pairN) lumaNN = lumaSS;
    float gradientScaled = gradient * 1.0 / 4.0;
    float lumaMM = lumaM - lumaNN * 0.5;
    float subpixF = subpixD * subpixE;
    bool lumaMLTZero = lumaMM < 0.0;
    lumaEndN -= lumaNN * 0.5;
    lumaEndP -= lumaNN * 0.5;
    bool doneN = abs(lumaEndN) >= gradientScaled, doneP = abs(lumaEndP) >= gradientScaled;
    const float steps[2] = float[2](3.0, 12.0);
    for (int i = 0; i < 2 && !(doneN && doneP); ++i) {
        if (!doneN) posN -= offNP * steps[i];
        if (!doneP) posP += offNP * steps[i];
        if (!doneN) lumaEndN = lumaAt(posN) - lumaNN * 0.5;
        if (!doneP) lumaEndP = lumaAt(posP) - lumaNN * 0.5;
        doneN = abs(lumaEndN) >= gradientScaled;
        doneP = abs(lumaEndP) >= gradientScaled;
    }
    float dstN = horzSpan ? posM.x - posN.x : posM.y - posN.y;
    float dstP = horzSpan ? posP.x - posM.x : posP.y - posM.y;
    bool goodSpanN = (lumaEndN < 0.0) != lumaMLTZero;
    float spanLength = dstP + dstN;
    bool goodSpanP = (lumaEndP < 0.0) != lumaMLTZero;
    float spanLengthRcp = 1.0 / spanLength;
    bool directionN = dstN < dstP;
    float dst = min(dstN, dstP);
    bool goodSpan = directionN ? goodSpanN : goodSpanP;
    float subpixG = subpixF * subpixF;
    float pixelOffset = (dst * (-spanLengthRcp)) + 0.5;
    float subpixH = subpixG * subpix;
    float pixelOffsetGood = goodSpan ? pixelOffset : 0.0;
    float pixelOffsetSubpix = max(pixelOffsetGood, subpixH);
    if (!horzSpan) posM.x += pixelOffsetSubpix * lengthSign; else posM.y += pixelOffsetSubpix * lengthSign;
    return vec4(textureLod(gColorTexture, posM, 0.0).rgb, lumaM);
}
)";

struct SLOT_T {
    int vsInput;  // 0 position and texture coordinates, 1 with colour, 2 position only
    bool taps;
    int rows[3];  // rows of ZRKCBuffer0-2
    const char* body;
};

// c is the result of variant 0; every body ends in blendOutput.
constexpr SLOT_T kSlots[22] = {
    {0, true, {4, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gBaseTexture;
void main() {
    vec4 c = gBuffer0[3].x * texture(gBaseTexture, vTexcoord);
    for (int k = 0; k < 4; ++k)
        c += gBuffer0[2][k] * (texture(gBaseTexture, vTaps[2 * k]) + texture(gBaseTexture, vTaps[2 * k + 1]));
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, true, {4, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gBaseTexture;
void main() {
    float r = gBuffer0[3].x * texture(gBaseTexture, vTexcoord).r;
    for (int k = 0; k < 4; ++k)
        r += gBuffer0[2][k] * (texture(gBaseTexture, vTaps[2 * k]).r + texture(gBaseTexture, vTaps[2 * k + 1]).r);
    vec4 c = vec4(r, 0.0, 0.0, 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {7, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
#define SAMPLE_RGB(p) texture(gScreenTexture, p).rgb
RADIAL
void main() {
    vec4 c = vec4(radialSum(), 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {1, false, {7, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
void main() {
    vec2 pixel = gl_FragCoord.xy + gBuffer0[6].x;
    float n = fract(52.9829178 * fract(dot(pixel, vec2(0.0671105608, 0.00583714992)))) - 0.5;
    float r = length(vTexcoord - gBuffer0[0].xy) * gBuffer0[6].y;
    vec4 c = texture(gScreenTexture, vTexcoord + vec2(n * r)) * vColor;
    outColor = blendOutput(c, c.a, vColor.a);
})"},
    {0, false, {0, 3, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler2D gBloomTexture;
TONE
void main() {
    vec4 s = texture(gScreenTexture, vTexcoord);
    vec3 toned = toneCurve(max(s.rgb * exp(gBuffer1[1].w), 0.0));
    vec3 g = clamp(texture(gBloomTexture, vec2(vTexcoord.x, vTexcoord.y * 0.5625)).rgb, 0.0, 1.0);
    g = clamp(pow(g, vec3(gBuffer1[2].x)) * gBuffer1[2].y, 0.0, 1.0);
    vec4 c = vec4(toned * (1.0 - g) + g, s.a);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {0, 3, 1}, R"(
layout(binding = 0) uniform sampler2D gBaseTexture;
TONE
void main() {
    vec3 t = toneCurve(max(texture(gBaseTexture, vTexcoord).rgb * exp(gBuffer2[0].x), 0.0));
    vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
    vec4 p = mix(vec4(t.bg, K.wz), vec4(t.gb, K.xy), step(t.b, t.g));
    vec4 q = mix(vec4(p.xyw, t.r), vec4(t.r, p.yzx), step(p.x, t.r));
    float d = q.x - min(q.w, q.y);
    float h = abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10));
    float sat = d / (q.x + 1e-10);
    vec3 P = clamp(abs(fract(h + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    vec4 c = vec4(q.x * (1.0 + (sat + gBuffer2[0].y) * (P - 1.0)), 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {0, 0, 1}, R"(
layout(binding = 0) uniform sampler2D gBaseTexture;
void main() {
    vec4 c = texture(gBaseTexture, vTexcoord) * gBuffer2[0].z;
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {0, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler2D gMaskTexture;
void main() {
    vec4 c = vec4(texture(gScreenTexture, vTexcoord).rgb * min(2.0 * texture(gMaskTexture, vTexcoord).r, 1.0), 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {2, 0, 0}, R"(
FXAA
void main() {
    vec4 c = vec4(fxaa(vTexcoord).rgb, 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {2, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gBlurTexture;
layout(binding = 1) uniform sampler2D gDepthTexture;
void main() {
    vec4 b0 = gBuffer0[0];
    float t = clamp((abs(texture(gDepthTexture, vTexcoord).r - b0.x) - b0.y) / (b0.z - b0.y), 0.0, 1.0);
    vec4 c = vec4(texture(gBlurTexture, vTexcoord).rgb, smoothT(t));
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {2, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gBlurTexture;
layout(binding = 1) uniform sampler2D gDepthTexture;
layout(binding = 2) uniform sampler2D gVfxMaskTexture;
void main() {
    vec4 b0 = gBuffer0[0];
    float t = clamp((abs(texture(gDepthTexture, vTexcoord).r - b0.x) - b0.y) / (b0.z - b0.y), 0.0, 1.0);
    float mask = 1.0 - min(texture(gVfxMaskTexture, vTexcoord).r * b0.w, 1.0);
    vec4 c = vec4(texture(gBlurTexture, vTexcoord).rgb, smoothT(t) * mask);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {7, 1, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
#define SAMPLE_RGB(p) pow(texture(gScreenTexture, p).rgb, vec3(gBuffer1[0].z))
RADIAL
void main() {
    vec4 c = vec4(radialSum() * gBuffer0[5].xyz * gBuffer0[5].w, 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {0, 1, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler2D gDepthTexture;
void main() {
    vec4 c0 = gBuffer1[0];
    float t = clamp((texture(gDepthTexture, vTexcoord).r - c0.x) / (c0.y - c0.x), 0.0, 1.0);
    vec4 s = texture(gScreenTexture, vTexcoord);
    vec4 c = vec4(s.rgb * smoothT(t), s.a);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {0, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler3D gLookUpTexture;
void main() {
    vec3 w = texture(gScreenTexture, vTexcoord).rgb * 0.9375 + 0.03125;
    vec4 c = vec4(texture(gLookUpTexture, w).rgb, 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {1, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler3D gLookUpTextureA;
layout(binding = 2) uniform sampler3D gLookUpTextureB;
void main() {
    vec3 w = texture(gScreenTexture, vTexcoord).rgb * 0.9375 + 0.03125;
    vec4 c = vec4(mix(texture(gLookUpTextureA, w).rgb, texture(gLookUpTextureB, w).rgb, gBuffer0[0].x), 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {2, false, {4, 0, 0}, R"(
void main() {
    vec4 b0 = gBuffer0[0], b3 = gBuffer0[3];
    vec2 p = vec2(gl_FragCoord.x / b0.x * b0.z, gl_FragCoord.y / b0.y);
    float t = min(length(p - b3.xy), b3.z) / b3.z;
    vec4 c = mix(gBuffer0[1], gBuffer0[2], t);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {2, false, {4, 0, 0}, R"(
void main() {
    vec4 b0 = gBuffer0[0], b3 = gBuffer0[3];
    vec2 p = vec2(gl_FragCoord.x / b0.x * b0.z, gl_FragCoord.y / b0.y);
    float t = clamp((length(p - b3.xy) - b3.w) / b3.z, 0.0, 1.0);
    vec4 c = mix(gBuffer0[1], gBuffer0[2], t);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {1, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
void main() {
    vec3 rgb = texture(gScreenTexture, vTexcoord).rgb;
    float l = dot(rgb, vec3(0.299, 0.587, 0.114));
    vec4 c = vec4(rgb + gBuffer0[0].w * (gBuffer0[0].xyz * l - rgb), 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {0, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gCmpA_Texture;
layout(binding = 1) uniform sampler2D gCmpB_Texture;
void main() {
    float d = length(texture(gCmpA_Texture, vTexcoord).rgb - texture(gCmpB_Texture, vTexcoord).rgb);
    vec4 c = vec4(d, 0.0, 0.0, 1.0);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {0, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
void main() {
    vec4 s = texture(gScreenTexture, vTexcoord);
    vec3 x = s.rgb;
    vec4 c = vec4(x * (x * (x * 0.305306017 + 0.682171106) + 0.0125228781), s.a);
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {1, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gScreenTexture;
void main() {
    vec4 b0 = gBuffer0[0];
    vec4 c = texture(gScreenTexture, vec2(vTexcoord.x + sin(vTexcoord.y * b0.z + b0.x) * b0.y, vTexcoord.y));
    outColor = blendOutput(c, c.a, c.a);
})"},
    {0, false, {4, 0, 0}, R"(
layout(binding = 0) uniform sampler2D gBaseTexture;
layout(binding = 1) uniform sampler2D gDepthTexture;
void main() {
    vec4 b0 = gBuffer0[0], b1 = gBuffer0[1], b2 = gBuffer0[2];
    float z = texture(gDepthTexture, vTexcoord).r;
    z = 2.0 * b0.y / (b0.y + b0.z - z * (b0.z - b0.y));
    float t = smoothT(clamp((z - b2.x) / (b2.y - b2.x), 0.0, 1.0));
    float m = 1.0 - abs(2.0 * t - 1.0);
    vec4 base = texture(gBaseTexture, vec2(vTexcoord.x * b0.x * b1.x, vTexcoord.y * b1.y) * z * b0.w + b1.zw);
    vec4 c = vec4(base.rgb, pow(m * base.a, b2.z)) * gBuffer0[3];
    outColor = blendOutput(c, c.a, c.a);
})"},
};

void replace(std::string& text, const char* mark, const char* with) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, std::strlen(mark), with);
}

}  // namespace

std::string vertexSource(int32_t slot) {
    const SLOT_T& s = kSlots[slot >= 0 && slot < 22 ? slot : 0];
    return "#version 450 core\n#define VS_INPUT " + std::to_string(s.vsInput) + "\n#define VS_TAPS " +
           (s.taps ? "1" : "0") + "\n" + kVertex;
}

std::vector<std::string> pixelSources(int32_t slot) {
    const SLOT_T& s = kSlots[slot >= 0 && slot < 22 ? slot : 0];
    std::string text = "#version 450 core\n#define B0 " + std::to_string(s.rows[0]) + "\n#define B1 " +
                       std::to_string(s.rows[1]) + "\n#define B2 " + std::to_string(s.rows[2]) + "\n" +
                       kPixelHead;
    std::string body = s.body;
    replace(body, "RADIAL", kRadial);
    replace(body, "TONE", kToneCurve);
    replace(body, "FXAA", kFxaa);
    return Zarnik::glslBlendVariants(text + body);
}

}  // namespace Vx::renderershaders
