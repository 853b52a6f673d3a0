#pragma once
#include <cstdint>

#include "math/Vector.h"
#include "math/cEasing.h"

class tCharacter;

// A character's pad and AI input for the frame. Gathering and the button history come with
// the input code; until then the input holds what the character was last given.
class cChrInput {
public:
    void reset() {
        mButtons = 0;
        mButtonsOld = 0;
    }
    void readInput() {}
    void update() { mButtonsOld = mButtons; }

    // Command bits 0-3: right, left, up, down.
    static constexpr uint32_t kDirectionBits = 0xFu;
    // The direction bits as a screen vector (right +x, down +y), unit length; zero without one.
    static Vx::Vec2 directionToVector(uint32_t bits);
    // v.x along the current camera's X axis plus v.y along its Y axis, normalised when it has
    // length; zero without a camera.
    static Vx::Vec3 screenToWorld(const Vx::Vec2& v);
    static Vx::Vec3 directionToWorld(uint32_t bits) { return screenToWorld(directionToVector(bits)); }

    uint32_t mButtons = 0;
    uint32_t mButtonsOld = 0;
    // The stick, x right and y down, each within -1..1.
    Vx::Vec2 mStick;
};

// A roll that turns one joint of the character; made by script commands through
// tCharacter::getJointRoll. Its update comes with the roll code.
class cChrJointRoll {
public:
    cChrJointRoll(tCharacter* owner, uint16_t action, int32_t joint)
        : mpOwner(owner), mAction(action), mJoint(joint) {}
    // False once the owner's action has changed: the movement step then drops the roll. The
    // spin comes with the roll code.
    bool update() const;

    tCharacter* mpOwner;
    // The owner's action when the roll was made.
    uint16_t mAction;
    int32_t mJoint;
    Vx::cEasing<Vx::Vec3> mRotation;
    Vx::cEasing<Vx::Vec3> mScale;
};
