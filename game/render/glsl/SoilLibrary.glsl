// The soil programs' shared text. Each of Bg_Soil, Obj_HeightPressTex and Obj_HeightCalcNormal
// picks its program (SOIL_SURFACE, SOIL_PRESS, SOIL_NORMAL); the shader image writer puts the
// stage (YOHA_VERTEX or YOHA_PIXEL), the blend variant and blendOutput before this text.
//
// Height targets hold the height in red; after the normal pass green, blue and alpha hold the
// normal. Blocks are vec4 rows at binding = slot; a matrix stored as rows r0..r3 maps v as
// mat4(r0, r1, r2, r3) * v.

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
layout(location = 6) in vec2 inTex0;
out gl_PerVertex { vec4 gl_Position; };
#define VARYING out
#else
#define VARYING in
#endif

// ---------------------------------------------------------------------------------------------
#if defined(SOIL_PRESS) || defined(SOIL_NORMAL)
// Press: row 0 x = the strength. Normal: row 0 the world size of a texel, row 1 the texel steps
// in u and v, row 2 the height range.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gPass[3]; };
layout(location = 0) VARYING vec2 vTex0;

#if defined(YOHA_VERTEX)
void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
    vTex0 = inTex0;
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;
layout(binding = 0) uniform sampler2D gTexture0;

#if defined(SOIL_PRESS)
void main() {
    // Drawn with additive blending: only red grows.
    outColor = vec4(texture(gTexture0, vTex0).r * gPass[0].x, 0.0, 0.0, 1.0);
}
#else
void main() {
    vec2 du = vec2(gPass[1].x, gPass[1].y);
    vec2 dv = vec2(gPass[1].z, gPass[1].w);
    float h = texture(gTexture0, vTex0).r;
    float range = gPass[2].y - gPass[2].x;
    // u runs along +x; v runs along -z (the grid's v is 1 at its near edge).
    float dx = (texture(gTexture0, vTex0 + du).r - texture(gTexture0, vTex0 - du).r) * range;
    float dz = -(texture(gTexture0, vTex0 + dv).r - texture(gTexture0, vTex0 - dv).r) * range;
    vec3 n = normalize(vec3(-dx * 2.0 * gPass[0].z, 4.0 * gPass[0].x * gPass[0].z, -dz * 2.0 * gPass[0].x) +
                       vec3(0.0, 1e-12, 0.0));
    outColor = vec4(h, n);
}
#endif
#endif  // YOHA_PIXEL
#endif  // SOIL_PRESS || SOIL_NORMAL

// ---------------------------------------------------------------------------------------------
#if defined(SOIL_SURFACE)
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gScene[68]; };
#include "SceneLibrary.glsl"
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[9]; };
layout(std140, binding = 2) uniform ZRKCBuffer2 { vec4 gDetail[1]; };
// Soil block: 0 plough colour, 1 plough glow, 2 and 3 the low and high height colours,
// 4 (height range, height, 1/255), 5 (normal flattening, detail intensity).
layout(std140, binding = 3) uniform ZRKCBuffer3 { vec4 gSoil[6]; };
layout(binding = 10) uniform sampler2D gHeight;

layout(location = 0) VARYING vec3 vWorld;
layout(location = 1) VARYING vec2 vTex0;
layout(location = 2) VARYING float vLevel;

float heightLevel(float h) {
    float range = gSoil[4].y - gSoil[4].x;
    return abs(range) > 1e-5 ? clamp((h - gSoil[4].x) / range, 0.0, 1.0) : 0.0;
}

#if defined(YOHA_VERTEX)
void main() {
    float h = textureLod(gHeight, inTex0, 0.0).r;
    vec4 local = vec4(inPosition.x, h * gSoil[4].z, inPosition.y, 1.0);
    vec3 world = (mat4(gMain[0], gMain[1], gMain[2], gMain[3]) * local).xyz;
    vWorld = world;
    vTex0 = inTex0;
    vLevel = heightLevel(h);
    gl_Position = mat4(gScene[0], gScene[1], gScene[2], gScene[3]) * vec4(world, 1.0);
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) out vec4 outColor;
layout(binding = 0) uniform sampler2D gTextureDiffuse;
layout(binding = 2) uniform sampler2D gTextureSpecular;
layout(binding = 3) uniform sampler2D gTextureFresnel;
layout(binding = 4) uniform samplerCube gTextureEnvironment;
layout(binding = 5) uniform sampler2DArrayShadow gShadowMap;
layout(binding = 9) uniform sampler2D gTextureDetail;
layout(binding = 11) uniform sampler2D gPlowMask;

