#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// The orbit around the heroine during soil work. So far it keeps its view; the framing
// comes with the paddy cameras.
class cCameraComponentSoilworkFix : public iCameraComponent {
public:
    // It reads no block: one given is ignored.
    cCameraComponentSoilworkFix(tGameCamera* owner, const std::string& name,
                                const iCameraComponentData* block = nullptr);
    ~cCameraComponentSoilworkFix() override = default;

    // Radians.
    float mYaw = 0.0f;
    float mPitch = 0.0f;
};
