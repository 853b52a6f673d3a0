/*
 * Gives file-based model shaders their program and their textures a common sampler setup, and
 * holds helpers that bind a material's views to the pixel stage with a fallback texture.
 */
#include "graphics/iModelShader.h"

#include "device/FileTexture.h"
#include "device/GlslBlendOutput.h"
#include "device/Model.h"
#include "device/Shader.h"
#include "graphics/ModelShaderCommon.h"
#include "graphics/ShaderFile.h"
#include "graphics/sGraphics.h"
#include "math/Matrix.h"

namespace Vx {

namespace {

constexpr int32_t kFilterAnisotropic = 8;
constexpr int32_t kAddressWrap = 0;

}  // namespace

iModelShader::iModelShader(const std::string& path) : mPath(path) {
    // The base version runs here even if a derived class overrides load, because the derived part
    // does not exist yet during construction.
    iModelShader::load();
}

iModelShader::~iModelShader() = default;

void iModelShader::load() {
    if (mPath.empty()) return;
    mProgram = ShaderFile::load(mPath);
}

std::shared_ptr<Zarnik::CFileTexture> iModelShader::createTexture(
    const std::shared_ptr<Zarnik::CFileTextureData>& texture, const Zarnik::MATERIAL_INSTANCE_T&, uint32_t,
    const Zarnik::CModelData&) const {
    if (!texture) return nullptr;
    return std::make_shared<Zarnik::CFileTexture>(texture, kFilterAnisotropic, kAddressWrap, kAddressWrap,
                                                  kAddressWrap);
}

namespace model_shader {

const Zarnik::CViewBase* defaultTexture(uint8_t kind) {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getDefaultTexture(kind) : nullptr;
}

void bindMaterialTextures(const Zarnik::MATERIAL_INSTANCE_T& material) {
    // View j goes to pixel slot j. An empty entry gets the default texture; without a renderer
    // there is none, and the slot is left as it was.
    for (uint32_t j = 0; j < material.viewCount; ++j) {
        const Zarnik::CViewBase* view = material.views[j].get();
        if (!view) view = defaultTexture();
        if (view) view->bindPs(j);
    }
}

const char* const kPixelVariants = Zarnik::glsl::kBlendOutput;

}  // namespace model_shader
}  // namespace Vx
