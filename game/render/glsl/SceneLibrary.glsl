// The scene block's shared helpers, taken in by the stage and model libraries with
// #include "SceneLibrary.glsl" after they declare gScene (block 0: row 4 the eye, 29-33 fog,
// 34 the view-depth row, 39 + 5k the cascade splits).

vec3 eyePosition() {
    return gScene[4].xyz;
}

// Distance fog twice, then height fog: each a + b x clamped is the visibility, the fog colour's
// alpha its strength.
vec3 applyFog(vec3 c, vec3 world) {
    float dist = distance(world, eyePosition());
    float v0 = clamp(gScene[32].x + gScene[32].y * dist, 0.0, 1.0);
    float v1 = clamp(gScene[32].z + gScene[32].w * dist, 0.0, 1.0);
    float vh = clamp(gScene[33].x + gScene[33].y * world.y, 0.0, 1.0);
    c = mix(gScene[29].rgb, c, mix(1.0, v0, gScene[29].a));
    c = mix(gScene[30].rgb, c, mix(1.0, v1, gScene[30].a));
    return mix(gScene[31].rgb, c, mix(1.0, vh, gScene[31].a));
}

float halfLambert(vec3 n, vec3 toLight) {
    float h = dot(n, toLight) * 0.5 + 0.5;
    return h * h;
}

// The shadow cascade holding a view depth z: the first whose split lies beyond it, else the last.
int shadowCascade(float z) {
    for (int i = 0; i < 3; ++i) {
        if (z < gScene[39 + 5 * i].x) return i;
    }
    return 3;
}
