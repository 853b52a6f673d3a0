// The sea surface's program. The shader image writer puts the stage (YOHA_VERTEX or
// YOHA_PIXEL), the blend variant and blendOutput before this text.
//
// Vertex: position, the two normal layers' coordinates and the flicker coordinates. Block 1:
// row 0 (ambient, diffuse rgb), row 1 (specular, specular power, reflection, layer 1 alpha),
// row 2 (Fresnel bias, flicker cycle, flicker amplitude). Units 0 and 1 the normal maps, unit 2
// the environment sphere.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gScene[68]; };
#include "SceneLibrary.glsl"
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gSea[3]; };

#if defined(YOHA_VERTEX)
layout(location = 0) in vec3 inPosition;
layout(location = 6) in vec2 inTex0;
layout(location = 7) in vec2 inTex1;
layout(location = 8) in vec2 inTex2;
out gl_PerVertex { vec4 gl_Position; };
#define VARYING out
#else
#define VARYING in
#endif

layout(location = 0) VARYING vec3 vWorld;
layout(location = 1) VARYING vec4 vLayers;
layout(location = 2) VARYING vec2 vFlicker;

#if defined(YOHA_VERTEX)
void main() {
    vWorld = inPosition;
    vLayers = vec4(inTex0, inTex1);
    vFlicker = inTex2;
    gl_Position = mat4(gScene[0], gScene[1], gScene[2], gScene[3]) * vec4(inPosition, 1.0);
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;
layout(binding = 0) uniform sampler2D gNormal0;
layout(binding = 1) uniform sampler2D gNormal1;
layout(binding = 2) uniform sampler2D gEnvSphere;

// A tangent-space normal map texel (z out of the surface) as a world normal (y up).
vec3 surfaceNormal(vec4 texel) {
    vec3 t = texel.xyz * 2.0 - 1.0;
    return vec3(t.x, t.z, t.y);
}

void main() {
    // The flicker wobbles both layers' lookups a little around their scroll.
    float cycle = max(gSea[2].y, 1e-5);
    vec2 wobble = vec2(sin(vFlicker.x * 6.2831853 * cycle), cos(vFlicker.y * 6.2831853 * cycle)) * gSea[2].z;
    vec3 n0 = surfaceNormal(texture(gNormal0, vLayers.xy + wobble));
    vec3 n1 = surfaceNormal(texture(gNormal1, vLayers.zw - wobble));
    vec3 n = mix(n0, n1, clamp(gSea[1].w, 0.0, 1.0));
    n = dot(n, n) > 1e-8 ? normalize(n) : vec3(0.0, 1.0, 0.0);

    vec3 toEye = eyePosition() - vWorld;
    toEye = dot(toEye, toEye) > 1e-8 ? normalize(toEye) : vec3(0.0, 1.0, 0.0);
    float nv = clamp(dot(n, toEye), 0.0, 1.0);
    float bias = gSea[2].x;
    float fresnel = bias + (1.0 - bias) * pow(1.0 - nv, 5.0);

    // The environment sphere seen along the reflected ray.
    vec3 r = reflect(-toEye, n);
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0)) + 1e-5;
    vec3 reflected = texture(gEnvSphere, r.xy / m + 0.5).rgb * gSea[1].z;

    vec3 axis = vec3(gScene[6].w, gScene[7].xy);
    vec3 ambient = mix(vec3(gScene[7].zw, gScene[8].x), gScene[6].xyz, dot(n, axis) * 0.5 + 0.5);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    int directional = floatBitsToInt(gScene[8].y);
    for (int i = 0; i < directional && i < 2; ++i) {
        vec3 toLight = -normalize(gScene[11 + i].xyz);
        vec3 colour = gScene[9 + i].rgb * gScene[9 + i].a;
        diffuse += colour * halfLambert(n, toLight);
        vec3 h = normalize(toLight + toEye);
        specular += colour * pow(max(dot(n, h), 0.0), max(gSea[1].y, 1e-3));
    }
    vec3 c = ambient * gSea[0].x + diffuse * gSea[0].yzw * (1.0 - fresnel) + reflected * fresnel +
             specular * gSea[1].x;
    c = applyFog(c, vWorld);
    float a = clamp(fresnel + (1.0 - fresnel) * 0.75, 0.0, 1.0);
    outColor = blendOutput(vec4(c, a), a, 1.0);
}
#endif  // YOHA_PIXEL
