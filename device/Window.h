#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace Zarnik {

// The layer's window messages, made from the window system's events. wParam and lParam:
//   SIZE            lParam = client width | height << 16
//   CLOSE           the user asked to close the window; unhandled, it destroys it (quit)
//   ACTIVATE        wParam 1 active, 0 inactive
//   KEYDOWN/KEYUP,
//   SYSKEYDOWN/UP   (with Alt held) wParam = virtual key (8 Backspace, 9 Tab, 13 Enter,
//                   16 Shift, 17 Ctrl, 18 Alt, 19 Pause, 27 Escape, 32 Space, 33-36 Page Up,
//                   Page Down, End, Home, 37-40 arrows, 44 Print Screen, 45 Insert,
//                   46 Delete, '0'-'9', 'A'-'Z', 112-123 F1-F12; 0 for other keys);
//                   lParam bit 24 set for the right-hand Shift, Ctrl and Alt
//   CHAR            wParam = the character's code point (Ctrl+letter gives 1-26)
//   MOUSEMOVE, *BUTTON*, MOUSEWHEEL
//                   lParam = x & 0xFFFF | (y & 0xFFFF) << 16 in client pixels, wParam =
//                   held buttons (1 left, 2 right, 0x10 middle); for the wheel the signed
//                   delta x 120 in wParam bits 16-31
//   DEVICECHANGE    wParam DEVICE_ARRIVAL or DEVICE_REMOVE_COMPLETE (pads); lParam = the
//                   joystick's device index on arrival, its instance id on removal
//   DROPFILES       lParam = address of a const std::vector<std::string> of the dropped
//                   paths (UTF-8), valid during the call
enum EWindowMessage : uint32_t {
    WINDOW_MESSAGE_NONE = 0,
    WINDOW_MESSAGE_DESTROY,
    WINDOW_MESSAGE_SIZE,
    WINDOW_MESSAGE_PAINT,
    WINDOW_MESSAGE_CLOSE,
    WINDOW_MESSAGE_ACTIVATE,
    WINDOW_MESSAGE_KEYDOWN,
    WINDOW_MESSAGE_KEYUP,
    WINDOW_MESSAGE_SYSKEYDOWN,
    WINDOW_MESSAGE_SYSKEYUP,
    WINDOW_MESSAGE_CHAR,
    WINDOW_MESSAGE_MOUSEMOVE,
    WINDOW_MESSAGE_LBUTTONDOWN,
    WINDOW_MESSAGE_LBUTTONUP,
    WINDOW_MESSAGE_LBUTTONDBLCLK,
    WINDOW_MESSAGE_RBUTTONDOWN,
    WINDOW_MESSAGE_RBUTTONUP,
    WINDOW_MESSAGE_RBUTTONDBLCLK,
    WINDOW_MESSAGE_MBUTTONDOWN,
    WINDOW_MESSAGE_MBUTTONUP,
    WINDOW_MESSAGE_MBUTTONDBLCLK,
    WINDOW_MESSAGE_MOUSEWHEEL,
    WINDOW_MESSAGE_DEVICECHANGE,
    WINDOW_MESSAGE_DROPFILES,
    WINDOW_MESSAGE_QUIT,  // never dispatched: the pump takes it and sets the quit flag
};

enum EDeviceChange : uint64_t {
    DEVICE_ARRIVAL = 1,
    DEVICE_REMOVE_COMPLETE = 2,
};

struct WINDOW_MESSAGE_T {
    uint32_t message = WINDOW_MESSAGE_NONE;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

using WindowMessageHook =
    std::function<bool(SDL_Window* window, uint32_t message, uint64_t wParam, int64_t lParam)>;
// Offered every message in order after the layer's own handling; the first that returns
// true ends the offering. Main thread only; emptied by shutdown.
extern std::vector<WindowMessageHook> windowMessageHooks;

// The messages an event makes (none, one, or several for typed text and drops). A drop's
// files are gathered until its end; `dropFiles` keeps them between events.
void translateEvent(const SDL_Event& event, std::vector<WINDOW_MESSAGE_T>& out,
                    std::vector<std::string>& dropFiles);
// The virtual key of a window-system key code (0 for keys without one).
uint32_t virtualKeyOf(int32_t keycode);

// The window procedure: the layer's own handling, then the hooks. An exception from either
// is kept and rethrown by frameEnd's pump. Returns the message result (0).
int64_t wndProc(SDL_Window* window, uint32_t message, uint64_t wParam, int64_t lParam);

// Takes every queued event, translates it and gives its messages to wndProc; a quit event
// sets the quit flag. Rethrows a kept hook exception. Blocks while the window is minimised
// and the quit flag is clear.
void pumpMessages();

// Switches the window mode: 0 windowed with a w x h client area, 1 borderless over the
// screen with a w x h back buffer, 2 full screen at w x h. rect (left, top, right, bottom)
// places the window in modes 0 and 1; null takes the default place. False, with the old
// mode kept, when the window system refused the switch.
bool setFullscreenState(int32_t mode, int32_t width, int32_t height, const int32_t* rect = nullptr);

// The window's outer position for a client size: 32 pixels from the screen's corner, or
// centred (at least 32 from the corner). Mode 1 is the whole screen.
void computeWindowRect(int32_t mode, int32_t clientWidth, int32_t clientHeight, bool centered,
                       int32_t rect[4]);

}  // namespace Zarnik
