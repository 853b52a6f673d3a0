#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "math/Vector.h"
#include "particle/cWaterMaterial.h"
#include "particle/iEffectReceiver.h"
#include "system/Hash.h"

namespace Zarnik {
class CImmutableBuffer;
class CRenderTarget;
}  // namespace Zarnik

// A water surface: an effect receiver with a mesh, a water material, its settings block
// (size, waves, alpha, textures, grid) and three height targets in which a damped wave
// equation runs on the GPU. Hits it takes are pressed into the height field at the next draw
// and spread as rings; the surface draws displaced and shaded by those heights with one of
// the shared surface programs, chosen by the features it uses.
class iWater : public iEffectReceiver {
public:
    // The receiver type id of every water surface; a hit of this kind addresses water alone.
    static constexpr uint32_t kTypeId = Vx::hashStringConst("iWater");
    enum TEXTURE : uint8_t {
        TEXTURE_ENV,
        TEXTURE_ENV2,
        TEXTURE_MASK,
        TEXTURE_ALGA_DIFFUSE,
        TEXTURE_ALGA_NORMAL,
        TEXTURE_ALGA_ROUGHNESS,
        TEXTURE_ALGA_MASK,
        TEXTURE_COUNT
    };
    // The feature bits of the surface program table.
    enum FLAG : uint32_t {
        FLAG_PLANAR = 0x01,
        FLAG_POINT_LIGHT = 0x02,
        FLAG_SHADOW = 0x04,
        FLAG_MASK = 0x08,
        FLAG_DUAL_ENV = 0x10,
        FLAG_SSR = 0x20,
        FLAG_ALGA = 0x40,
        FLAG_SPHERE = 0x80,
    };
    static constexpr uint32_t kSurfaceProgramCount = 30;
    struct SURFACE_PROGRAM_T {
        uint32_t mFlags;
        const char* mPath;
    };
    static const SURFACE_PROGRAM_T kSurfacePrograms[kSurfaceProgramCount];
    static constexpr const char* kWavePath = "Shader/Other/Obj_WaterWave.zkshd";
    static constexpr const char* kWaveDampeningPath = "Shader/Other/Obj_WaterWave_Dampening.zkshd";
    static constexpr const char* kPressPath = "Shader/Other/Obj_HeightPress.zkshd";
    static constexpr uint8_t kMaxStepsPerFrame = 16;
    static constexpr uint8_t kHeightTargetCount = 3;
    static constexpr uint32_t kWaterBlockBytes = 208;
    static constexpr uint32_t kWaveBlockBytes = 64;
    static constexpr uint16_t kSpherePriority = 4152;
    // The grid vertex: x, z in the surface plane and u, v.
    static constexpr uint32_t kGridVertexFloats = 4;
    // The sphere vertex: position, normal, tangent, binormal and u, v.
    static constexpr uint32_t kSphereVertexFloats = 14;

    using HitFilter = std::function<bool()>;

    // Registers with the game's effect manager (when there is one).
    iWater(Vx::Task* owner, HitFilter filter);
    // A surface with the source's settings, material, textures, grid and world matrix; the
    // rest as constructed, no owner.
    iWater(const iWater& source, HitFilter filter);
    // Leaves the effect manager's list first, so no hit reaches a surface being destroyed.
    ~iWater() override;
    iWater& operator=(const iWater&) = delete;

    // The programs and constant blocks every water surface shares; made by the game effect
    // manager's set-up and released by its destructor.
    static void loadSharedResources();
    static void releaseSharedResources();
    static bool hasSharedResources();
    // The table index of a feature word, or -1 when no program has exactly those features.
    static int32_t findSurfaceProgram(uint32_t flags);

    // A new surface of the same kind with the settings of this one and an empty filter; null
    // for a kind without a class.
    std::unique_ptr<iWater> clone() const;
    void setOwner(Vx::Task* owner, HitFilter filter) {
        mpOwner = owner;
        mHitFilter = std::move(filter);
    }

    uint32_t getTypeId() const override { return kTypeId; }
    bool acceptsHit(const EFFECT_HIT_T& hit) const override;
    float getKindFactor(uint32_t kind) const override;
    Vx::Vec2 getSize() const override { return mSize; }
    // 0 flat, 1 bump, 2 sphere.
    virtual uint8_t getKind() const = 0;
    virtual bool isSphere() const { return false; }
    virtual bool isOutsideView() const;
    // A flat-only surface draws with wave height 0.
    virtual bool isFlatOnly() const { return false; }
    virtual uint32_t getVertexCount() const { return static_cast<uint32_t>(mSegments) * mSegments; }
    virtual uint32_t getIndexCount() const {
        const uint32_t n = mSegments > 0 ? mSegments - 1u : 0u;
        return 6u * n * n;
    }
    // Fills mVertices; the base builds nothing.
    virtual void buildVertices() {}
    // Fills mIndices: the grid's two triangles per cell.
    virtual void buildIndices();

    // Counts, height targets and indices.
    void start() override;
    // Mesh and seed ripples at the first update; game time, random ripples, culling and the
    // wave steps of this frame.
    void updateA() override;
    // One draw entry when the surface takes hits (enabled, in view, visible).
    void draw() override;
    // The task's delta times the running game clock's scale.
    float getDeltaTime() override;

    // A ripple of kind 2 at a random point; forced ripples skip the acceptance test.
    void randomRipple(bool force);

