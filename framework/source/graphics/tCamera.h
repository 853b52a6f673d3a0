#pragma once
#include <cstdint>
#include <memory>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Task.h"

namespace Zarnik {
class CImmutableBuffer;
class CRenderTarget;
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

// One framework camera. So far: the id and its mask bit, the viewport, the optional own
// target with the colour the renderer composites it with, and registration in sCamera (a
// camera whose id is taken replaces the older one).
class tCamera : public Task {
public:
    explicit tCamera(uint8_t id);
    ~tCamera() override;

    uint8_t getId() const { return mId; }
    uint32_t getCameraMask() const { return 1u << (mId % 32u); }
    const cViewport& getViewport() const { return mViewport; }
    void setViewport(const cViewport& viewport) { mViewport = viewport; }
    // The viewport becomes the whole render size again.
    void fitViewport();

    const std::shared_ptr<Zarnik::CRenderTarget>& getTarget() const { return mpTarget; }
    void setTarget(std::shared_ptr<Zarnik::CRenderTarget> target);
    // 0xAARRGGBB; an alpha of 0 leaves the own target out of the composite.
    uint32_t getFadeColor() const { return mFadeColor; }
    void setFadeColor(uint32_t color) { mFadeColor = color; }

    // The renderer draws with this camera: its own target is bound and, once a frame, its
    // depth cleared.
    void activate(uint32_t frame);

    // The view matrix times the projection.
    virtual Matrix getViewProjectionMatrix() const { return mViewProjection; }
    // The own target drawn over the viewport's rectangle: four vertices of format 9 (clip
    // position x, y; texture coordinates), made when the target is set.
    const std::shared_ptr<Zarnik::CImmutableBuffer>& getCompositeQuad() const { return mpCompositeQuad; }

    Matrix mViewProjection;
    // The eye and the point looked at.
    Vec3 mPosition{0.0f, 200.0f, -500.0f};
    Vec3 mTarget;

private:
    uint8_t mId;
    cViewport mViewport;
    std::shared_ptr<Zarnik::CRenderTarget> mpTarget;
    std::shared_ptr<Zarnik::CImmutableBuffer> mpCompositeQuad;
    uint32_t mFadeColor = 0xFFFFFFFFu;
    uint32_t mDepthClearFrame = 0xFFFFFFFFu;
};

}  // namespace Vx
