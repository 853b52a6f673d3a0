#pragma once
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Singleton.h"

namespace Vx {

class tCamera;

// The camera registry: the live cameras in registration order, the current camera, the
// camera the renderer draws with, the screen matrices, and the mouse state and free-camera
// settings that the free camera reads.
class sCamera : public Singleton, public GlobalInstance<sCamera> {
public:
    // Mouse button bits, as the mouse manager keeps them.
    enum Button : uint32_t {
        BUTTON_LEFT = 0x001,
        BUTTON_RIGHT = 0x002,
        BUTTON_MIDDLE = 0x004,
        BUTTON_LEFT_PRESSED = 0x008,
        BUTTON_RIGHT_PRESSED = 0x010,
        BUTTON_MIDDLE_PRESSED = 0x020,
        BUTTON_LEFT_DOUBLE = 0x040,
        BUTTON_RIGHT_DOUBLE = 0x080,
        BUTTON_MIDDLE_DOUBLE = 0x100,
        BUTTON_WHEEL_FORWARD = 0x200,
        BUTTON_WHEEL_BACK = 0x400,
        BUTTON_LEFT_RELEASED = 0x800,
        BUTTON_RIGHT_RELEASED = 0x1000,
        BUTTON_MIDDLE_RELEASED = 0x2000,
    };
    // Free-camera lock bits, cleared at every frame start; the debug menus set them while
    // they use the mouse.
    enum Lock : uint8_t {
        LOCK_ALL = 0x01,
        LOCK_PAN = 0x02,
        LOCK_ORBIT = 0x04,
        LOCK_DOLLY = 0x08,
        LOCK_TWIST = 0x10,
        LOCK_WHEEL = 0x20,
    };
    enum FreeCameraType : uint8_t { FREE_STANDARD = 0, FREE_MAYA = 1, FREE_SOFTIMAGE = 2 };
    static const char* const kFreeCameraTypeNames[3];

    // A 0 in the size takes the device layer's client size; sGraphics' render size, when it
    // exists, is used instead.
    sCamera(int32_t renderWidth, int32_t renderHeight);
    // Kills every listed camera.
    ~sCamera() override;

    // Once a frame, after the mouse copy: the lock bits are cleared.
    virtual void update();

    // The main loop's copy of this frame's mouse state.
    void setMouseState(uint32_t buttons, const Vec2& position, const Vec2& motion);
    uint32_t getMouseButtons() const { return mMouseButtons; }
    const Vec2& getMousePosition() const { return mMousePosition; }
    const Vec2& getMouseMotion() const { return mMouseMotion; }

    uint32_t getCurrent() const { return mCurrent; }
    void setCurrent(uint8_t id) { mCurrent = id; }
    uint32_t getCameraMask() const { return 1u << (mCurrent % 32u); }
    // The current camera's flag word; 0 without a current camera.
    uint32_t getCurrentFlags() const;
    // The current camera's flag that keeps the mouse cursor free.
    static constexpr uint32_t kFlagFreeCursor = 0x1;
    int32_t getViewportWidth() const { return mViewportWidth; }
    int32_t getViewportHeight() const { return mViewportHeight; }
    // The size frames render at: sGraphics' when it exists, else the size given here.
    int32_t getRenderWidth() const;
    int32_t getRenderHeight() const;
    // The 2D reference height (720 unless sGraphics says otherwise).
    int32_t getReferenceHeight() const;

    // Under the lock. A camera whose id is taken kills and unlists the older one.
    void registCamera(tCamera* camera);
    // The current id and the active camera move to the first camera left, or to 0 and none.
    void unlistCamera(tCamera* camera);
    // Kills every camera, empties the list, current id 0, no active camera.
    void killAll();
    // A copy of the list, under the lock.
    std::vector<tCamera*> getCameras() const;
    tCamera* findById(uint8_t id) const;
    // The first listed camera whose mask bit is in mask; for mask 0 the camera whose id is
    // the current id. Null when there is none.
    tCamera* findCamera(uint32_t mask) const;
    tCamera* findCameraByMask(uint32_t mask) const { return findCamera(mask); }
    // The world matrix of the current camera, or null.
    const Matrix* getCurrentTransform() const;
    // screen false: the active camera's view-projection (identity without one). screen true:
    // the orthographic matrix of the active camera's own target, else of the render size.
    Matrix getCurrentMatrix(bool screen) const;
    // The camera the renderer draws with (null: none); a camera with an own target binds
    // it and clears it once for the frame number (never for 0xFFFFFFFF).
    void setActiveCamera(tCamera* camera, uint32_t frame);
    tCamera* getActiveCamera() const { return mpActive; }
    // Every camera refits its viewport to the render size.
    void fitViewports();

    uint8_t mFreeCameraType = FREE_STANDARD;
    uint8_t mLockBits = 0;
    // Every camera draws its debug panel.
    uint8_t mbDebugPanel = 0;

private:
    std::vector<tCamera*> mCameras;
    uint32_t mCurrent = 0;
    tCamera* mpActive = nullptr;
    mutable Matrix mScreenMatrix;
    mutable Matrix mTargetMatrix;
    int32_t mViewportWidth;
    int32_t mViewportHeight;
    uint32_t mMouseButtons = 0;
    Vec2 mMousePosition;
    Vec2 mMouseMotion;
    mutable uint16_t mLastScreenWidth = 0;
    mutable uint16_t mLastScreenHeight = 0;
};

}  // namespace Vx
