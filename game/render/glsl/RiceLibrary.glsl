// The rice programs' shared text. Each Bg_Ine*.glsl picks its part (RICE_STEM or RICE_LEAF),
// its detail level (RICE_LEVEL 0 high, 1 middle, 2 low) or the shadow pass (RICE_DEPTH); the
// shader image writer puts the stage (YOHA_VERTEX or YOHA_PIXEL), the blend variant and
// blendOutput before this text.
//
// Blocks are vec4 rows at binding = slot: the scene at 0, the material (cbLambert) at 1, the
// per-hill block at 2. A matrix stored as rows r0..r3 maps v as mat4(r0, r1, r2, r3) * v.
//
// Per-hill block: rows 0-3 the hill in the field, 4-7 the shadow cascade, 8 the wind vector
// and its angle, 9 (wind strength, time, stem length, 0).

#if !defined(RICE_DEPTH)
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gScene[68]; };
#include "SceneLibrary.glsl"
#endif
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[9]; };
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gHill[10]; };

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec3 inTangent;
layout(location = 6) in vec2 inTex0;
out gl_PerVertex { vec4 gl_Position; };
#define VARYING out
#else
#define VARYING in
#endif
layout(location = 0) VARYING vec3 vWorld;
layout(location = 1) VARYING vec3 vNormal;
layout(location = 2) VARYING vec3 vTangent;
layout(location = 3) VARYING vec2 vTex0;

#if defined(YOHA_VERTEX)
mat4 rows(int first, bool hill) {
    return hill ? mat4(gHill[first], gHill[first + 1], gHill[first + 2], gHill[first + 3])
                : mat4(gMain[first], gMain[first + 1], gMain[first + 2], gMain[first + 3]);
}

// The plant leans along the wind, more the higher the vertex stands over the stem length;
// the angle key in w puts each plant's sway out of step with the others.
vec3 bend(vec3 world, vec4 local) {
    float len = max(gHill[9].z, 1e-3);
    float h = clamp(local.y / len, 0.0, 2.0);
    vec2 wind = gHill[8].xz;
    vec2 dir = dot(wind, wind) > 1e-10 ? normalize(wind) : vec2(0.0);
    float phase = gHill[9].y * 0.05 + local.w * 7.0 + dot(world.xz, vec2(0.011, 0.017));
    float amount = gHill[9].x * (0.7 + 0.3 * sin(phase)) * h * h * len * 0.2;
    return world + vec3(dir.x * amount, -0.25 * abs(amount) * h, dir.y * amount);
}

void main() {
    mat4 hill = rows(0, true);
    mat4 field = rows(0, false);
    vec4 inField = hill * vec4(inPosition.xyz, 1.0);
    vec3 world = bend((field * vec4(inField.xyz, 1.0)).xyz, inPosition);
    vWorld = world;
    vNormal = (field * (hill * vec4(inNormal, 0.0))).xyz;
    vTangent = (field * (hill * vec4(inTangent, 0.0))).xyz;
    vTex0 = inTex0;
#if defined(RICE_DEPTH)
    gl_Position = rows(4, true) * vec4(world, 1.0);
#else
    gl_Position = mat4(gScene[0], gScene[1], gScene[2], gScene[3]) * vec4(world, 1.0);
#endif
}
#endif  // YOHA_VERTEX

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;
layout(binding = 0) uniform sampler2D gTexture0;

#if defined(RICE_DEPTH)
void main() {
#if defined(RICE_LEAF)
    if (texture(gTexture0, vTex0).a < 0.5) discard;
#endif
    outColor = vec4(0.0);
}
#else

#if RICE_LEVEL == 0
layout(binding = 1) uniform sampler2D gTextureNormal;
#endif
#if RICE_LEVEL < 2
layout(binding = 2) uniform sampler2D gTextureSpecular;
layout(binding = 3) uniform sampler2D gTextureFresnel;
layout(binding = 4) uniform samplerCube gTextureEnvironment;
#endif
layout(binding = 5) uniform sampler2DArrayShadow gShadowMap;

float shadowTap(int k, vec3 world) {
    int r = 35 + 5 * k;
    vec4 t = world.x * gScene[r] + world.y * gScene[r + 1] + world.z * gScene[r + 2] + gScene[r + 3];
    vec3 uvz = t.xyz / t.w;
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) lit += texture(gShadowMap, vec4(uvz.xy + gScene[55 + i].xy, float(k), uvz.z));
    return lit / 4.0;
}

