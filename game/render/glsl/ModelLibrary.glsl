// The model shaders' shared program text. Each Model_<Name>.glsl selects its kind and features
// with defines; the shader image writer puts the stage (YOHA_VERTEX or YOHA_PIXEL), the blend
// variant and blendOutput before this text.
//
// Blocks are vec4 rows at binding = slot: the scene at 0, the main buffer at 1, the second
// buffer at 2. Matrices are four rows, a point p maps to p.x r0 + p.y r1 + p.z r2 + r3.

#if defined(KIND_LIT) || defined(KIND_CONSTANT) || defined(KIND_HEIGHT) || defined(KIND_UVDIST) || \
    defined(KIND_BANDING) || defined(KIND_DEPTHFADE) || defined(KIND_ALPHACRUNCH) || defined(KIND_OUTLINE) || \
    defined(KIND_OUTLINE_VC) || defined(KIND_MAGMA) || defined(KIND_DEBUG)
#define USES_SCENE 1
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gScene[68]; };
#include "SceneLibrary.glsl"
#endif

// Main buffers.
#if defined(KIND_LIT)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[9]; };  // cbLambert
#define MAIN_COLOR gMain[4]
#define MAIN_SCROLL gMain[5].xy
#elif defined(KIND_CONSTANT)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[6]; };  // W, M (alpha x A), S
#define MAIN_COLOR gMain[4]
#define MAIN_SCROLL gMain[5].xy
#elif defined(KIND_BANDING)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[6]; };  // W, M, S, random, p0
#define MAIN_COLOR gMain[4]
#define MAIN_SCROLL gMain[5].xy
#elif defined(KIND_DEPTHFADE)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[8]; };  // W, depth, p2-p5, M, S
#define MAIN_COLOR gMain[6]
#define MAIN_SCROLL gMain[7].xy
#elif defined(KIND_HEIGHT) || defined(KIND_UVDIST) || defined(KIND_ALPHACRUNCH) || defined(KIND_OUTLINE) || \
    defined(KIND_OUTLINE_VC)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[7]; };
#define MAIN_COLOR gMain[4]
#define MAIN_SCROLL gMain[5].xy
#elif defined(KIND_MAGMA)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[13]; };  // cbMagma
#define MAIN_COLOR gMain[6]
#define MAIN_SCROLL gMain[7].xy
#elif defined(KIND_DEPTH_WIND) || defined(KIND_DEPTH_FLAG)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[9]; };  // light VP, W, scroll
#define MAIN_SCROLL vec2(gMain[8].x, 0.0)
#elif defined(KIND_DEBUG)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[6]; };  // W, mask, S
#define MAIN_SCROLL gMain[5].xy
#endif

#if defined(KIND_DEPTH_WIND) || defined(KIND_DEPTH_FLAG)
#define WORLD_ROW 4
#else
#define WORLD_ROW 0
#endif

// Second buffers.
#if defined(USE_WIND)
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gWind[2]; };
#elif defined(USE_FLAG)
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gFlag[3]; };
#elif defined(USE_DETAIL) || defined(USE_DETAIL_NORMAL)
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gDetail[1]; };
#elif defined(USE_FRESNEL_ALPHA)
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gFresnel[2]; };
#elif defined(USE_TOON)
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gToon[1]; };
#endif

vec3 toWorld(vec3 p) {
    return p.x * gMain[WORLD_ROW].xyz + p.y * gMain[WORLD_ROW + 1].xyz + p.z * gMain[WORLD_ROW + 2].xyz +
           gMain[WORLD_ROW + 3].xyz;
}
vec3 toWorldDirection(vec3 d) {
    return d.x * gMain[WORLD_ROW].xyz + d.y * gMain[WORLD_ROW + 1].xyz + d.z * gMain[WORLD_ROW + 2].xyz;
}

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec4 inNormal;
layout(location = 2) in vec4 inTangent;
layout(location = 3) in vec4 inBinormal;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
#define VARYING out
#else
#define VARYING in
#endif
layout(location = 0) VARYING vec3 vWorld;
layout(location = 1) VARYING vec3 vNormal;
layout(location = 2) VARYING vec3 vTangent;
layout(location = 3) VARYING vec3 vBinormal;
layout(location = 4) VARYING vec4 vColor;
layout(location = 5) VARYING vec2 vTex0;

