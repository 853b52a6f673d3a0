#pragma once
#include <memory>

#include "graphics/iModelShader.h"

namespace Zarnik {
class CConstantBuffer;
class CShader;
}  // namespace Zarnik

namespace Vx {

// The constants of cMSDepth at slot 0.
struct cbDepth {
    float mWorldLightViewProjection[16];
};
static_assert(sizeof(cbDepth) == 64);

// The built-in shadow-pass shader ("Depth", registry entry 1): depth only, or depth with the
// material's first texture alpha-tested for blend mode 1. Its constants (64 bytes at slot 0):
// the world matrix times the light view-projection of the cascade being drawn.
class cMSDepth : public iModelShader {
public:
    static constexpr uint32_t kBufferBytes = 64;
    static constexpr uint32_t kSlot = 0;

    cMSDepth();
    ~cMSDepth() override;

    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;

private:
    std::shared_ptr<Zarnik::CShader> mPlain;
    std::shared_ptr<Zarnik::CShader> mAlphaTest;
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};

}  // namespace Vx
