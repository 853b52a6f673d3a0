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

    uint32_t mButtons = 0;
    uint32_t mButtonsOld = 0;
};

// A roll that turns one joint of the character; made by script commands through
// tCharacter::getJointRoll. Its update comes with the roll code.
class cChrJointRoll {
public:
    cChrJointRoll(tCharacter* owner, uint16_t action, int32_t joint)
        : mpOwner(owner), mAction(action), mJoint(joint) {}

    tCharacter* mpOwner;
    // The owner's action when the roll was made.
    uint16_t mAction;
    int32_t mJoint;
    Vx::cEasing<Vx::Vec3> mRotation;
    Vx::cEasing<Vx::Vec3> mScale;
};
