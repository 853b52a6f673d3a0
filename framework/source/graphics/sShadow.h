#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <picojson.h>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Singleton.h"

namespace Zarnik {
class CDepthTarget;
class CDepthTargetData;
class CRasterizerState;
}  // namespace Zarnik

namespace Vx {

// The sun's shadows: four cascades fitted around slices of the shadow camera's view range
// every frame, drawn by the renderer's shadow pass into the slices of one depth array that
// the lit shaders sample as a whole. Main thread only.
class sShadow : public Singleton, public GlobalInstance<sShadow> {
public:
    static constexpr uint8_t kCascadeCount = 4;

    struct CASCADE_T {
        uint8_t mIndex = 255;
        // The cascade's slice of the array: the shadow pass draws into it.
        std::shared_ptr<Zarnik::CDepthTarget> mpDepth;
        float mNear = 0.0f;
        float mFar = 0.0f;
        // Light view x orthographic projection, the depth bias added.
        Matrix mLightViewProjection;
        // The light view-projection followed by clip x, y to texture u, v.
        Matrix mShadowTexture;
        // (far, next near, 1 / (far - next near), -next near / (far - next near)); the
        // last cascade has none.
        Vec4 mBlend;
        // The faces of the cascade's box in world space, normals inward.
        Vec4 mPlanes[6];
    };

    sShadow() = default;
    ~sShadow() override;

    // Non-zero sizes make the depth array of four slices, a depth target per slice and a
    // readable view of the whole array; a zero size releases them, which turns shadows off.
    void createTargets(uint16_t width, uint16_t height);
    // The array's size; 0 while there is none.
    uint32_t getWidth() const;
    uint32_t getHeight() const;
    const std::shared_ptr<Zarnik::CDepthTargetData>& getDepthArray() const { return mpDepthArray; }
    const std::shared_ptr<Zarnik::CDepthTarget>& getShadowMap() const { return mpShadowMap; }

    // Switched on, a shadow quality above off in the configuration, and cascades made.
    bool isActive() const;
    bool isEnabled() const { return mbEnable; }
    size_t getCascadeCount() const { return mCascades.size(); }
    const CASCADE_T& getCascade(uint8_t index) const { return mCascades[index]; }

    // The frame's fit for the camera of the shadow camera id, while active.
    void update();
    // The fit itself, from the shadow camera's view and projection.
    void fit(const Matrix& view, const Matrix& projection);
    // Bit i set when the box reaches cascade i (tested against the last fit's planes).
    uint8_t cullBox(const Vec3& boxMin, const Vec3& boxMax) const;
    // Binds the whole array with its comparison sampler at the shadow-map pixel slot;
    // nothing without an array.
    void bindShadowMap() const;
    // The "Shadow" member: an array holding one object of the cascade settings. A member of
    // another shape is logged with the JSON error and every field is kept.
    void readJson(const picojson::object& object);

    // The shadow pass's rasterizer set (solid fill, the slope bias), made on first use and
    // made again once the slope bias has changed.
    const Zarnik::CRasterizerState* getRasterizerState();

    // A cascade's light view-projection (the identity for a cascade that does not exist).
    const Matrix& getLightViewProjection(uint8_t cascade) const {
        return cascade < mCascades.size() ? mCascades[cascade].mLightViewProjection : Matrix::identity;
    }

    std::vector<CASCADE_T> mCascades;
    uint8_t mCurrentCascade = 0;
    // The third column of the shadow camera's view matrix.
    Vec4 mDepthColumn;
    Vec2 mOffsets2x2[4];
    Vec2 mOffsets3x3[9];
    uint8_t mShadowMapSlot = 5;
    bool mbEnable = true;
    uint8_t mCameraId = 0;
    // The direction the light travels.
    Vec3 mLightDirection{0.0f, -1.0f, 0.0f};
    // Set by whoever turns the light (the stage's scene each time it applies a row).
    bool mbLightChanged = false;
    float mLightBackward = 3000.0f;
    bool mbStableRotation = false;
    float mNear = 100.0f;
    float mFar = 10000.0f;
    float mDivisionLambda = 0.0f;
    float mInterpolate = 0.1f;
    float mDepthBias = 1.0f;
    float mSlopeScaledDepthBias = 1.5f;
    // The debug display of the depth target (shown while set).
    uint8_t mbDepthTargetDisp = 0;

private:
    void fitCascade(CASCADE_T& cascade, const Matrix& view, const Matrix& projection, float size) const;

    std::shared_ptr<Zarnik::CDepthTargetData> mpDepthArray;
    std::shared_ptr<Zarnik::CDepthTarget> mpShadowMap;
    std::shared_ptr<Zarnik::CRasterizerState> mpRasterizerState;
    // The slope bias the rasterizer set was made with.
    float mBuiltSlopeBias = 1.5f;
};

}  // namespace Vx
