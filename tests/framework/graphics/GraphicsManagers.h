#pragma once
// The managers Vx::createGraphics makes, deleted in the reverse order of their creation.
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"

namespace yoha::test {

inline void destroyGraphicsManagers() {
    delete Vx::sCamera::get();
    delete Vx::sPrim::get();
    delete Vx::sPrint::get();
    delete Vx::sGraphics::get();
}

}  // namespace yoha::test
