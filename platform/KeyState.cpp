/*
 * Answers whether a key is down and queues synthetic key events, translating virtual-key codes to
 * SDL scancodes. A poll goes to the installed feed if there is one, otherwise to SDL's keyboard
 * array. SDL refreshes that array when events are pumped, so a poll shows the state as of the last
 * pump. Pushing an event does not change the array, so a key posted here does not read as held
 * afterwards.
 */
#include "platform/KeyState.h"

#include <SDL2/SDL.h>

#include <cctype>
#include <utility>

namespace platform {

namespace {

// The static is built on first use, so a feed can be installed even while other globals are still
// being initialised.
std::function<bool(KeyKind, uint32_t)>& feed() {
    static std::function<bool(KeyKind, uint32_t)> f;
    return f;
}

// Each range keeps its offset: 0x63 is two past 0x61 and so gives SDL_SCANCODE_KP_3. Zero is left
// to the switch in both digit groups, because SDL numbers it after nine instead of before one.
SDL_Scancode scancodeOfVirtualKey(uint32_t vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
    if (vk >= '1' && vk <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
    if (vk >= 112 && vk <= 123) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - 112));
    if (vk >= 0x61 && vk <= 0x69) return static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - 0x61));
    switch (vk) {
        case '0':
            return SDL_SCANCODE_0;
        case 0x60:
            return SDL_SCANCODE_KP_0;
        case 8:
            return SDL_SCANCODE_BACKSPACE;
        case 9:
            return SDL_SCANCODE_TAB;
        case 13:
            return SDL_SCANCODE_RETURN;
        case 19:
            return SDL_SCANCODE_PAUSE;
        case 27:
            return SDL_SCANCODE_ESCAPE;
        case 32:
            return SDL_SCANCODE_SPACE;
        case 33:
            return SDL_SCANCODE_PAGEUP;
        case 34:
            return SDL_SCANCODE_PAGEDOWN;
        case 35:
            return SDL_SCANCODE_END;
        case 36:
            return SDL_SCANCODE_HOME;
        case 37:
            return SDL_SCANCODE_LEFT;
        case 38:
            return SDL_SCANCODE_UP;
        case 39:
            return SDL_SCANCODE_RIGHT;
        case 40:
            return SDL_SCANCODE_DOWN;
        case 44:
            return SDL_SCANCODE_PRINTSCREEN;
        case 45:
            return SDL_SCANCODE_INSERT;
        case 46:
            return SDL_SCANCODE_DELETE;
        default:
            return SDL_SCANCODE_UNKNOWN;
    }
}

}  // namespace

bool getAsyncKeyState(KeyKind kind, uint32_t code) {
    if (feed()) return feed()(kind, code);
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (keys == nullptr) return false;
    // Both bounds matter: a key without a scancode yields SDL_SCANCODE_UNKNOWN and reads as
    // released, and count keeps the index within SDL's array.
    auto held = [&](SDL_Scancode sc) { return sc > SDL_SCANCODE_UNKNOWN && sc < count && keys[sc] != 0; };
    if (kind == KeyKind::Character) {
        // The ASCII limit keeps the argument valid for tolower. In this range SDL's keycodes equal
        // the character codes, so 'Q' (0x51) becomes 0x71, which SDL then looks up in the current
        // keyboard layout.
        if (code == 0 || code > 0x7F) return false;
        const auto lower = static_cast<SDL_Keycode>(std::tolower(static_cast<int>(code)));
        return held(SDL_GetScancodeFromKey(lower));
    }
    // The modifiers have a key on each side; the virtual key means either.
    switch (code) {
        case 16:
            return held(SDL_SCANCODE_LSHIFT) || held(SDL_SCANCODE_RSHIFT);
        case 17:
            return held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
        case 18:
            return held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
        // Enter is matched on the main block or the keypad, while postVirtualKeyEvent sends it as
        // the main key.
        case 13:
            return held(SDL_SCANCODE_RETURN) || held(SDL_SCANCODE_KP_ENTER);
        default:
            return held(scancodeOfVirtualKey(code));
    }
}

void setAsyncKeyStateFeed(std::function<bool(KeyKind, uint32_t)> f) {
    feed() = std::move(f);
}

bool postVirtualKeyEvent(uint32_t virtualKey, bool down) {
    const SDL_Scancode scancode = scancodeOfVirtualKey(virtualKey);
    if (scancode == SDL_SCANCODE_UNKNOWN || SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error, so only 1 counts as success.
    return SDL_PushEvent(&event) == 1;
}

}  // namespace platform
