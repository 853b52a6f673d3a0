#pragma once
#include <cstdint>

// A character's facial animation: expression and mouth. The animation comes with the facial code.
class cChrFacial {
public:
    // mFlags bits: 7 and 8 turn the automatic blink off.
    static constexpr uint32_t FLAG_NO_BLINK = (1u << 7) | (1u << 8);
    // Cleared at each action start.
    static constexpr uint32_t kActionClearMask = (1u << 0) | (1u << 4) | (1u << 6) | (1u << 8);

    void reset() {
        mExpression = 0;
        mTalk = 0;
        mFlags = 0;
    }
    // At an action start: an eye held shut by the script opens, and the action's facial
    // flags go.
    void onActionStart() {
        if ((mFlags & FLAG_NO_BLINK) && mbHasWink) mWink = 1.0f;
        mFlags &= ~kActionClearMask;
    }
    // Once a frame from the model update; the facial code fills it in.
    void update() {}
    uint8_t mExpression = 0;
    uint8_t mTalk = 0;
    uint32_t mFlags = 0;
    // The face animation's UV wink, 1.0 open.
    uint8_t mbHasWink = 0;
    float mWink = 1.0f;
};
