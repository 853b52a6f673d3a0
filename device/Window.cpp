/*
 * Turns SDL events into Win32-style window messages and moves the window between windowed (0),
 * borderless (1) and exclusive fullscreen (2) modes. pumpMessages drains the SDL queue, has
 * translateEvent append the messages of one event and passes them to wndProc, which does the
 * built-in work and then calls the hooks. An exception caught there waits in the device state
 * until the pump rethrows it. Once the queue is empty, the pump compares the stored mode with the
 * real window and follows a switch made outside setFullscreenState.
 */
#include "device/Window.h"

#include <SDL2/SDL.h>

#include "device/Device.h"
#include "device/DeviceState.h"
#include "device/GlCheck.h"

namespace Zarnik {

// Run by wndProc in list order until one returns true. A hook must not add or remove entries while
// it runs, as that would invalidate the loop over the list.
std::vector<WindowMessageHook> windowMessageHooks;

namespace {

constexpr int32_t kWindowOffset = 32;
// Left and right Shift, Ctrl and Alt share one key code, so this bit alone tells the sides apart.
constexpr int64_t kRightHandFlag = int64_t(1) << 24;
constexpr int64_t kRepeatFlag = int64_t(1) << 30;

// Each coordinate keeps its low 16 bits, so readers must sign-extend them: (-1, 5) gives
// 0x0005FFFF.
int64_t packPoint(int32_t x, int32_t y) {
    return static_cast<int64_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

uint64_t heldButtons(uint32_t sdlButtons) {
    uint64_t held = 0;
    if (sdlButtons & SDL_BUTTON(SDL_BUTTON_LEFT)) held |= 0x1;
    if (sdlButtons & SDL_BUTTON(SDL_BUTTON_RIGHT)) held |= 0x2;
    if (sdlButtons & SDL_BUTTON(SDL_BUTTON_MIDDLE)) held |= 0x10;
    return held;
}

// Appends one message per code point of UTF-8 text; malformed bytes are skipped.
void appendCharacters(const char* text, std::vector<WINDOW_MESSAGE_T>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    // The bytes C3 A9 leave 3 from the lead byte and become (3 << 6) | 0x29 = 0xE9. A code point
    // above 0xFFFF stays one message and is not split into surrogates.
    while (*p) {
        uint32_t code = 0;
        int extra = 0;
        if (*p < 0x80) {
            code = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            code = *p & 0x1F;
            extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            code = *p & 0x0F;
            extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            code = *p & 0x07;
            extra = 3;
        } else {
            ++p;
            continue;
        }
        ++p;
        bool valid = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // The pointer stays on the offending byte, which is then tried as a new start. The
            // terminator fails this test too, so a cut-off sequence does not read past the end of
            // the text.
            if ((*p & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
        }
        if (valid) out.push_back({WINDOW_MESSAGE_CHAR, code, 0});
    }
}

void translateKey(const SDL_KeyboardEvent& key, bool down, std::vector<WINDOW_MESSAGE_T>& out) {
    const uint32_t vk = virtualKeyOf(key.keysym.sym);
    // Alt itself counts even if the modifier state does not show it, so its press and release are
    // both system key messages.
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || vk == 18;
    int64_t lParam = 0;
    const SDL_Keycode sym = key.keysym.sym;
    if (sym == SDLK_RSHIFT || sym == SDLK_RCTRL || sym == SDLK_RALT) lParam |= kRightHandFlag;
    if (key.repeat) lParam |= kRepeatFlag;
    uint32_t message = down ? WINDOW_MESSAGE_KEYDOWN : WINDOW_MESSAGE_KEYUP;
    if (alt) message = down ? WINDOW_MESSAGE_SYSKEYDOWN : WINDOW_MESSAGE_SYSKEYUP;
    out.push_back({message, vk, lParam});
    if (!down) return;
    // Control characters arrive as characters too, as typed text never carries them.
    if ((key.keysym.mod & KMOD_CTRL) != 0 && vk >= 'A' && vk <= 'Z') {
        // Ctrl+C gives 67 - 65 + 1 = 3.
        out.push_back({WINDOW_MESSAGE_CHAR, vk - 'A' + 1, 0});
    } else if (vk == 8 || vk == 9 || vk == 13 || vk == 27) {
        out.push_back({WINDOW_MESSAGE_CHAR, vk, 0});
    }
}

// The arithmetic on base needs each button's down, up and double-click numbers to be consecutive.
// Only a click count of exactly 2 is a double click, so a third quick press is a plain one again.
void translateButton(const SDL_MouseButtonEvent& button, bool down, std::vector<WINDOW_MESSAGE_T>& out) {
    uint32_t base;
    switch (button.button) {
        case SDL_BUTTON_LEFT:
            base = WINDOW_MESSAGE_LBUTTONDOWN;
            break;
        case SDL_BUTTON_RIGHT:
            base = WINDOW_MESSAGE_RBUTTONDOWN;
            break;
        case SDL_BUTTON_MIDDLE:
            base = WINDOW_MESSAGE_MBUTTONDOWN;
            break;
        default:
            return;
    }
    // The second press of a double click is reported as the double click itself.
    const uint32_t message = !down ? base + 1 : button.clicks == 2 ? base + 2 : base;
    out.push_back({message, heldButtons(SDL_GetMouseState(nullptr, nullptr)), packPoint(button.x, button.y)});
}

// Applies the windowed or borderless layout. In mode 0 only the rectangle's corner is used and the
// size comes from width and height; otherwise the rectangle gives both.
void windowRectOf(SDL_Window* window, int32_t mode, int32_t width, int32_t height, const int32_t* rect) {
    DEVICE_STATE_T& state = deviceState();
    int32_t computed[4];
    if (rect == nullptr) {
        computeWindowRect(mode, width, height, state.centered, computed);
        rect = computed;
    }
    SDL_SetWindowBordered(window, mode == 0 ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(window, mode == 0 && state.resizable ? SDL_TRUE : SDL_FALSE);
    if (mode == 0) {
        // The rectangle is the outer frame; the window system places the client area.
        int top = 0, left = 0;
        SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr);
        SDL_SetWindowSize(window, width, height);
        // With a left border of 1 and a title bar of 30, a frame at (32, 32) puts the client area
        // at (33, 62).
        SDL_SetWindowPosition(window, rect[0] + left, rect[1] + top);
    } else {
        SDL_SetWindowSize(window, rect[2] - rect[0], rect[3] - rect[1]);
        SDL_SetWindowPosition(window, rect[0], rect[1]);
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
}

bool isExclusiveFullscreen(SDL_Window* window) {
    // SDL's desktop fullscreen value contains the plain fullscreen bit plus another, so both are
    // masked and compared; testing one bit would take desktop fullscreen for exclusive.
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN;
}

void updateClientSize() {
    DEVICE_STATE_T& state = deviceState();
    if (!state.window) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(state.window, &width, &height);
    if (width > 0 && height > 0) {
        state.clientWidth = width;
        state.clientHeight = height;
    }
}

// Runs before the hooks, so they see the new sizes. The client size is stored even when the back
// buffer does not exist yet or keeps its own size.
void handleSize(int32_t width, int32_t height) {
    DEVICE_STATE_T& state = deviceState();
    if (width <= 0 || height <= 0 || !state.window) return;
    state.clientWidth = width;
    state.clientHeight = height;
    if (!state.backBuffer) return;
    // A borderless window keeps the back-buffer size it was given.
    if (state.windowMode == 1 && !isExclusiveFullscreen(state.window)) return;
    if (static_cast<uint32_t>(width) == state.backBufferWidth &&
        static_cast<uint32_t>(height) == state.backBufferHeight) {
        return;
    }
    state.backBufferWidth = static_cast<uint32_t>(width);
    state.backBufferHeight = static_cast<uint32_t>(height);
    resizeBackBuffer();
}

}  // namespace

// SDL reports letters in lower case, while virtual keys use the capitals; F5 becomes 112 + 4 =
// 116. A result of 0 means that the key has no mapping, and translateKey still sends it.
uint32_t virtualKeyOf(int32_t keycode) {
    if (keycode >= 'a' && keycode <= 'z') return static_cast<uint32_t>(keycode - 'a' + 'A');
    if (keycode >= '0' && keycode <= '9') return static_cast<uint32_t>(keycode);
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return static_cast<uint32_t>(112 + (keycode - SDLK_F1));
    switch (keycode) {
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return 16;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return 17;
        case SDLK_LALT:
        case SDLK_RALT:
            return 18;
        case SDLK_PAUSE:
            return 19;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_SPACE:
            return 32;
        case SDLK_PAGEUP:
            return 33;
        case SDLK_PAGEDOWN:
            return 34;
        case SDLK_END:
            return 35;
        case SDLK_HOME:
            return 36;
        case SDLK_LEFT:
            return 37;
        case SDLK_UP:
            return 38;
        case SDLK_RIGHT:
            return 39;
        case SDLK_DOWN:
            return 40;
        case SDLK_PRINTSCREEN:
            return 44;
        case SDLK_INSERT:
            return 45;
        case SDLK_DELETE:
            return 46;
        default:
            return 0;
    }
}

// Appends to out without clearing it. The drop list must be the same object from call to call,
// because one drop arrives as a begin, an event per file and a completion, possibly over several
// pumps.
void translateEvent(const SDL_Event& event, std::vector<WINDOW_MESSAGE_T>& out,
                    std::vector<std::string>& dropFiles) {
    switch (event.type) {
        case SDL_QUIT:
            out.push_back({WINDOW_MESSAGE_QUIT, 0, 0});
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out.push_back({WINDOW_MESSAGE_CLOSE, 0, 0});
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.push_back(
                        {WINDOW_MESSAGE_SIZE, 0, packPoint(event.window.data1, event.window.data2)});
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    out.push_back({WINDOW_MESSAGE_PAINT, 0, 0});
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.push_back({WINDOW_MESSAGE_ACTIVATE, 1, 0});
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.push_back({WINDOW_MESSAGE_ACTIVATE, 0, 0});
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            translateKey(event.key, true, out);
            break;
        case SDL_KEYUP:
            translateKey(event.key, false, out);
            break;
        case SDL_TEXTINPUT:
            appendCharacters(event.text.text, out);
            break;
        case SDL_MOUSEMOTION:
            out.push_back({WINDOW_MESSAGE_MOUSEMOVE, heldButtons(event.motion.state),
                           packPoint(event.motion.x, event.motion.y)});
            break;
        case SDL_MOUSEBUTTONDOWN:
            translateButton(event.button, true, out);
            break;
        case SDL_MOUSEBUTTONUP:
            translateButton(event.button, false, out);
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            const uint32_t buttons = SDL_GetMouseState(&x, &y);
            // One notch is 120. A notch of -1 is stored as 0xFF88 in bits 16 to 31, above the
            // button mask, so readers must take it as a signed 16-bit value.
            int32_t delta = event.wheel.y * 120;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
            out.push_back({WINDOW_MESSAGE_MOUSEWHEEL,
                           (static_cast<uint64_t>(static_cast<uint16_t>(delta)) << 16) | heldButtons(buttons),
                           packPoint(x, y)});
            break;
        }
        case SDL_JOYDEVICEADDED:
            // On arrival SDL supplies a device index, on removal an instance id, so the two lParam
            // values cannot be matched with each other.
            out.push_back({WINDOW_MESSAGE_DEVICECHANGE, DEVICE_ARRIVAL, event.jdevice.which});
            break;
        case SDL_JOYDEVICEREMOVED:
            out.push_back({WINDOW_MESSAGE_DEVICECHANGE, DEVICE_REMOVE_COMPLETE, event.jdevice.which});
            break;
        case SDL_DROPBEGIN:
            dropFiles.clear();
            break;
        case SDL_DROPFILE:
            // Copied, because pumpMessages frees SDL's string right after this call.
            if (event.drop.file) dropFiles.emplace_back(event.drop.file);
            break;
        case SDL_DROPCOMPLETE:
            if (!dropFiles.empty()) {
                // The message carries the address of the list itself. The pump clears the list
                // after delivery, so a hook must copy the names it wants to keep.
                out.push_back({WINDOW_MESSAGE_DROPFILES, 0,
                               static_cast<int64_t>(reinterpret_cast<intptr_t>(&dropFiles))});
            }
            break;
        default:
            break;
    }
}

// Does the built-in handling, then offers the message to the hooks. One that returns true for a
// close request keeps the program running. The return value is 0 on every path.
int64_t wndProc(SDL_Window* window, uint32_t message, uint64_t wParam, int64_t lParam) {
    DEVICE_STATE_T& state = deviceState();
    try {
        switch (message) {
            case WINDOW_MESSAGE_DESTROY:
                // The quit the pump would take from the queue: the window system's queue
                // hands out events pushed now only after this pump, so set it here.
                setQuitFlag();
                break;
            case WINDOW_MESSAGE_SIZE:
                handleSize(static_cast<int32_t>(lParam & 0xFFFF),
                           static_cast<int32_t>((lParam >> 16) & 0xFFFF));
                break;
            default:
                break;
        }
        for (const WindowMessageHook& hook : windowMessageHooks) {
            if (hook && hook(window, message, wParam, lParam)) return 0;
        }
        // Nobody kept the window open: closing it ends the program.
        if (message == WINDOW_MESSAGE_CLOSE) return wndProc(window, WINDOW_MESSAGE_DESTROY, 0, 0);
    } catch (...) {
        // Held for the pump, which checks after each message; a direct caller of wndProc sees no
        // exception.
        state.pendingException = std::current_exception();
    }
    return 0;
}

void pumpMessages() {
    DEVICE_STATE_T& state = deviceState();
    std::vector<WINDOW_MESSAGE_T> messages;
    static std::vector<std::string> sDropFiles;
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            messages.clear();
            translateEvent(event, messages, sDropFiles);
            if (event.type == SDL_DROPFILE && event.drop.file) SDL_free(event.drop.file);
            for (const WINDOW_MESSAGE_T& message : messages) {
                if (message.message == WINDOW_MESSAGE_QUIT) {
                    setQuitFlag();
                } else {
                    wndProc(state.window, message.message, message.wParam, message.lParam);
                }
                if (state.pendingException) {
                    std::exception_ptr pending = state.pendingException;
                    // Cleared before the throw, or the next pump would raise the same exception
                    // again. Messages left from this event are lost; events still queued wait for
                    // the next pump.
                    state.pendingException = nullptr;
                    std::rethrow_exception(pending);
                }
            }
            if (event.type == SDL_DROPCOMPLETE) sDropFiles.clear();
        }
        if (!state.window) return;
        const bool fullscreen = isExclusiveFullscreen(state.window);
        // The window became fullscreen without setFullscreenState, so its size is taken over and
        // mode 2 recorded.
        if (state.windowMode != 2 && fullscreen) {
            updateClientSize();
            if (state.clientWidth > 0 && state.clientHeight > 0) {
                state.backBufferWidth = static_cast<uint32_t>(state.clientWidth);
                state.backBufferHeight = static_cast<uint32_t>(state.clientHeight);
            }
            resizeBackBuffer();
            state.windowMode = 2;
        } else if (state.windowMode == 2 && !fullscreen) {
            // The window left fullscreen on its own; return to the size last used in windowed
            // mode.
            setFullscreenState(0, state.windowedWidth, state.windowedHeight, nullptr);
        }
        // The wait takes no event pointer, so a waking event stays queued for the poll loop. The
        // function does not return while the window stays minimised, unless the quit flag is set.
        if ((SDL_GetWindowFlags(state.window) & SDL_WINDOW_MINIMIZED) != 0 && !getQuitFlag()) {
            // A minimised game draws nothing: sleep until something happens.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        return;
    }
}

void computeWindowRect(int32_t mode, int32_t clientWidth, int32_t clientHeight, bool centered,
                       int32_t rect[4]) {
    SDL_DisplayMode desktop{};
    int32_t screenWidth = clientWidth, screenHeight = clientHeight;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        screenWidth = desktop.w;
        screenHeight = desktop.h;
    }
    if (mode == 1) {
        rect[0] = 0;
        rect[1] = 0;
        rect[2] = screenWidth;
        rect[3] = screenHeight;
        return;
    }
    int32_t x = kWindowOffset, y = kWindowOffset;
    if (centered) {
        // A 1280x720 client on a 1920x1080 desktop gives (320, 180, 1600, 900). A client larger
        // than the screen would get a negative corner and is held at 32.
        x = std::max(kWindowOffset, (screenWidth - clientWidth) / 2);
        y = std::max(kWindowOffset, (screenHeight - clientHeight) / 2);
    }
    rect[0] = x;
    rect[1] = y;
    rect[2] = x + clientWidth;
    rect[3] = y + clientHeight;
}

// Returns false when there is no window or the switch is refused, and throws when the display mode
// is rejected; both refusals restore the old mode. A window already in the wanted state skips the
// switch, as when the pump follows a change from outside.
bool setFullscreenState(int32_t mode, int32_t width, int32_t height, const int32_t* rect) {
    DEVICE_STATE_T& state = deviceState();
    if (!state.window) return false;
    const int32_t oldMode = state.windowMode;
    state.windowMode = mode;
    if (mode == 2) {
        SDL_DisplayMode target{};
        target.w = width;
        target.h = height;
        // Set before the switch, since SDL takes the display resolution for exclusive fullscreen
        // from it.
        if (SDL_SetWindowDisplayMode(state.window, &target) != 0) {
            state.windowMode = oldMode;
            throwGl("IDXGISwapChain::ResizeTarget is failed.", 0x0502);
        }
    }
    if (mode != oldMode) {
        const bool fullscreen = isExclusiveFullscreen(state.window);
        if (fullscreen != (mode == 2)) {
            // The window system may refuse for now (no display mode of that size, another
            // program in front): keep the old mode and let the caller fall back.
            if (SDL_SetWindowFullscreen(state.window, mode == 2 ? SDL_WINDOW_FULLSCREEN : 0) != 0) {
                state.windowMode = oldMode;
                return false;
            }
            if (mode == 2) {
                state.backBufferWidth = static_cast<uint32_t>(width);
                state.backBufferHeight = static_cast<uint32_t>(height);
                resizeBackBuffer();
            }
        }
    }
    if (mode == 0) {
        // Kept for the pump's return from fullscreen.
        state.windowedWidth = width;
        state.windowedHeight = height;
    }
    if (mode == 0 || mode == 1) windowRectOf(state.window, mode, width, height, rect);
    if (mode == 1) {
        state.backBufferWidth = static_cast<uint32_t>(width);
        state.backBufferHeight = static_cast<uint32_t>(height);
        resizeBackBuffer();
    }
    updateClientSize();
    if (mode == 1) {
        // A borderless window normally spans the desktop, so the size just read is replaced by the
        // requested one: 1280x720 on a 1920x1080 desktop stays 1280x720.
        state.clientWidth = width;
        state.clientHeight = height;
    }
    return true;
}

}  // namespace Zarnik
