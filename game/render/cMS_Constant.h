#pragma once
#include <memory>
#include <string>

#include "graphics/iModelShader.h"
#include "system/cRandom.h"

namespace Zarnik {
class CConstantBuffer;
}

// The unlit model shaders. Each fills one main buffer at slot 1 (fill writes it for a draw),
// binds the material's first texture at slot 0 and some a second texture at slot 9.

// Constant colour with fog ("Constant_Fog"; "Constant_AtC" carries the alpha-to-coverage
// flag): W, M with its alpha times the model's, S.
class cMS_Constant : public Vx::iModelShader {
public:
    explicit cMS_Constant(const std::string& path);
    ~cMS_Constant() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 0; }
    void fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};

// A height gradient over a flowing extend texture: W, M, S, p0, p1, the flow (T / p6 or p2,
// T / p7 or p3), p4, p5.
class cMS_Constant_Height : public Vx::iModelShader {
public:
    explicit cMS_Constant_Height(const std::string& path);
    ~cMS_Constant_Height() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 8; }
    void setDefaultParams(void* material) const override;
    void fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};

// Texture coordinates bent by a flowing extend texture: W, M, S, the flow, p4, p5, p0, p1.
class cMS_Constant_UvDistortion : public Vx::iModelShader {
public:
    explicit cMS_Constant_UvDistortion(const std::string& path);
    ~cMS_Constant_UvDistortion() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 8; }
    void setDefaultParams(void* material) const override;
    void fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};

// Banding broken by a random offset drawn anew for every draw: W, M, S, the number, p0.
class cMS_Constant_BandingDither : public Vx::iModelShader {
public:
    explicit cMS_Constant_BandingDither(const std::string& path);
    ~cMS_Constant_BandingDither() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 1; }
    void setDefaultParams(void* material) const override;
    void fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
    mutable Vx::cXorShift32 mRandom;
};

// Fades out near the captured scene depth: W, (1 / P32, -P22 / P32, 1 / p0, p1), p2 - p5, M, S.
class cMS_Constant_DepthFade : public Vx::iModelShader {
public:
    explicit cMS_Constant_DepthFade(const std::string& path);
    ~cMS_Constant_DepthFade() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 6; }
    void setDefaultParams(void* material) const override;
    void fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};

// Alpha cut against an extend texture: W, M, S, p0 - p2.
class cMS_AlphaCrunch : public Vx::iModelShader {
public:
    explicit cMS_AlphaCrunch(const std::string& path);
    ~cMS_AlphaCrunch() override;
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 3; }
    void setDefaultParams(void* material) const override;
    void fill(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, void* out) const;

private:
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
};
