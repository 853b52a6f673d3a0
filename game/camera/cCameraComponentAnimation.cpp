#include "camera/cCameraComponentAnimation.h"

cCameraComponentAnimation::cCameraComponentAnimation(tGameCamera* owner, const std::string& name,
                                                     const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    acceptBlock(block, kNoBlock);
}
