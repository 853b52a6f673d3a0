#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// The view of the paddy spot the heroine works on. So far it keeps its view; the
// framing comes with the paddy cameras.
class cCameraComponentIne : public iCameraComponent {
public:
    // It reads no block: one given is ignored.
    cCameraComponentIne(tGameCamera* owner, const std::string& name,
                        const iCameraComponentData* block = nullptr);
    ~cCameraComponentIne() override = default;

    // Radians.
    float mYaw = 0.0f;
    float mPitch = 0.0f;
};
