#version 450 core
// Bg_Tanemomi_GS, geometry program: one seed becomes a small quad lying in the tub's water.
//
// Block rows (vec4, binding 0): 0-3 the camera's view-projection, 4-7 the tub's world matrix,
// each stored as rows with the translation in the last, so mat4(r0, r1, r2, r3) * v maps v;
// 8 the tint; 9 the bottom colour; 10 (tub radius, bottom height, surface height, seed half
// size); 11 x the share of the radius the stir carries a seed in from the wall.
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gRows[12]; };
layout(binding = 1) uniform sampler2D gHeight;

layout(location = 0) in vec4 vSeed[];
in gl_PerVertex { vec4 gl_Position; float gl_PointSize; } gl_in[];
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
layout(location = 0) out vec2 gTex;
layout(location = 1) out vec4 gColor;

void main() {
    float angle = vSeed[0].x;
    float depth = clamp(vSeed[0].y, 0.0, 1.0);
    float swirl = vSeed[0].z;
    float spin = vSeed[0].w;
    float radius = gRows[10].x * (1.0 - gRows[11].x * swirl);
    vec2 unit = vec2(sin(angle), cos(angle)) * (radius / gRows[10].x) * 0.5;
    // Seeds at the surface ride its waves.
    float wave = (1.0 - depth) * textureLod(gHeight, unit + 0.5, 0.0).r;
    vec3 centre = vec3(radius * sin(angle), mix(gRows[10].z, gRows[10].y, depth) + wave, radius * cos(angle));
    mat4 world = mat4(gRows[4], gRows[5], gRows[6], gRows[7]);
    mat4 camera = mat4(gRows[0], gRows[1], gRows[2], gRows[3]);
    float size = gRows[10].w;
    vec3 along = vec3(cos(spin), 0.0, sin(spin)) * size;
    vec3 across = vec3(-sin(spin), 0.0, cos(spin)) * size * 0.5;
    vec4 color = gRows[8] * mix(vec4(1.0), gRows[9], depth);
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    for (int i = 0; i < 4; ++i) {
        vec3 local = centre + along * corners[i].x + across * corners[i].y;
        gl_Position = camera * (world * vec4(local, 1.0));
        gl_PointSize = 1.0;
        gTex = corners[i] * 0.5 + 0.5;
        gColor = color;
        EmitVertex();
    }
    EndPrimitive();
}
