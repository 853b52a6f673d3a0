#include "input/sPad.h"

namespace Vx {

const uint32_t PAD_MODEL_BUTTONS[6][12] = {
    {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800},  // generic
    {0x2, 0x4, 0x1, 0x8, 0x40, 0x80, 0x10, 0x20, 0x200, 0x400, 0x100, 0x200},  // PS3
    {0x4, 0x2, 0x8, 0x1, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x200, 0x100},  // PS4
    {0x2, 0x1, 0x8, 0x4, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x200, 0x100},  // Switch
    {0x2, 0x1, 0x8, 0x4, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x100, 0x200},  // Xbox360
    {0x2, 0x1, 0x8, 0x4, 0x10, 0x20, 0x40, 0x80, 0x400, 0x800, 0x100, 0x200},  // XboxOne
};

iPadObject* sPad::getActivePad() {
    if (mActiveIndex < 0 || static_cast<size_t>(mActiveIndex) >= mPads.size()) return nullptr;
    return mPads[static_cast<size_t>(mActiveIndex)].get();
}

uint8_t sPad::getActivePadType() {
    iPadObject* pad = getActivePad();
    return pad ? pad->getType() : 255;
}

uint32_t sPad::isPressed(uint8_t kind, uint32_t mask) {
    iPadObject* pad = getActivePad();
    if (!pad || pad->getType() == 0) return 0;
    const uint8_t model = pad->mModel;
    if (model != 0) {
        if (model >= 6) return 0;
        uint32_t physical = 0;
        for (int i = 0; i < 12; ++i) {
            if (mask & (1u << i)) physical |= PAD_MODEL_BUTTONS[model][i];
        }
        mask = physical;
    }
    const cPadButton& b = pad->mButtons;
    switch (kind) {
        case KIND_HELD:
            return b.mData & mask;
        case KIND_PRESSED:
            return b.mTrigger & mask;
        case KIND_RELEASED:
            return b.mRelease & mask;
        case KIND_REPEAT:
            return b.mRepeat & mask;
        default:
            return 0;
    }
}

}  // namespace Vx
