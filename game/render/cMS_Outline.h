#pragma once
#include <memory>
#include <string>

#include "graphics/iModelShader.h"

namespace Zarnik {
class CConstantBuffer;
}

// The outline pass's shader: the mesh's hull pushed out along its normals by the mesh record's
// outline width, in the record's outline colour. It sets its own states: depth entry 3 with the
// current stencil reference, and the culling opposite to the mesh's (rasterizer 2 for a mesh of
// rasterizer 1, else 1). Opaque (blend 0) at outline alpha 1, else translucent (blend 2).
class cMS_Outline : public Vx::iModelShader {
public:
    explicit cMS_Outline(const std::string& path);
    ~cMS_Outline() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    void fill(const void* context, void* out) const;
    static int32_t chooseBlend(float outlineAlpha) { return outlineAlpha >= 1.0f ? 0 : 2; }
    static int32_t chooseRasterizer(uint32_t meshRasterizer) { return meshRasterizer == 1 ? 2 : 1; }

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};

// A material's own outline hull, its colour from the outline texture: W, M, p2, p3, p0, p1, A.
class cMS_OutlineVC : public Vx::iModelShader {
public:
    explicit cMS_OutlineVC(const std::string& path);
    ~cMS_OutlineVC() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 4; }
    void setDefaultParams(void* material) const override;
    void fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
    bool mbDither;
};
