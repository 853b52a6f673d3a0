// Renderer shader 14: the screen's colours graded through two 3D tables mixed by gBuffer0[0].x.
#include "RendererPixel.glsl"
layout(binding = 0) uniform sampler2D gScreenTexture;
layout(binding = 1) uniform sampler3D gLookUpTextureA;
layout(binding = 2) uniform sampler3D gLookUpTextureB;
void main() {
    vec3 w = texture(gScreenTexture, vTexcoord).rgb * 0.9375 + 0.03125;
    vec4 c = vec4(mix(texture(gLookUpTextureA, w).rgb, texture(gLookUpTextureB, w).rgb, gBuffer0[0].x), 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
