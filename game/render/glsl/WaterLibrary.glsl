// The water programs' shared text. Each program defines one of WATER_WAVE (with
// WATER_DAMPENING for the masked form), WATER_PRESS or WATER_SURFACE (with WATER_FLAGS, the
// surface's feature word); the shader image writer puts the stage (YOHA_VERTEX or YOHA_PIXEL),
// the blend variant and blendOutput before this text.
//
// Height targets hold the height in red. Blocks are vec4 rows at binding = slot; a matrix
// stored as rows r0..r3 maps v as mat4(r0, r1, r2, r3) * v.

#if defined(YOHA_VERTEX)
out gl_PerVertex { vec4 gl_Position; };
#define VARYING out
#else
#define VARYING in
#endif

// ---------------------------------------------------------------------------------------------
#if defined(WATER_WAVE)
// Rows 0-1 the four neighbour steps, row 2 (c1, c2, speed), row 3 the world size of a texel.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gWave[4]; };
layout(location = 0) VARYING vec2 vTex0;

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
layout(location = 6) in vec2 inTex0;
void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
    vTex0 = inTex0;
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;
layout(binding = 0) uniform sampler2D gEarlier;
layout(binding = 1) uniform sampler2D gPrevious;
#if defined(WATER_DAMPENING)
layout(binding = 2) uniform sampler2D gMask;
#endif
void main() {
    float previous = texture(gPrevious, vTex0).r;
    float earlier = texture(gEarlier, vTex0).r;
    float around = texture(gPrevious, vTex0 + gWave[0].xy).r + texture(gPrevious, vTex0 + gWave[0].zw).r +
                   texture(gPrevious, vTex0 + gWave[1].xy).r + texture(gPrevious, vTex0 + gWave[1].zw).r;
    float next = gWave[2].x * previous - gWave[2].y * earlier + gWave[2].z * (around - 4.0 * previous);
#if defined(WATER_DAMPENING)
    // Where the mask is dark the water is held still (a shore, a rim).
    next *= texture(gMask, vTex0).r;
#endif
    outColor = vec4(next, 0.0, 0.0, 1.0);
}
#endif
#endif  // WATER_WAVE

// ---------------------------------------------------------------------------------------------
#if defined(WATER_PRESS)
// Row 0 x: the strength of the hit being pressed.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gPress[1]; };
layout(location = 0) VARYING float vAlpha;

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
    vAlpha = inColor.a;
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;
void main() {
    // Drawn adding source x alpha: the height grows by strength x alpha.
    outColor = vec4(gPress[0].x, 0.0, 0.0, vAlpha);
}
#endif
#endif  // WATER_PRESS

// ---------------------------------------------------------------------------------------------
#if defined(WATER_SURFACE)
#define WATER_PLANAR ((WATER_FLAGS & 0x01) != 0)
#define WATER_POINT_LIGHT ((WATER_FLAGS & 0x02) != 0)
#define WATER_SHADOW ((WATER_FLAGS & 0x04) != 0)
#define WATER_MASK ((WATER_FLAGS & 0x08) != 0)
#define WATER_DUAL_ENV ((WATER_FLAGS & 0x10) != 0)
#define WATER_ALGA ((WATER_FLAGS & 0x40) != 0)

layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gScene[68]; };
#include "SceneLibrary.glsl"
// Rows 0-3 the projection, 4-7 its inverse, 8-11 the world matrix, 12 (wave height, alpha).
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gWater[13]; };
// The water material: 0 environment tint, 1 (blend, ambient, rim power, refraction), 2 diffuse,
// 3 specular, 4 rim, 5 fresnel (bias, alpha bias, alpha min, alpha max), 6 depth (1/P32,
// -P22/P32, 1/fade distance, contrast), 7 fade colour, 8 target size, 9 alga uv scales,
// 10 alga diffuse, 11 alga specular, 12 (alga roughness, alga mask offset).
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gMat[13]; };
layout(binding = 0) uniform sampler2D gHeight;

layout(location = 0) VARYING vec3 vWorld;
layout(location = 1) VARYING vec2 vTex0;
layout(location = 2) VARYING vec3 vNormal;
layout(location = 3) VARYING vec3 vTangent;
layout(location = 4) VARYING vec4 vClip;

