#pragma once
#include <memory>
#include <string>

#include "graphics/iModelShader.h"

namespace Zarnik {
class CConstantBuffer;
}

// The shadow-pass shaders of the wind and flag shaders: the same vertex displacement, drawn
// through the current cascade's light view-projection (cbDepthWindFlag at slot 1, the wind or
// flag buffer at slot 2).
class cMS_Depth_Wind : public Vx::iModelShader {
public:
    explicit cMS_Depth_Wind(const std::string& path);
    ~cMS_Depth_Wind() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 4; }
    void setDefaultParams(void* material) const override;
    // cbDepthWindFlag of a draw.
    static void fillDepth(const void* context, void* out);

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};

// Draws depth only, with blend mode 0 and no textures.
class cMS_Depth_Flag : public Vx::iModelShader {
public:
    explicit cMS_Depth_Flag(const std::string& path);
    ~cMS_Depth_Flag() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 12; }
    void setDefaultParams(void* material) const override;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};
