#pragma once
#include <cstdint>
#include <functional>

#include "graphics/cDrawList.h"
#include "system/Singleton.h"

namespace Vx {

// The renderer's screen: the virtual screen that 2D layout uses and the size frames are
// rendered at, and the add hook that draw entries arrive through.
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

    // (layer, priority, camera mask, callback, object) -> added.
    using AddHook = std::function<bool(uint8_t, uint16_t, uint32_t, cDrawList::Callback, void*)>;
    // Through the hook; until the renderer replaces it, entries go to this manager's own
    // list under its lock and the layer is ignored.
    bool addDraw(uint8_t layer, uint16_t priority, uint32_t cameraMask, cDrawList::Callback callback,
                 void* object);
    void setAddHook(AddHook hook);
    // The hook that appends to the own list.
    void resetAddHook();
    cDrawList& getDrawList() { return mDrawList; }

    SCREEN_T mScreen;

private:
    cDrawList mDrawList;
    AddHook mAddHook;
};

// The graphics singletons for a render size, in their order: sGraphics, sPrint, sPrim and
// sCamera.
void initGraphics(int32_t renderWidth, int32_t renderHeight);

}  // namespace Vx
