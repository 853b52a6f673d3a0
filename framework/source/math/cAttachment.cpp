#include "math/cAttachment.h"

namespace Vx {

void cAttachment::clear() {
    mpMatrix = nullptr;
    mpJoint = nullptr;
    mOffset = Vec3();
    mbHasOffset = false;
}

}  // namespace Vx
