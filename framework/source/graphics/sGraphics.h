#pragma once
#include <cstdint>

#include "system/Singleton.h"

namespace Vx {

// The renderer's screen: the virtual screen that 2D layout uses and the size frames are
// rendered at.
class sGraphics : public Singleton, public GlobalInstance<sGraphics> {
public:
    struct SCREEN_T {
        int32_t mVirtualHeight = 720;
        // 0 stands for the device layer's client size.
        int32_t mRenderWidth = 0;
        int32_t mRenderHeight = 0;
    };

    sGraphics(int32_t renderWidth, int32_t renderHeight);
    ~sGraphics() override = default;

    // The virtual screen keeps 16:9: int(height x 1.7777778).
    int32_t getVirtualWidth() const;
    int32_t getVirtualHeight() const { return mScreen.mVirtualHeight; }
    // The render size with a 0 replaced by the device layer's client size.
    int32_t getRenderWidth() const;
    int32_t getRenderHeight() const;

    SCREEN_T mScreen;
};

// The graphics singletons for a render size, in their order: sGraphics, sPrint, sPrim and
// sCamera.
void initGraphics(int32_t renderWidth, int32_t renderHeight);

}  // namespace Vx
