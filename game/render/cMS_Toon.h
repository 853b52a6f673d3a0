#pragma once
#include <memory>
#include <string>

#include "graphics/iModelShader.h"
#include "math/Color.h"

namespace Zarnik {
class CConstantBuffer;
}

// The toon shader: cbLambert at slot 1 with the specular fields, cbToonParam (p0, p1) at
// slot 2, the specular family's textures and the toon ramp at slot 9. Unlike the half-Lambert
// shaders it sets the mesh's states first and fills both buffers before binding anything.
class cMS_Toon : public Vx::iModelShader {
public:
    static constexpr uint32_t kRampSlot = 9;

    explicit cMS_Toon(const std::string& path);
    ~cMS_Toon() override;

    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 2; }
    // M of the draw.
    virtual Vx::ColorF getMaterialColor(const void* context) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
    bool mbDither;
};

// The same shader under its own name and file for weapons drawn close to the camera.
class cMS_Toon_WeaponClose : public cMS_Toon {
public:
    explicit cMS_Toon_WeaponClose(const std::string& path) : cMS_Toon(path) {}
};
