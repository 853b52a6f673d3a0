#pragma once
#include <cstdint>
#include <string>

#include "input/cPadButton.h"

namespace Vx {

// One input device treated as a game pad (an XInput controller, another game
// controller, or the keyboard). Device reading comes with the pad classes.
class iPadObject {
public:
    virtual ~iPadObject() = default;

    // 0 keyboard, 1 DirectInput-type, 2 XInput-type.
    virtual uint8_t getType() = 0;

    std::string mName;
    uint8_t mModel = 0;  // controller model, 0 generic
    uint8_t mPlayer = 0;
    cPadButton mButtons;
};

}  // namespace Vx
