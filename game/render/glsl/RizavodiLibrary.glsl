// The cloth ribbon's band. Each program defines its variant before this text: RIZAVODI_SR (it
// receives the shadow), RIZAVODI_ST (the scene captured under the band shows through it),
// RIZAVODI_PL (point lights reach it), or RIZAVODI_SHADOW for the depth-only program of the
// shadow pass. Without a variant the band is unlit: texture x vertex colour x colour factor.
//
// Blocks: 0 the scene (the model shaders' cbScene), 1 the band's 32 bytes (colour factor; the
// target's width and height) or, for the shadow pass, the cascade's 64-byte matrix.
#if defined(RIZAVODI_SR) || defined(RIZAVODI_ST) || defined(RIZAVODI_PL)
#define RIZAVODI_LIT 1
#endif

#if defined(RIZAVODI_SHADOW)
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gShadow[4]; };
#else
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gScene[68]; };
#include "SceneLibrary.glsl"
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gBand[2]; };
#endif

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec4 inTex0;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
#if !defined(RIZAVODI_SHADOW)
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex0;
layout(location = 2) out vec3 vWorld;
#endif

void main() {
    vec3 p = inPosition.xyz;
#if defined(RIZAVODI_SHADOW)
    gl_Position = p.x * gShadow[0] + p.y * gShadow[1] + p.z * gShadow[2] + gShadow[3];
#else
    gl_Position = p.x * gScene[0] + p.y * gScene[1] + p.z * gScene[2] + gScene[3];
    // The band's colour is packed 0xAARRGGBB: its bytes arrive blue first.
    vColor = inColor.zyxw;
    vTex0 = inTex0.xy;
    vWorld = p;
#endif
    gl_PointSize = 1.0;
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;

#if defined(RIZAVODI_SHADOW)
void main() {
    outColor = vec4(1.0);
}
#else
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 2) in vec3 vWorld;
layout(binding = 0) uniform sampler2D gTexture0;
#if defined(RIZAVODI_ST)
layout(binding = 1) uniform sampler2D gScreen;
#endif

#if defined(RIZAVODI_SR)
layout(binding = 5) uniform sampler2DArrayShadow gShadowMap;

// The cascade holding the view depth, four taps.
float shadowFactor(vec3 world) {
    if (gScene[33].w <= 0.0) return 1.0;
    float z = dot(vec4(world, 1.0), gScene[34]);
    int k = shadowCascade(z);
    int r = 35 + 5 * k;
    vec4 t = world.x * gScene[r] + world.y * gScene[r + 1] + world.z * gScene[r + 2] + gScene[r + 3];
    vec3 uvz = t.xyz / t.w;
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) lit += texture(gShadowMap, vec4(uvz.xy + gScene[55 + i].xy, float(k), uvz.z));
    return lit / 4.0;
}
#endif

#if defined(RIZAVODI_LIT)
// The band has no normal: it takes the mean of the ambient hemisphere and half of each light.
vec3 bandLight() {
    vec3 light = (gScene[6].xyz + vec3(gScene[7].zw, gScene[8].x)) * 0.5;
    int directional = floatBitsToInt(gScene[8].y);
#if defined(RIZAVODI_SR)
    float shadow = shadowFactor(vWorld);
#else
    float shadow = 1.0;
#endif
    for (int i = 0; i < directional && i < 2; ++i)
        light += gScene[9 + i].rgb * gScene[9 + i].a * 0.5 * (i == 0 ? shadow : 1.0);
#if defined(RIZAVODI_PL)
    int points = floatBitsToInt(gScene[8].z);
    for (int i = 0; i < points && i < 4; ++i) {
        float dist = distance(gScene[13 + i].xyz, vWorld);
        float att = clamp(gScene[21 + i].x + gScene[21 + i].y * dist, 0.0, 1.0);
        light += gScene[17 + i].rgb * gScene[17 + i].a * att * 0.5;
    }
#endif
    return light;
}

#endif

void main() {
    vec4 base = texture(gTexture0, vTex0) * vColor * gBand[0];
    vec3 c = base.rgb;
#if defined(RIZAVODI_LIT)
    c *= bandLight();
#if defined(RIZAVODI_ST)
    // The scene under the band, bent a little across the band's width, shows through the cloth.
    vec2 screenUv = gl_FragCoord.xy / max(gBand[1].xy, vec2(1.0));
    vec3 under = texture(gScreen, screenUv + vec2(0.0, (vTex0.y - 0.5) * 0.01)).rgb;
    c = mix(c, c + under * 0.5, 0.35);
#endif
    c = applyFog(c, vWorld);
#endif
    outColor = blendOutput(vec4(c, base.a), base.a, base.a);
}
#endif
#endif
