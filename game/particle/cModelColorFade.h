#pragma once
#include <cstdint>

class tCharacter;

// A model's running colour fade: its owner and fade time. The fade itself comes with the
// model colour code.
class cModelColorFade {
public:
    explicit cModelColorFade(tCharacter* owner) : mpOwner(owner) {}
    // Back to no fade.
    void reset() {
        mFadeTime = 10.0f;
        mTime = 0.0f;
    }

    tCharacter* mpOwner;
    float mFadeTime = 10.0f;
    float mTime = 0.0f;
};
