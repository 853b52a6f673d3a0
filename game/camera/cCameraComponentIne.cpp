#include "camera/cCameraComponentIne.h"

cCameraComponentIne::cCameraComponentIne(tGameCamera* owner, const std::string& name,
                                         const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    acceptBlock(block, kNoBlock);
}
