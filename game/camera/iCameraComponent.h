#pragma once
#include <cstdint>
#include <string>

#include "math/Vector.h"

class iCameraComponentData;
class tGameCamera;

// One way of looking at the scene. The game camera blends its components by weight; each
// computes its own eye, look-at point, field of view and twist.
//
// The update pattern every component follows: while its weight is at least kMinWeight the
// component computes its view, with every rate 1 when it had no weight last frame (so that a
// component coming back into use jumps to its view instead of sliding from a stale one);
// then it notes the weight it ran with.
class iCameraComponent {
public:
    static constexpr float kMinWeight = 1e-5f;
    // The block kind of components that read none.
    static constexpr uint8_t kNoBlock = 255;

    iCameraComponent(tGameCamera* owner, const std::string& name);
    iCameraComponent(const iCameraComponent&) = delete;
    iCameraComponent& operator=(const iCameraComponent&) = delete;
    virtual ~iCameraComponent() = default;

    // When the component starts.
    virtual void reset() {}
    // Once a frame; the base notes the weight the component ran with.
    virtual void update() { mPrevWeight = mWeight; }
    virtual void clearData() {}
    // The component's line of the camera's debug display.
    virtual void describe(std::string& out) const;

    // The orbit change of this frame from the player's view input (x yaw, y pitch, radians):
    // the mouse while the keyboard plays with the mouse view on (rates.x is then scaled by
    // 1.333 and written back), else the active pad's right stick; each axis shaped past its
    // dead zone and scaled by its rate and the owner's delta. (0, 0) without an active pad or
    // while the owner's delta is 0.
    void readOrbitInput(Vx::Vec2* out, Vx::Vec2& rates) const;
    // How far from `from` along `direction` a camera may stand, at most length, and the push
    // away from the wall it would stand against (the hit normal x 20, else 0).
    float castBack(const Vx::Vec3& from, const Vx::Vec3& direction, float length, Vx::Vec3* push) const;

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

protected:
    // The owner's frame delta; 1 without an owner.
    float getDelta() const;
    // The block when it is of the kind the component reads, else null; a block of another
    // kind is logged, and the component keeps its defaults.
    const iCameraComponentData* acceptBlock(const iCameraComponentData* block, uint8_t kind) const;

private:
    std::string mName;
    uint32_t mNameHash;
    tGameCamera* mpOwner;
};
