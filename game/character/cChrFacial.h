#pragma once
#include <cstdint>

// A character's facial animation: expression and mouth. The animation comes with the facial code.
class cChrFacial {
public:
    void reset() {
        mExpression = 0;
        mTalk = 0;
    }
    // Once a frame from the model update; the facial code fills it in.
    void update() {}
    uint8_t mExpression = 0;
    uint8_t mTalk = 0;
};
