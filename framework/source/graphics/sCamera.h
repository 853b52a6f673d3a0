#pragma once
#include <cstdint>
#include <vector>

#include "system/Singleton.h"

namespace Vx {

class tCamera;

// The camera registry. So far: the default viewport, the current camera and the copy of
// the mouse state that the free camera reads.
class sCamera : public Singleton, public GlobalInstance<sCamera> {
public:
    // Position, wheel and buttons of the mouse manager, copied once a frame.
    static constexpr uint32_t kMouseStateBytes = 20;

    // A 0 in the size takes the device layer's client size.
    sCamera(int32_t renderWidth, int32_t renderHeight);
    // Unlists the cameras that are left (they belong to the task system).
    ~sCamera() override;

    // Once a frame after the mouse copy: the free camera's step.
    virtual void update() {}

    void setMouseState(const void* state);
    const uint8_t* getMouseState() const { return mMouseState; }
    uint32_t getCurrent() const { return mCurrent; }
    uint32_t getCameraMask() const { return 1u << mCurrent; }
    void setCurrent(uint32_t id) { mCurrent = id; }

    // The first listed camera whose mask bit is in mask; for mask 0 the camera whose id is
    // the current id. Null when there is none.
    tCamera* findCamera(uint32_t mask) const;
    // Called by tCamera's constructor and destructor.
    void registerCamera(tCamera* camera);
    void unregisterCamera(tCamera* camera);
    // The current camera's flag word (bit 0: the mouse cursor stays free); 0 without one.
    uint32_t getCurrentFlags() const { return mCurrentFlags; }
    void setCurrentFlags(uint32_t flags) { mCurrentFlags = flags; }
    static constexpr uint32_t kFlagFreeCursor = 0x1;
    int32_t getViewportWidth() const { return mViewportWidth; }
    int32_t getViewportHeight() const { return mViewportHeight; }

    uint8_t mFreeCameraType = 0;

private:
    // Live cameras in registration order, not owned.
    std::vector<tCamera*> mCameras;
    uint32_t mCurrent = 0;
    uint32_t mCurrentFlags = 0;
    int32_t mViewportWidth;
    int32_t mViewportHeight;
    uint8_t mMouseState[kMouseStateBytes] = {};
};

}  // namespace Vx
