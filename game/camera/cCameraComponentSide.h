#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

class tCharacter;

// The side-scrolling view that follows the heroine along the x axis. It leads her movement,
// drops its view where the ground behind her along her own -z falls away, and leans towards
// her boss while she has one. Three springs carry the weights of those views from frame to
// frame: down (the ground has fallen away), enemy (the boss view) and lead (her normalised
// horizontal speed, -1 to 1).
class cCameraComponentSide : public iCameraComponent {
public:
    static constexpr float kFov = 39.5f;
    static constexpr float kRate = 0.05f;

    // A value that moves towards its target with a limited, eased speed.
    struct SPRING_T {
        float mValue = 0.0f;
        float mVelocity = 0.0f;
    };

    // The values of a block of its kind; another kind of block is ignored.
    cCameraComponentSide(tGameCamera* owner, const std::string& name,
                         const iCameraComponentData* block = nullptr);
    ~cCameraComponentSide() override = default;

    // Springs and focus back to 0, then the view at once.
    void reset() override;
    void update() override;

    // Moves the spring towards target: its velocity eases (by responsiveness x delta) towards
    // maxSpeed in the target's direction, and the value never passes the target. With snap the
    // value takes the target at once and the velocity stops.
    static void approach(SPRING_T& spring, float target, float maxSpeed, float responsiveness, float delta,
                         bool snap);

    // The block's values (the defaults without a block).
    cCameraComponentSideData mData;
    SPRING_T mDown;
    SPRING_T mEnemy;
    SPRING_T mLead;
    // The boss focus point, smoothed.
    Vx::Vec3 mFocus;

private:
    void compute(float rate);
    // The share of the view that drops where the ground behind her falls away: 0 when no ray
    // below her back finds ground.
    float calcDownTarget(const tCharacter& player) const;
    // Keeps her centre inside 0.9 of the view's vertical half extent below the look-at point.
    void keepInView(const tCharacter& player);
};
