/*
 * Declares a family of lit shaders built by inheritance along two lines. The first adds textures:
 * the base binds diffuse, the _Nrm class adds the normal texture, and the _Nrm_Spc class binds
 * four plus the environment and turns on the specular fields. The second adds an effect, such as
 * wind, detail or flag, by overriding apply, calling the base's version and filling a second
 * buffer. Parameter counts and defaults belong to the effect classes, whose values share one array
 * with those that cbLambert reads.
 */
#pragma once
#include <memory>
#include <string>

#include "graphics/iModelShader.h"

namespace Zarnik {
// A forward declaration is enough for the members below, as a shared_ptr stores its deleter when
// it is created.
class CConstantBuffer;
}

namespace Vx {
struct cbLambert;
}

// The lit half-Lambert model shaders. Each fills cbLambert at slot 1 and binds the material's
// textures, the shadow map and its program; the derived shaders add a second buffer at slot 2
// (and the detail shaders a texture at slot 9, bound on every draw).
class cMS_HalfLambert : public Vx::iModelShader {
public:
    // Constant-buffer slots, inherited by the derived shaders; texture slots are numbered
    // separately.
    static constexpr uint32_t kSlot = 1;
    static constexpr uint32_t kSecondSlot = 2;

    explicit cMS_HalfLambert(const std::string& path);
    ~cMS_HalfLambert() override;

    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;

    // The main buffer of a draw; with specular the vector 2 and scalar fields too.
    static void fillLambert(const void* context, const Zarnik::MATERIAL_INSTANCE_T& material, bool specular,
                            Vx::cbLambert& out);

protected:
    // The class's texture table (pixel slot: source, fallback kind).
    virtual void bindTextures(const void* context) const;
    // Passed by apply to fillLambert; a class that returns true has parameters up to index 10 read
    // into its buffer.
    virtual bool writesSpecular() const { return false; }

    // One buffer per shader object, rewritten by each apply that has a context and a program, so
    // its contents hold for one draw at a time.
    std::shared_ptr<Zarnik::CConstantBuffer> mBuffer;
    // Worked out once from the shader path in the constructor; when true, apply also binds the
    // dither pattern.
    bool mbDither;
};

// Wind on the diffuse-only shader. Its four parameters all default to 1.
class cMS_HalfLambert_Wind : public cMS_HalfLambert {
public:
    explicit cMS_HalfLambert_Wind(const std::string& path);
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 4; }
    void setDefaultParams(void* material) const override;

protected:
    // Each effect class has its own mSecond, sized for its own structure, since the texture
    // classes above them have none.
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};

// Changes only the texture set; constants and drawing order come from the base.
class cMS_HalfLambert_Nrm : public cMS_HalfLambert {
public:
    explicit cMS_HalfLambert_Nrm(const std::string& path) : cMS_HalfLambert(path) {}

protected:
    void bindTextures(const void* context) const override;
};

// Reads its detail texture from material texture index 4.
class cMS_HalfLambert_Nrm_Detail : public cMS_HalfLambert_Nrm {
public:
    explicit cMS_HalfLambert_Nrm_Detail(const std::string& path);
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 3; }
    void setDefaultParams(void* material) const override;

protected:
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};

// The wind effect again, on the normal-mapped base.
class cMS_HalfLambert_Nrm_Wind : public cMS_HalfLambert_Nrm {
public:
    explicit cMS_HalfLambert_Nrm_Wind(const std::string& path);
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 4; }
    void setDefaultParams(void* material) const override;

protected:
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};

// Base of the specular shaders. The two overrides belong together: one binds the specular
// textures, the other fills the matching constants.
class cMS_HalfLambert_Nrm_Spc : public cMS_HalfLambert {
public:
    explicit cMS_HalfLambert_Nrm_Spc(const std::string& path) : cMS_HalfLambert(path) {}

protected:
    void bindTextures(const void* context) const override;
    bool writesSpecular() const override { return true; }
};

// Reads its detail texture from the first extend texture, unlike the detail shader without
// specular.
class cMS_HalfLambert_Nrm_Spc_Detail : public cMS_HalfLambert_Nrm_Spc {
public:
    explicit cMS_HalfLambert_Nrm_Spc_Detail(const std::string& path);
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 3; }
    void setDefaultParams(void* material) const override;

protected:
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};

// Declares four parameters, yet the specular base still reads entries 4 to 10 of the material's
// array.
class cMS_HalfLambert_Nrm_Spc_Wind : public cMS_HalfLambert_Nrm_Spc {
public:
    explicit cMS_HalfLambert_Nrm_Spc_Wind(const std::string& path);
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 4; }
    void setDefaultParams(void* material) const override;

protected:
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};

// Its twelve parameters cover every entry that the specular base reads, so changing one of them
// can alter both the lighting and the flag buffer.
class cMS_HalfLambert_Nrm_Spc_Flag : public cMS_HalfLambert_Nrm_Spc {
public:
    explicit cMS_HalfLambert_Nrm_Spc_Flag(const std::string& path);
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 12; }
    void setDefaultParams(void* material) const override;

protected:
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};

// The only effect here whose second buffer depends on the running time as well as on the
// parameters.
class cMS_HalfLambert_Nrm_Spc_FresnelAlpha : public cMS_HalfLambert_Nrm_Spc {
public:
    explicit cMS_HalfLambert_Nrm_Spc_FresnelAlpha(const std::string& path);
    void apply(const Zarnik::MATERIAL_INSTANCE_T& material, const Zarnik::JOINT_INSTANCE_T& joint,
               const Zarnik::MESH_INSTANCE_T& mesh, const void* context) const override;
    uint32_t getParamCount() const override { return 6; }
    void setDefaultParams(void* material) const override;
    // The buffer's six values: u + q(p4), v + q(p5), p2, p3, p0, p1.
    static void fillFresnelAlpha(const void* context, float t, float out[6]);

protected:
    std::shared_ptr<Zarnik::CConstantBuffer> mSecond;
};

// The flag shaders' defaults, shared with cMS_Depth_Flag.
void setFlagDefaults(void* material);
