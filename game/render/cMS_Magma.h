#pragma once
#include <memory>
#include <string>

#include "graphics/iModelShader.h"

namespace Zarnik {
class CConstantBuffer;
}

// Flowing lava: the vertex program lifts the surface by an extend texture (vertex slot 9); the
// pixel program mixes the base texture with two flowing extend textures (slots 10 and 11) and,
// as "Magma_DepthFade" (p20 at least 0.00001), fades where it nears the scene depth (slot 12).
class cMS_Magma : public Vx::iModelShader {
public:
    static constexpr uint32_t kDepthFadeParam = 20;

    explicit cMS_Magma(const std::string& path);
    ~cMS_Magma() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 25; }
    void setDefaultParams(void* material) const override;
    void fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};
