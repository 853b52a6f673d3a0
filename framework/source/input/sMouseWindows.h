#pragma once
#include <cstdint>

#include "system/Singleton.h"

namespace Vx {

// The mouse manager of the desktop window. So far: the state the camera registry copies
// each frame; the window messages fill it once the mouse is read.
class sMouseWindows : public Singleton, public GlobalInstance<sMouseWindows> {
public:
    struct STATE_T {
        int32_t mX = 0;
        int32_t mY = 0;
        int32_t mWheel = 0;
        uint32_t mButtons = 0;
        uint32_t mPrevButtons = 0;
    };
    static_assert(sizeof(STATE_T) == 20);

    sMouseWindows() = default;
    ~sMouseWindows() override = default;

    // Once a frame after the keyboard.
    virtual void update() {}
    const STATE_T& getState() const { return mState; }

protected:
    STATE_T mState;
};

}  // namespace Vx
