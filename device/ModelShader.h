#pragma once
#include <cstdint>
#include <memory>

namespace Zarnik {

class CFileTexture;
class CFileTextureData;
class CModelData;
struct JOINT_INSTANCE_T;
struct MATERIAL_INSTANCE_T;
struct MESH_INSTANCE_T;

// What a model shader does for the device layer: wrap a material's textures in views and
// bind everything one mesh draw needs. This class is also the layer's default model shader,
// which every material of new model data starts with.
class IModelShader {
public:
    IModelShader() = default;
    virtual ~IModelShader();
    IModelShader(const IModelShader&) = delete;
    IModelShader& operator=(const IModelShader&) = delete;

    // A view of one material texture: linear filtering (filter 7) and wrap addressing in U,
    // V and W; null without a texture. The material, the texture's position in it and the
    // model data are passed for shaders that want them.
    virtual std::shared_ptr<CFileTexture> createTexture(const std::shared_ptr<CFileTextureData>& texture,
                                                        const MATERIAL_INSTANCE_T& material,
                                                        uint32_t position, const CModelData& data) const;
    // Kept for the slot order; no shader gives it a body.
    virtual void reserved() const {}
    // Binds state for one mesh draw; the context is the framework's draw record. Nothing
    // here.
    virtual void apply(const MATERIAL_INSTANCE_T& material, const JOINT_INSTANCE_T& joint,
                       const MESH_INSTANCE_T& mesh, const void* context) const;
    // False while the shader has nothing to draw with (a program file that was found nowhere
    // or refused): the model draw skips meshes with such a shader instead of drawing them
    // with whatever program is bound.
    virtual bool isReady() const { return true; }
};

// The layer's default model shader (one shared instance).
const IModelShader* getDefaultModelShader();

}  // namespace Zarnik
