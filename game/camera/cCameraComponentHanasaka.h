#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// The view over the flower-wave stage. So far it keeps its view; the framing comes
// with that stage's camera.
class cCameraComponentHanasaka : public iCameraComponent {
public:
    // The values of a block of its kind; another kind of block is ignored.
    cCameraComponentHanasaka(tGameCamera* owner, const std::string& name,
                             const iCameraComponentData* block = nullptr);
    ~cCameraComponentHanasaka() override = default;

    // The block's values (the defaults without a block).
    cCameraComponentHanasakaData mData;
};
