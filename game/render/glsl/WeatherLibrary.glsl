// The rain and snow programs. Each program's own text defines what it is before this text:
// WEATHER_RAIN, SNOW_CPU, SNOW_GPU_RENDER, or one of the GPU flakes' passes SNOW_INIT_POSITION,
// SNOW_INIT_STATE, SNOW_UPDATE_POSITION, SNOW_UPDATE_STATE. The packer puts the stage
// (YOHA_VERTEX, YOHA_GEOMETRY or YOHA_PIXEL) before it.
//
// The GPU flakes live in two 128 x 128 targets: A holds the position (xyz), B the remaining
// life (x) and the velocity (yzw). A matrix stored as rows r0..r3 maps v as
// v.x * r0 + v.y * r1 + v.z * r2 + r3.

vec4 mapRows(vec4 r0, vec4 r1, vec4 r2, vec4 r3, vec3 p) {
    return p.x * r0 + p.y * r1 + p.z * r2 + r3;
}

float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}

#if defined(SNOW_INIT_POSITION) || defined(SNOW_INIT_STATE) || defined(SNOW_UPDATE_POSITION) || \
    defined(SNOW_UPDATE_STATE)
#define SNOW_PASS 1
#endif

// ---------------------------------------------------------------------------------------------
#if defined(SNOW_PASS)
// Row 0 the look-at point and the spread; row 1 the wind and the height; row 2 the life range,
// the elapsed time and this frame's delta.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gPass[3]; };

#if defined(YOHA_VERTEX)
layout(location = 0) in vec4 inPosition;
layout(location = 6) in vec2 inTex0;
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 vTex0;
void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
    vTex0 = inTex0;
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) in vec2 vTex0;
layout(location = 0) out vec4 outColor;
#if defined(SNOW_UPDATE_POSITION) || defined(SNOW_UPDATE_STATE)
layout(binding = 0) uniform sampler2D gStateA;
layout(binding = 1) uniform sampler2D gStateB;
#endif

float flakeRandom(float salt) {
    return hash13(vec3(gl_FragCoord.xy, fract(gPass[2].z * 0.173) * 977.0 + salt * 61.0));
}

// A new flake around the look-at point, within the spread and the height.
vec3 spawnPosition() {
    float spread = gPass[0].w;
    float height = gPass[1].w;
    return gPass[0].xyz + vec3(spread * (flakeRandom(1.0) * 2.0 - 1.0), height * (flakeRandom(2.0) * 2.5 - 1.0),
                               spread * (flakeRandom(3.0) * 2.0 - 1.0));
}

vec4 spawnState() {
    float life = mix(gPass[2].x, gPass[2].y, flakeRandom(4.0));
    return vec4(life, 0.0, -gPass[1].w / max(life, 1e-3), 0.0);
}

void main() {
#if defined(SNOW_INIT_POSITION)
    outColor = vec4(spawnPosition(), 1.0);
#elif defined(SNOW_INIT_STATE)
    outColor = spawnState();
#else
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 a = texelFetch(gStateA, texel, 0);
    vec4 b = texelFetch(gStateB, texel, 0);
    float delta = gPass[2].w;
    bool spent = b.x - delta <= 0.0;
#if defined(SNOW_UPDATE_POSITION)
    outColor = spent ? vec4(spawnPosition(), 1.0) : vec4(a.xyz + (b.yzw + gPass[1].xyz) * delta, 1.0);
#else
    outColor = spent ? spawnState() : vec4(b.x - delta, b.yzw);
#endif
#endif
}
#endif

// ---------------------------------------------------------------------------------------------
#elif defined(WEATHER_RAIN)
// Rows 0-3 the view-projection, 4 the first colour, 5 the second.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gRows[6]; };

