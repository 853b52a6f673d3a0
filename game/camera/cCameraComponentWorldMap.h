#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// The view looking down on the world map. So far it keeps its view; the zoom and the
// following come with the world map's camera.
class cCameraComponentWorldMap : public iCameraComponent {
public:
    // The values of a block of its kind; another kind of block is ignored.
    cCameraComponentWorldMap(tGameCamera* owner, const std::string& name,
                             const iCameraComponentData* block = nullptr);
    ~cCameraComponentWorldMap() override = default;

    // The block's values (the defaults without a block).
    cCameraComponentWorldMapData mData;
};
