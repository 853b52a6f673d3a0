/*
 * Reads an SDL game controller into the pad's vectors and button bits. Each read first builds a
 * raw STATE_T, compares it with the previous one to advance the packet number, and only then
 * applies the dead zone and scales the sticks to about -1..1. The direction pad travels through
 * mPov, from which iPadObject::update derives its button bits. The object owns the controller
 * handle from construction to destruction.
 */
#include "input/cPadObjectXInput.h"

#include <SDL2/SDL.h>

#include "system/sLogger.h"

namespace Vx {

namespace {

// 0.24 of the stick's range; both axes of a stick inside it read as centred.
constexpr float kDeadZone = 7864.0796f;

// Both axes must be small for the stick to count as centred. At x = 20000, y = 1000 the small y is
// kept, so a pushed stick does not snap to an axis.
bool insideDeadZone(int16_t x, int16_t y) {
    auto inside = [](int16_t v) {
        return static_cast<float>(v) > -kDeadZone && static_cast<float>(v) < kDeadZone;
    };
    return inside(x) && inside(y);
}

// A trigger (0..32767) as a byte, 0..255.
uint8_t triggerByte(int16_t value) {
    // Negative input is clamped first so the unsigned cast cannot wrap. The product is at most
    // 32767 * 255, which fits 32 bits; 16384 gives 127.
    const int32_t v = value < 0 ? 0 : value;
    return static_cast<uint8_t>(v * 255 / 32767);
}

}  // namespace

cPadObjectXInput::cPadObjectXInput(SDL_GameController* controller, uint8_t userIndex)
    : mUserIndex(userIndex), mpController(controller) {}

cPadObjectXInput::~cPadObjectXInput() {
    if (mpController) {
        // The motors are stopped while the handle is still valid; after the close it must not be
        // used.
        SDL_GameControllerRumble(mpController, 0, 0, 0);
        SDL_GameControllerClose(mpController);
    }
}

void cPadObjectXInput::startVibration() {
    // The longest rumble the window system keeps up; stopVibration ends it.
    if (mpController) SDL_GameControllerRumble(mpController, 0xFFFF, 0xFFFF, 0xFFFFFFFFu);
}

void cPadObjectXInput::stopVibration() {
    if (mpController) SDL_GameControllerRumble(mpController, 0, 0, 0);
}

void cPadObjectXInput::printInfo() {
    if (sLogger* logger = sLogger::get()) {
        logger->print("[XInput] \"%s\"\n", mName.c_str());
        logger->print("\n");
    }
}

void cPadObjectXInput::readState() {
    // A detached controller leaves mState at its last values, while the vectors stay as update()
    // reset them.
    if (mpController == nullptr || !SDL_GameControllerGetAttached(mpController)) return;
    SDL_GameController* c = mpController;
    STATE_T s;
    s.mThumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    s.mThumbLY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    s.mThumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    s.mThumbRY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY);
    s.mLeftTrigger = triggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.mRightTrigger = triggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // Controller buttons in bit order 0-11; the triggers (6, 7) come from their axes.
    static const SDL_GameControllerButton kButtons[] = {
        SDL_CONTROLLER_BUTTON_A,
        SDL_CONTROLLER_BUTTON_B,
        SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_INVALID,
        SDL_CONTROLLER_BUTTON_START,
        SDL_CONTROLLER_BUTTON_BACK,
        SDL_CONTROLLER_BUTTON_LEFTSTICK,
        SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    };
    uint32_t data = 0;
    for (uint32_t bit = 0; bit < 12; ++bit) {
        if (kButtons[bit] != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(c, kButtons[bit])) {
            data |= 1u << bit;
        }
    }
    // The trigger counts as a button from byte value 76 up, which is a raw axis value of 9766 or
    // more.
    if (s.mLeftTrigger > 75) data |= 1u << 6;
    if (s.mRightTrigger > 75) data |= 1u << 7;
    const bool up = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
    const bool down = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
    const bool left = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
    const bool right = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
    // The direction bits go only into the stored state. They are kept out of `data`, because bits
    // 12-15 of the pad's data word are not filled from here.
    s.mButtons = static_cast<uint16_t>(data | (up ? 0x1000 : 0) | (down ? 0x2000 : 0) | (left ? 0x4000 : 0) |
                                       (right ? 0x8000 : 0));

    // Compares raw values, before the dead zone, so a resting stick that jitters still advances
    // the packet number.
    const bool changed = s.mButtons != mState.mButtons || s.mLeftTrigger != mState.mLeftTrigger ||
                         s.mRightTrigger != mState.mRightTrigger || s.mThumbLX != mState.mThumbLX ||
                         s.mThumbLY != mState.mThumbLY || s.mThumbRX != mState.mThumbRX ||
                         s.mThumbRY != mState.mThumbRY;
    s.mPacket = mState.mPacket + (changed ? 1 : 0);
    mState = s;

    // Works on copies so that mState keeps the raw stick values.
    int16_t lx = s.mThumbLX, ly = s.mThumbLY, rx = s.mThumbRX, ry = s.mThumbRY;
    if (insideDeadZone(lx, ly)) lx = ly = 0;
    if (insideDeadZone(rx, ry)) rx = ry = 0;
    mMain = Vec2(static_cast<float>(lx) / 32767.0f, static_cast<float>(ly) / 32767.0f);
    mSub = Vec2(static_cast<float>(rx) / 32767.0f, static_cast<float>(ry) / 32767.0f);

    mButtons.mData |= data;
    // Left wins over right and up over down if both are reported.
    if (left) {
        mPov.x = -1.0f;
    } else if (right) {
        mPov.x = 1.0f;
    }
    if (up) {
        mPov.y = -1.0f;
    } else if (down) {
        mPov.y = 1.0f;
    }
}

}  // namespace Vx
