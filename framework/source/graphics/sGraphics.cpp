#include "graphics/sGraphics.h"

#include "device/Device.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"

namespace Vx {

sGraphics::sGraphics(int32_t renderWidth, int32_t renderHeight) {
    mScreen.mRenderWidth = renderWidth;
    mScreen.mRenderHeight = renderHeight;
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
