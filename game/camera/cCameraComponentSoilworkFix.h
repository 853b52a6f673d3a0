#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// The orbit around the heroine during soil work: 450 units from a point 50 above and 50
// behind her, turned so that at yaw and pitch 0 it stands on the line from her towards the
// field's reference point (0, -, -1110), and pulled in by walls. It only moves while she is the
// active farm heroine; otherwise the camera keeps the last composed view.
class cCameraComponentSoilworkFix : public iCameraComponent {
public:
    static constexpr float kRate = 0.05f;
    static constexpr float kDistance = 450.0f;
    static constexpr float kFov = 40.0f;
    // The field's reference point (x, z).
    static constexpr float kReferenceX = 0.0f;
    static constexpr float kReferenceZ = -1110.0f;

    // It reads no block: one given is ignored.
    cCameraComponentSoilworkFix(tGameCamera* owner, const std::string& name,
                                const iCameraComponentData* block = nullptr);
    ~cCameraComponentSoilworkFix() override = default;

    // Yaw 0, pitch 20 degrees down, the view at once, no twist.
    void reset() override;
    void update() override;

    // Radians.
    float mYaw = 0.0f;
    float mPitch = 0.0f;

private:
    void compute(float rate);
};
