#pragma once
#include <cstdint>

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

// A roll that turns one joint of the character; made by script commands.
class cChrJointRoll {
public:
    uint32_t mJointHash = 0;
    float mAngle = 0.0f;
};
