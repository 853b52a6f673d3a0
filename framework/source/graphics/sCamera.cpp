#include "graphics/sCamera.h"

#include <cstring>

#include "device/Device.h"
#include "graphics/tCamera.h"

namespace Vx {

sCamera::sCamera(int32_t renderWidth, int32_t renderHeight)
    : mViewportWidth(renderWidth != 0 ? renderWidth : Zarnik::getClientWidth()),
      mViewportHeight(renderHeight != 0 ? renderHeight : Zarnik::getClientHeight()) {}

sCamera::~sCamera() {
    mCameras.clear();
    mCurrent = 0;
}

tCamera* sCamera::findCamera(uint32_t mask) const {
    cScopedLock lock(this);
    for (tCamera* camera : mCameras) {
        if (mask == 0 ? camera->getId() == mCurrent : (camera->getMask() & mask) != 0) return camera;
    }
    return nullptr;
}

void sCamera::registerCamera(tCamera* camera) {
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

void sCamera::unregisterCamera(tCamera* camera) {
    cScopedLock lock(this);
    for (auto it = mCameras.begin(); it != mCameras.end(); ++it) {
        if (*it != camera) continue;
        mCameras.erase(it);
        if (mCameras.empty()) {
            mCurrent = 0;
        } else if (camera->getId() == mCurrent) {
            mCurrent = mCameras.front()->getId();
        }
        return;
    }
}

void sCamera::setMouseState(const void* state) {
    if (state) std::memcpy(mMouseState, state, kMouseStateBytes);
}

}  // namespace Vx