mat4 worldMatrix() {
    return mat4(gWater[8], gWater[9], gWater[10], gWater[11]);
}

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
#if !WATER_PLANAR
layout(location = 1) in vec4 inNormal;
layout(location = 2) in vec4 inTangent;
#endif
layout(location = 6) in vec2 inTex0;
void main() {
    float h = textureLod(gHeight, inTex0, 0.0).r * gWater[12].x;
#if WATER_PLANAR
    vec4 local = vec4(inPosition.x, h, inPosition.y, 1.0);
    vec3 normal = vec3(0.0, 1.0, 0.0);
    vec3 tangent = vec3(1.0, 0.0, 0.0);
#else
    vec3 normal = inNormal.xyz;
    vec3 tangent = inTangent.xyz;
    vec4 local = vec4(inPosition.xyz + normalize(normal + vec3(0.0, 1e-6, 0.0)) * h, 1.0);
#endif
    mat4 world = worldMatrix();
    vWorld = (world * local).xyz;
    vNormal = mat3(world) * normal;
    vTangent = mat3(world) * tangent;
    vTex0 = inTex0;
    gl_Position = mat4(gScene[0], gScene[1], gScene[2], gScene[3]) * vec4(vWorld, 1.0);
    vClip = gl_Position;
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;
layout(binding = 1) uniform sampler2D gEnv;
#if WATER_DUAL_ENV
layout(binding = 2) uniform sampler2D gEnv2;
#endif
#if WATER_MASK
layout(binding = 3) uniform sampler2D gMask;
#endif
layout(binding = 4) uniform sampler2D gBlurredScene;
#if WATER_SHADOW
layout(binding = 5) uniform sampler2DArrayShadow gShadowMap;
#endif
#if WATER_PLANAR
layout(binding = 9) uniform sampler2D gDepth;
#endif
#if WATER_ALGA
layout(binding = 10) uniform sampler2D gAlgaDiffuse;
layout(binding = 11) uniform sampler2D gAlgaNormal;
layout(binding = 12) uniform sampler2D gAlgaRoughness;
layout(binding = 13) uniform sampler2D gAlgaMask;
#endif

#if WATER_SHADOW
float shadowTap(int k, vec3 world) {
    int r = 35 + 5 * k;
    vec4 t = world.x * gScene[r] + world.y * gScene[r + 1] + world.z * gScene[r + 2] + gScene[r + 3];
    vec3 uvz = t.xyz / t.w;
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) lit += texture(gShadowMap, vec4(uvz.xy + gScene[55 + i].xy, float(k), uvz.z));
    return lit / 4.0;
}

float shadowFactor(vec3 world) {
    if (gScene[33].w <= 0.0) return 1.0;
    float z = dot(vec4(world, 1.0), gScene[34]);
    int k = shadowCascade(z);
    return shadowTap(k, world);
}
#endif

// A sphere map lookup of a direction.
vec2 sphereMap(vec3 d) {
    float m = 2.0 * sqrt(d.x * d.x + d.y * d.y + (d.z + 1.0) * (d.z + 1.0)) + 1e-6;
    return vec2(d.x / m + 0.5, 0.5 - d.y / m);
}

void main() {
    // The normal from the height gradient, in the surface's own frame.
    vec2 texel = 1.0 / vec2(textureSize(gHeight, 0));
    float scale = gWater[12].x;
    float hl = texture(gHeight, vTex0 - vec2(texel.x, 0.0)).r;
    float hr = texture(gHeight, vTex0 + vec2(texel.x, 0.0)).r;
    float hu = texture(gHeight, vTex0 - vec2(0.0, texel.y)).r;
    float hd = texture(gHeight, vTex0 + vec2(0.0, texel.y)).r;
    vec3 up = normalize(vNormal + vec3(0.0, 1e-6, 0.0));
    vec3 across = normalize(vTangent - up * dot(vTangent, up) + vec3(1e-6, 0.0, 0.0));
    vec3 along = cross(up, across);
    vec3 n = normalize(up + (across * (hl - hr) + along * (hd - hu)) * scale * 8.0);

    vec3 toEye = normalize(eyePosition() - vWorld + vec3(0.0, 1e-6, 0.0));
    float nv = clamp(dot(n, toEye), 0.0, 1.0);
    float fresnel = gMat[5].x + (1.0 - gMat[5].x) * pow(1.0 - nv, 5.0);

    // Reflection: the environment, blended toward the second one.
    vec3 r = reflect(-toEye, n);
    vec4 env = texture(gEnv, sphereMap(r));
#if WATER_DUAL_ENV
    env = mix(env, texture(gEnv2, sphereMap(r)), clamp(gMat[1].x, 0.0, 1.0));
#endif
    vec3 reflected = env.rgb * gMat[0].rgb * gMat[0].a;

    // Refraction: the blurred scene behind the surface, moved by the normal.
    vec2 screen = vClip.xy / max(vClip.w, 1e-6) * 0.5 + 0.5;
    vec2 bent = screen + n.xz * gMat[1].w;
    vec3 refracted = texture(gBlurredScene, bent).rgb;

    float shadow = 1.0;
#if WATER_SHADOW
    shadow = shadowFactor(vWorld);
#endif
    vec3 light = vec3(gMat[1].y) + gScene[6].xyz;
    int directional = floatBitsToInt(gScene[8].y);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < directional && i < 2; ++i) {
        vec3 toLight = -normalize(gScene[11 + i].xyz);
        float lit = i == 0 ? shadow : 1.0;
        light += gScene[9 + i].rgb * gScene[9 + i].a * max(dot(n, toLight), 0.0) * lit;
        specular += gScene[9 + i].rgb * pow(max(dot(n, normalize(toLight + toEye)), 0.0), 64.0) * lit;
    }
