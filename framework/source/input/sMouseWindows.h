#pragma once
#include <cstdint>
#include <set>

#include "math/Vector.h"
#include "system/Singleton.h"

struct SDL_Window;

namespace Vx {

// The mouse: buttons, position and movement in render pixels (a client pixel x becomes
// x * render width / client width, likewise y), and the smoothed turning speed of the
// movement direction. Messages arrive inside the message pump, the update once a frame;
// both on the main thread.
class sMouse {
public:
    // Flag bits: held, pressed this frame, double-clicked, wheel, released this frame.
    static constexpr uint32_t FLAG_LEFT = 0x1;
    static constexpr uint32_t FLAG_RIGHT = 0x2;
    static constexpr uint32_t FLAG_MIDDLE = 0x4;
    static constexpr uint32_t FLAG_HELD = 0x7;
    static constexpr uint32_t FLAG_WHEEL_FORWARD = 0x200;
    static constexpr uint32_t FLAG_WHEEL_BACK = 0x400;
    // Bits 3-13 last one frame.
    static constexpr uint32_t FLAG_ONE_FRAME = 0x3FF8;

    sMouse() = default;
    virtual ~sMouse() = default;
    sMouse(const sMouse&) = delete;
    sMouse& operator=(const sMouse&) = delete;

    virtual void update();
    // The live position and the last move position become the centre of the render area.
    virtual void centreCursor();

    // A client-area pixel in render pixels.
    static Vec2 toRenderPixels(int32_t x, int32_t y);

    uint32_t mFrameFlags = 0;  // 0 while masked
    uint32_t mFlags = 0;
    bool mbMasked = false;
    Vec2 mPosition;
    Vec2 mPrevPosition;
    Vec2 mLivePosition;
    Vec2 mLastMovePosition;
    Vec2 mLiveMovement;
    Vec2 mMovement;
    float mAngularSpeed = 0.0f;
    float mDirection = 0.0f;
};

// The desktop window's mouse: adds capturing the mouse while a button is held, keeping the
// cursor centred and hidden while the keyboard plays, and showing it otherwise.
class sMouseWindows : public sMouse, public Singleton, public GlobalInstance<sMouseWindows> {
public:
    // The copy of the mouse that the camera registry keeps: frame flags, position, movement.
    struct STATE_T {
        uint32_t mFrameFlags = 0;
        Vec2 mPosition;
        Vec2 mMovement;
    };
    static_assert(sizeof(STATE_T) == 20);

    sMouseWindows() = default;
    ~sMouseWindows() override = default;

    // Mouse messages of the main window.
    void handleMessage(SDL_Window* window, uint32_t message, uint64_t wParam, int64_t lParam);
    void update() override;
    void centreCursor() override;
    const STATE_T& getState() const { return mState; }

    // The in-game process locks the cursor while it runs, and asks for it to be released
    // (by name hashes) while it needs the pointer.
    void setCursorLock(bool enabled) { mbCursorLock = enabled; }
    bool isCursorLock() const { return mbCursorLock; }
    void addCursorReleaseRequest(uint32_t key) { mReleaseRequests.insert(key); }
    void removeCursorReleaseRequest(uint32_t key) { mReleaseRequests.erase(key); }
    bool isCursorShown() const { return mbCursorShown; }

protected:
    // The system cursor's operations; tests watch them.
    virtual void captureMouse(bool capture);
    virtual void showCursor(bool show);
    virtual void warpCursorToCentre();

private:
    void setCursorShown(bool show);

    bool mbCursorLock = false;
    std::set<uint32_t> mReleaseRequests;
    bool mbCursorShown = true;
    STATE_T mState;
};

}  // namespace Vx
