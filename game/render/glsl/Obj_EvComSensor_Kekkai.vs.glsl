#version 450 core
// Obj_EvComSensor_Kekkai, vertex program: the barrier's fan on the ground. Rows 0-3 of the
// block are the camera matrix (row vectors), row 4 the colour, row 5 the distortion power
// (x, y) and the rim fade power.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gRows[6]; };
layout(location = 0) in vec3 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec2 inScreen;
layout(location = 7) in vec2 inTex;
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vScreen;
layout(location = 2) out vec2 vTex;
out gl_PerVertex { vec4 gl_Position; };

void main() {
    gl_Position = inPosition.x * gRows[0] + inPosition.y * gRows[1] + inPosition.z * gRows[2] + gRows[3];
    vColor = inColor;
    vScreen = inScreen;
    vTex = inTex;
}