    // The member of a stage definition file (an array of settings objects, each read in
    // order); a member or key of the wrong JSON type is logged and skipped.
    void readJsonFile(const std::string& path, const char* member);
    // The first settings object of the member's array.
    void readJson(const picojson::object& parent, const char* member);
    // One settings object.
    void readJson(const picojson::object& object);
    // The block under the member name: "Material" first, the keys that differ from their
    // defaults, "mSize" last.
    void writeJson(std::string& out, const char* member) const;

    // The world matrix at the position (no rotation) and its inverse.
    void updateMatrices();
    void setWorldMatrix(const Vx::Matrix& world);
    // The wave height the drawing uses.
    float getDrawnWaveHeight() const { return isFlatOnly() ? 0.0f : mWaveHeight; }
    void setSize(const Vx::Vec2& size) {
        if (size.x != mSize.x || size.y != mSize.y) mbMeshDirty = true;
        mSize = size;
    }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getVertexBuffer() const { return mVertexBuffer; }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getIndexBuffer() const { return mIndexBuffer; }
    const std::vector<float>& getVertices() const { return mVertices; }
    const std::vector<uint16_t>& getIndices() const { return mIndices; }
    Zarnik::CRenderTarget* getHeightTarget(uint8_t index) const {
        return mHeightTargets[index % kHeightTargetCount].get();
    }
    // The target the surface draws with: the one the last wave step wrote.
    Zarnik::CRenderTarget* getDrawnHeightTarget() const { return getHeightTarget(mStepCounter); }
    uint8_t getStepsThisFrame() const { return mStepsThisFrame; }
    uint8_t getStepCounter() const { return mStepCounter; }
    bool areTargetsCleared() const { return mbTargetsCleared != 0; }
    uint32_t getStoredVertexCount() const { return mVertexCount; }
    uint32_t getStoredIndexCount() const { return mIndexCount; }

    // The draw callback: the wave steps, then the surface.
    static void drawJob(void* object);
    // The wave steps of this frame, with this frame's hits pressed into the first one's output.
    void simulate();
    // The feature word of this draw, or 0 when the table has no program for it; fills the
    // texture views to bind.
    uint32_t drawSurface();
    // The wave block's 16 floats for this surface.
    void fillWaveBlock(float (&out)[kWaveBlockBytes / 4]) const;
    // The surface block's 52 floats for the projection (the two unused floats are left).
    void fillWaterBlock(float (&out)[kWaterBlockBytes / 4], const Vx::Matrix& projection) const;
    // The feature word for the given lookups (the same rules drawSurface follows).
    struct FEATURES_T {
        bool mbEnv2 = false;
        bool mbEnv2SameAsEnv = false;
        bool mbMask = false;
        bool mbAlgaMask = false;
        bool mbPointLight = false;
    };
    uint32_t computeFlags(const FEATURES_T& features, bool* env2Replaces = nullptr) const;
    // Whether the alga textures are looked up (mask offset -0.99999 or more).
    bool usesAlga() const { return mMaterial.mAlgaMaskOffset >= -0.99999f; }

    Vx::Task* mpOwner;
    HitFilter mHitFilter;
    uint8_t mQuality = 1;
    uint8_t mDrawLayer = 3;
    uint16_t mDrawPriority = 4175;
    uint32_t mCameraMask = 0;
    uint8_t mbCulled = 0;
    float mWaveHeight = 1.0f;
    float mWaveSpeed = 0.4f;
    float mWaveDecay = 0.9f;
    // Wave steps per frame of the target rate.
    uint8_t mWaveStep = 1;
    cWaterMaterial mMaterial;
    float mAlpha = 1.0f;
    std::array<uint32_t, TEXTURE_COUNT> mTextureIds{};
    uint32_t mWholeSeconds = 0;
    // Kept in double: a float remainder drifts within a second far enough to move a step from
    // one frame to the next at a steady rate.
    double mSecondFraction = 0.0;
    float mRippleTimer = 60.0f;
    uint8_t mSegments = 0;
    uint16_t mWaveResolution = 128;
    bool mbMeshDirty = true;

    // Per frame from the owner.
    Vx::Vec3 mPosition;
    bool mbVisible = true;
    float mShallow = 0.0f;
    float mAlgae = 0.0f;
    std::array<uint32_t, 2> mReflectionTextures{};
    float mReflectionBlend = 0.0f;

protected:
    // Whether the settings' "mSegment" changes the grid (a surface of a fixed grid says no).
    virtual bool takesSegments() const { return true; }
    // The grid's vertices for n = segments (the flat quad is the grid of 2).
    void buildGrid(uint32_t n);
    // The fewest segments a mesh of this kind can be built from.
    uint8_t minimumSegments() const { return isSphere() ? 3 : 2; }

    Vx::Vec2 mSize{500.0f, 500.0f};
    std::vector<float> mVertices;
    std::vector<uint16_t> mIndices;
    uint32_t mVertexCount = 0;
    uint32_t mIndexCount = 0;
    std::shared_ptr<Zarnik::CImmutableBuffer> mVertexBuffer;
    std::shared_ptr<Zarnik::CImmutableBuffer> mIndexBuffer;
    std::array<std::shared_ptr<Zarnik::CRenderTarget>, kHeightTargetCount> mHeightTargets;
    uint8_t mbTargetsCleared = 0;
    uint8_t mStepCounter = 0;
    int32_t mLastTick = 0;
    uint8_t mStepsThisFrame = 0;

private:
    void createHeightTargets();
    void resizeHeightTargets();
};
