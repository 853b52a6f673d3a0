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

// The bump water surface: a grid of 64 x 64 vertices displaced by its wave heights (a tub, a
// basin, a pond). An owner that stirs it and drops things into it may also record those
// disturbances for its own use, and keeps its look (diffuse colour, fresnel alpha range).
class tWaterBump : public iWater {
public:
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

    static constexpr uint8_t kSegments = 64;

    tWaterBump(Vx::Task* owner, HitFilter filter);
    // A surface made for a parent task that lets every hit through.
    explicit tWaterBump(Vx::Task* parent);
    tWaterBump(const iWater& source, HitFilter filter);
    ~tWaterBump() override;

    uint8_t getKind() const override { return 1; }
    // The grid of segments x segments vertices over the size.
    void buildVertices() override { buildGrid(mSegments); }

    void setEnvironmentTexture(const std::string& path);
    void setMaskTexture(const std::string& path);
    // Records the disturbance and offers it to the waves as a local hit: the three values are
    // the hit's size, strength and angle, the flag its force byte, and (x, z) in -0.5..0.5
    // spans the surface. Any thread may call it.
    void addDisturbance(uint32_t kind, float a, float b, float c, uint8_t flag, float x, float z);
    // The recorded disturbances, oldest first, taken out.
    std::vector<DISTURBANCE_T> takeDisturbances();
    std::vector<DISTURBANCE_T> getDisturbances() const;
    // The height target the surface draws with; before the surface has its targets, a small
    // flat map made on first use. Null without a GPU context. Draw phase (main thread).
    Zarnik::CRenderTarget* getCurrentHeightMap();

    Vx::Vec4 mDiffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    // The fresnel alpha's (min, max).
    Vx::Vec2 mFresnelRangeAlpha{0.0f, 1.0f};

private:
    std::vector<DISTURBANCE_T> mDisturbances;
    std::shared_ptr<Zarnik::CRenderTarget> mFlatMap;
};
