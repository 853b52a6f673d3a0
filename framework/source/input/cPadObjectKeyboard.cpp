/*
 * Reads held keys and the mouse wheel as the sticks and buttons of a pad. iPadObject::update
 * resets the vectors and then calls readState, so a key that is up needs no handling here and only
 * held keys write. The d-pad vector is left alone by the built-in map.
 */
#include "input/cPadObjectKeyboard.h"

#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "platform/KeyState.h"
#include "system/APP_SETUP_T.h"
#include "system/sLogger.h"
#include "system/sMain.h"

namespace Vx {

namespace {

bool held(uint32_t virtualKey) {
    return platform::getAsyncKeyState(platform::KeyKind::VirtualKey, virtualKey);
}

// Buttons 0-11 in bit order.
constexpr char kButtonKeys[] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'F', 'Q', 'W', 'E', 'R'};

}  // namespace

cPadObjectKeyboard::cPadObjectKeyboard() {
    setName("Keyboard");
}

void cPadObjectKeyboard::printInfo() {
    if (sLogger* logger = sLogger::get()) logger->print("[Keyboard]\n\n");
}

void cPadObjectKeyboard::readState() {
    if (!isApplicationActive()) return;
    // A hook that returns true has done the whole reading, so the map below must not add to it.
    if (sPad* pad = sPad::get(); pad && pad->callKeyboardHook(*this)) return;

    // Later lines win: with up (38) and down (40) both held, y ends at 1.0.
    if (held(38)) mMain.y = -1.0f;
    if (held(40)) mMain.y = 1.0f;
    if (held(37)) mMain.x = -1.0f;
    if (held(39)) mMain.x = 1.0f;
    if (held(0x68)) mSub.y = -1.0f;  // keypad 8, 2, 4, 6
    if (held(0x62)) mSub.y = 1.0f;
    if (held(0x64)) mSub.x = -1.0f;
    if (held(0x66)) mSub.x = 1.0f;

    uint32_t& data = mButtons.mData;
    for (uint32_t bit = 0; bit < sizeof(kButtonKeys); ++bit) {
        // Virtual key codes of letters equal their uppercase ASCII values, so the table's
        // characters serve as codes.
        if (held(static_cast<uint32_t>(kButtonKeys[bit]))) data |= 1u << bit;
    }
    if (held(13)) data |= cPadButton::kOk;

    const sMouseWindows* mouse = sMouseWindows::get();
    const uint32_t mouseFlags = mouse ? mouse->mFrameFlags : 0;
    if (mouseFlags & sMouse::FLAG_WHEEL_BACK) {
        data |= cPadButton::kNext;
        // Written after the keypad, so the wheel overrides keypad 8 and 2 in that frame.
        mSub.y = 1.0f;
    }
    if (mouseFlags & sMouse::FLAG_WHEEL_FORWARD) {
        data |= cPadButton::kPrev;
        mSub.y = -1.0f;
    }

    if (!gAppSetup.mbDevelop) {
        if (held(16)) data |= cPadButton::kCancel;
        if (held(27)) data |= cPadButton::kPause;
    }
}

}  // namespace Vx
