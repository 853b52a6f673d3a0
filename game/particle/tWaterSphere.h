#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "particle/iWater.h"

// A ball of water: a sphere of segments rings and columns whose poles sit at half its height,
// drawn displaced along its normals. Hits land by their angle around the vertical axis.
class tWaterSphere : public iWater {
public:
    tWaterSphere(Vx::Task* owner, HitFilter filter);
    tWaterSphere(const iWater& source, HitFilter filter);

    uint8_t getKind() const override { return 2; }
    bool isSphere() const override { return true; }
    uint32_t getVertexCount() const override {
        const uint32_t n = mSegments;
        return n >= 3 ? n * (n - 2) + 2 : 0;
    }
    uint32_t getIndexCount() const override {
        const uint32_t n = mSegments;
        return n >= 3 ? 6 * (n - 1) * (n - 2) : 0;
    }
    // Poles and rings with normals, tangents and binormals averaged over the four faces around
    // each vertex.
    void buildVertices() override;
    void buildIndices() override;

    // The tangent of the triangle (s, r, q) from positions and texture coordinates; false when
    // the triangle gives none.
    struct CORNER_T {
        Vx::Vec3 mPosition;
        float mU;
        float mV;
    };
    static bool computeTangent(const CORNER_T& s, const CORNER_T& r, const CORNER_T& q, Vx::Vec3& tangent);
};
