#version 450 core
// Obj_EvComSensor_PoisonSmoke, vertex program: the cloud's fan on the ground. Rows 0-3 of the
// block are the camera matrix (row vectors); the clip position goes on to the pixel program
// to find the scene depth behind the pixel.
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gRows[9]; };
layout(location = 0) in vec3 inPosition;
layout(location = 4) in vec4 inColor;
layout(location = 6) in vec2 inTex;
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vTex;
layout(location = 2) out vec4 vClip;
out gl_PerVertex { vec4 gl_Position; };

void main() {
    vec4 clip = inPosition.x * gRows[0] + inPosition.y * gRows[1] + inPosition.z * gRows[2] + gRows[3];
    gl_Position = clip;
    vColor = inColor;
    vTex = inTex;
    vClip = clip;
}
