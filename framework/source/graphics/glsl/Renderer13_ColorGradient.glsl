// Renderer shader 13: the screen's colours graded through one 3D table.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler3D gLookUpTexture;
void main() {
    vec3 w = texture(gScreenTexture, vTexcoord).rgb * 0.9375 + 0.03125;
    vec4 c = vec4(texture(gLookUpTexture, w).rgb, 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
