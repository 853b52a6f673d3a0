#include "graphics/sCamera.h"

#include <algorithm>
#include <cstring>

#include "device/Device.h"
#include "device/RenderTarget.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"

namespace Vx {

sCamera::sCamera(int32_t renderWidth, int32_t renderHeight)
    : mViewportWidth(renderWidth != 0 ? renderWidth : Zarnik::getClientWidth()),
      mViewportHeight(renderHeight != 0 ? renderHeight : Zarnik::getClientHeight()) {}

sCamera::~sCamera() = default;

void sCamera::setMouseState(const void* state) {
    if (state) std::memcpy(mMouseState, state, kMouseStateBytes);
}

void sCamera::registCamera(tCamera* camera) {
    if (!camera) return;
    cScopedLock lock(this);
    for (auto it = mCameras.begin(); it != mCameras.end(); ++it) {
        if ((*it)->getId() == camera->getId()) {
            (*it)->kill();
            mCameras.erase(it);
            break;
        }
    }
    mCameras.push_back(camera);
}

void sCamera::unlistCamera(tCamera* camera) {
    cScopedLock lock(this);
    if (std::erase(mCameras, camera) != 0) {
        // The current camera leaving makes the first one left current.
        if (mCameras.empty()) {
            mCurrent = 0;
        } else if (camera->getId() == mCurrent) {
            mCurrent = mCameras.front()->getId();
        }
    }
    if (mpActive == camera) mpActive = nullptr;
}

tCamera* sCamera::findCameraByMask(uint32_t mask) const {
    cScopedLock lock(this);
    for (tCamera* camera : mCameras) {
        if (mask == 0 ? camera->getId() == mCurrent : (camera->getCameraMask() & mask) != 0) return camera;
    }
    return nullptr;
}

std::vector<tCamera*> sCamera::getCameras() const {
    cScopedLock lock(this);
    return mCameras;
}

tCamera* sCamera::findCamera(uint8_t id) const {
    cScopedLock lock(this);
    for (tCamera* camera : mCameras) {
        if (camera->getId() == id) return camera;
    }
    return nullptr;
}

void sCamera::setActiveCamera(tCamera* camera, uint32_t frame) {
    mpActive = camera;
    if (camera) camera->activate(frame);
}

Matrix sCamera::getCurrentMatrix(bool screen) const {
    const tCamera* active = mpActive;
    if (!screen) return active ? active->getViewProjectionMatrix() : Matrix::identity;
    if (active && active->getTarget() && active->getTarget()->getData()) {
        const Zarnik::CTextureData& data = *active->getTarget()->getData();
        mTargetMatrix = makeOrthoMatrix(0.0f, static_cast<float>(data.getWidth()),
                                        static_cast<float>(data.getHeight()), 0.0f, 0.0f, 1.0f);
        return mTargetMatrix;
    }
    const sGraphics* graphics = sGraphics::get();
    const int32_t width = graphics ? graphics->getRenderWidth() : mViewportWidth;
    const int32_t height = graphics ? graphics->getRenderHeight() : mViewportHeight;
    if (width != mScreenMatrixWidth || height != mScreenMatrixHeight) {
        mScreenMatrix =
            makeOrthoMatrix(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f, 1.0f);
        mScreenMatrixWidth = width;
        mScreenMatrixHeight = height;
    }
    return mScreenMatrix;
}

void sCamera::fitViewports() {
    cScopedLock lock(this);
    for (tCamera* camera : mCameras) camera->fitViewport();
}

}  // namespace Vx
