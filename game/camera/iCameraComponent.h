#pragma once
#include <cstdint>
#include <string>

#include "math/Vector.h"

class tGameCamera;

// One way of looking at the scene. The game camera blends its components by weight; each
// computes its own eye, look-at point, field of view and twist.
class iCameraComponent {
public:
    iCameraComponent(tGameCamera* owner, const std::string& name);
    iCameraComponent(const iCameraComponent&) = delete;
    iCameraComponent& operator=(const iCameraComponent&) = delete;
    virtual ~iCameraComponent() = default;

    // When the component starts.
    virtual void reset() {}
    // Once a frame; the base notes the weight the component ran with.
    virtual void update() { mPrevWeight = mWeight; }
    virtual void clearData() {}

    tGameCamera* getOwner() const { return mpOwner; }
    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }

    // Frames of the cross-fade when this component becomes the selected one.
    uint16_t mBlendFrames = 300;
    // The component's share in the camera's blend, set by the camera every frame.
    float mWeight = 0.0f;
    // The weight at the end of the last update.
    float mPrevWeight = 0.0f;
    Vx::Vec3 mEye{0.0f, 0.0f, 1.0f};
    Vx::Vec3 mLookAt;
    float mFov = 45.0f;
    float mTwist = 0.0f;

private:
    std::string mName;
    uint32_t mNameHash;
    tGameCamera* mpOwner;
};
