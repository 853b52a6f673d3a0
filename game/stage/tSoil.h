#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <picojson.h>

#include "math/Vector.h"
#include "particle/iEffectReceiver.h"
#include "system/Hash.h"

class tBg;

namespace Zarnik {
class CConstantBuffer;
class CImmutableBuffer;
class CRenderTarget;
class CShader;
}  // namespace Zarnik

// The paddy's soil: a grid displaced by a height texture into which plough strokes and
// footprints are pressed on the GPU. Hits arrive as an effect receiver; each is one brush quad
// added into the height target, and a second pass derives the normals into the other target,
// which the surface then reads. The two targets take turns, so a frame without hits keeps
// drawing the last one. Its wetness material follows the paddy's dryness, and the marks of the
// paddy's plough map are pressed again after a load.
class tSoil : public iEffectReceiver {
public:
    static constexpr uint32_t kTypeId = Vx::hashStringConst("tSoil");
    static constexpr uint32_t kFootprintKind = 2;
    static constexpr uint16_t kDrawPriority = 4148;
    static constexpr uint8_t kDrawLayer = 2;
    static constexpr uint32_t kGridSide = 255;
    static constexpr uint32_t kGridIndexCount = (kGridSide - 1) * (kGridSide - 1) * 6;
    static constexpr uint32_t kMaskSide = 32;
    static constexpr uint32_t kSoilBlockBytes = 96;

