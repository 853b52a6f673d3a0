/*
 * Turns small filter, address and border indices into a GL sampler object, and deletes such
 * objects from whichever thread lets go of them. Creation checks the thread and context, sets
 * every parameter, and looks for a GL error once at the end. The caller owns the returned name and
 * gives it back through deleteSampler.
 */
#include "device/Sampler.h"

#include <epoxy/gl.h>

#include <cfloat>

#include "device/GlCheck.h"
#include "device/MainThread.h"

namespace Zarnik {

namespace {

// Mode 1 and unknown modes both end in the default, clamp to edge.
GLenum addressMode(int32_t mode) {
    switch (mode) {
        case 0:
            return GL_REPEAT;
        case 2:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_CLAMP_TO_EDGE;
    }
}

}  // namespace

uint32_t createSampler(int32_t filter, int32_t addressU, int32_t addressV, int32_t addressW, int32_t border) {
    constexpr const char* kFailed = "ID3D11Device::CreateSamplerState is failed.";
    checkGlThread("createSampler");
    if (!hasGpuContext()) throwGl(kFailed, GL_INVALID_OPERATION);
    clearGlErrors();
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    if (sampler == 0) throwGl(kFailed, glGetError());

    if (filter < 0 || filter > 17) filter = 7;
    // The comparison filters repeat the plain ones 9 higher. Filter 14 gives base 5 (binary 101):
    // linear minification, point magnification and linear mip levels, with comparison; filter 17
    // gives base 8, anisotropic.
    const bool comparison = filter >= 9;
    const int32_t base = comparison ? filter - 9 : filter;
    if (base == 8) {
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
            epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, 8.0f);
        }
    } else {
        const bool minLinear = (base & 4) != 0;
        const bool magLinear = (base & 2) != 0;
        const bool mipLinear = (base & 1) != 0;
        const GLenum minFilter = minLinear
                                     ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                     : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    }
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(addressMode(addressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(addressMode(addressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(addressMode(addressW)));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, 0.0f);
    // The widest float range, so the sampler itself does not limit which mip levels are read.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, -FLT_MAX);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, FLT_MAX);
    if (comparison) {
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    static const GLfloat kBorders[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, kBorders[border >= 0 && border < 3 ? border : 0]);
    // One check covers all the parameter calls above; the sampler is deleted before the throw
    // because the caller never receives its name.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        glDeleteSamplers(1, &sampler);
        throwGl(kFailed, error);
    }
    return sampler;
}

void deleteSampler(uint32_t sampler) {
    if (sampler == 0 || !hasGpuContext()) return;
    runOnMainThread([sampler] {
        // Asked again because the context may have gone by the time this runs.
        if (hasGpuContext()) glDeleteSamplers(1, &sampler);
    });
}

}  // namespace Zarnik
