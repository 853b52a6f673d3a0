#include "graphics/cMSDepth.h"

#include <string>
#include <vector>

#include "device/Buffer.h"
#include "device/FileTexture.h"
#include "device/MainThread.h"
#include "device/Model.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "graphics/ModelShaderCommon.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sShadow.h"
#include "model/cModel.h"

namespace Vx {

namespace {

// ALPHA_TEST 0: position only; 1: the first texture's alpha below 0.5 is discarded.
constexpr const char* kVertex = R"(
layout(location = 0) in vec4 inPosition;
#if ALPHA_TEST
layout(location = 6) in vec4 inTex0;
layout(location = 1) out vec2 vTex0;
#endif
layout(std140, binding = 0) uniform ZRKCBuffer0 { vec4 gBuffer0[4]; };
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
void main() {
    gl_Position = inPosition.x * gBuffer0[0] + inPosition.y * gBuffer0[1] + inPosition.z * gBuffer0[2] + gBuffer0[3];
    gl_PointSize = 1.0;
#if ALPHA_TEST
    vTex0 = inTex0.xy;
#endif
}
)";

// The plain program writes no colour: in the shadow pass only depth is bound.
constexpr const char* kPixel = R"(
#if ALPHA_TEST
layout(location = 1) in vec2 vTex0;
layout(binding = 0) uniform sampler2D gTextureAlbedo;
#endif
void main() {
#if ALPHA_TEST
    if (texture(gTextureAlbedo, vTex0).a < 0.5) discard;
#endif
}
)";

std::shared_ptr<Zarnik::CShader> makeProgram(int alphaTest) {
    const std::string header = "#version 450 core\n#define ALPHA_TEST " + std::to_string(alphaTest) + "\n";
    return Zarnik::createShaderFromGlsl(header + kVertex, std::string(), {header + kPixel});
}

}  // namespace

cMSDepth::cMSDepth()
    : mPlain(makeProgram(0)),
      mAlphaTest(makeProgram(1)),
      mBuffer(Zarnik::createConstantBuffer(kBufferBytes)) {}

cMSDepth::~cMSDepth() = default;

void cMSDepth::apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T&,
                     const Zarnik::MESH_INSTANCE_T&, const void* context) const {
    const auto* ctx = static_cast<const cModel::DRAW_CONTEXT_T*>(context);
    if (!ctx || !ctx->mpModel || !ctx->mpMaterial || !Zarnik::hasGpuContext()) return;
    const sShadow* shadow = sShadow::get();
    const Matrix& lightViewProjection =
        shadow ? shadow->getLightViewProjection(shadow->mCurrentCascade) : Matrix::identity;
    cScopedMapCB<cbDepth> constants(*mBuffer, kSlot);
    ((ctx->mpMatrix ? *ctx->mpMatrix : Matrix::identity) * lightViewProjection)
        .storeFloats(constants->mWorldLightViewProjection);
    ctx->mpModel->setMeshRenderStates(*ctx);
    if (!ctx->mbReuse) {
        if (ctx->mpMaterial->mBlendMode == 1) {
            const Zarnik::CViewBase* albedo = material.viewCount > 0 ? material.views[0].get() : nullptr;
            if (!albedo) albedo = model_shader::defaultTexture(1);
            if (albedo) albedo->bindPs(0);
            mAlphaTest->apply(1, 15);
        } else {
            mPlain->apply(0, 15);
        }
    }
}

}  // namespace Vx