float shadowTap(int k, vec3 world) {
    int r = 35 + 5 * k;
    vec4 t = world.x * gScene[r] + world.y * gScene[r + 1] + world.z * gScene[r + 2] + gScene[r + 3];
    vec3 uvz = t.xyz / t.w;
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) lit += texture(gShadowMap, vec4(uvz.xy + gScene[55 + i].xy, float(k), uvz.z));
    return lit / 4.0;
}

float shadowFactor(vec3 world) {
    if (gScene[33].w <= 0.0) return 1.0;
    float z = dot(vec4(world, 1.0), gScene[34]);
    int k = shadowCascade(z);
    float lit = shadowTap(k, world);
    if (k < 3) {
        float f = clamp(z * gScene[39 + 5 * k].z + gScene[39 + 5 * k].w, 0.0, 1.0);
        if (f > 0.0) lit = mix(lit, shadowTap(k + 1, world), f);
    }
    return lit;
}

void main() {
    vec4 field = texture(gHeight, vTex0);
    mat3 toWorld = mat3(gMain[0].xyz, gMain[1].xyz, gMain[2].xyz);
    vec3 n = field.gba;
    if (dot(n, n) < 1e-8) n = vec3(0.0, 1.0, 0.0);
    n = normalize(mix(normalize(n), vec3(0.0, 1.0, 0.0), clamp(gSoil[5].x, 0.0, 1.0)));
    vec3 toEye = normalize(eyePosition() - vWorld + vec3(0.0, 1e-6, 0.0));
    // The detail normal fades out over the detail distance range.
    float dist = distance(vWorld, eyePosition());
    float span = max(gDetail[0].y - gDetail[0].x, 1e-5);
    float near = 1.0 - clamp((dist - gDetail[0].x) / span, 0.0, 1.0);
    vec3 detail = texture(gTextureDetail, vTex0 * gDetail[0].z).xyz * 2.0 - 1.0;
    n = normalize(n + vec3(detail.x, 0.0, detail.y) * gSoil[5].y * near);
    n = normalize(toWorld * n);

    vec4 base = texture(gTextureDiffuse, vTex0) * gMain[4];
    base.rgb *= mix(gSoil[2].rgb, gSoil[3].rgb, vLevel);
    // Ploughed cells take the plough colour and glow.
    float plowed = texture(gPlowMask, vTex0).r;
    base.rgb = mix(base.rgb, base.rgb * gSoil[0].rgb, plowed * gSoil[0].a);

    float nv = clamp(dot(n, toEye), 0.0, 1.0);
    float shadow = gMain[5].w > 0.5 ? shadowFactor(vWorld) : 1.0;
    vec3 axis = vec3(gScene[6].w, gScene[7].xy);
    vec3 light = mix(vec3(gScene[7].zw, gScene[8].x), gScene[6].xyz, dot(n, axis) * 0.5 + 0.5);
    int directional = floatBitsToInt(gScene[8].y);
    int points = floatBitsToInt(gScene[8].z);
    vec3 specular = vec3(0.0);
    float shininess = mix(64.0, 4.0, clamp(gMain[8].x, 0.0, 1.0));
    for (int i = 0; i < directional && i < 2; ++i) {
        vec3 toLight = -normalize(gScene[11 + i].xyz);
        float lit = i == 0 ? shadow : 1.0;
        light += gScene[9 + i].rgb * gScene[9 + i].a * halfLambert(n, toLight) * lit;
        vec3 h = normalize(toLight + toEye);
        specular += gScene[9 + i].rgb * pow(max(dot(n, h), 0.0), shininess) * lit;
    }
    for (int i = 0; i < points && i < 4; ++i) {
        vec3 d = gScene[13 + i].xyz - vWorld;
        float dl = length(d);
        float att = clamp(gScene[21 + i].x + gScene[21 + i].y * dl, 0.0, 1.0);
        vec3 toLight = dl > 0.0 ? d / dl : n;
        light += gScene[17 + i].rgb * gScene[17 + i].a * att * halfLambert(n, toLight);
    }
    float rimEdge = pow(1.0 - nv, 3.0);
    vec3 c = base.rgb * light + gMain[6].rgb * gMain[6].a * rimEdge;
    vec3 mask = texture(gTextureSpecular, vTex0).rgb * gMain[7].rgb;
    float fresnel = pow(1.0 - nv, 5.0) * gMain[8].y * texture(gTextureFresnel, vTex0).r;
    vec3 reflected = texture(gTextureEnvironment, reflect(-toEye, n)).rgb;
    c += specular * mask * (1.0 - gMain[8].x) + reflected * fresnel * mask;
    c += gSoil[1].rgb * plowed;
    c = applyFog(c, vWorld);
    outColor = blendOutput(vec4(c, base.a), base.a, 1.0);
}
#endif  // YOHA_PIXEL
#endif  // SOIL_SURFACE
