#include "graphics/tCamera.h"

#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderTarget.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"

namespace Vx {

tCamera::tCamera(uint8_t id) : mId(id) {
    fitViewport();
    if (sCamera* cameras = sCamera::get()) cameras->registCamera(this);
}

tCamera::~tCamera() {
    if (sCamera* cameras = sCamera::get()) cameras->unlistCamera(this);
}

void tCamera::fitViewport() {
    const sGraphics* graphics = sGraphics::get();
    mViewport.mX = 0.0f;
    mViewport.mY = 0.0f;
    mViewport.mWidth = graphics ? static_cast<float>(graphics->getRenderWidth()) : 0.0f;
    mViewport.mHeight = graphics ? static_cast<float>(graphics->getRenderHeight()) : 0.0f;
    mViewport.mMinDepth = 0.0f;
    mViewport.mMaxDepth = 1.0f;
}

void tCamera::setTarget(std::shared_ptr<Zarnik::CRenderTarget> target) {
    mpTarget = std::move(target);
    mpCompositeQuad.reset();
    const sGraphics* graphics = sGraphics::get();
    if (!mpTarget || !mpTarget->getData() || !graphics) return;
    // The target's size placed at the viewport's corner, in clip space, top row first.
    const float renderW = static_cast<float>(graphics->getRenderWidth());
    const float renderH = static_cast<float>(graphics->getRenderHeight());
    if (renderW <= 0.0f || renderH <= 0.0f) return;
    const float x = mViewport.mX;
    const float y = mViewport.mY;
    const float w = static_cast<float>(mpTarget->getData()->getWidth());
    const float h = static_cast<float>(mpTarget->getData()->getHeight());
    auto clipX = [&](float px) { return 2.0f * px / renderW - 1.0f; };
    auto clipY = [&](float py) { return 1.0f - 2.0f * py / renderH; };
    const float quad[16] = {clipX(x),     clipY(y), 0.0f, 0.0f, clipX(x),     clipY(y + h), 0.0f, 1.0f,
                            clipX(x + w), clipY(y), 1.0f, 0.0f, clipX(x + w), clipY(y + h), 1.0f, 1.0f};
    mpCompositeQuad =
        Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_VERTEX, quad, sizeof(quad));
}

void tCamera::activate(uint32_t frame) {
    if (!mpTarget || !Zarnik::hasGpuContext()) return;
    Zarnik::setRenderTarget(mpTarget.get(), mpTarget->getDepthTarget().get());
    if (mDepthClearFrame != frame) {
        mDepthClearFrame = frame;
        if (mpTarget->getDepthTarget()) Zarnik::clearDepthTarget(1.0f, 0);
    }
}

}  // namespace Vx
