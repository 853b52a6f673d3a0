// The stage-object material programs' shared text. Each program picks its kind (BO_CONSTANT,
// BO_RIVER with BO_FALL and BO_REFRACT, BO_WATERFALL); the shader image writer puts the stage
// (YOHA_VERTEX or YOHA_PIXEL), the blend variant and blendOutput before this text.
//
// Vertices are in world space. Block 0 is the scene (rows 0-3 the view-projection of row
// vectors, 4 the eye, 29-33 fog); block 1 the material; block 2 the water material. Attributes
// a vertex format lacks read as the device's defaults.

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec2 inTex0;
out gl_PerVertex { vec4 gl_Position; };
#define VARYING out
#else
#define VARYING in
#endif

layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gScene[68]; };
#include "SceneLibrary.glsl"
#if defined(BO_CONSTANT)
// 0 colour, 1 (uv scale, uv offset).
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMaterial[2]; };
#elif defined(BO_RIVER)
// 0 colour, 1-8 (uv scale, uv offset) per slot, 9 (no horizontal diffuse, no vertical diffuse).
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMaterial[10]; };
// 0 env tint, 1 (env blend, ambient, rim power, refraction scale), 2 diffuse, 3 specular,
// 4 rim, 5 fresnel, 6 depth terms, 7 depth fade colour, 8 target size.
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gWater[13]; };
#else
// 0 colour, 1 depth terms, 2 fade colour, 3-5 (uv scale, uv offset) per layer.
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMaterial[6]; };
#endif

layout(location = 0) VARYING vec3 vWorld;
layout(location = 1) VARYING vec4 vColor;
layout(location = 2) VARYING vec2 vTex0;
layout(location = 3) VARYING vec3 vNormal;
layout(location = 4) VARYING vec4 vClip;

#if defined(YOHA_VERTEX)
void main() {
    vec3 world = inPosition.xyz;
    vWorld = world;
    vColor = inColor;
    vTex0 = inTex0;
    vNormal = inNormal;
    gl_Position = world.x * gScene[0] + world.y * gScene[1] + world.z * gScene[2] + gScene[3];
    vClip = gl_Position;
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;

vec2 slotUv(int row) {
    return vTex0 * gMaterial[row].xy + gMaterial[row].zw;
}

vec2 screenUv() {
    return vClip.xy / vClip.w * vec2(0.5, -0.5) + 0.5;
}

// The view distance of a depth-buffer value through (1/b, -a/b).
float viewDistance(float depth, vec2 terms) {
    float r = depth * terms.x + terms.y;
    return abs(r) > 1e-8 ? 1.0 / r : 1e8;
}

#if defined(BO_CONSTANT)
layout(binding = 0) uniform sampler2D gTexture0;
void main() {
    vec4 t = texture(gTexture0, slotUv(1));
    vec4 c = vColor * t * gMaterial[0];
    outColor = blendOutput(vec4(applyFog(c.rgb, vWorld), c.a), c.a, c.a);
}
#endif

#if defined(BO_RIVER)
layout(binding = 0) uniform sampler2D gNormalA;
layout(binding = 1) uniform sampler2D gNormalB;
layout(binding = 2) uniform sampler2D gDiffuse0;
layout(binding = 3) uniform sampler2D gDiffuse1;
layout(binding = 4) uniform sampler2D gDiffuse2;
#if defined(BO_FALL)
layout(binding = 5) uniform sampler2D gDiffuse3;
layout(binding = 6) uniform sampler2D gDiffuse4;
layout(binding = 7) uniform sampler2D gDiffuse5;
#endif
layout(binding = 8) uniform samplerCube gEnvironment;
layout(binding = 9) uniform sampler2D gSceneDepth;
#if defined(BO_REFRACT)
layout(binding = 10) uniform sampler2D gBlurredScene;
#endif

vec4 diffuseLayers() {
    vec4 sum = texture(gDiffuse0, slotUv(3)) + texture(gDiffuse1, slotUv(4)) + texture(gDiffuse2, slotUv(5));
    float none = gMaterial[9].x;
#if defined(BO_FALL)
    // Steep parts of the surface take the vertical layers.
    vec4 vertical = texture(gDiffuse3, slotUv(6)) + texture(gDiffuse4, slotUv(7)) + texture(gDiffuse5, slotUv(8));
    float steep = 1.0 - abs(normalize(vNormal + vec3(0.0, 1e-6, 0.0)).y);
    if (steep > 0.5) {
        sum = vertical;
        none = gMaterial[9].y;
    }
#endif
    return none >= 0.5 ? vec4(0.0) : sum / 3.0;
}

void main() {
    vec3 na = texture(gNormalA, slotUv(1)).xyz * 2.0 - 1.0;
    vec3 nb = texture(gNormalB, slotUv(2)).xyz * 2.0 - 1.0;
    vec3 n = normalize(vec3(na.x + nb.x, 2.0, na.y + nb.y));
    vec3 eye = normalize(gScene[4].xyz - vWorld);
    float fresnel = gWater[5].x + (1.0 - gWater[5].x) * pow(1.0 - clamp(dot(n, eye), 0.0, 1.0), 5.0);
    vec3 env = texture(gEnvironment, reflect(-eye, n)).rgb * gWater[0].rgb * gWater[0].a;
    vec4 layers = diffuseLayers();
    vec3 base = gWater[2].rgb + layers.rgb * layers.a + gWater[1].y;
    vec2 suv = screenUv();
#if defined(BO_REFRACT)
    base = mix(base, texture(gBlurredScene, suv + n.xz * gWater[1].w).rgb, 0.5);
#endif
    vec3 c = mix(base, env, fresnel) * gMaterial[0].rgb;
    float sceneDistance = viewDistance(texture(gSceneDepth, suv).r, gWater[6].xy);
    float ownDistance = viewDistance(gl_FragCoord.z, gWater[6].xy);
    float fade = clamp((sceneDistance - ownDistance) * gWater[6].z, 0.0, 1.0);
    fade = pow(fade, max(gWater[6].w, 1e-3));
    float a = clamp(mix(gWater[5].z, gWater[5].w, fresnel), 0.0, 1.0) * gMaterial[0].a * fade;
    outColor = blendOutput(vec4(applyFog(c, vWorld), a), a, a);
}
#endif

#if defined(BO_WATERFALL)
layout(binding = 0) uniform sampler2D gLayer0;
layout(binding = 1) uniform sampler2D gLayer1;
layout(binding = 2) uniform sampler2D gLayer2;
layout(binding = 3) uniform sampler2D gSceneDepth;
void main() {
    vec4 t = texture(gLayer0, slotUv(3)) * texture(gLayer1, slotUv(4)) * texture(gLayer2, slotUv(5));
    vec4 c = vColor * t * gMaterial[0];
    float sceneDistance = viewDistance(texture(gSceneDepth, screenUv()).r, gMaterial[1].xy);
    float ownDistance = viewDistance(gl_FragCoord.z, gMaterial[1].xy);
    float near = clamp((sceneDistance - ownDistance) * gMaterial[1].z, 0.0, 1.0);
    near = pow(near, max(gMaterial[1].w, 1e-3));
    c = mix(gMaterial[2], c, near);
    outColor = blendOutput(vec4(applyFog(c.rgb, vWorld), c.a), c.a, c.a);
}
#endif
#endif  // YOHA_PIXEL