// The cascade holding the view depth, blended into the next one across their overlap.
float shadowFactor(vec3 world) {
    if (gScene[33].w <= 0.0) return 1.0;
    float z = dot(vec4(world, 1.0), gScene[34]);
    int k = shadowCascade(z);
    float lit = shadowTap(k, world);
    if (k < 3) {
        float f = clamp(z * gScene[39 + 5 * k].z + gScene[39 + 5 * k].w, 0.0, 1.0);
        if (f > 0.0) lit = mix(lit, shadowTap(k + 1, world), f);
    }
    return lit;
}

void main() {
    vec4 base = texture(gTexture0, vTex0) * gMain[4];
    float alpha = base.a;
    vec3 n = normalize(vNormal + vec3(0.0, 1e-6, 0.0));
    // Leaves and ears are drawn from both sides.
    if (!gl_FrontFacing) n = -n;
#if RICE_LEVEL == 0
    vec3 tn = texture(gTextureNormal, vTex0).xyz * 2.0 - 1.0;
    vec3 t = vTangent - n * dot(n, vTangent);
    if (dot(t, t) > 1e-8) {
        t = normalize(t);
        n = normalize(t * tn.x + cross(n, t) * tn.y + n * tn.z);
    }
#endif
    vec3 toEye = normalize(eyePosition() - vWorld + vec3(0.0, 1e-6, 0.0));
    float nv = clamp(dot(n, toEye), 0.0, 1.0);
    float shadow = gMain[5].w > 0.5 ? shadowFactor(vWorld) : 1.0;

    vec3 axis = vec3(gScene[6].w, gScene[7].xy);
    vec3 light = mix(vec3(gScene[7].zw, gScene[8].x), gScene[6].xyz, dot(n, axis) * 0.5 + 0.5);
    int directional = floatBitsToInt(gScene[8].y);
    int points = floatBitsToInt(gScene[8].z);
    vec3 specular = vec3(0.0);
    float shininess = mix(64.0, 4.0, clamp(gMain[8].x, 0.0, 1.0));
    for (int i = 0; i < directional && i < 2; ++i) {
        vec3 toLight = -normalize(gScene[11 + i].xyz);
        float lit = i == 0 ? shadow : 1.0;
        light += gScene[9 + i].rgb * gScene[9 + i].a * halfLambert(n, toLight) * lit;
        vec3 h = normalize(toLight + toEye);
        specular += gScene[9 + i].rgb * pow(max(dot(n, h), 0.0), shininess) * lit;
    }
    for (int i = 0; i < points && i < 4; ++i) {
        vec3 d = gScene[13 + i].xyz - vWorld;
        float dist = length(d);
        float att = clamp(gScene[21 + i].x + gScene[21 + i].y * dist, 0.0, 1.0);
        vec3 toLight = dist > 0.0 ? d / dist : n;
        light += gScene[17 + i].rgb * gScene[17 + i].a * att * halfLambert(n, toLight);
    }
    // The scene's rim light and the material's rim colour at grazing angles.
    float rimEdge = pow(1.0 - nv, 3.0);
    light += gScene[28].rgb * gScene[28].a * rimEdge * max(dot(n, normalize(gScene[27].xyz + vec3(0.0, 1e-6, 0.0))), 0.0);
    vec3 c = base.rgb * light + gMain[6].rgb * gMain[6].a * rimEdge;
#if RICE_LEVEL < 2
    vec3 mask = texture(gTextureSpecular, vTex0).rgb * gMain[7].rgb;
    float fresnel = pow(1.0 - nv, 5.0) * gMain[8].y * texture(gTextureFresnel, vTex0).r;
    vec3 reflected = texture(gTextureEnvironment, reflect(-toEye, n)).rgb;
    c += specular * mask * (1.0 - gMain[8].x) + reflected * (gMain[8].z + fresnel) * mask;
#endif
    c = applyFog(c, vWorld);
    outColor = blendOutput(vec4(c, alpha), alpha, 1.0);
}
#endif  // RICE_DEPTH
#endif  // YOHA_PIXEL
