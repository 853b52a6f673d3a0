// The tone-map curve of slots 4 and 5 on gBuffer1.
vec3 toneCurve(vec3 x) {
    vec4 c0 = gBuffer1[0], c1 = gBuffer1[1];
    vec3 f = (x * (c0.x * x + c0.z) + c0.w) / (x * (c0.x * x + c0.y) + c1.x) - c1.y;
    return f / c1.z;
}