#if defined(YOHA_VERTEX)
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inVelocity;
layout(location = 6) in float inIndex;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vDrop;
layout(location = 1) out vec3 vVelocity;
void main() {
    vDrop = vec4(inPosition, inIndex);
    vVelocity = inVelocity;
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
#endif

#if defined(YOHA_GEOMETRY)
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
layout(location = 0) in vec4 vDrop[];
layout(location = 1) in vec3 vVelocity[];
in gl_PerVertex { vec4 gl_Position; float gl_PointSize; } gl_in[];
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out float vAcross;

void main() {
    vec3 head = vDrop[0].xyz;
    // The streak trails two frames of motion behind the drop.
    vec3 tail = head - vVelocity[0] * 2.0;
    vec4 h = mapRows(gRows[0], gRows[1], gRows[2], gRows[3], head);
    vec4 t = mapRows(gRows[0], gRows[1], gRows[2], gRows[3], tail);
    if (h.w <= 1e-3 || t.w <= 1e-3) return;
    vec2 dir = h.xy / h.w - t.xy / t.w;
    vec2 side = length(dir) > 1e-6 ? normalize(vec2(-dir.y, dir.x)) : vec2(1.0, 0.0);
    side *= 0.004;
    vec4 color = mix(gRows[4], gRows[5], clamp(vDrop[0].w, 0.0, 1.0));
    vec4 corners[4] = vec4[4](t - vec4(side * t.w, 0.0, 0.0), t + vec4(side * t.w, 0.0, 0.0),
                              h - vec4(side * h.w, 0.0, 0.0), h + vec4(side * h.w, 0.0, 0.0));
    for (int i = 0; i < 4; ++i) {
        gl_Position = corners[i];
        gl_PointSize = 1.0;
        vColor = vec4(color.rgb, color.a * (i < 2 ? 0.2 : 1.0));
        vAcross = (i & 1) == 0 ? -1.0 : 1.0;
        EmitVertex();
    }
    EndPrimitive();
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) in vec4 vColor;
layout(location = 1) in float vAcross;
layout(location = 0) out vec4 outColor;
void main() {
    outColor = vec4(vColor.rgb, vColor.a * (1.0 - abs(vAcross) * 0.5));
}
#endif

// ---------------------------------------------------------------------------------------------
#else  // the flakes: SNOW_CPU (a point per flake) or SNOW_GPU_RENDER (the flake index)
#if defined(SNOW_CPU)
// Rows 0-3 the camera's transform, 4-7 the view-projection, 8 and 9 the colours, 10 the flake
// size range.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gRows[11]; };
#define ROW_TRANSFORM 0
#define ROW_VIEW 4
#define SIZE_RANGE gRows[10].xy
#else
// Rows 0-3 the view-projection, 4-7 the camera's transform, 8 and 9 the colours, 10 the grid
// size (x, y) and the flake size range.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gRows[11]; };
#define ROW_TRANSFORM 4
#define ROW_VIEW 0
#define SIZE_RANGE gRows[10].zw
#endif

#if defined(YOHA_VERTEX)
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vFlake;
#if defined(SNOW_CPU)
layout(location = 0) in vec3 inPosition;
layout(location = 6) in float inIndex;
void main() {
    vFlake = vec4(inPosition, inIndex);
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
#else
// The flake index comes from the vertex id; the bound index buffer only gives the draw its count.
layout(binding = 0) uniform sampler2D gStateA;
layout(binding = 1) uniform sampler2D gStateB;
void main() {
    int grid = max(int(gRows[10].x), 1);
    int index = gl_VertexID;
    ivec2 texel = ivec2(index % grid, index / grid);
    vec3 position = texelFetch(gStateA, texel, 0).xyz;
    float life = texelFetch(gStateB, texel, 0).x;
    // A spent flake (life 0) gets a negative index and is left out.
    vFlake = vec4(position, life > 0.0 ? float(index) / float(grid * grid - 1) : -1.0);
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
#endif
#endif

#if defined(YOHA_GEOMETRY)
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
layout(location = 0) in vec4 vFlake[];
in gl_PerVertex { vec4 gl_Position; float gl_PointSize; } gl_in[];
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vCorner;

void main() {
    if (vFlake[0].w < 0.0) return;
    float pick = hash13(vec3(vFlake[0].w * 4096.0, 1.7, 3.1));
    float size = mix(SIZE_RANGE.x, SIZE_RANGE.y, pick);
    vec3 right = gRows[ROW_TRANSFORM].xyz * size;
    vec3 up = gRows[ROW_TRANSFORM + 1].xyz * size;
    vec4 color = mix(gRows[8], gRows[9], pick);
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        vec3 world = vFlake[0].xyz + right * corners[i].x + up * corners[i].y;
        gl_Position = mapRows(gRows[ROW_VIEW], gRows[ROW_VIEW + 1], gRows[ROW_VIEW + 2], gRows[ROW_VIEW + 3], world);
        gl_PointSize = 1.0;
        vColor = color;
        vCorner = corners[i];
        EmitVertex();
    }
    EndPrimitive();
}
#endif

#if defined(YOHA_PIXEL)
layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vCorner;
layout(location = 0) out vec4 outColor;
void main() {
    float fade = clamp(1.0 - dot(vCorner, vCorner), 0.0, 1.0);
    outColor = vec4(vColor.rgb, vColor.a * fade);
}
#endif
#endif
