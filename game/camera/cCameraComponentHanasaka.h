#pragma once
#include <string>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"

// The view over the flower-wave stage. It widens as the flower-wave characters (team 1)
// spread out along x, and rises or sinks with the heroine's height up to 660.
class cCameraComponentHanasaka : public iCameraComponent {
public:
    static constexpr float kRate = 0.05f;
    // The heroine's height at which the high offsets hold fully.
    static constexpr float kTopHeight = 660.0f;

    // The values of a block of its kind; another kind of block is ignored.
    cCameraComponentHanasaka(tGameCamera* owner, const std::string& name,
                             const iCameraComponentData* block = nullptr);
    ~cCameraComponentHanasaka() override = default;

    // No height offset, then the view at once.
    void reset() override;
    void update() override;

    // The block's values (the defaults without a block).
    cCameraComponentHanasakaData mData;
    // The smoothed height offsets of the eye (x) and the look-at point (y).
    Vx::Vec2 mHeightOffset{0.0f, 0.0f};

private:
    void compute(float rate);
};
