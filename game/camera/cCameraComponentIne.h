#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"
#include "math/Vector.h"

class tYoruneFarm;

// The view of the rice hill the farming heroine works on, orbited by the player's view input.
// Its distance and look height grow with the paddy soil's level (mDry, 0 to 1): from 120 to
// 250 units and from 15 to 60 above the hill. It only moves while she is the active farm
// heroine with a target hill; otherwise the camera keeps the last composed view.
class cCameraComponentIne : public iCameraComponent {
public:
    static constexpr float kRate = 0.05f;
    static constexpr float kNearDistance = 120.0f;
    static constexpr float kFarDistance = 250.0f;
    static constexpr float kLowLook = 15.0f;
    static constexpr float kHighLook = 60.0f;

    // It reads no block: one given is ignored.
    cCameraComponentIne(tGameCamera* owner, const std::string& name,
                        const iCameraComponentData* block = nullptr);
    ~cCameraComponentIne() override = default;

    // The initial angles, the view at once, no twist.
    void reset() override;
    void update() override;

    // The paddy soil's level, clamped to 0..1 (1, its starting level, without a paddy).
    static float getSoilLevel();

    // Radians.
    float mYaw = 0.0f;
    float mPitch = 0.0f;

private:
    // The point looked at: above her target hill while she is the farm heroine, else the
    // present look-at point.
    Vx::Vec3 calcWorkPoint(const tYoruneFarm* heroine, float level) const;
    // Looking at the hill from beside her, 20 degrees down; 0 and 0 without the heroine.
    void takeInitialAngles(const tYoruneFarm* heroine, float level);
    void compute(float rate);
};
