// The shadow pass's depth program, after "#version 450 core" and the define ALPHA_TEST: the
// first texture's alpha below 0.5 is discarded. It writes no colour: in the shadow pass only
// depth is bound.
#if ALPHA_TEST
layout(location = 1) in vec2 vTex0;
layout(binding = 0) uniform sampler2D gTextureAlbedo;
#endif
void main() {
#if ALPHA_TEST
    if (texture(gTextureAlbedo, vTex0).a < 0.5) discard;
#endif
}
