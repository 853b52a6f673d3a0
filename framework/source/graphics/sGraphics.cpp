#include "graphics/sGraphics.h"

#include "device/Device.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"

namespace Vx {

sGraphics::sGraphics(int32_t renderWidth, int32_t renderHeight) : mDrawList(&getMutex()) {
    mScreen.mRenderWidth = renderWidth;
    mScreen.mRenderHeight = renderHeight;
    resetAddHook();
}

bool sGraphics::addDraw(uint8_t layer, uint16_t priority, uint32_t cameraMask, cDrawList::Callback callback,
                        void* object) {
    AddHook hook;
    {
        cScopedLock lock(this);
        hook = mAddHook;
    }
    return hook ? hook(layer, priority, cameraMask, callback, object) : false;
}

void sGraphics::setAddHook(AddHook hook) {
    cScopedLock lock(this);
    mAddHook = std::move(hook);
}

void sGraphics::resetAddHook() {
    setAddHook(
        [this](uint8_t, uint16_t priority, uint32_t cameraMask, cDrawList::Callback callback, void* object) {
            cScopedLock lock(this);
            return mDrawList.add(priority, cameraMask, callback, object);
        });
}

int32_t sGraphics::getVirtualWidth() const {
    return static_cast<int32_t>(static_cast<float>(mScreen.mVirtualHeight) * 1.7777778f);
}

int32_t sGraphics::getRenderWidth() const {
    return mScreen.mRenderWidth != 0 ? mScreen.mRenderWidth : Zarnik::getClientWidth();
}

int32_t sGraphics::getRenderHeight() const {
    return mScreen.mRenderHeight != 0 ? mScreen.mRenderHeight : Zarnik::getClientHeight();
}

void initGraphics(int32_t renderWidth, int32_t renderHeight) {
    new sGraphics(renderWidth, renderHeight);
    new sPrint();
    new sPrim();
    new sCamera(renderWidth, renderHeight);
}

}  // namespace Vx
