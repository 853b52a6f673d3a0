#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include <picojson.h>

#include "math/Vector.h"
#include "system/Task.h"

class tBg;
namespace Zarnik {
class CConstantBuffer;
class CImmutableBuffer;
class CInputLayoutData;
class CShader;
class CViewBase;
}  // namespace Zarnik

// An endless-looking sea: a flat 10 x 10 grid, 10000 units a cell, that follows the camera in
// depth by whole cells so its texture coordinates stay continuous, lit by the scene with two
// scrolling normal maps, an environment sphere and a flicker.
class tSea : public Vx::Task {
public:
    static constexpr uint32_t kGridSide = 10;
    static constexpr uint32_t kVertexCount = kGridSide * kGridSide;
    static constexpr uint32_t kIndexCount = 486;
    static constexpr uint32_t kVertexFloats = 9;
    static constexpr uint32_t kConstantBytes = 48;
    static constexpr float kCellSize = 10000.0f;
    static constexpr float kHalfExtent = 45000.0f;
    static constexpr uint16_t kDrawPriority = 4208;
    static constexpr uint8_t kDrawLayer = 2;
    static constexpr int32_t kBlendVariant = 2;
    static constexpr uint32_t kConstantSlot = 1;

    struct NORMAL_LAYER_T {
        float mRepeat = 10.0f;
        Vx::Vec2 mSpeed{1.0f, 1.0f};
        Vx::Vec2 mOffset{0.0f, 0.0f};
        float mAlpha = 1.0f;
    };

    explicit tSea(tBg* owner);
    ~tSea() override;

    void updateA() override;
    void draw() override;
    virtual void drawCallback();

    // Takes the keys of the definition's "Sea" block.
    void readJson(const picojson::object& block);

    // The grid's triangles: two per cell, rows then columns ascending.
    static const std::array<uint16_t, kIndexCount>& getIndices();
    // Position, two normal-layer coordinates and the flicker coordinates: nine floats.
    static const Zarnik::CInputLayoutData& getVertexFormats();
    // The depth left after whole cells are taken off the look-at depth, and the cells taken.
    static void followCamera(float lookAtZ, float& zr, int32_t& cells);
    // The 100 vertices for a camera looking at the point.
    void fillVertices(const Vx::Vec3& lookAt, float* out) const;
    // The 48-byte block; the last float is left as it is.
    void fillConstants(float* out) const;

    tBg* mpOwner;
    uint8_t mbEnabled = 1;
    uint16_t mDrawPriority = kDrawPriority;
    NORMAL_LAYER_T mNormals[2];
    float mAmbient = 0.2f;
    float mReflection = 1.0f;
    Vx::Vec3 mDiffuse{1.0f, 1.0f, 1.0f};
    float mSpecular = 1.0f;
    float mSpecularPower = 3.0f;
    float mFresnelBias = 0.04f;
    float mFlickerSpeed = 1.0f;
    float mFlickerCycle = 300.0f;
    float mFlickerAmplitude = 0.02f;
    float mHeight = 0.0f;
    float mFlickerPhase = 0.0f;
    std::shared_ptr<Zarnik::CShader> mShader;
    const Zarnik::CViewBase* mpNormalMaps[2] = {nullptr, nullptr};
    const Zarnik::CViewBase* mpEnvSphere = nullptr;

    const std::shared_ptr<Zarnik::CImmutableBuffer>& getIndexBuffer() const { return mIndexBuffer; }
    const std::shared_ptr<Zarnik::CConstantBuffer>& getConstants() const { return mConstants; }

private:
    static void drawEntry(void* object);

    std::shared_ptr<Zarnik::CImmutableBuffer> mIndexBuffer;
    std::shared_ptr<Zarnik::CConstantBuffer> mConstants;
};
