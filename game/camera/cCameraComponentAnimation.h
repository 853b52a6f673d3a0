#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// Plays authored camera animations for cut-ins and scripted shots. So far it keeps
// its view; the animation player comes with the camera animations.
class cCameraComponentAnimation : public iCameraComponent {
public:
    // It reads no block: one given is ignored.
    cCameraComponentAnimation(tGameCamera* owner, const std::string& name,
                              const iCameraComponentData* block = nullptr);
    ~cCameraComponentAnimation() override = default;
};
