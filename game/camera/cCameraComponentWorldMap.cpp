#include "camera/cCameraComponentWorldMap.h"

cCameraComponentWorldMap::cCameraComponentWorldMap(tGameCamera* owner, const std::string& name,
                                                   const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    if (const iCameraComponentData* data = acceptBlock(block, iCameraComponentData::KIND_WORLD_MAP))
        mData = static_cast<const cCameraComponentWorldMapData&>(*data);
}
