#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "device/ModelShader.h"

namespace Zarnik {
class CShader;
}

namespace Vx {

// What every framework model shader adds to the device layer's interface: the shader file it
// runs from, its flags and kind, and the material parameters it reads. The registry owns the
// shaders; materials only point at them.
class iModelShader : public Zarnik::IModelShader {
public:
    // A built-in shader: no file, its programs come with the program.
    iModelShader() = default;
    // A file-based shader: the program of the shader image at the path (see ShaderFile). Found
    // nowhere or refused, the shader has no program, which one warning reports, and meshes
    // drawn with it are skipped.
    explicit iModelShader(const std::string& path);
    ~iModelShader() override;

    // Model textures sample anisotropically (filter 8) with wrap addressing; null without a
    // texture, which the shaders replace by their default texture.
    std::shared_ptr<Zarnik::CFileTexture> createTexture(
        const std::shared_ptr<Zarnik::CFileTextureData>& texture, const Zarnik::MATERIAL_INSTANCE_T& material,
        uint32_t position, const Zarnik::CModelData& data) const override;

    // (Re)creates the program from the shader file named by the path; a failed load leaves no
    // program. Nothing for a shader without a path.
    virtual void load();
    bool isReady() const override { return mPath.empty() || mProgram != nullptr; }
    const std::shared_ptr<Zarnik::CShader>& getProgram() const { return mProgram; }
    // How many float material parameters the shader reads.
    virtual uint32_t getParamCount() const { return 0; }
    // Writes the shader's default parameters into a material record.
    virtual void setDefaultParams(void* material) const { (void)material; }
    virtual uint8_t getKind() const { return mKind; }

    uint32_t mFlags = 0;  // bit 0: alpha to coverage
    std::string mPath;
    uint8_t mKind = 1;

protected:
    std::shared_ptr<Zarnik::CShader> mProgram;
};

}  // namespace Vx
