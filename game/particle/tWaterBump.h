#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "particle/iWater.h"

namespace Zarnik {
class CRenderTarget;
}

// The bump water surface: a small pool of water (a tub, a basin) whose owner stirs it and
// drops things into it. So far it keeps what its owner gives it (world matrix, diffuse colour,
// fresnel alpha range, environment and mask textures), records the disturbances it is asked
// for, and offers a current height map that stays flat: the waves and the drawing come later.
class tWaterBump : public iWater {
public:
    static constexpr uint8_t kHeightMapCount = 3;
    // Side of the flat height maps, texels.
    static constexpr int32_t kFlatMapSide = 4;
    // The most disturbances kept; older ones leave first.
    static constexpr size_t kMaxDisturbances = 1024;

    // One disturbance: kind (1 a stir wake, 3 a drop), three values whose meaning is the
    // kind's, a flag byte, at a point (x, z) of the surface's unit square.
    struct DISTURBANCE_T {
        uint32_t mKind = 0;
        float mValues[3] = {0.0f, 0.0f, 0.0f};
        uint8_t mFlag = 0;
        float mX = 0.0f;
        float mZ = 0.0f;
    };

    // A surface made for a parent task; it lives in the parent's task list.
    explicit tWaterBump(Vx::Task* parent);
    ~tWaterBump() override;

    uint8_t getKind() const override { return 1; }
    // Turns to the next height map.
    void updateA() override;

    void setEnvironmentTexture(const std::string& path);
    void setMaskTexture(const std::string& path);
    void setWorldMatrix(const Vx::Matrix& world);
    // Records the disturbance; any thread may call it.
    void addDisturbance(uint32_t kind, float a, float b, float c, uint8_t flag, float x, float z);
    // The recorded disturbances, oldest first, taken out.
    std::vector<DISTURBANCE_T> takeDisturbances();
    std::vector<DISTURBANCE_T> getDisturbances() const;
    // The height map in use this frame, made flat on first use; null without a GPU context.
    // Draw phase (main thread).
    Zarnik::CRenderTarget* getCurrentHeightMap();
    uint8_t getHeightMapIndex() const { return mHeightIndex; }

    Vx::Vec4 mDiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The fresnel alpha's (min, max).
    Vx::Vec2 mFresnelRangeAlpha{0.0f, 1.0f};

private:
    std::vector<DISTURBANCE_T> mDisturbances;
    std::array<std::shared_ptr<Zarnik::CRenderTarget>, kHeightMapCount> mHeightMaps;
    uint8_t mHeightIndex = 0;
};
