#include "graphics/sCamera.h"

#include <cstring>

#include "device/Device.h"

namespace Vx {

sCamera::sCamera(int32_t renderWidth, int32_t renderHeight)
    : mViewportWidth(renderWidth != 0 ? renderWidth : Zarnik::getClientWidth()),
      mViewportHeight(renderHeight != 0 ? renderHeight : Zarnik::getClientHeight()) {}

void sCamera::setMouseState(const void* state) {
    if (state) std::memcpy(mMouseState, state, kMouseStateBytes);
}

}  // namespace Vx
