#version 450 core
// Entry 14: the scene around the centre, read pushed along the radius by a wave
// amplitude x 0.1 x sin(distance x frequency + phase x 2 pi); the distance is measured with the
// texture's aspect so the rings stay round on a wide screen.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vScreen;
CBUFFER0(6);
layout(binding = 0) uniform sampler2D SceneTexture;
void main() {
    float amplitude = gBuffer0[4].x;
    float frequency = gBuffer0[4].y;
    float phase = gBuffer0[4].z;
    float aspect = max(gBuffer0[4].w, 1e-4);
    vec2 d = vScreen - gBuffer0[5].xy;
    d.x *= aspect;
    float r = length(d);
    vec2 radial = r > 1e-5 ? d / r : vec2(0.0);
    vec2 push = radial * amplitude * 0.1 * sin(r * frequency + phase * 6.2831853);
    push.x /= aspect;
    vec4 t = texture(SceneTexture, vScreen + push);
    vec4 c = vec4(t.rgb, 1.0) * vColor;
    outColor = blendOutput(c, c.a, vColor.a);
}
