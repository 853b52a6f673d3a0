#version 450 core
// Bg_Tanemomi_GS, pixel program: the seed texture, tinted, darkened toward the bottom colour
// with depth; the clear part of the texture is cut out.
layout(location = 0) in vec2 gTex;
layout(location = 1) in vec4 gColor;
layout(location = 0) out vec4 outColor;
layout(binding = 0) uniform sampler2D gTextureSeed;

void main() {
    vec4 texel = texture(gTextureSeed, gTex) * gColor;
    if (texel.a < 0.5) discard;
    outColor = vec4(texel.rgb, 1.0);
}
