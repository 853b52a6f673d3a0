#version 450 core
// Obj_EvComSensor_PoisonSmoke, pixel program. Block rows: 0-3 the camera matrix, 4 the
// colour, 5 (1 / P32, -P22 / P32, 1 / fade distance, fade power), 6 the base scroll (y, x)
// and repeat (y, x), 7 the distortion's scroll and repeat the same way, 8 the distortion
// power (y, x) and the rim fade power. The base texture (slot 0) is read through the
// distortion map (slot 1); where the cloud meets the scene depth (slot 2) it fades out.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gRows[9]; };
layout(binding = 0) uniform sampler2D gBase;
layout(binding = 1) uniform sampler2D gDistortion;
layout(binding = 2) uniform sampler2D gDepth;
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex;
layout(location = 2) in vec4 vClip;
layout(location = 0) out vec4 outColor;

float viewDistance(float depth) {
    // Device depth back to view distance: z = 1 / (depth / P32 - P22 / P32).
    float inverse = depth * gRows[5].x + gRows[5].y;
    return abs(inverse) > 1e-6 ? 1.0 / inverse : 1e6;
}

void main() {
    vec2 uvdTex = vTex * gRows[7].wz + gRows[7].yx;
    vec2 offset = (texture(gDistortion, uvdTex).xy * 2.0 - 1.0) * gRows[8].yx;
    vec2 baseTex = vTex * gRows[6].wz + gRows[6].yx + offset;
    vec4 base = texture(gBase, baseTex);
    vec2 screen = vClip.xy / max(vClip.w, 1e-6) * vec2(0.5, -0.5) + 0.5;
    float sceneDistance = viewDistance(texture(gDepth, screen).r);
    float ownDistance = viewDistance(vClip.z / max(vClip.w, 1e-6));
    float depthFade = clamp((sceneDistance - ownDistance) * gRows[5].z, 0.0, 1.0);
    depthFade = gRows[5].z > 0.0 ? pow(depthFade, max(gRows[5].w, 1e-4)) : 1.0;
    float rimFade = pow(clamp(vColor.a, 0.0, 1.0), max(gRows[8].z, 1e-4));
    vec4 c = vec4(base.rgb * gRows[4].rgb, base.a * gRows[4].a * rimFade * depthFade);
#if VARIANT == 1
    if (c.a < 0.5) discard;
#endif
    outColor = c;
}
