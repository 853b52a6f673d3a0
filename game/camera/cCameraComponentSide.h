#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// The side-scrolling view that follows the heroine along the x axis. So far it keeps its
// view; the following comes with the side views.
class cCameraComponentSide : public iCameraComponent {
public:
    // The values of a block of its kind; another kind of block is ignored.
    cCameraComponentSide(tGameCamera* owner, const std::string& name,
                         const iCameraComponentData* block = nullptr);
    ~cCameraComponentSide() override = default;

    // The block's values (the defaults without a block).
    cCameraComponentSideData mData;
};
