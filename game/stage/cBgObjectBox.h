#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/iBgObject.h"

// A stage box (type 2): an oriented box of 200 units a side before scaling, placed by the common
// transform. It collides, takes event hits through a 100-unit event box, answers ray tests in
// its rotated frame and draws as a grey box (a wire frame while it carries event components).
class cBgObjectBox : public iBgObject {
public:
    static constexpr float kHalfSize = 100.0f;
    // Box triangles and edges over the mesh-order corners.
    static const uint32_t kTriangles[36];
    static const uint32_t kEdges[24];
    static constexpr uint32_t kGrey = 0xFF808080u;

    cBgObjectBox() { mKind = KIND_BOX; }
    ~cBgObjectBox() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectBox(*this));
    }
    uint8_t getType() const override { return KIND_BOX; }
    Vx::Vec3 getHalfExtents() const override { return mScale * kHalfSize; }
    void drawDebug() override;
    bool hitTest(const Vx::Vec3& origin, const Vx::Vec3& direction, float range,
                 float* distance) const override;
    bool castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float length,
                 Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    void draw(uint8_t layer) override;
    void getCorners(Vx::Vec3 (&corners)[8]) const override;
    void enumCollisionInternal(std::vector<Vx::Vec3>& vertices, std::vector<uint32_t>* triangles,
                               std::vector<uint32_t>* edges) const override;
    bool addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const override;
    std::unique_ptr<cEventObject> createEventVolume() override;

    // The stage-object drawing set-up of kinds without a material: depth state 3 with the
    // current stencil reference, rasterizer state 2, the primitive shader with the camera's
    // matrix and a white colour.
    static void setupDefaultDraw();

protected:
    cBgObjectBox(const cBgObjectBox& other) = default;
};
