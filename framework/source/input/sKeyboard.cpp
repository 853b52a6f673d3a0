/*
 * Keeps per-key state from two sources, window messages and polling. Messages only mark a key as
 * raw-held and create its entry; update() turns the raw flag into down, trigger, release and
 * repeat, and then polls the keyboard to set the raw flag for the next update. Queries and
 * editText read the results of the last update(), so they stay constant for the frame. An entry
 * disappears again after a stretch of idleness.
 */
#include "input/sKeyboard.h"

#include <cctype>

#include "device/Window.h"
#include "platform/KeyState.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

constexpr float kForgetFrames = 60.0f;

// The key code of a virtual key; 0 for keys the manager does not keep.
int32_t codeOfVirtualKey(uint64_t vk) {
    // F5 is virtual key 116 and becomes 256 + 4 = 260.
    if (vk >= 112 && vk <= 123) return sKeyboard::KEY_F1 + static_cast<int32_t>(vk - 112);
    switch (vk) {
        case 8:
            return sKeyboard::KEY_BACKSPACE;
        case 9:
            return sKeyboard::KEY_TAB;
        case 13:
            return sKeyboard::KEY_ENTER;
        case 16:
            return sKeyboard::KEY_SHIFT;
        case 17:
            return sKeyboard::KEY_CTRL;
        case 18:
            return sKeyboard::KEY_ALT;
        case 19:
            return sKeyboard::KEY_PAUSE;
        case 27:
            return sKeyboard::KEY_ESCAPE;
        case 32:
            return sKeyboard::KEY_SPACE;
        case 33:
            return sKeyboard::KEY_PAGE_UP;
        case 34:
            return sKeyboard::KEY_PAGE_DOWN;
        case 35:
            return sKeyboard::KEY_END;
        case 36:
            return sKeyboard::KEY_HOME;
        case 45:
            return sKeyboard::KEY_INSERT;
        case 46:
            return sKeyboard::KEY_DELETE;
        default:
            return 0;
    }
}

}  // namespace

// Sets only the raw flag. A tap that is over before the next update() therefore still produces a
// trigger, because the poll comes after the states are derived.
void sKeyboard::touch(int32_t code, uint32_t virtualKey) {
    cKey& key = mKeys[code];
    key.mRaw = 1;
    key.mVirtualKey = virtualKey;
}

void sKeyboard::handleMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == Zarnik::WINDOW_MESSAGE_CHAR) {
        if (wParam > 255) return;
        const auto c = static_cast<int32_t>(wParam);
        // Control characters pass only while Ctrl (17) is held, so Ctrl+C arrives as 3. Enter, Tab
        // and Backspace typed alone are dropped here and come in through their key-down codes
        // instead.
        if (c < 32 && !platform::getAsyncKeyState(platform::KeyKind::VirtualKey, 17)) return;
        // A letter's entry follows the case last typed.
        if (std::isalpha(c)) {
            const int32_t other = std::isupper(c) ? std::tolower(c) : std::toupper(c);
            // Typing 'A' removes the entry of 'a' together with its hold time, so one letter does
            // not keep two entries.
            mKeys.erase(other);
        }
        touch(c, static_cast<uint32_t>(c));
        return;
    }
    if (message != Zarnik::WINDOW_MESSAGE_KEYDOWN && message != Zarnik::WINDOW_MESSAGE_SYSKEYDOWN) return;
    const int32_t code = codeOfVirtualKey(wParam);
    if (code == 0) return;
    touch(code, static_cast<uint32_t>(wParam));
    // The modifiers also keep a code per side.
    const int32_t side = (lParam >> 24) & 1;
    // The side bit is added to the left code, which relies on each right code directly following
    // its left one in the enum.
    if (code == KEY_SHIFT) touch(KEY_LSHIFT + side, static_cast<uint32_t>(wParam));
    if (code == KEY_CTRL) touch(KEY_LCTRL + side, static_cast<uint32_t>(wParam));
    if (code == KEY_ALT) touch(KEY_LALT + side, static_cast<uint32_t>(wParam));
}

