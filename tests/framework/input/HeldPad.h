#pragma once
#include <cstdint>

#include "input/iPadObject.h"
#include "math/Vector.h"

namespace yoha::test {

// A pad whose buttons and main stick the test holds; the pad manager reads it each frame and
// turns it into the merged words (pressed, repeat, the "decide" virtual button).
class HeldPad : public Vx::iPadObject {
public:
    uint8_t getType() override { return 1; }
    void readState() override {
        mButtons.mData |= mHeld;
        mMain = mStick;
    }
    uint32_t mHeld = 0;
    Vx::Vec2 mStick;
};

}  // namespace yoha::test
