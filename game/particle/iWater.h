#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "math/Vector.h"
#include "particle/iEffectReceiver.h"

namespace Zarnik {
class CImmutableBuffer;
}

// A water surface: an effect receiver with a mesh of segments x segments vertices in its own
// x-z plane, its settings block (size, waves, alpha, textures, grid) and the values its owner
// feeds it each frame (shallowness, algae, the reflection pair). The mesh's vertices are built
// on the surface's first update after its size or grid changed. So far the waves, the height
// targets and the drawing come later: the draw is empty.
class iWater : public iEffectReceiver {
public:
    // Every water surface answers the same receiver kind.
    static constexpr uint32_t kReceiverKind = 0x25776C63u;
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
    using HitFilter = std::function<bool()>;

    // Registers with the game's effect manager (when there is one).
    iWater(Vx::Task* owner, HitFilter filter);
    // Leaves the effect manager's list first, so no hit reaches a surface being destroyed.
    ~iWater() override;

    // The GPU objects every water surface shares; made by the game effect manager's set-up and
    // released by its destructor. Nothing is shared yet.
    static void loadSharedResources() {}
    static void releaseSharedResources() {}

    uint32_t getTypeId() const override { return kReceiverKind; }
    Vx::Vec2 getSize() const override { return mSize; }
    // 0 flat, 1 bump, 2 sphere.
    virtual uint8_t getKind() const = 0;
    // 0 the flat drawing path; only the sphere draws its own way.
    virtual uint8_t getDrawKind() const { return 0; }
    // A surface that ignores its wave height draws with wave height 0.
    virtual bool ignoresWaveHeight() const { return false; }
    virtual uint32_t getVertexCount() const { return static_cast<uint32_t>(mSegments) * mSegments; }
    virtual uint32_t getIndexCount() const {
        const uint32_t n = mSegments > 0 ? mSegments - 1u : 0u;
        return 6u * n * n;
    }
    // Fills mVertices; the base builds nothing.
    virtual void buildVertices() {}

    // Builds the vertex buffer when the mesh is marked dirty.
    void updateA() override;
    void draw() override {}

    // The member `member` of a stage definition file (an array of settings objects, each read
    // in order); a member or key of the wrong JSON type is logged and skipped.
    void readJsonFile(const std::string& path, const char* member);
    void readJson(const picojson::object& object);
    // The world matrix at the position (no rotation) and its inverse.
    void updateMatrices();
    // The wave height the drawing uses.
    float getDrawnWaveHeight() const { return ignoresWaveHeight() ? 0.0f : mWaveHeight; }
    void setSize(const Vx::Vec2& size) {
        if (size.x != mSize.x || size.y != mSize.y) mbMeshDirty = true;
        mSize = size;
    }
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getVertexBuffer() const { return mVertexBuffer; }
    const std::vector<float>& getVertices() const { return mVertices; }

    Vx::Task* mpOwner;
    HitFilter mHitFilter;
    uint8_t mQuality = 1;
    uint8_t mDrawLayer = 3;
    uint16_t mDrawPriority = 4175;
    uint32_t mCameraMask = 0;
    float mWaveHeight = 1.0f;
    float mWaveSpeed = 0.4f;
    float mWaveDecay = 0.9f;
    uint8_t mWaveStep = 1;
    uint16_t mWaveResolution = 128;
    float mAlpha = 1.0f;
    std::array<uint32_t, TEXTURE_COUNT> mTextureIds{};
    uint8_t mSegments = 0;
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

    Vx::Vec2 mSize{500.0f, 500.0f};
    std::vector<float> mVertices;
    std::shared_ptr<Zarnik::CImmutableBuffer> mVertexBuffer;
};
