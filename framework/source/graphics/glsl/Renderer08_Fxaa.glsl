// Renderer shader 8: the screen anti-aliased (FXAA).
#include "RendererPixel.glsl"
#include "RendererFxaa.glsl"
void main() {
    vec4 c = vec4(fxaa(vTexcoord).rgb, 1.0);
    outColor = blendOutput(c, c.a, c.a);
}
