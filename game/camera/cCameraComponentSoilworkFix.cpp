#include "camera/cCameraComponentSoilworkFix.h"

cCameraComponentSoilworkFix::cCameraComponentSoilworkFix(tGameCamera* owner, const std::string& name,
                                                         const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    acceptBlock(block, kNoBlock);
}