#if defined(USE_WIND)
// Sways with the wind (its current and its delayed strength), more the higher the vertex
// stands above its origin, with a flutter on top.
vec3 windOffset(vec3 local, vec3 world) {
    float weight = clamp(local.y * 0.01, 0.0, 1.0);
    float phase = gWind[1].w * gWind[1].x * 0.1 + dot(world.xz, vec2(0.013, 0.017));
    vec2 sway = mix(gWind[0].zw, gWind[0].xy, 0.5 + 0.5 * sin(phase * 0.25));
    float flutter = sin(phase) * gWind[1].y + sin(phase * 2.31) * gWind[1].z;
    return vec3(sway.x * (1.0 + flutter), 0.0, sway.y * (1.0 + flutter)) * weight;
}
#endif

#if defined(USE_FLAG)
// Waves along the first texture coordinate; the edge at u = 0 stays.
vec3 flagOffset(vec3 normal, vec2 uv) {
    float phase = uv.x * gFlag[2].x * 0.1 - gFlag[2].z * gFlag[2].y;
    float wave = sin(phase) * gFlag[0].z + sin(phase * 1.7 + uv.y * 3.0) * gFlag[0].w;
    return normal * wave * uv.x;
}
#endif

#if defined(YOHA_VERTEX)
#if defined(KIND_MAGMA)
layout(binding = 9) uniform sampler2D gMagmaHeight;
#endif
void main() {
    vec3 local = inPosition.xyz;
    vec3 normal = normalize(toWorldDirection(inNormal.xyz) + vec3(0.0, 0.0, 1e-6));
#if defined(KIND_OUTLINE)
    local += inNormal.xyz * gMain[5].w;
#elif defined(KIND_OUTLINE_VC)
    local += inNormal.xyz * gMain[5].z * inColor.a;
#endif
    vec3 world = toWorld(local);
#if defined(USE_WIND)
    world += windOffset(local, world);
#elif defined(USE_FLAG)
    world += flagOffset(normal, inTex0.xy);
#endif
    vTex0 = inTex0.xy + MAIN_SCROLL;
#if defined(USE_FLAG)
    vTex0 += vec2(gFlag[0].x, gFlag[0].y);
#endif
#if defined(KIND_MAGMA)
    // Lifted by the flowing height texture at vertex slot 9.
    world += normal * textureLod(gMagmaHeight, inTex0.xy + gMain[8].xy, 0.0).r * gMain[8].z;
#endif
    vWorld = world;
    vNormal = normal;
    vTangent = toWorldDirection(inTangent.xyz);
    vBinormal = toWorldDirection(inBinormal.xyz);
    vColor = inColor;
#if defined(KIND_DEPTH_WIND) || defined(KIND_DEPTH_FLAG)
    gl_Position = world.x * gMain[0] + world.y * gMain[1] + world.z * gMain[2] + gMain[3];
#else
    gl_Position = world.x * gScene[0] + world.y * gScene[1] + world.z * gScene[2] + gScene[3];
#endif
    gl_PointSize = 1.0;
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;

#if !defined(KIND_OUTLINE) && !defined(KIND_DEPTH_FLAG)
layout(binding = 0) uniform sampler2D gTexture0;
#endif

#if defined(DITHER)
layout(binding = 8) uniform sampler2D gDitherPattern;
// Ordered dither: the 8 x 8 pattern's value v (0-63) keeps the pixel when alpha > (v + 0.5) / 64.
void ditherAlpha(float alpha) {
    float v = floor(texelFetch(gDitherPattern, ivec2(gl_FragCoord.xy) & 7, 0).r * 255.0 + 0.5);
    if (alpha <= (v + 0.5) / 64.0) discard;
}
#endif

#if defined(KIND_LIT)
#if defined(USE_NRM)
layout(binding = 1) uniform sampler2D gTextureNormal;
#endif
#if defined(USE_SPC)
layout(binding = 2) uniform sampler2D gTextureSpecular;
layout(binding = 3) uniform sampler2D gTextureFresnel;
layout(binding = 4) uniform samplerCube gTextureEnvironment;
#endif
#if defined(USE_TOON) || defined(USE_DETAIL) || defined(USE_FLAG) || defined(USE_DETAIL_NORMAL)
layout(binding = 9) uniform sampler2D gTexture9;
#endif
layout(binding = 5) uniform sampler2DArrayShadow gShadowMap;

float shadowTap(int k, vec3 world, bool wide) {
    int r = 35 + 5 * k;
    vec4 t = world.x * gScene[r] + world.y * gScene[r + 1] + world.z * gScene[r + 2] + gScene[r + 3];
    vec3 uvz = t.xyz / t.w;
    float lit = 0.0;
    if (wide) {
        for (int i = 0; i < 9; ++i) lit += texture(gShadowMap, vec4(uvz.xy + gScene[59 + i].xy, float(k), uvz.z));
        return lit / 9.0;
    }
    for (int i = 0; i < 4; ++i) lit += texture(gShadowMap, vec4(uvz.xy + gScene[55 + i].xy, float(k), uvz.z));
    return lit / 4.0;
}

// The cascade holding the view depth, blended into the next one across their overlap; the
// nearest cascade filters 3 x 3, the others 2 x 2.
float shadowFactor(vec3 world) {
    if (gScene[33].w <= 0.0) return 1.0;
    float z = dot(vec4(world, 1.0), gScene[34]);
    int k = shadowCascade(z);
    float lit = shadowTap(k, world, k == 0);
    if (k < 3) {
        float f = clamp(z * gScene[39 + 5 * k].z + gScene[39 + 5 * k].w, 0.0, 1.0);
        if (f > 0.0) lit = mix(lit, shadowTap(k + 1, world, false), f);
    }
    return lit;
}

void main() {
    vec4 base = texture(gTexture0, vTex0) * vColor * MAIN_COLOR;
    float alpha = base.a * gMain[5].z;
    vec3 n = normalize(vNormal);
#if defined(DOUBLESIDED)
    if (!gl_FrontFacing) n = -n;
#endif
#if defined(USE_NRM)
    vec2 normalUv = vTex0;
#if defined(USE_FRESNEL_ALPHA)
    normalUv += gFresnel[0].xy;
#endif
    vec3 tn = texture(gTextureNormal, normalUv).xyz * 2.0 - 1.0;
#if defined(USE_NRM2)
    tn = normalize(tn + (texture(gTextureNormal, vTex0 - gFresnel[0].xy * 0.5).xyz * 2.0 - 1.0));
#endif
#if defined(USE_DETAIL_NORMAL)
    tn = normalize(tn + (texture(gTexture9, vTex0 * 8.0).xyz * 2.0 - 1.0) * gDetail[0].z);
#elif defined(USE_FLAG)
    tn = normalize(tn + (texture(gTexture9, vTex0 + vec2(gFlag[1].x, gFlag[1].y)).xyz * 2.0 - 1.0) * 0.5);
#endif
    vec3 t = vTangent - n * dot(n, vTangent);
    vec3 b = vBinormal - n * dot(n, vBinormal);
    if (dot(t, t) > 1e-8 && dot(b, b) > 1e-8) {
#if defined(DOUBLESIDED)
        if (!gl_FrontFacing) tn.z = -tn.z;
#endif
        n = normalize(normalize(t) * tn.x + normalize(b) * tn.y + n * tn.z);
    }
#endif
    vec3 toEye = normalize(eyePosition() - vWorld);
    float nv = clamp(dot(n, toEye), 0.0, 1.0);
    float shadow = gMain[5].w > 0.5 ? shadowFactor(vWorld) : 1.0;

    // Ambient: the hemisphere (or a flat colour) by the normal's side.
    vec3 axis = vec3(gScene[6].w, gScene[7].xy);
    vec3 light = mix(vec3(gScene[7].zw, gScene[8].x), gScene[6].xyz, dot(n, axis) * 0.5 + 0.5);
    int directional = floatBitsToInt(gScene[8].y);
    int points = floatBitsToInt(gScene[8].z);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < directional && i < 2; ++i) {
        vec3 toLight = -normalize(gScene[11 + i].xyz);
        float lit = i == 0 ? shadow : 1.0;
#if defined(USE_TOON)
        float ramp = clamp(halfLambert(n, toLight) * lit + gToon[0].x, 0.0, 1.0);
        light += gScene[9 + i].rgb * gScene[9 + i].a * texture(gTexture9, vec2(ramp, 0.5)).rgb * (1.0 + gToon[0].y);
#else
        light += gScene[9 + i].rgb * gScene[9 + i].a * halfLambert(n, toLight) * lit;
#endif
#if defined(USE_SPC)
        vec3 h = normalize(toLight + toEye);
        specular += gScene[9 + i].rgb * pow(max(dot(n, h), 0.0), gMain[8].x) * lit;
#endif
    }
    for (int i = 0; i < points && i < 4; ++i) {
        vec3 d = gScene[13 + i].xyz - vWorld;
        float dist = length(d);
        float att = clamp(gScene[21 + i].x + gScene[21 + i].y * dist, 0.0, 1.0);
        vec3 toLight = dist > 0.0 ? d / dist : n;
        light += gScene[17 + i].rgb * gScene[17 + i].a * att * halfLambert(n, toLight);
    }
    // Rim and camera lights.
    float rimEdge = pow(1.0 - nv, 3.0);
    light += gScene[28].rgb * gScene[28].a * rimEdge * max(dot(n, normalize(gScene[27].xyz + vec3(0.0, 1e-6, 0.0))), 0.0);
    float span = max(gScene[26].y - gScene[26].x, 1e-5);
    light += gScene[25].rgb * gScene[25].a * clamp((nv - gScene[26].x) / span, 0.0, 1.0);
    // Vector 1: an emissive colour and its strength.
    vec3 c = base.rgb * light + gMain[6].rgb * gMain[6].a * base.rgb;
#if defined(USE_SPC)
    vec3 mask = texture(gTextureSpecular, vTex0).rgb;
    float fresnel = pow(1.0 - nv, 5.0) * gMain[8].y * texture(gTextureFresnel, vTex0).r;
    vec3 reflected = texture(gTextureEnvironment, reflect(-toEye, n)).rgb;
    c += specular * gMain[7].rgb * gMain[7].a * mask + reflected * (gMain[8].z + fresnel) * mask;
#endif
#if defined(USE_FRESNEL_ALPHA)
    alpha *= clamp(mix(gFresnel[1].x, gFresnel[1].y, pow(1.0 - nv, max(gFresnel[0].z, 0.001))), 0.0, 1.0);
#endif
#if defined(USE_DETAIL)
    // Detail colour fading out between p0 and p1 from the eye, at strength p2.
    float closeness = 1.0 - clamp((distance(vWorld, eyePosition()) - gDetail[0].x) /
                             max(gDetail[0].y - gDetail[0].x, 1e-5), 0.0, 1.0);
    c *= mix(vec3(1.0), texture(gTexture9, vTex0 * 8.0).rgb * 2.0, closeness * gDetail[0].z);
#endif
    c = applyFog(c, vWorld);
#if defined(ATC)
    if (alpha < 0.5) discard;
    alpha = 1.0;
#endif
#if defined(DITHER)
    ditherAlpha(alpha);
    alpha = 1.0;
#endif
    outColor = blendOutput(vec4(c, alpha), alpha, alpha);
}
#endif  // KIND_LIT

