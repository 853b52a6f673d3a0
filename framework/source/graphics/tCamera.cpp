#include "graphics/tCamera.h"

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
