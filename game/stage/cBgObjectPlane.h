#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/cBoWater.h"
#include "stage/iBgObject.h"

// A flat square stage object, 200 units a side before scaling, in its local x-z plane (type 1).
// It collides as two triangles whose +x or -x side may reach out without end
// ("mCollisionInf"), serves as an event plane, an occluder quad or a zone marker (a pulsing
// purple quad) and may carry a water surface, which then draws instead of it.
class cBgObjectPlane : public iBgObject {
public:
    static constexpr float kHalfSize = 100.0f;
    // How far an endless side is pushed out.
    static constexpr float kEndlessReach = 100000.0f;
    // mCollisionInf bit 0: the sides follow the scroll-limit attributes; bits 1 to 4 name
    // sides one by one (+x, -x, then the two others, which cannot be endless).
    static constexpr uint8_t COLLISION_INF_SCROLL_LIMITS = 0x01;
    static constexpr uint8_t COLLISION_INF_PLUS_X = 0x02;
    static constexpr uint8_t COLLISION_INF_MINUS_X = 0x04;
    static constexpr uint8_t COLLISION_INF_UP = 0x08;
    static constexpr uint8_t COLLISION_INF_DOWN = 0x10;
    static constexpr uint32_t kGrey = 0xFF808080u;

    cBgObjectPlane() { mKind = KIND_PLANE; }
    explicit cBgObjectPlane(std::string name) : iBgObject(std::move(name)) { mKind = KIND_PLANE; }
    ~cBgObjectPlane() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectPlane(*this));
    }
    uint8_t getType() const override { return KIND_PLANE; }
    bool isPlanar() const override { return true; }
    // The water follows every change of the transform.
    void updateTransform() override;
    Vx::Vec3 getHalfExtents() const override { return {mScale.x * kHalfSize, 0.0f, mScale.z * kHalfSize}; }
    void drawDebug() override;
    bool hitTest(const Vx::Vec3& origin, const Vx::Vec3& direction, float range,
                 float* distance) const override;
    bool castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float length,
                 Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    bool castRayQuery(const Vx::Vec3& origin, const Vx::Vec3& direction, float length, uint8_t flags,
                      Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    bool getPlaneCorners(Vx::Vec3 (&corners)[4]) const override;
    void readJson(const picojson::object& element, const std::vector<std::string>& models,
                  const std::string& file = {}) override;
    void writeJson(std::string& out, const std::vector<std::string>& models) override;
    void draw(uint8_t layer) override;
    void updateGeometry() override;
    void getCorners(Vx::Vec3 (&corners)[8]) const override;
    Vx::Aabb getAabb() const override;
    void enumCollisionInternal(std::vector<Vx::Vec3>& vertices, std::vector<uint32_t>* triangles,
                               std::vector<uint32_t>* edges) const override;
    bool addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const override;
    std::unique_ptr<cEventObject> createEventVolume() override;

    // Which sides reach out without end: bit 0 +x, bit 1 -x, bits 2 and 3 the other two.
    uint8_t getInfiniteSides() const;
    // Draw group of the renderer's layers: whether this plane draws in the opaque layers.
    bool isOpaque() const;
    bool isZone() const { return (mAttribute & (ATTR_BG_MAT | ATTR_OCCLUDER)) != 0; }
    // The zone pulse (0..1) of the application's accumulated frame time, and the alphas of
    // the zone's fill and outline it gives.
    static float zonePulse();
    static uint8_t zoneFillAlpha(float pulse) { return static_cast<uint8_t>(pulse * 64.0f + 16.0f); }
    static uint8_t zoneOutlineAlpha(float pulse) { return static_cast<uint8_t>(pulse * 127.0f + 128.0f); }

    // World positions of the local corners (-100, 0, 100), (100, 0, 100), (100, 0, -100) and
    // (-100, 0, -100), as the last transform left them.
    Vx::Vec3 mPlaneCorners[4];
    uint8_t mCollisionInf = 0;
    cBoWater mWater{this};

protected:
    cBgObjectPlane(const cBgObjectPlane& other) : iBgObject(other), mCollisionInf(other.mCollisionInf) {
        for (int i = 0; i < 4; ++i) mPlaneCorners[i] = other.mPlaneCorners[i];
        mWater.copyFrom(other.mWater);
    }

private:
    bool castRayAny(const Vx::Vec3& origin, const Vx::Vec3& direction, float length, bool inactive,
                    Vx::cResourceCollisionGrid::RAY_RESULT_T& result);
};

// The flat-colour vertex (format 4) the plane, sphere and box kinds draw with: position, then
// the colour's bytes R, G, B, A.
struct BG_COLOR_VERTEX_T {
    float x, y, z;
    uint8_t rgba[4];
    static BG_COLOR_VERTEX_T make(const Vx::Vec3& p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        return {p.x, p.y, p.z, {r, g, b, a}};
    }
};
static_assert(sizeof(BG_COLOR_VERTEX_T) == 16);

// The default drawing set-up of stage objects without a material, as the box has it, with the
// plane and sphere variants: depth state 0 for zones, rasterizer state 0 for spheres and
// alpha blending for translucent shapes.
void setupBgObjectDraw(uint8_t depthState, uint8_t rasterizerState, bool translucent);
