// The window-mask shaders' pixel program, after "#version 450 core", VARIANT and the define
// KIND (0 corners, 1 side U, 2 side V).
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 2) in vec2 vTex1;
CBUFFER0(5);
layout(binding = 0) uniform sampler2D BaseTexture;
layout(binding = 1) uniform sampler2D MaskTexture;

// A mask coordinate of the spread (0 to the ratio on the near frame part, 1 - ratio to 1 on
// the far one) as the coordinate in a two-part atlas: near part 0-0.5, far part 0.5-1.
float atlasCoord(float t, float ratio) {
    float r = max(ratio, 1e-6);
    if (t < 0.5) return 0.5 * clamp(t / r, 0.0, 1.0);
    return 0.5 + 0.5 * clamp((t - (1.0 - r)) / r, 0.0, 1.0);
}

void main() {
    vec2 ratio = gBuffer0[4].xy;
#if KIND == 0
    vec2 at = vec2(atlasCoord(vTex1.x, ratio.x), atlasCoord(vTex1.y, ratio.y));
    vec2 unwrapped = at;
#elif KIND == 1
    vec2 at = vec2(fract(vTex1.x), atlasCoord(vTex1.y, ratio.y));
    vec2 unwrapped = vec2(vTex1.x, at.y);
#else
    vec2 at = vec2(atlasCoord(vTex1.x, ratio.x), fract(vTex1.y));
    vec2 unwrapped = vec2(at.x, vTex1.y);
#endif
    // The repeat is made here, whatever the mask's sampler does at its edges; the gradients of
    // the unwrapped coordinates keep the mip level steady across the seams.
    float mask = textureGrad(MaskTexture, at, dFdx(unwrapped), dFdy(unwrapped)).a;
    vec4 c = texture(BaseTexture, vTex0) * vColor;
    c.a *= mask;
    outColor = blendOutput(c, c.a, vColor.a);
}