#if WATER_POINT_LIGHT
    int points = floatBitsToInt(gScene[8].z);
    for (int i = 0; i < points && i < 4; ++i) {
        vec3 d = gScene[13 + i].xyz - vWorld;
        float dl = length(d);
        float att = clamp(gScene[21 + i].x + gScene[21 + i].y * dl, 0.0, 1.0);
        vec3 toLight = dl > 0.0 ? d / dl : n;
        light += gScene[17 + i].rgb * gScene[17 + i].a * att * max(dot(n, toLight), 0.0);
        specular += gScene[17 + i].rgb * att * pow(max(dot(n, normalize(toLight + toEye)), 0.0), 64.0);
    }
#endif

    // The body of the water: what lies behind it, and its own colour lit.
    // The diffuse row carries no alpha (its fourth float is 0).
    vec3 body = refracted + gMat[2].rgb * light;
    vec3 c = mix(body, reflected, fresnel);
    c += specular * gMat[3].rgb * gMat[3].a;
    float rim = pow(1.0 - nv, max(gMat[1].z, 1e-3));
    c += gMat[4].rgb * gMat[4].a * rim;
    float alpha = clamp(gMat[5].y + mix(gMat[5].z, gMat[5].w, fresnel), 0.0, 1.0);

#if WATER_ALGA
    float algaMask = clamp(texture(gAlgaMask, vTex0 * gMat[9].zw).r + gMat[12].y, 0.0, 1.0);
    vec3 algaNormal = texture(gAlgaNormal, vTex0 * gMat[9].xy).xyz * 2.0 - 1.0;
    vec3 na = normalize(up + (across * algaNormal.x + along * algaNormal.y) * 0.5);
    float rough = texture(gAlgaRoughness, vTex0 * gMat[9].xy).r * gMat[12].x;
    vec3 alga = texture(gAlgaDiffuse, vTex0 * gMat[9].xy).rgb * gMat[10].rgb * light *
                (0.5 + 0.5 * max(dot(na, toEye), 0.0));
    alga += gMat[11].rgb * (1.0 - clamp(rough, 0.0, 1.0)) * specular;
    c = mix(c, alga, algaMask * gMat[10].a);
    alpha = mix(alpha, 1.0, algaMask * gMat[10].a);
#endif
#if WATER_MASK
    alpha *= texture(gMask, vTex0).r;
#endif
#if WATER_PLANAR
    // Depth fade: shallow where the captured scene lies just behind the surface.
    float sceneDepth = texture(gDepth, screen).r;
    float sceneDistance = 1.0 / max(sceneDepth * gMat[6].x + gMat[6].y, 1e-6);
    float ownDistance = vClip.w;
    float fade = clamp((sceneDistance - ownDistance) * gMat[6].z, 0.0, 1.0);
    fade = pow(fade, max(gMat[6].w, 1e-3));
    c = mix(gMat[7].rgb, c, mix(1.0, fade, gMat[7].a));
    alpha *= mix(1.0, fade, gMat[7].a);
#endif
    c = applyFog(c, vWorld);
    alpha *= gWater[12].y;
    outColor = blendOutput(vec4(c, alpha), alpha, 1.0);
}
#endif  // YOHA_PIXEL
#endif  // WATER_SURFACE
