#version 450 core
// Bg_Tanemomi_GS, vertex program: hands each seed's (angle, depth, swirl, spin) to the
// geometry program, which places it in the tub.
layout(location = 0) in vec4 inPosition;
layout(location = 0) out vec4 vSeed;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };

void main() {
    vSeed = inPosition;
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
