#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "collision/Aabb.h"
#include "math/cRangeValue.h"
#include "stage/iBgObject.h"

namespace Zarnik {
class CImmutableBuffer;
}

// A textured ribbon along control points (type 5): roads, streams and similar bands. The strip
// follows a Catmull-Rom curve through the points, mSegment samples a span counting both ends,
// and fades out at both ends. It is rebuilt into one immutable vertex buffer whenever the
// transform changes (at load and after every move, from whichever job moved it); the old
// buffer is released on the main thread. Each frame a path may push effect receivers (water)
// at its first and last point.
class cBgObjectPath : public iBgObject {
public:
    static constexpr uint8_t PATH_FLAG_UV_U_FIX = 0x01;
    static constexpr const char* kPathFlagNames[1] = {"UvUFix"};
    // The effect-hit kind of the begin and end pushes.
    static constexpr uint32_t kForceKind = 0x25776C63u;
    static constexpr float kForceMargin = 100.0f;
    static constexpr int32_t kVertexFormat = 15;

    struct POINT_T {
        Vx::Vec3 mPosition;  // local
        Vx::Vec3 mNormal{0.0f, 1.0f, 0.0f};
        uint32_t mColor = 0xFFFFFFFFu;  // 0xAARRGGBB
        float mWidth = 1.0f;
        float mTexcoord = 1.0f;
    };
    // The strip's vertex (format 15), world space.
    struct VERTEX_T {
        float mPosition[3];
        float mNormal[3];
        float mSide[3];
        float mCross[3];    // normalised side x normal
        uint8_t mColor[4];  // R, G, B, A
        float mU;
        float mV;
    };

    cBgObjectPath();
    ~cBgObjectPath() override;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectPath(*this));
    }
    uint8_t getType() const override { return KIND_PATH; }
    void update() override;
    Vx::Vec3 getLocalCenter() const override;
    Vx::Vec3 getHalfExtents() const override { return mBoundsHalf; }
    void drawDebug() override;
    bool hitTest(const Vx::Vec3& origin, const Vx::Vec3& direction, float range,
                 float* distance) const override;
    bool castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float length,
                 Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    bool castRayQuery(const Vx::Vec3& origin, const Vx::Vec3& direction, float length, uint8_t flags,
                      Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    bool isPlanar() const override { return true; }
    void readJson(const picojson::object& element, const std::vector<std::string>& models,
                  const std::string& file = {}) override;
    void writeJson(std::string& out, const std::vector<std::string>& models) override;
    void draw(uint8_t layer) override;
    void updateGeometry() override { rebuildMesh(); }
    void getCorners(Vx::Vec3 (&corners)[8]) const override;
    Vx::Aabb getAabb() const override { return mStripBox; }

    // Vertices of a strip of that many samples a span over that many points; 0 (with a
    // warning) when the segment count is below 1 or the count would not fit 16 bits.
    static uint32_t stripVertexCount(int32_t segment, size_t points);
    // The strip's vertices for the current points and world matrix; empty below two points or
    // outside the supported counts.
    void buildStrip(std::vector<VERTEX_T>& out) const;
    // Strip, buffer, bounds and end point from the points and the world matrix.
    void rebuildMesh();
    // Curve samples at a fractional point index.
    Vx::Vec3 getPathPosition(float t) const;
    float getPathWidth(float t) const;
    // World corners of the hit quads, two a point.
    std::vector<Vx::Vec3> buildHitQuads() const;
    // The two points of a new path, which the writer leaves out.
    bool hasDefaultPoints() const;
    // The begin and end pushes of this frame (update calls it).
    void applyForces();

    std::shared_ptr<Zarnik::CImmutableBuffer> getVertexBuffer() const;
    uint16_t getVertexCount() const;
    const Vx::Vec3& getEndPoint() const { return mEndPoint; }
    const Vx::Vec3& getBoundsCentre() const { return mBoundsCentre; }

    uint8_t mPathFlag = 0;
    int8_t mSegment = 16;
    float mWidth = 100.0f;
    Vx::Vec2 mUvOffset{0.0f, 0.0f};
    Vx::Vec2 mUvRepeat{1.0f, 1.0f};
    Vx::cRangeValue<float> mBeginForce;
    Vx::cRangeValue<float> mEndForce;
    std::vector<POINT_T> mPoints;

protected:
    // Every setting and point; the copy makes its own strip at its first transform update.
    cBgObjectPath(const cBgObjectPath& other);

private:
    // The first quad in point order the ray meets (one-sided), with its triangle.
    bool firstQuadHit(const Vx::Vec3& origin, const Vx::Vec3& direction, float nearer, float& distance,
                      Vx::Vec3 (&triangle)[3]) const;
    bool castRayAny(const Vx::Vec3& origin, const Vx::Vec3& direction, float length, bool inactive,
                    Vx::cResourceCollisionGrid::RAY_RESULT_T& result);

    // The buffer and its count are swapped by whichever job rebuilt the strip while the main
    // thread may be drawing the previous one.
    mutable std::mutex mBufferLock;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpVertexBuffer;
    uint16_t mVertexCount = 0;
    Vx::Vec3 mBoundsCentre;
    Vx::Vec3 mEndPoint;
    Vx::Vec3 mBoundsHalf;
    Vx::Aabb mStripBox;
};
static_assert(sizeof(cBgObjectPath::VERTEX_T) == 60);
