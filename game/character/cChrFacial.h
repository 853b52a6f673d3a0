#pragma once
#include <cstdint>

// A character's facial animation: expression and mouth. The animation comes with the model.
class cChrFacial {
public:
    void reset() {
        mExpression = 0;
        mTalk = 0;
    }
    uint8_t mExpression = 0;
    uint8_t mTalk = 0;
};