#if defined(KIND_CONSTANT) || defined(KIND_HEIGHT) || defined(KIND_UVDIST) || defined(KIND_BANDING) || \
    defined(KIND_DEPTHFADE) || defined(KIND_ALPHACRUNCH)
#if defined(KIND_HEIGHT) || defined(KIND_UVDIST) || defined(KIND_ALPHACRUNCH) || defined(KIND_DEPTHFADE)
layout(binding = 9) uniform sampler2D gTexture9;
#endif

#if defined(KIND_DEPTHFADE)
// View depth from a stored depth d: 1 / (d / P32 - P22 / P32).
float viewDepth(float d) {
    return 1.0 / (d * gMain[4].x + gMain[4].y);
}
#endif

void main() {
    vec2 uv = vTex0;
#if defined(KIND_UVDIST)
    vec2 bend = texture(gTexture9, vTex0 * gMain[6].xy + gMain[5].zw).rg * 2.0 - 1.0;
    uv += bend * gMain[6].zw;
#endif
    vec4 c = texture(gTexture0, uv) * vColor * MAIN_COLOR;
#if defined(KIND_HEIGHT)
    // A gradient from p0 (bottom) to p1 (top) over a flowing texture.
    float h = clamp((vWorld.y - gMain[5].z) / max(gMain[5].w - gMain[5].z, 1e-5), 0.0, 1.0);
    vec4 flow = texture(gTexture9, vTex0 * gMain[6].zw + gMain[6].xy);
    c.rgb *= mix(vec3(1.0), flow.rgb, h);
    c.a *= mix(1.0, flow.a, h);
#endif
#if defined(KIND_BANDING)
    float noise = fract(sin(dot(gl_FragCoord.xy + gMain[5].z * 97.0, vec2(12.9898, 78.233))) * 43758.5453);
    c.rgb += (noise - 0.5) * gMain[5].w;
#endif
#if defined(KIND_DEPTHFADE)
    ivec2 size = textureSize(gTexture9, 0);
    float scene = viewDepth(texelFetch(gTexture9, clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1), 0).r);
    float fade = clamp((scene - viewDepth(gl_FragCoord.z)) * gMain[4].z, 0.0, 1.0);
    c.a *= pow(fade, max(gMain[4].w, 1e-3));
    c.rgb *= gMain[5].xyz;
