#pragma once
// Reads what a shader sees through a texture view: a full-screen draw with a sampler of the
// given type into a float target, so neither the target's format nor the back buffer
// changes the value.
#include <epoxy/gl.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/BuiltinShaders.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"

namespace yoha::test {

using Float4 = std::array<float, 4>;

// Samples a texture view at a coordinate and level through a shader of the sampler type,
// into a float target, so neither the target's format nor the back buffer changes the value.
class Prober {
public:
    Prober(const std::string& sampler, const std::string& coord) {
        const std::string pixel = "#version 450 core\n"
                                  "layout(std140, binding = 0) uniform Probe { vec4 coord; };\n"
                                  "layout(binding = 0) uniform " +
                                  sampler +
                                  " tex;\n"
                                  "layout(location = 0) out vec4 outColor;\n"
                                  "void main() { outColor = textureLod(tex, " +
                                  coord + ", coord.w); }\n";
        mShader = Zarnik::createShaderFromGlsl(Zarnik::builtinVertexSource(4), std::string(), {pixel});
        mBuffer = Zarnik::createConstantBuffer(16);
        mTarget = Zarnik::createRenderTarget(4, 4, 3, 0, 1, 1);
    }

    Float4 probe(const Zarnik::CViewBase& view, Float4 coord) {
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        Zarnik::setDepthStencilState(0);
        Zarnik::setRasterizerState(0);
        std::memcpy(mBuffer->mapVsPs(0), coord.data(), 16);
        mBuffer->unmap();
        mShader->apply(0, 15);
        view.bindPs(0);
        Zarnik::drawFullScreen();
        std::vector<float> texels(4 * 4 * 4);
        glGetTextureImage(mTarget->getData()->getTexture(), 0, GL_RGBA, GL_FLOAT,
                          static_cast<GLsizei>(texels.size() * sizeof(float)), texels.data());
        return Float4{texels[0], texels[1], texels[2], texels[3]};
    }

private:
    std::shared_ptr<Zarnik::CShader> mShader;
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
};

}  // namespace yoha::test
