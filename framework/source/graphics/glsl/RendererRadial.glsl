// The radial sum of slots 2 and 11: b0.w times the centre sample plus sixteen weighted
// samples towards b0.xy, each sample through SAMPLE_RGB, which the including program defines.
vec3 radialSum() {
    vec4 b0 = gBuffer0[0];
    vec2 d = (b0.xy - vTexcoord) * b0.z;
    vec3 sum = b0.w * SAMPLE_RGB(vTexcoord);
    for (int i = 1; i <= 16; ++i) {
        float w = gBuffer0[1 + (i - 1) / 4][(i - 1) % 4];
        sum += w * SAMPLE_RGB(vTexcoord + d * (float(i) / 16.0));
    }
    return sum;
}