#endif
#if defined(KIND_ALPHACRUNCH)
    // The alpha cut at p0 with a soft edge of p1 against the extend texture.
    float level = texture(gTexture9, vTex0).r * c.a;
    c.a = clamp((level - gMain[5].z) / max(gMain[5].w, 1e-4) + 0.5, 0.0, 1.0);
#endif
#if defined(KIND_CONSTANT)
    c.rgb = applyFog(c.rgb, vWorld);
#endif
#if defined(ATC)
    if (c.a < 0.5) discard;
    c.a = 1.0;
#endif
    outColor = blendOutput(c, c.a, c.a);
}
#endif

#if defined(KIND_OUTLINE)
void main() {
    vec4 c = MAIN_COLOR;
    outColor = blendOutput(vec4(applyFog(c.rgb, vWorld), c.a), c.a, c.a);
}
#endif

#if defined(KIND_OUTLINE_VC)
void main() {
    vec4 c = texture(gTexture0, vTex0 + gMain[5].xy) * vColor * MAIN_COLOR;
    c.a *= gMain[6].x;
    c.rgb = applyFog(c.rgb, vWorld);
#if defined(DITHER)
    ditherAlpha(c.a);
    c.a = 1.0;
#endif
    outColor = blendOutput(c, c.a, c.a);
}
#endif