void sKeyboard::update() {
    sTimer* timer = sTimer::get();
    const float d = timer ? timer->getDeltaTime() : 1.0f;
    mTyped.clear();
    for (auto it = mKeys.begin(); it != mKeys.end();) {
        const int32_t code = it->first;
        cKey& k = it->second;
        // mPrev and the edges need the old mDown, so they are computed before mDown takes the raw
        // value.
        k.mPrev = k.mDown;
        k.mTrigger = (k.mRaw && !k.mDown) ? 1 : 0;
        k.mRepeat = k.mTrigger;
        k.mRelease = (k.mDown && !k.mRaw) ? 1 : 0;
        k.mDown = k.mRaw;

        const float old = k.mHoldTime;
        const float now = k.mRaw ? old + d : 0.0f;
        const auto before = static_cast<int32_t>(old);
        const auto after = static_cast<int32_t>(now);
        // Needs the whole-frame count to advance and land on an even number above 15: 15 to 16
        // pulses, 16 to 17 does not. A step from 16 to 19 gives no pulse, unlike the pad's repeat.
        if (after > before && after > 15 && after % 2 == 0) k.mRepeat = 1;
        k.mHoldTime = now;

        // Idle time starts to count the update after the release, because mPrev is still set in
        // the release frame itself.
        k.mIdleTime = (k.mRaw || k.mPrev) ? 0.0f : k.mIdleTime + d;

        // Polled last, so a key released now is reported as released in the next update(). Named
        // keys are polled by their stored virtual key, typed characters by the character.
        k.mRaw = code >= 256
                     ? platform::getAsyncKeyState(platform::KeyKind::VirtualKey, k.mVirtualKey)
                     : platform::getAsyncKeyState(platform::KeyKind::Character, static_cast<uint32_t>(code));

        if (k.mRepeat && code < 256) mTyped.push_back(static_cast<uint8_t>(code));

        if (k.mIdleTime >= kForgetFrames) {
            // erase returns the next entry, so the loop must not advance as well.
            it = mKeys.erase(it);
        } else {
            ++it;
        }
    }
}

std::string sKeyboard::editText(const std::string& text) {
    std::string result = text;
    // Steps back over continuation bytes to the lead byte. For 'a' followed by a two-byte
    // character, `end` goes from 2 to 1 and only 'a' remains.
    if (isRepeat(KEY_BACKSPACE) && !result.empty()) {
        // Whole UTF-8 characters go.
        size_t end = result.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(result[end]) & 0xC0) == 0x80) --end;
        result.resize(end);
    }
    // 3 and 22 are the control characters of Ctrl+C and Ctrl+V. Their frames skip the append, so
    // the control characters do not enter the text.
    if (isPressed(3)) {
        mClipboard = result;
    } else if (isPressed(22)) {
        result = mClipboard;
    } else {
        result.append(mTyped.begin(), mTyped.end());
    }
    return result;
}

// The pointer stays good until the entry is erased, which update() may do, so do not keep it
// across frames.
cKey* sKeyboard::findKey(int32_t code) {
    auto it = mKeys.find(code);
    return it == mKeys.end() ? nullptr : &it->second;
}

cKey& sKeyboard::getOrCreateKey(int32_t code) {
    return mKeys[code];
}

bool sKeyboard::isHeld(int32_t code) {
    const cKey* key = findKey(code);
    return key && key->mDown;
}

bool sKeyboard::isPressed(int32_t code) {
    const cKey* key = findKey(code);
    return key && key->mTrigger;
}

bool sKeyboard::isRepeat(int32_t code) {
    const cKey* key = findKey(code);
    return key && key->mRepeat;
}

bool sKeyboard::heldNow(int32_t code) {
    sKeyboard* keyboard = get();
    return keyboard && keyboard->isHeld(code);
}

bool sKeyboard::pressedNow(int32_t code) {
    sKeyboard* keyboard = get();
    return keyboard && keyboard->isPressed(code);
}

bool sKeyboard::repeatNow(int32_t code) {
    sKeyboard* keyboard = get();
    return keyboard && keyboard->isRepeat(code);
}

}  // namespace Vx
