#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/Singleton.h"

namespace Vx {

// One key's state as the keyboard manager keeps it.
class cKey {
public:
    virtual ~cKey() = default;

    uint8_t mRaw = 0;  // held, as last reported
    uint32_t mVirtualKey = 0;
    uint8_t mDown = 0;     // held this frame
    uint8_t mPrev = 0;     // held last frame
    uint8_t mTrigger = 0;  // became held this frame
    uint8_t mRelease = 0;  // stopped being held this frame
    uint8_t mRepeat = 0;   // trigger plus auto-repeat pulses
    float mHoldTime = 0.0f;
    float mIdleTime = 0.0f;
};

// The keyboard manager: the state of every key touched lately, by key code, from the
// window's key and character messages and from polling the keyboard; the characters typed
// this frame; and a small text-editing step for debug text entry. Codes 1-255 are typed
// characters in the case typed; the named keys have the codes below. Messages and updates
// come on the main thread.
class sKeyboard : public GlobalInstance<sKeyboard> {
public:
    enum Code : int32_t {
        KEY_F1 = 256,  // F1-F12 are 256-267
        KEY_ESCAPE = 268,
        KEY_PAUSE = 269,
        KEY_ENTER = 270,
        KEY_SPACE = 271,
        KEY_BACKSPACE = 272,
        KEY_DELETE = 273,
        KEY_TAB = 274,
        KEY_INSERT = 275,
        KEY_HOME = 276,
        KEY_END = 277,
        KEY_PAGE_UP = 278,
        KEY_PAGE_DOWN = 279,
        KEY_LSHIFT = 280,
        KEY_RSHIFT = 281,
        KEY_SHIFT = 282,
        KEY_LALT = 283,
        KEY_RALT = 284,
        KEY_ALT = 285,
        KEY_LCTRL = 286,
        KEY_RCTRL = 287,
        KEY_CTRL = 288,
    };

    sKeyboard() = default;
    virtual ~sKeyboard() = default;
    sKeyboard(const sKeyboard&) = delete;
    sKeyboard& operator=(const sKeyboard&) = delete;

    // Key-down, system-key-down and character messages of the window.
    void handleMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    // Once a frame, first of the input managers: the frame's states from the raw ones, the
    // poll, the typed characters; keys untouched for 60 base frames are forgotten.
    virtual void update();
    // The text after this frame's editing keys: Backspace (repeating) drops the last
    // character; Ctrl+C copies the text to the keyboard's clipboard, Ctrl+V replaces it by
    // the clipboard, otherwise the typed characters are appended.
    std::string editText(const std::string& text);
    const std::vector<uint8_t>& getTypedCharacters() const { return mTyped; }
    const std::string& getClipboard() const { return mClipboard; }
    size_t getKeyCount() const { return mKeys.size(); }

    // The key's entry, or null when the key has not been touched lately.
    cKey* findKey(int32_t code);
    // The key's entry, made when missing.
    cKey& getOrCreateKey(int32_t code);

    bool isHeld(int32_t code);
    bool isPressed(int32_t code);
    bool isRepeat(int32_t code);

    // Held / pressed / repeat of a key with no manager at all read as false.
    static bool heldNow(int32_t code);
    static bool pressedNow(int32_t code);
    static bool repeatNow(int32_t code);

private:
    void touch(int32_t code, uint32_t virtualKey);

    std::unordered_map<int32_t, cKey> mKeys;
    std::vector<uint8_t> mTyped;
    std::string mClipboard;
};

}  // namespace Vx
