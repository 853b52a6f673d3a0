/*
 * Collects mouse messages into live values and latches them once a frame. handleMessage changes
 * the flags, live position and summed movement as messages arrive; sMouse::update copies them into
 * frame values and clears the one-frame parts. sMouseWindows::update then decides on masking and
 * the cursor lock, and publishes the frame in mState. Positions are in render pixels, so window
 * coordinates are scaled on entry.
 */
#include "input/sMouseWindows.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "debug/sDebugMenu.h"
#include "device/Device.h"
#include "device/Window.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/sConfig.h"
#include "system/sMain.h"
#include "system/sTimer.h"
#include "widget/sHud.h"

namespace Vx {

namespace {

// Falling back to the client size makes the scale 1 when there is no graphics manager.
int32_t renderWidth() {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getRenderWidth() : Zarnik::getClientWidth();
}

int32_t renderHeight() {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getRenderHeight() : Zarnik::getClientHeight();
}

float scaled(int32_t value, int32_t render, int32_t client) {
    // Guards the division when the client area is empty. Otherwise x = 640 in a 1280 wide client
    // with a 1920 wide render becomes 960.
    if (render <= 0 || client <= 0) return static_cast<float>(value);
    return static_cast<float>(value) * static_cast<float>(render) / static_cast<float>(client);
}

}  // namespace

Vec2 sMouse::toRenderPixels(int32_t x, int32_t y) {
    return Vec2(scaled(x, renderWidth(), Zarnik::getClientWidth()),
                scaled(y, renderHeight(), Zarnik::getClientHeight()));
}

void sMouse::update() {
    // Masking hides the flags from the frame's readers only; mFlags keeps following the buttons.
    // The copy must precede the clearing below, or one-frame flags would never be seen.
    mFrameFlags = mbMasked ? 0 : mFlags;
    mFlags &= ~FLAG_ONE_FRAME;

    mPrevPosition = mPosition;
    mPosition = mLivePosition;
    mMovement = mLiveMovement;
    // Movement is summed between updates, so it restarts from zero once latched.
    mLiveMovement = Vec2();

    const float a = mMovement.x * mMovement.x + mMovement.y * mMovement.y < 1e-5f
                        ? 0.0f
                        : std::atan2(mMovement.y, mMovement.x);
    sTimer* timer = sTimer::get();
    const float d = timer ? timer->getDeltaTime() : 1.0f;
    // Skips the division for a near-zero time step; the direction is still stored afterwards.
    if (d >= 1e-5f) {
        float g = a - mDirection;
        // Takes the short way round the circle: from -3.0 to 3.0 the difference of 6.0 becomes
        // about -0.28.
        if (g >= kPi) {
            g -= 2.0f * kPi;
        } else if (g <= -kPi) {
            g += 2.0f * kPi;
        }
        const float h = g / d + mAngularSpeed;
        // A decaying sum: while the direction holds still, the value loses 5 percent each update.
        mAngularSpeed = 0.95f * h;
    }
    mDirection = a;
}

void sMouse::centreCursor() {
    const Vec2 centre(static_cast<float>(renderWidth()) * 0.5f, static_cast<float>(renderHeight()) * 0.5f);
    mLivePosition = centre;
    mLastMovePosition = centre;
}

void sMouseWindows::handleMessage(SDL_Window* /*window*/, uint32_t message, uint64_t wParam, int64_t lParam) {
    // The halves are signed, since a captured mouse can be left of or above the client area:
    // 0xFFFB is -5.
    const auto x = static_cast<int16_t>(lParam & 0xFFFF);
    const auto y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    const Vec2 p = toRenderPixels(x, y);
    auto press = [&](uint32_t bits) {
        mFlags |= bits;
        // Capture lets the button's release arrive even when the cursor has left the window.
        captureMouse(true);
        // Current and previous position start equal, so a press shows no jump from where the
        // cursor was before.
        mPosition = mPrevPosition = mLivePosition = p;
    };
    auto release = [&](uint32_t held, uint32_t released) {
        mFlags &= ~held;
        mFlags |= released;
    };
    switch (message) {
        case Zarnik::WINDOW_MESSAGE_MOUSEMOVE:
            // Releasing a button does not end the capture itself; the next move does, once no
            // button is held.
            captureMouse((mFlags & FLAG_HELD) != 0);
            mLivePosition = p;
            mLiveMovement = mLiveMovement + (p - mLastMovePosition);
            mLastMovePosition = p;
            break;
        case Zarnik::WINDOW_MESSAGE_LBUTTONDOWN:
            // Each press sets the button's low bit plus that bit shifted up by three: 0x1 and 0x8
            // here. Double clicks shift by six and releases by eleven.
            press(0x9);
            break;
        case Zarnik::WINDOW_MESSAGE_RBUTTONDOWN:
            press(0x12);
            break;
        case Zarnik::WINDOW_MESSAGE_MBUTTONDOWN:
            press(0x24);
            break;
        case Zarnik::WINDOW_MESSAGE_LBUTTONUP:
            release(FLAG_LEFT, 0x800);
            break;
        case Zarnik::WINDOW_MESSAGE_RBUTTONUP:
            release(FLAG_RIGHT, 0x1000);
            break;
        case Zarnik::WINDOW_MESSAGE_MBUTTONUP:
            release(FLAG_MIDDLE, 0x2000);
            break;
        case Zarnik::WINDOW_MESSAGE_LBUTTONDBLCLK:
            mFlags |= 0x41;
            break;
        case Zarnik::WINDOW_MESSAGE_RBUTTONDBLCLK:
            mFlags |= 0x82;
            break;
        case Zarnik::WINDOW_MESSAGE_MBUTTONDBLCLK:
            mFlags |= 0x104;
            break;
        case Zarnik::WINDOW_MESSAGE_MOUSEWHEEL:
            // The high half of wParam is a signed wheel delta of which only the sign is used, so
            // several notches in one frame count as one.
            mFlags |=
                static_cast<int16_t>((wParam >> 16) & 0xFFFF) > 0 ? FLAG_WHEEL_FORWARD : FLAG_WHEEL_BACK;
            break;
        default:
            break;
    }
}

void sMouseWindows::update() {
    // Latches first, so a mask change made below affects the flags from the next update on.
    sMouse::update();

    const bool active = isApplicationActive();
    if (!active) {
        mbMasked = true;
    } else if ((mFlags & FLAG_HELD) == 0) {
        mbMasked = false;
    }

    sPad* pad = sPad::get();
    const bool keyboardPlays = pad != nullptr && pad->getActivePadType() == 0;
    const sConfig* config = sConfig::get();
    const sCamera* camera = sCamera::get();
    const sHud* hud = sHud::get();
    const sDebugMenu* debugMenu = sDebugMenu::get();
    // One reason against the lock is enough to free the cursor. While locked, it is put back to
    // the centre every update.
    const bool lock = mbCursorLock && mReleaseRequests.empty() && active &&
                      !(config && config->mbPadDevelop) &&
                      !(camera && (camera->getCurrentFlags() & sCamera::kFlagFreeCursor) != 0) &&
                      !(hud && hud->mCaptureCount > 0) &&
                      !(debugMenu && debugMenu->getCurrentTree() != nullptr) && keyboardPlays;
    if (lock) {
        centreCursor();
        setCursorShown(false);
    } else {
        setCursorShown(gAppSetup.mbDevelop || keyboardPlays);
    }

    mState.mFrameFlags = mFrameFlags;
    mState.mPosition = mPosition;
    mState.mMovement = mMovement;
}

void sMouseWindows::centreCursor() {
    // Moving the reference point along with the cursor keeps the warp from counting as mouse
    // movement. Unlike the base version, mLivePosition is not touched.
    mLastMovePosition =
        Vec2(static_cast<float>(renderWidth()) * 0.5f, static_cast<float>(renderHeight()) * 0.5f);
    warpCursorToCentre();
}

void sMouseWindows::setCursorShown(bool show) {
    // Calls the platform only on a change, as update() asks for a state every frame.
    if (show == mbCursorShown) return;
    mbCursorShown = show;
    showCursor(show);
}

void sMouseWindows::captureMouse(bool capture) {
    // Without SDL's video subsystem there is no mouse to capture, so the call is skipped.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void sMouseWindows::showCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void sMouseWindows::warpCursorToCentre() {
    SDL_Window* window = Zarnik::getWindowHandle();
    if (window == nullptr) return;
    SDL_WarpMouseInWindow(window, Zarnik::getClientWidth() / 2, Zarnik::getClientHeight() / 2);
}

}  // namespace Vx
