#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "particle/cWaterMaterial.h"

namespace Vx {
class cTexture;
}
namespace Zarnik {
class CConstantBuffer;
class CShader;
}  // namespace Zarnik

// One texture of a material: what it is used for, the texture, its UV offset and scale, and
// the scroll that runs over it (a full turn in u or v every "scroll time" frames).
class cBoTextureSlot {
public:
    enum USE : uint8_t { USE_DIFFUSE = 0, USE_NORMAL = 1, USE_ENV = 2, USE_COUNT = 3, USE_NONE = 255 };
    static const char* const kUseNames[USE_COUNT];

    cBoTextureSlot() = default;
    cBoTextureSlot(uint8_t use, const char* label) : mUse(use), mpLabel(label) {}

    // Absent keys keep their values; a "Type" that names no use gives USE_NONE. A "Texture"
    // hash that no registered texture has leaves the slot without one.
    void readJson(const picojson::object& object);
    // A brace block at depth, its lines one deeper; nothing for a slot of no use (it has no
    // name to write).
    void writeJson(std::string& out, uint8_t depth, bool last) const;
    // d frames: each running offset grows by d / scroll time.
    void update(float delta);
    // The offset the shaders see: the stored one plus the running scroll.
    Vx::Vec2 getScrolledOffset() const {
        return Vx::Vec2(mUvOffset.x + mScroll[0], mUvOffset.y + mScroll[1]);
    }
    uint32_t getTextureHash() const;

    uint8_t mUse = USE_DIFFUSE;
    const char* mpLabel = nullptr;
    Vx::cTexture* mpTexture = nullptr;
    Vx::Vec2 mUvOffset{0.0f, 0.0f};
    Vx::Vec2 mUvScale{1.0f, 1.0f};
    int16_t mScrollTime[2] = {0, 0};
    float mScroll[2] = {0.0f, 0.0f};
};

// The materials stage objects draw their own geometry with (planes, boxes, spheres, paths):
// common blend, cull and depth states and a colour, and the kind's shader, constant buffer and
// textures. Each family's programs and constant buffer are made once by the stage manager's
// set-up and shared by every material of the family.
class iBoMaterial {
public:
    enum TYPE : uint8_t {
        TYPE_CONSTANT = 0,
        TYPE_RIVER = 1,
        TYPE_RIVER_FALL = 2,
        TYPE_WATERFALL = 3,
        TYPE_COUNT = 4,
        TYPE_NONE = 255
    };
    static const char* const kTypeNames[TYPE_COUNT];
    // The blend modes from which depth writes are off whatever "mbNoZWrite" says.
    static constexpr uint8_t kFirstNoDepthWriteBlend = 3;

    iBoMaterial() = default;
    virtual ~iBoMaterial() = default;

    // A new material of the kind with its defaults; null for a code above 3.
    static std::unique_ptr<iBoMaterial> create(uint8_t type);
    // The kind code of a "Type" name (TYPE_NONE when none matches).
    static uint8_t typeFromName(const std::string& name);
    // The "Material" element: its "Type", the material made, the common keys and the kind's.
    // Null, logged, when the type names no kind.
    static std::unique_ptr<iBoMaterial> createFromJson(const picojson::object& object,
                                                       const std::string& file);

    virtual std::unique_ptr<iBoMaterial> clone() const = 0;
    virtual uint8_t getType() const = 0;
    // Advances the scroll of every slot by d frames.
    virtual void update(float delta);
    // States, program, constant buffer and textures for the next draw; false (nothing bound)
    // when the family's program is missing or there is no GPU.
    virtual bool apply() = 0;
    // The kind's own keys at depth.
    virtual void writeJson(std::string& out, uint8_t depth) const = 0;
    virtual void readJson(const picojson::object& object, const std::string& file) = 0;
    // The path of every bound texture, in slot order.
    void collectTexturePaths(std::vector<std::string>& paths) const;

    // The common keys ("mBlend" ... "mColor").
    void readCommonJson(const picojson::object& object);
    // The whole "Material" block at depth: the kind's keys, the common ones, then "Type".
    void writeBlock(std::string& out, uint8_t depth) const;

    // The depth-stencil entry: depth test (1) + 2 x depth write.
    int32_t getDepthStencilEntry() const;
    bool writesDepth() const { return !mbNoZWrite && mBlend < kFirstNoDepthWriteBlend; }

    uint8_t mBlend = 0;
    uint8_t mCullMode = 2;
    bool mbZTest = true;
    bool mbNoZWrite = false;
    // "mColor"; the scene tables' object values write it too.
    Vx::ColorF mColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::vector<cBoTextureSlot> mSlots;

protected:
    iBoMaterial(const iBoMaterial& other) = default;
    // The blend mode the kind's reader starts from; a river writes its mode whenever it differs
    // from the base default so that a 0 reads back as 0.
    virtual bool alwaysWritesBlend() const { return false; }
    // Depth-stencil and rasterizer states and the scene's light and fog.
    void applyCommon() const;
    // The slots of the "Texture" array: element i into slot i, elements past the last slot
    // ignored.
    void readSlots(const picojson::object& object, const std::string& file);
    void writeSlots(std::string& out, uint8_t depth) const;
};

