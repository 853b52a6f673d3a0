#include "graphics/tCamera.h"

#include "graphics/sCamera.h"

namespace Vx {

tCamera::tCamera(uint8_t id) : mId(id) {
    if (sCamera* registry = sCamera::get()) registry->registerCamera(this);
}

tCamera::~tCamera() {
    if (sCamera* registry = sCamera::get()) registry->unregisterCamera(this);
}

}  // namespace Vx
