// The grass programs. Each program's own text defines its kind before this text: GRASS_BELT for
// the layer belts' cards (GRASS_ATC for the cut-out row), else GRASS_KIND 0 single, 1 cross,
// 2 billboard, 3 three-way cross, 4 four-way cross; GRASS_SHADOW 1 for the rows that read the
// shadow map. The packer puts the stage (YOHA_VERTEX, YOHA_GEOMETRY or YOHA_PIXEL) before it.
//
// Blocks are vec4 rows at binding = slot: 0 the scene (view-projection in rows 0-3, the eye in
// row 4, the cascades from row 35), 1 the Lambert block (world in rows 0-3, colour in row 4,
// receive-shadow in row 5 w), 3 the grass block: row 0 the camera's right vector; row 1 the
// blade size (x, y), 0.5 / a and -1 / b of the UV segments; row 2 the wind direction (x, z),
// the time and the cycle; row 3 x the bending.

layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gScene[68]; };
layout(std140, binding = 1) uniform ZRKCBuffer1 { vec4 gMain[9]; };
layout(std140, binding = 3) uniform ZRKCBuffer3 { vec4 gGrass[4]; };

vec3 toWorld(vec3 p) {
    return (p.x * gMain[0] + p.y * gMain[1] + p.z * gMain[2] + gMain[3]).xyz;
}

vec4 toClip(vec3 world) {
    return world.x * gScene[0] + world.y * gScene[1] + world.z * gScene[2] + gScene[3];
}

float bladeHash(vec3 p) {
    return fract(sin(dot(p.xz, vec2(12.9898, 78.233))) * 43758.5453);
}

// How far the top of a blade at p leans along the wind.
vec3 sway(vec3 p, float weight) {
    float phase = bladeHash(p) * 6.2831853;
    float wave = 0.6 + 0.4 * sin(gGrass[2].z * gGrass[2].w * 1000.0 * 3.1415927 + phase);
    return vec3(gGrass[2].x, 0.0, gGrass[2].y) * gGrass[3].x * wave * weight;
}

// ---------------------------------------------------------------------------------------------
#if defined(GRASS_BELT)

#if defined(YOHA_VERTEX)
layout(location = 0) in vec3 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec2 inTex0;
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 vTex0;
layout(location = 1) out vec4 vColor;
layout(location = 2) out vec3 vWorld;

void main() {
    vec3 world = toWorld(inPosition);
    // The cards' tops (v near 0) sway, their roots stay.
    world += sway(world, clamp(1.0 - inTex0.y, 0.0, 1.0));
    vWorld = world;
    vTex0 = inTex0;
    vColor = inColor;
    gl_Position = toClip(world);
}
#endif

#else  // the blade programs: a point per blade, made into quads by the geometry stage

#if defined(YOHA_VERTEX)
layout(location = 0) in vec3 inPosition;
layout(location = 6) in float inSize;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vBlade;

void main() {
    vBlade = vec4(toWorld(inPosition), inSize);
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
#endif

#if defined(YOHA_GEOMETRY)
#if GRASS_KIND == 4
#define GRASS_QUADS 4
#elif GRASS_KIND == 3
#define GRASS_QUADS 3
#elif GRASS_KIND == 1
#define GRASS_QUADS 2
#else
#define GRASS_QUADS 1
#endif
layout(points) in;
layout(triangle_strip, max_vertices = 16) out;
layout(location = 0) in vec4 vBlade[];
in gl_PerVertex { vec4 gl_Position; float gl_PointSize; } gl_in[];
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec2 vTex0;
layout(location = 1) out vec4 vColor;
layout(location = 2) out vec3 vWorld;

void emit(vec3 world, vec2 uv, float shade) {
    vWorld = world;
    vTex0 = uv;
    vColor = vec4(shade, shade, shade, 1.0);
    gl_Position = toClip(world);
    gl_PointSize = 1.0;
    EmitVertex();
}

void main() {
    vec3 root = vBlade[0].xyz;
    float size = vBlade[0].w > 0.0 ? vBlade[0].w : 1.0;
    float width = gGrass[1].x * size;
    float height = gGrass[1].y * size;
    float h = bladeHash(root);
    // One UV segment per blade, chosen by its hash.
    float segmentsA = max(floor(0.5 / max(gGrass[1].z, 1e-4) + 0.5), 1.0);
    float segmentsB = max(floor(-1.0 / min(gGrass[1].w, -1e-4) + 0.5), 1.0);
    float u0 = floor(h * segmentsA) / segmentsA;
    float v0 = floor(fract(h * 7.0) * segmentsB) / segmentsB;
    vec2 uvSize = vec2(1.0 / segmentsA, 1.0 / segmentsB);
    vec3 lean = sway(root, 1.0);
    float turn = h * 3.1415927;
    for (int q = 0; q < GRASS_QUADS; ++q) {
#if GRASS_KIND == 2
        vec3 side = normalize(gGrass[0].xyz + vec3(0.0, 0.0, 1e-6)) * (width * 0.5);
#else
        float angle = turn + float(q) * 3.1415927 / float(GRASS_QUADS);
        vec3 side = vec3(cos(angle), 0.0, sin(angle)) * (width * 0.5);
#endif
        vec3 top = root + vec3(0.0, height, 0.0) + lean;
        emit(root - side, vec2(u0, v0 + uvSize.y), 0.7);
        emit(root + side, vec2(u0 + uvSize.x, v0 + uvSize.y), 0.7);
        emit(top - side, vec2(u0, v0), 1.0);
        emit(top + side, vec2(u0 + uvSize.x, v0), 1.0);
        EndPrimitive();
    }
}
#endif

#endif

// ---------------------------------------------------------------------------------------------
#if defined(YOHA_PIXEL)
layout(location = 0) in vec2 vTex0;
layout(location = 1) in vec4 vColor;
layout(location = 2) in vec3 vWorld;
layout(location = 0) out vec4 outColor;
layout(binding = 0) uniform sampler2D gTexture0;

#if GRASS_SHADOW
layout(binding = 5) uniform sampler2DArrayShadow gShadowMap;

float shadowFactor(vec3 world) {
    if (gMain[5].w < 0.5 || gScene[33].w <= 0.0) return 1.0;
    vec4 t = world.x * gScene[35] + world.y * gScene[36] + world.z * gScene[37] + gScene[38];
    vec3 uvz = t.xyz / t.w;
    if (any(lessThan(uvz.xy, vec2(0.0))) || any(greaterThan(uvz.xy, vec2(1.0)))) return 1.0;
    return texture(gShadowMap, vec4(uvz.xy, 0.0, uvz.z));
}
#else
float shadowFactor(vec3 world) {
    return 1.0;
}
#endif

void main() {
    vec4 texel = texture(gTexture0, vTex0) * vColor * gMain[4];
    // Without multisampling the cut-out stands in for alpha to coverage.
    if (texel.a < 0.5) discard;
    vec3 light = gScene[6].rgb + gScene[9].rgb * (0.5 + 0.5 * shadowFactor(vWorld));
    vec3 lit = texel.rgb * clamp(0.45 + 0.55 * light, 0.0, 1.5);
    outColor = vec4(lit, 1.0);
}
#endif
