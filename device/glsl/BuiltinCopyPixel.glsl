#version 450 core
// COPY: 4 as it is, 5 with alpha 1, 6 red only.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 1) in vec2 vTexcoord;
layout(binding = 0) uniform sampler2D tex0;
void main() {
    vec4 t = texture(tex0, vTexcoord);
#if COPY == 5
    outColor = vec4(t.rgb, 1.0);
#elif COPY == 6
    outColor = vec4(t.r, 0.0, 0.0, 0.0);
#else
    outColor = t;
#endif
}
