#include "camera/cCameraComponentHanasaka.h"

cCameraComponentHanasaka::cCameraComponentHanasaka(tGameCamera* owner, const std::string& name,
                                                   const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    if (const iCameraComponentData* data = acceptBlock(block, iCameraComponentData::KIND_HANASAKA))
        mData = static_cast<const cCameraComponentHanasakaData&>(*data);
}
