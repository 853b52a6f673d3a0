#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "math/cRangeValue.h"
#include "system/Task.h"

namespace Zarnik {
class CRenderTarget;
class CImmutableBuffer;
}  // namespace Zarnik

namespace Vx {

// A viewport in render pixels with its depth range.
class cViewport {
public:
    virtual ~cViewport() = default;

    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mMinDepth = 0.0f;
    float mMaxDepth = 1.0f;
};

// The up vector for a unit view direction turned by twist degrees about it. A view straight
// up or down takes its up from the x side.
Vec3 calcCameraUp(const Vec3& direction, float twistDeg);

// Frustum planes (normal xyz, distance w; normals inward) in the order top, bottom, left,
// right, near, far, from the viewport box unprojected through view and projection.
void calcFrustumPlanes(Vec4 planes[6], const Matrix& view, const Matrix& projection,
                       const cViewport& viewport);
// The same planes from the eight box corners: near top-left, near top-right, near
// bottom-left, near bottom-right, then the far four in that order.
void planesFromCorners(Vec4 planes[6], const Vec3 corners[8]);
// The plane through three points (normal xyz of unit length, distance w): the normal is
// (b - a) x (c - a), so a, b, c turning clockwise seen from the normal's side in this
// left-handed space. Points on one line give a zero plane.
Vec4 planeFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);
// Whether some part of the segment a -> b lies inside the four side planes (top, bottom,
// left, right); near and far are not tested.
bool clipSegmentToSides(const Vec4 planes[6], const Vec3& a, const Vec3& b);

// The world matrix node x parent turned towards the active camera: mode 0 as it is, mode 1
// facing the camera with its up, mode 2 turning about the world's y axis only. The node's
// scale is kept.
void calcBillboardMatrix(Matrix* out, const Matrix& parent, const Matrix& node, uint8_t mode);

// One framework camera: eye, target, twist and field of view, the viewport, the matrices and
// frustum planes derived from them, a shake, an optional render target of its own that the
// renderer composites onto the scene, and the developer's mouse-driven free camera.
// Registered in sCamera from construction to destruction; a camera whose id is taken
// replaces the older one.
class tCamera : public Task {
public:
    enum Flag : uint16_t {
        FLAG_FREE = 0x01,           // the free camera always
        FLAG_FREE_PAUSED = 0x02,    // the free camera while the game is paused
        FLAG_KEEP_UPDATING = 0x04,  // moves on while paused
        FLAG_NO_LEFT_PAN = 0x08,    // no left-button pan in free-camera type 0
        FLAG_FREE_MOVED = 0x10,     // the free camera ran this frame
        FLAG_PLANES_VALID = 0x20,
        FLAG_VIEW_PROJECTION_VALID = 0x40,
    };
    enum TargetMode : uint8_t { TARGET_NONE = 0, TARGET_FIXED = 1, TARGET_VIEWPORT = 2 };

    static constexpr float kDefaultNear = 30.0f;
    static constexpr float kDefaultFar = 20000.0f;
    static constexpr Vec3 kDefaultPosition{0.0f, 200.0f, -500.0f};
    static constexpr float kDefaultFov = 40.0f;

    explicit tCamera(uint8_t id);
    ~tCamera() override;

    // The per-frame update: free camera or movement, path, shake, matrices, fade colour.
    void updateA() override;
    // The orbit marker of the free camera and the debug panel.
    void draw() override;

    // True from the move camera on; the debug panel then names the movement mode.
    virtual bool hasMoveMode() const { return false; }
    // Position, target, fov and twist take their defaults; up is derived; no shake.
    virtual void reset();
    virtual void setDefault(const Vec3& position, const Vec3& target, float fov, float twist);
    // updateView, then world and projection; both caches become stale.
    virtual void updateMatrices();
    virtual void updateMove(bool keepUpdating) { (void)keepUpdating; }
    virtual void updatePath() {}
    virtual void updateView();

    uint8_t getId() const { return mId; }
    uint32_t getCameraMask() const { return 1u << (mId % 32u); }

    uint16_t getFlags() const { return mFlags.load(std::memory_order_acquire); }
    void setFlags(uint16_t flags) { mFlags.store(flags, std::memory_order_release); }
    void addFlags(uint16_t bits) const { mFlags.fetch_or(bits, std::memory_order_acq_rel); }
    void clearFlags(uint16_t bits) {
        mFlags.fetch_and(static_cast<uint16_t>(~bits), std::memory_order_acq_rel);
    }

    // The stored up, or the one derived from direction and twist while it is NaN.
    Vec3 getUp() const;
    void setUp(const Vec3& up) { mUp = up; }
    // Unit vector from the eye to the target; +y when they coincide.
    Vec3 getDirection() const;
    Vec3 getRight() const;
    float getYaw() const;
    float getPitch() const;
    // This frame's mouse motion (dx, -dy, 0) times scale, turned into world space.
    Vec3 calcViewVector(float scale) const;

    const Matrix& getViewMatrix() const { return mView; }
    const Matrix& getWorldMatrix() const { return mWorld; }
    const Matrix& getProjectionMatrix() const { return mProjection; }
    // Built once after every updateMatrices, by whichever thread asks first.
    const Vec4* getFrustumPlanes() const {
        // The lock is only taken to build: culling runs per object from many threads.
        if ((getFlags() & FLAG_PLANES_VALID) == 0) buildFrustumPlanes();
        return mPlanes;
    }
    Matrix getViewProjectionMatrix() const;

