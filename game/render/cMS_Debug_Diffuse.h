#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/iModelShader.h"

namespace Zarnik {
class CConstantBuffer;
}

// The debug views: the vertex colour, the diffuse texture or one of the material's other
// textures (bound at slot 1 by bindViewTexture), shown through a channel mask (bit 0 red,
// 1 green, 2 blue, 3 alpha) in cbDebug at slot 1.
class cMS_Debug_Diffuse : public Vx::iModelShader {
public:
    cMS_Debug_Diffuse(const std::string& path, uint8_t mask);
    ~cMS_Debug_Diffuse() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    // Binds the viewed texture at slot 1; nothing for the diffuse view.
    virtual void bindViewTexture(const void* context) const { (void)context; }
    void fill(const void* context, void* out) const;
    uint8_t getMask() const { return mMask; }

private:
    uint8_t mMask;
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};

class cMS_Debug_Normal : public cMS_Debug_Diffuse {
public:
    explicit cMS_Debug_Normal(const std::string& path) : cMS_Debug_Diffuse(path, 7) {}
    void bindViewTexture(const void* context) const override;
};

class cMS_Debug_Specular : public cMS_Debug_Diffuse {
public:
    explicit cMS_Debug_Specular(const std::string& path) : cMS_Debug_Diffuse(path, 7) {}
    void bindViewTexture(const void* context) const override;
};

class cMS_Debug_FresnelRoughness : public cMS_Debug_Diffuse {
public:
    explicit cMS_Debug_FresnelRoughness(const std::string& path) : cMS_Debug_Diffuse(path, 7) {}
    void bindViewTexture(const void* context) const override;
};