    // A wetness look of the soil.
    struct MATERIAL_T {
        Vx::Vec4 mColor{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::Vec4 mSpecularColor{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::Vec4 mRimColor{0.0f, 0.0f, 0.0f, 1.0f};
        float mRoughness = 0.5f;
        float mFresnel = 0.5f;
        float mNormalFlat = 0.0f;
        float mDetailIntensity = 1.0f;
        float mFootprint = 0.5f;
    };
    // Sets 0-3 from the file, wettest first; set 4 is this frame's blend.
    enum MATERIAL_SET : uint8_t {
        MATERIAL_WET2,
        MATERIAL_WET1,
        MATERIAL_MOIST,
        MATERIAL_DRY,
        MATERIAL_CURRENT,
        MATERIAL_SET_COUNT
    };

    struct cParam {
        Vx::Vec2 mSize{500.0f, 500.0f};
        float mDefaultHeightScale = 1.0f;
        float mHeight = 15.0f;
        Vx::Vec2 mHeightRange{-1.0f, 1.0f};
        Vx::Vec4 mHeightColorLow{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::Vec4 mHeightColorHigh{1.0f, 1.0f, 1.0f, 1.0f};
        float mPlowForce = 1.0f;
        float mPlowRestoreForce = 2.0f;
        Vx::Vec4 mPlowColor{0.5f, 0.5f, 0.5f, 1.0f};
        // Set by the tilling from the emissive colour and its glow factor.
        Vx::Vec4 mPlowGlow{0.0f, 0.0f, 0.0f, 1.0f};
        Vx::Vec4 mPlowEmissiveColor{0.0f, 0.0f, 0.0f, 1.0f};
        Vx::Vec2 mDetailDistanceRange{0.0f, 500.0f};
        float mDetailTextureRepeat = 10.0f;
        std::array<MATERIAL_T, MATERIAL_SET_COUNT> mMaterials;
    };

    // Registers with the game's effect manager; the owner is the stage that made it.
    explicit tSoil(tBg* owner = nullptr);
    // Leaves the effect manager's list first, under its lock, so no hit reaches a soil being
    // destroyed.
    ~tSoil() override;

    // The grid index buffer, the surface program and its soil block, shared by every soil.
    // Made once by the stage manager's set-up on the finalize thread; the GPU objects are made
    // on the main thread at their first use.
    static void setupSharedResources();
    static void releaseSharedResources();
    static bool hasSharedResources();

    // Hue (0..1), saturation, value and alpha to RGBA.
    static Vx::Vec4 hsvToRgb(const Vx::Vec4& hsva);
    // Sets 0-3 blended by the dryness (0 the wettest, 1 the driest).
    static MATERIAL_T blendMaterial(const std::array<MATERIAL_T, MATERIAL_SET_COUNT>& sets, float dryness);

    // The "Soil" member of a stage definition file, its elements in order.
    void readParamJson(const std::string& path);
    // One element; the file name goes into the log lines.
    void applyParamJson(const picojson::object& element, const std::string& file);

    // The grid vertices, then the rebuild from the plough map.
    void start() override;
    void updateA() override;
    // Adds the surface to layer 2 while the soil can take hits.
    void draw() override;
    float getDeltaTime() override;

    uint32_t getTypeId() const override { return kTypeId; }
    bool acceptsHit(const EFFECT_HIT_T& hit) const override;
    float getKindFactor(uint32_t kind) const override;
    Vx::Vec2 getSize() const override { return mParam.mSize; }

    // The draw-list callback: the plough mask when dirty, the height field, the surface.
    virtual void render();
    static void renderCallback(void* object);
    void renderPlowMask();
    void updateHeightField();
    void renderSurface();

    // Starts the height field over: both targets refilled on the next render and the paddy's
    // plough marks pressed again.
    void resetFromPlowGrid();
    uint32_t getPlowGridResets() const { return mPlowGridResets; }

    // The side of the height targets by the configuration's paddy quality (512, or 1024 for 1).
    static uint32_t chooseHeightSide();
    // The height target the surface reads (current mod 2) and the other one.
    const std::shared_ptr<Zarnik::CRenderTarget>& getReadTarget() const {
        return mHeightTargets[mCurrent % 2];
    }
    const std::shared_ptr<Zarnik::CRenderTarget>& getHeightTarget(uint8_t index) const {
        return mHeightTargets[index % 2];
    }
    const std::shared_ptr<Zarnik::CRenderTarget>& getPlowMask() const { return mPlowMask; }
    static const std::shared_ptr<Zarnik::CConstantBuffer>& getSoilBlock();
    // The corners of a press quad in strip order (c0, c3, c1, c2) as x, y pairs.
    static void pressCorners(float x, float y, float size, float angle, float out[8]);
    // The soil block's 96 bytes as the surface pass writes them.
    void fillSoilBlock(float out[kSoilBlockBytes / 4]) const;

    tBg* mpOwner;
    uint16_t mDrawPriority = kDrawPriority;
    bool mbCulled = false;
    cParam mParam;
    // "Tsuchi_" textures by id: diffuse, none, specular, fresnel-roughness, detail normal,
    // height, footprint brush, plough brush.
    enum TEXTURE : uint8_t {
        TEXTURE_DIFFUSE,
        TEXTURE_NONE,
        TEXTURE_SPECULAR,
        TEXTURE_FRESNEL_ROUGHNESS,
        TEXTURE_DETAIL_NORMAL,
        TEXTURE_HEIGHT,
        TEXTURE_BRUSH_FOOTPRINT,
        TEXTURE_BRUSH_PLOW,
        TEXTURE_COUNT
    };
    static const char* const kTexturePaths[TEXTURE_COUNT];
    std::array<uint32_t, TEXTURE_COUNT> mTextureIds{};
    std::shared_ptr<Zarnik::CImmutableBuffer> mGridVertices;
    std::shared_ptr<Zarnik::CShader> mPressShader;
    std::shared_ptr<Zarnik::CConstantBuffer> mPressConstants;
    std::shared_ptr<Zarnik::CShader> mNormalShader;
    std::shared_ptr<Zarnik::CConstantBuffer> mNormalConstants;
    uint32_t mHeightSide = 512;
    std::shared_ptr<Zarnik::CRenderTarget> mHeightTargets[2];
    bool mbInitialised = false;
    uint8_t mCurrent = 0;
    std::shared_ptr<Zarnik::CRenderTarget> mPlowMask;
    bool mbMaskDirty = true;
    // Frames whose render pressed hits (counted for the tests and the benchmark).
    uint32_t mPressedFrames = 0;

private:
    // The press and normal programs, their constants and the three targets (constructor).
    void createResources();
    // The grid's vertex buffer over the size (start).
    void createGrid();

    uint32_t mPlowGridResets = 0;
};