    // frames time units from amplitude (along right, up, forward) down to 0. A smaller
    // summed amplitude than the running one is ignored, (0, 0, 0) included; otherwise
    // (0, 0, 0) stops the shake.
    void startShake(int32_t frames, const Vec3& amplitude, float curveParam);
    void stopShake();
    bool isShaking() const { return mShake.isActive(); }
    const cEasing<Vec3>& getShakeEasing() const { return mShake; }
    const Vec3& getShakeOffset() const { return mShakeOffset; }
    cEasing<float>& getShakeScale() { return mShakeScale; }

    // True when the sphere or box lies wholly outside one of the frustum planes.
    bool cullSphere(const Vec3& centre, float radius) const {
        const Vec4* planes = getFrustumPlanes();
        for (int i = 0; i < 6; ++i) {
            const Vec4& p = planes[i];
            if (p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w < -radius) return true;
        }
        return false;
    }
    bool cullBox(const Vec3& min, const Vec3& max) const;
    // Whether some part of the segment from a to b lies on the inner side (distance >= 0) of
    // every one of the count planes (a, b, c, d: a x + b y + c z + d), as getFrustumPlanes
    // gives them; the first four alone are the side planes.
    static bool segmentInFrustum(const Vec3& a, const Vec3& b, const Vec4* planes, uint32_t count);
    void getPlaneDistances(float out[6], const Vec3& centre, float radius) const;

    const cViewport& getViewport() const { return mViewport; }
    void setViewport(const cViewport& viewport) { mViewport = viewport; }
    // rect (x, y, width, height) in reference pixels; target mode 1 takes the packed size
    // (width | height << 16), mode 2 the viewport's size; a non-zero size makes the target.
    void setViewport(const Vec4& rect, uint8_t targetMode, uint32_t size);
    // Follows a change of the render height: the viewport scales by the ratio, the own target
    // takes its new size or goes.
    void fitViewport();
    float getRenderScale() const { return mRenderScale; }
    // width | height << 16 by the target mode; 0 without a target mode.
    uint32_t getTargetSize() const;
    uint8_t getTargetMode() const { return mTargetMode; }

    const std::shared_ptr<Zarnik::CRenderTarget>& getTarget() const { return mpTarget; }
    void setTarget(std::shared_ptr<Zarnik::CRenderTarget> target);
    // Four vertices (x, y, u, v) of vertex format 9: the own target over the viewport, in
    // clip space.
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getCompositeQuad() const { return mpQuad; }
    // 0xAARRGGBB; an alpha of 0 leaves the own target out of the composite.
    uint32_t getFadeColor() const { return mFadeColor.mCurrent.value; }
    void setFadeColor(uint32_t color) { mFadeColor.setValue(Color(color)); }
    cEasing<Color>& getFadeColorEasing() { return mFadeColor; }

    // The renderer draws with this camera: its own target is bound and, once for a frame
    // number, cleared.
    void activate(uint32_t frame);

    void updateShake();
    void updateFreeCamera();
    void dolly(float amount);
    void pan(float dx, float dy);
    void orbit(float yawDeg, float pitchDeg);
    void drawDebugInfo(float x, float y);

    // Builds of the frustum and view-projection caches since construction.
    uint32_t getCacheBuilds() const { return mCacheBuilds.load(std::memory_order_relaxed); }

    Vec3 mPosition = kDefaultPosition;
    Vec3 mPrevPosition;
    Vec3 mTarget;
    float mTwist = 0.0f;
    float mFov = kDefaultFov;
    float mNear = kDefaultNear;
    float mFar = kDefaultFar;
    Vec3 mDefaultPosition = kDefaultPosition;
    Vec3 mDefaultTarget;
    float mDefaultFov = kDefaultFov;
    float mDefaultTwist = 0.0f;
    // Limits dolly: clamp, wrap or (mode 2) unlimited.
    cRangeNow<float> mDistance;

protected:
    Matrix mView;
    Matrix mWorld;
    Matrix mProjection;
    // Caches, built on request from any thread.
    mutable Matrix mViewProjection;
    cViewport mViewport;
    float mRenderScale = 1.0f;
    mutable Vec4 mPlanes[6];
    // NaN in every component: derived from the direction and the twist.
    Vec3 mUp;
    cEasing<Vec3> mShake;
    cEasing<float> mShakeScale;
    Vec3 mShakeOffset;

private:
    void buildFrustumPlanes() const;
    void makeTarget();
    // The target's size placed at the viewport's corner, in clip space.
    void makeCompositeQuad(int32_t width, int32_t height);
    void releaseTarget();

    // Cameras are culled against from several job threads at once.
    mutable std::atomic<uint16_t> mFlags{0};
    mutable std::atomic<uint32_t> mCacheBuilds{0};
    mutable std::mutex mCacheMutex;
    uint8_t mId;
    std::shared_ptr<Zarnik::CRenderTarget> mpTarget;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpQuad;
    uint8_t mTargetMode = TARGET_NONE;
    uint16_t mTargetWidth = 0;
    uint16_t mTargetHeight = 0;
    cEasing<Color> mFadeColor;
    uint32_t mDepthClearFrame = 0xFFFFFFFFu;
};

}  // namespace Vx
