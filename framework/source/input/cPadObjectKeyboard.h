#pragma once
#include "input/iPadObject.h"

namespace Vx {

// The keyboard (and the mouse wheel) read as a pad. The game's keyboard hook may take
// over the reading; otherwise a built-in map applies.
class cPadObjectKeyboard : public iPadObject {
public:
    cPadObjectKeyboard();

    uint8_t getType() override { return 0; }
    void printInfo() override;
    void readState() override;
};

}  // namespace Vx
