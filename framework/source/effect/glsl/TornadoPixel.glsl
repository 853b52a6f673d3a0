// The tornado's pixel program (entry 13), after "#version 450 core" and VARIANT: base, mask
// and flow at units 0-2, rows of cbTornado as the vertex program reads them.
#define YOHA_PIXEL 1
#include "Common.glsl"
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vTex0;
layout(location = 2) in vec2 vTex1;
layout(location = 3) in vec2 vTex2;
layout(location = 4) in vec3 vNormal;
layout(location = 5) in vec3 vToEye;
CBUFFER0(16);
layout(binding = 0) uniform sampler2D Texture0;
layout(binding = 1) uniform sampler2D Texture1;
layout(binding = 2) uniform sampler2D Texture2;

void main() {
    // The flow texture's red and green, around their middle, push the base coordinates.
    vec2 flow = (texture(Texture2, vTex2).rg - 0.5) * gBuffer0[12].x;
    vec4 t = texture(Texture0, vTex0 + flow);
    // The mask's red, moved by the mask offset, ramps the alpha over the fade.
    float m = texture(Texture1, vTex1).r + gBuffer0[11].z;
    float soft = max(gBuffer0[11].w, 1e-4);
    t.a *= clamp((m - 0.5 + soft) / (2.0 * soft), 0.0, 1.0);
    vec4 c = t * vColor;
    c.rgb *= gBuffer0[9].xyz;
    c.rgb = pow(abs(c.rgb), vec3(gBuffer0[9].w));
    // The rim: facing the eye the first Fresnel term, edge-on the second.
    float facing = abs(dot(normalize(vNormal), normalize(vToEye)));
    float edge = pow(clamp(1.0 - facing, 0.0, 1.0), max(gBuffer0[13].x, 1e-4));
    float fade = clamp(mix(gBuffer0[12].z, gBuffer0[12].w, edge), 0.0, 1.0);
    float alpha = gBuffer0[12].y * fade;
    c.a *= alpha;
    outColor = blendOutput(c, t.a, vColor.a * alpha);
}
