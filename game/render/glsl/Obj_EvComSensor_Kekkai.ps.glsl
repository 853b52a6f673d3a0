#version 450 core
// Obj_EvComSensor_Kekkai, pixel program: the blurred scene (slot 0) read through the
// distortion map (slot 1, a normal map around 0.5) with the colour added by its alpha; the
// vertex alpha falls from the centre to the rim and the fade power shapes it.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gRows[6]; };
layout(binding = 0) uniform sampler2D gScene;
layout(binding = 1) uniform sampler2D gDistortion;
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vScreen;
layout(location = 2) in vec2 vTex;
layout(location = 0) out vec4 outColor;

void main() {
    vec2 offset = (texture(gDistortion, vTex).xy * 2.0 - 1.0) * gRows[5].xy;
    vec3 scene = texture(gScene, vScreen + offset).rgb;
    float fade = pow(clamp(vColor.a, 0.0, 1.0), max(gRows[5].z, 1e-4));
    vec4 c = vec4(min(scene + gRows[4].rgb * gRows[4].a, vec3(1.0)), fade);
#if VARIANT == 1
    if (c.a < 0.5) discard;
#endif
    outColor = c;
}
