#pragma once
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "system/Singleton.h"

namespace Vx {

class tCamera;

// The camera registry: the live cameras in registration order, the current camera, the
// camera the renderer draws with, and the copy of the mouse state that the free camera
// reads.
class sCamera : public Singleton, public GlobalInstance<sCamera> {
public:
    // Position, wheel and buttons of the mouse manager, copied once a frame.
    static constexpr uint32_t kMouseStateBytes = 20;

    // A 0 in the size takes the device layer's client size.
    sCamera(int32_t renderWidth, int32_t renderHeight);
    ~sCamera() override;

    // Once a frame after the mouse copy: the free camera's step.
    virtual void update() {}

    void setMouseState(const void* state);
    const uint8_t* getMouseState() const { return mMouseState; }
    uint32_t getCurrent() const { return mCurrent; }
    // The current camera's flag word (bit 0: the mouse cursor stays free); 0 without one.
    uint32_t getCurrentFlags() const { return mCurrentFlags; }
    void setCurrentFlags(uint32_t flags) { mCurrentFlags = flags; }
    static constexpr uint32_t kFlagFreeCursor = 0x1;
    void setCurrent(uint8_t id) { mCurrent = id; }
    uint32_t getCameraMask() const { return 1u << (mCurrent % 32u); }
    int32_t getViewportWidth() const { return mViewportWidth; }
    int32_t getViewportHeight() const { return mViewportHeight; }

    // Under the lock. A camera whose id is taken kills and unlists the older one.
    void registCamera(tCamera* camera);
    void unlistCamera(tCamera* camera);
    // A copy of the list, under the lock.
    std::vector<tCamera*> getCameras() const;
    tCamera* findCamera(uint8_t id) const;
    // The first listed camera whose mask bit is in mask; for mask 0 the camera whose id is
    // the current id. Null when there is none.
    tCamera* findCameraByMask(uint32_t mask) const;
    // The camera the renderer draws with (null: none); a camera with an own target binds
    // it and clears its depth once for the frame number.
    void setActiveCamera(tCamera* camera, uint32_t frame);
    tCamera* getActiveCamera() const { return mpActive; }
    // Every camera's viewport becomes the render size again.
    void fitViewports();
    // Screen false: the active camera's view-projection, or the identity. Screen true: an
    // orthographic matrix (left 0, right width, bottom height, top 0, depth 0 to 1) for the
    // active camera's own target, else for the render size (rebuilt when it changed).
    Matrix getCurrentMatrix(bool screen) const;

    uint8_t mFreeCameraType = 0;

private:
    std::vector<tCamera*> mCameras;
    uint32_t mCurrent = 0;
    uint32_t mCurrentFlags = 0;
    tCamera* mpActive = nullptr;
    int32_t mViewportWidth;
    int32_t mViewportHeight;
    uint8_t mMouseState[kMouseStateBytes] = {};
    mutable Matrix mScreenMatrix;
    mutable Matrix mTargetMatrix;
    mutable int32_t mScreenMatrixWidth = -1;
    mutable int32_t mScreenMatrixHeight = -1;
};

}  // namespace Vx
