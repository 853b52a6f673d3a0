#include "camera/cCameraComponentSide.h"

cCameraComponentSide::cCameraComponentSide(tGameCamera* owner, const std::string& name,
                                           const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    if (const iCameraComponentData* data = acceptBlock(block, iCameraComponentData::KIND_SIDE))
        mData = static_cast<const cCameraComponentSideData&>(*data);
    mFov = 39.5f;
}
