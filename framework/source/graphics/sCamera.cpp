/*
 * Keeps the list of live cameras and works out matrices and sizes from it. The current camera is
 * held as an id and looked up in the list on demand, while the active one, which drawing uses, is
 * held as a pointer; unlistCamera and killAll therefore mend both when a camera goes. Walks and
 * changes of the list take the manager's lock. Sizes are asked from sGraphics while it exists,
 * with the size fixed at construction as the fallback.
 */
#include "graphics/sCamera.h"

#include <algorithm>

#include "device/Device.h"
#include "device/RenderTarget.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"

namespace Vx {

// Indexed by FreeCameraType, so the order must follow that enum.
const char* const sCamera::kFreeCameraTypeNames[3] = {"Standard", "Maya", "SoftImage"};

// The client size is read once here, so this fallback does not follow a later window resize.
sCamera::sCamera(int32_t renderWidth, int32_t renderHeight)
    : mViewportWidth(renderWidth != 0 ? renderWidth : Zarnik::getClientWidth()),
      mViewportHeight(renderHeight != 0 ? renderHeight : Zarnik::getClientHeight()) {}

sCamera::~sCamera() {
    killAll();
}

void sCamera::update() {
    mLockBits = 0;
}

void sCamera::setMouseState(uint32_t buttons, const Vec2& position, const Vec2& motion) {
    mMouseButtons = buttons;
    mMousePosition = position;
    mMouseMotion = motion;
}

uint32_t sCamera::getCurrentFlags() const {
    const tCamera* camera = findCamera(0);
    return camera ? camera->getFlags() : 0u;
}

int32_t sCamera::getRenderWidth() const {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getRenderWidth() : mViewportWidth;
}

int32_t sCamera::getRenderHeight() const {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getRenderHeight() : mViewportHeight;
}

// The result is above 0 in every case, so callers can divide by it.
int32_t sCamera::getReferenceHeight() const {
    const sGraphics* graphics = sGraphics::get();
    const int32_t height = graphics ? graphics->getVirtualHeight() : 720;
    return height > 0 ? height : 720;
}

void sCamera::registCamera(tCamera* camera) {
    if (!camera) return;
    cScopedLock lock(this);
    for (auto it = mCameras.begin(); it != mCameras.end(); ++it) {
        // Ids stay unique, so one match is enough, and the loop must stop after the erase because
        // the iterator is then invalid. mCurrent is untouched: a new camera with the current id
        // becomes current at once.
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
    const bool listed = std::erase(mCameras, camera) != 0;
    if (mCameras.empty()) {
        if (listed) mCurrent = 0;
        mpActive = nullptr;
        return;
    }
    // A replaced camera leaves its id to its successor.
    if (listed && camera->getId() == mCurrent) mCurrent = mCameras.front()->getId();
    // Tested without listed, because a camera replaced in registCamera has left the list but may
    // still be the active one.
    if (mpActive == camera) mpActive = mCameras.front();
}

void sCamera::killAll() {
    cScopedLock lock(this);
    // kill must not unlist the camera from in here, or the vector would change under this loop.
    for (tCamera* camera : mCameras) camera->kill();
    mCameras.clear();
    mCurrent = 0;
    mpActive = nullptr;
}

tCamera* sCamera::findCamera(uint32_t mask) const {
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

tCamera* sCamera::findById(uint8_t id) const {
    cScopedLock lock(this);
    for (tCamera* camera : mCameras) {
        if (camera->getId() == id) return camera;
    }
    return nullptr;
}

const Matrix* sCamera::getCurrentTransform() const {
    const tCamera* camera = findById(static_cast<uint8_t>(mCurrent));
    return camera ? &camera->getWorldMatrix() : nullptr;
}

Matrix sCamera::getCurrentMatrix(bool screen) const {
    const tCamera* active = mpActive;
    if (!screen) return active ? active->getViewProjectionMatrix() : Matrix::identity;
    cScopedLock lock(this);
    if (active && active->getTarget() && active->getTarget()->getRenderTargetData()) {
        const auto& data = *active->getTarget()->getRenderTargetData();
        mTargetMatrix = makeOrthoMatrix(0.0f, static_cast<float>(data.getWidth()),
                                        static_cast<float>(data.getHeight()), 0.0f, 0.0f, 1.0f);
        return mTargetMatrix;
    }
    const int32_t width = getRenderWidth();
    const int32_t height = getRenderHeight();
    // A zero or unchanged size keeps the last matrix; going from 1280 x 720 to 1920 x 1080
    // rebuilds it once.
    if (width > 0 && height > 0 && (width != mLastScreenWidth || height != mLastScreenHeight)) {
        mScreenMatrix =
            makeOrthoMatrix(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, 0.0f, 1.0f);
        mLastScreenWidth = static_cast<uint16_t>(width);
        mLastScreenHeight = static_cast<uint16_t>(height);
    }
    return mScreenMatrix;
}

void sCamera::setActiveCamera(tCamera* camera, uint32_t frame) {
    mpActive = camera;
    if (camera && frame != 0xFFFFFFFFu) camera->activate(frame);
}

void sCamera::fitViewports() {
    cScopedLock lock(this);
    for (tCamera* camera : mCameras) camera->fitViewport();
}

}  // namespace Vx
