#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// What a polled key code names: a virtual key of the window messages (8 Backspace,
// 13 Enter, 16 Shift, 37-40 arrows, 'A'-'Z', 0x60-0x69 keypad digits, ...), or a typed
// character, which polls the key that produces its lower-case form.
enum class KeyKind : uint8_t { VirtualKey, Character };

// True while the key is held right now, read from the keyboard state the window system
// keeps (not from the message queue). A key the keyboard cannot name reads as released.
bool getAsyncKeyState(KeyKind kind, uint32_t code);

// Tests feed the state instead: while a feed is set it answers every poll. An empty
// function restores the keyboard.
void setAsyncKeyStateFeed(std::function<bool(KeyKind kind, uint32_t code)> feed);

// Queues the window system's key-down or key-up event of a virtual key, as if it had been
// typed on the window (the program's own test runs drive it so). False for a key the
// keyboard cannot name or when the event queue is not running.
bool postVirtualKeyEvent(uint32_t virtualKey, bool down);

}  // namespace platform
