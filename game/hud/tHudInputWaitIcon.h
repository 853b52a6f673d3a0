#pragma once
#include <cstdint>

#include "widget/tHudFont.h"

// The text widget that pulses while a conversation or a balloon waits for the player's
// button. Its owner writes the mode; showing it starts the pulse, which then runs by itself.
class tHudInputWaitIcon : public Vx::tHudFont {
public:
    enum Mode : uint8_t { MODE_HIDDEN = 0, MODE_SHOWN = 1 };
    // The pulse: opacity and scale ping-pong over this many frames.
    static constexpr float kPulseFrames = 60.0f;

    // Hides the widget in mode 0; the first update in mode 1 shows it and starts the pulse;
    // then the text widget's own update.
    void updateA() override;
    const char* typeName() const override { return "InputWaitIcon"; }

    uint8_t mMode = MODE_HIDDEN;
};