#if defined(KIND_MAGMA)
layout(binding = 10) uniform sampler2D gTextureGlow;
layout(binding = 11) uniform sampler2D gTextureCrust;
#if defined(DEPTH_FADE)
layout(binding = 12) uniform sampler2D gSceneDepth;
float viewDepth(float d) {
    return 1.0 / (d * gMain[4].x + gMain[4].y);
}
#endif
void main() {
    vec4 base = texture(gTexture0, vTex0) * vColor * MAIN_COLOR;
    float t = gMain[12].x;
    vec4 glow = texture(gTextureGlow, vTex0 * gMain[9].xy + gMain[8].xy + t * gMain[9].zw);
    float crust = texture(gTextureCrust, vTex0 * gMain[10].xy + t * gMain[10].zw).r;
    // The glow pulses between p16 and p18 over the periods p17 and p19.
    float pulse = gMain[11].x + gMain[11].z * sin(t * gMain[11].y + t * gMain[11].w);
    vec3 c = mix(glow.rgb * (1.0 + pulse), base.rgb, crust);
    float alpha = base.a;
#if defined(DEPTH_FADE)
    ivec2 size = textureSize(gSceneDepth, 0);
    float scene = viewDepth(texelFetch(gSceneDepth, clamp(ivec2(gl_FragCoord.xy), ivec2(0), size - 1), 0).r);
    float fade = clamp((scene - viewDepth(gl_FragCoord.z)) * gMain[4].z, 0.0, 1.0);
    c = mix(gMain[5].rgb, c, pow(fade, max(gMain[4].w, 1e-3)));
#endif
    c = applyFog(c, vWorld);
    outColor = blendOutput(vec4(c, alpha), alpha, alpha);
}
#endif

#if defined(KIND_DEPTH_WIND)
void main() {
    float a = texture(gTexture0, vTex0).a;
    outColor = blendOutput(vec4(0.0, 0.0, 0.0, a), a, a);
}
#endif

#if defined(KIND_DEPTH_FLAG)
void main() {
    outColor = vec4(0.0);
}
#endif

#if defined(KIND_DEBUG)
#if DEBUG_VIEW == 2
layout(binding = 1) uniform sampler2D gTextureView;
#endif
void main() {
#if DEBUG_VIEW == 0
    vec4 v = vColor;
#elif DEBUG_VIEW == 1
    vec4 v = texture(gTexture0, vTex0);
#else
    vec4 v = texture(gTextureView, vTex0);
#endif
    vec4 mask = gMain[4];
    // One channel shows as grey, several as they are.
    vec3 c = dot(mask, vec4(1.0)) == 1.0 ? vec3(dot(v, mask)) : v.rgb * mask.rgb;
    outColor = blendOutput(vec4(c, 1.0), 1.0, 1.0);
}
#endif

#endif  // YOHA_PIXEL
