/*
 * Draws model meshes for the shadow pass with one of two programs built from the same GLSL pair,
 * differing only in the ALPHA_TEST define. For each draw, apply uploads a single combined matrix,
 * sets the mesh's render states and then picks the program by the material's blend mode. The
 * material's texture is bound only on the alpha-tested path.
 */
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
#include "graphics/glsl/ModelDepthPixel.glsl.h"
#include "graphics/glsl/ModelDepthVertex.glsl.h"
#include "graphics/sShadow.h"
#include "model/cModel.h"

namespace Vx {

namespace {

// glsl/ModelDepthVertex.glsl and glsl/ModelDepthPixel.glsl.
constexpr const char* kVertex = glsl::kModelDepthVertex;
constexpr const char* kPixel = glsl::kModelDepthPixel;

// The #version line must come before other GLSL code, so the header goes in front of both texts
// rather than inside them.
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
    // The untyped context must be a cModel::DRAW_CONTEXT_T, since nothing here can check it.
    const auto* ctx = static_cast<const cModel::DRAW_CONTEXT_T*>(context);
    if (!ctx || !ctx->mpModel || !ctx->mpMaterial || !Zarnik::hasGpuContext()) return;
    const sShadow* shadow = sShadow::get();
    const Matrix& lightViewProjection =
        shadow ? shadow->getLightViewProjection(shadow->mCurrentCascade) : Matrix::identity;
    cScopedMapCB<cbDepth> constants(*mBuffer, kSlot);
    ((ctx->mpMatrix ? *ctx->mpMatrix : Matrix::identity) * lightViewProjection)
        .storeFloats(constants->mWorldLightViewProjection);
    ctx->mpModel->setMeshRenderStates(*ctx);
    // A reusing draw keeps the program and texture already bound. Its matrix was still written
    // above, because that changes from draw to draw.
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