// A textured surface of one colour: vertex colour x texture x colour, fogged.
class cBoMaterialConstant : public iBoMaterial {
public:
    static constexpr const char* kShaderPath = "Shader/BgObject/BoConstant.zkshd";
    static constexpr uint32_t kConstantBytes = 32;

    cBoMaterialConstant();
    static void setupShared();
    static void releaseShared();
    static const std::shared_ptr<Zarnik::CShader>& getSharedShader();

    std::unique_ptr<iBoMaterial> clone() const override {
        return std::unique_ptr<iBoMaterial>(new cBoMaterialConstant(*this));
    }
    uint8_t getType() const override { return TYPE_CONSTANT; }
    bool apply() override;
    void writeJson(std::string& out, uint8_t depth) const override;
    // Every "Texture" element goes into the one slot, the last one winning, as stored files
    // expect.
    void readJson(const picojson::object& object, const std::string& file) override;
    // The 8 floats of the constant buffer.
    void fillConstants(float (&out)[kConstantBytes / 4]) const;

protected:
    cBoMaterialConstant(const cBoMaterialConstant& other) = default;
};

// A river surface: two scrolling normal maps, diffuse layers, the water material, the
// environment cube and a fade against the scene's depth; refracting the blurred scene when the
// water material's refraction scale is set.
class iBoMaterialRiver : public iBoMaterial {
public:
    static constexpr uint32_t kConstantBytes = 160;
    // Byte 144: 1 when no diffuse layer has a texture; byte 148 the same for the vertical ones.
    static constexpr uint32_t kNoDiffuseFloat = 36;
    static constexpr uint32_t kNoVerticalFloat = 37;
    static constexpr uint8_t kEnvRegister = 8;
    static constexpr uint8_t kDepthRegister = 9;
    static constexpr uint8_t kBlurredRegister = 10;

    static void setupShared();
    static void releaseShared();
    // 0 BoRiver, 1 BoRiver_Fall, 2 BoRiver_Refract, 3 BoRiver_FallRefract.
    static const std::shared_ptr<Zarnik::CShader>& getSharedShader(uint8_t index);
    static const char* const kShaderPaths[4];

    void update(float delta) override;
    bool apply() override;
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object, const std::string& file) override;
    bool refracts() const { return mWaterMaterial.mRefractScale >= 1e-5f; }
    // The 40 floats of the constant buffer.
    void fillConstants(float (&out)[kConstantBytes / 4]) const;

    cWaterMaterial mWaterMaterial;

protected:
    iBoMaterialRiver();
    iBoMaterialRiver(const iBoMaterialRiver& other) = default;
    bool alwaysWritesBlend() const override { return true; }
    // The slots in the buffer and bound as textures (the Env slot is neither).
    virtual uint8_t getBufferSlotCount() const = 0;
    virtual bool isFall() const = 0;
};

class cBoMaterialRiver : public iBoMaterialRiver {
public:
    cBoMaterialRiver();
    std::unique_ptr<iBoMaterial> clone() const override {
        return std::unique_ptr<iBoMaterial>(new cBoMaterialRiver(*this));
    }
    uint8_t getType() const override { return TYPE_RIVER; }

protected:
    cBoMaterialRiver(const cBoMaterialRiver& other) = default;
    uint8_t getBufferSlotCount() const override { return 5; }
    bool isFall() const override { return false; }
};

// A river falling over a slope: horizontal or vertical diffuse layers by the surface's slope.
class cBoMaterialRiverFall : public iBoMaterialRiver {
public:
    cBoMaterialRiverFall();
    std::unique_ptr<iBoMaterial> clone() const override {
        return std::unique_ptr<iBoMaterial>(new cBoMaterialRiverFall(*this));
    }
    uint8_t getType() const override { return TYPE_RIVER_FALL; }

protected:
    cBoMaterialRiverFall(const cBoMaterialRiverFall& other) = default;
    uint8_t getBufferSlotCount() const override { return 8; }
    bool isFall() const override { return true; }
};

// A waterfall: three scrolling layers fading toward a colour where they meet other geometry.
class cBoMaterialWaterfall : public iBoMaterial {
public:
    static constexpr const char* kShaderPath = "Shader/BgObject/BoWaterfall.zkshd";
    static constexpr uint32_t kConstantBytes = 96;
    static constexpr uint8_t kDepthRegister = 3;

    cBoMaterialWaterfall();
    static void setupShared();
    static void releaseShared();
    static const std::shared_ptr<Zarnik::CShader>& getSharedShader();

    std::unique_ptr<iBoMaterial> clone() const override {
        return std::unique_ptr<iBoMaterial>(new cBoMaterialWaterfall(*this));
    }
    uint8_t getType() const override { return TYPE_WATERFALL; }
    bool apply() override;
    void writeJson(std::string& out, uint8_t depth) const override;
    void readJson(const picojson::object& object, const std::string& file) override;
    // The 24 floats of the constant buffer for a projection (row vectors).
    void fillConstants(float (&out)[kConstantBytes / 4], const Vx::Matrix& projection) const;

    float mDepthFadeDistance = 15.0f;
    float mDepthFadeContrast = 3.0f;
    Vx::ColorF mDepthFadeColor{1.0f, 1.0f, 1.0f, 0.0f};

protected:
    cBoMaterialWaterfall(const cBoMaterialWaterfall& other) = default;
};
