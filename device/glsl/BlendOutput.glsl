vec4 blendOutput(vec4 c, float testAlpha, float vertexAlpha) {
#if VARIANT == 1
    if (testAlpha < 0.5) discard;
    return vec4(c.rgb, vertexAlpha);
#elif VARIANT == 2
    return vec4(c.rgb * c.a, c.a);
#elif VARIANT == 3
    return vec4((c.rgb - 1.0) * c.a + 1.0, c.a);
#elif VARIANT == 4
    return vec4((c.rgb - 0.5) * c.a + 0.5, c.a);
#elif VARIANT == 5
    return vec4(c.rgb * vertexAlpha, c.a);
#else
    return c;
#endif
}
