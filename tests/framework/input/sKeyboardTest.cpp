/*
 * Drives the keyboard through simulated window messages and a simulated key poll, then compares
 * the entries, events and text it produces. A message creates the entry of a key; each later
 * update consults the poll to decide whether that key is still held, repeats, is released or is
 * finally forgotten. FedKeys supplies the held keys and FixedTimer the frame length, and neither
 * is passed to the keyboard, so they only need to be alive while it runs. The last test goes one
 * step further and lets editText turn a frame's keys into a changed string.
 */
#include "input/sKeyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "device/Window.h"
#include "framework/input/InputTestSupport.h"

namespace {

using yoha::test::input::FedKeys;
using yoha::test::input::FixedTimer;

constexpr uint32_t CHAR = Zarnik::WINDOW_MESSAGE_CHAR;
constexpr uint32_t KEYDOWN = Zarnik::WINDOW_MESSAGE_KEYDOWN;
constexpr uint32_t SYSKEYDOWN = Zarnik::WINDOW_MESSAGE_SYSKEYDOWN;
constexpr uint32_t KEYUP = Zarnik::WINDOW_MESSAGE_KEYUP;
// Bit 24 of a key message's lParam. Virtual keys 16 and 17 are the same for both hands, so this
// bit alone selects the right-hand code.
constexpr int64_t kRightHand = int64_t(1) << 24;

// Probes only the listed candidates, so an entry with a code outside that set goes unnoticed. A
// code that must be proven absent has to be among them.
std::set<int32_t> codesOf(Vx::sKeyboard& keyboard, const std::set<int32_t>& candidates) {
    std::set<int32_t> present;
    for (int32_t code : candidates) {
        if (keyboard.findKey(code)) present.insert(code);
    }
    return present;
}

TEST(sKeyboard, MessagesMakeTheEntriesOfTheirCodes) {
    struct Message {
        uint32_t mMessage;
        uint64_t mWParam;
        int64_t mLParam;
    };
    struct Case {
        const char* mName;
        std::vector<Message> mMessages;
        bool mbCtrlHeld;
        // The complete set of candidate codes expected afterwards; an extra entry fails the case
        // just as a missing one does.
        std::set<int32_t> mCodes;
    };
    const Case cases[] = {
        {"a typed letter", {{CHAR, 'a', 0}}, false, {'a'}},
        {"'A' replaces 'a'", {{CHAR, 'a', 0}, {CHAR, 'A', 0}}, false, {'A'}},
        {"'a' replaces 'A'", {{CHAR, 'A', 0}, {CHAR, 'a', 0}}, false, {'a'}},
        {"a digit touches no letter", {{CHAR, 'a', 0}, {CHAR, '1', 0}}, false, {'a', '1'}},
        {"a control character without Ctrl", {{CHAR, 3, 0}}, false, {}},
        {"a control character with Ctrl", {{CHAR, 3, 0}}, true, {3}},
        {"a character above 255", {{CHAR, 0x3042, 0}}, false, {}},
        {"Shift", {{KEYDOWN, 16, 0}}, false, {Vx::sKeyboard::KEY_SHIFT, Vx::sKeyboard::KEY_LSHIFT}},
        {"right Shift",
         {{KEYDOWN, 16, kRightHand}},
         false,
         {Vx::sKeyboard::KEY_SHIFT, Vx::sKeyboard::KEY_RSHIFT}},
        {"right Ctrl",
         {{KEYDOWN, 17, kRightHand}},
         false,
         {Vx::sKeyboard::KEY_CTRL, Vx::sKeyboard::KEY_RCTRL}},
        {"Alt as a system key",
         {{SYSKEYDOWN, 18, 0}},
         false,
         {Vx::sKeyboard::KEY_ALT, Vx::sKeyboard::KEY_LALT}},
        {"F5 and Page Down",
         {{KEYDOWN, 116, 0}, {KEYDOWN, 34, 0}},
         false,
         {Vx::sKeyboard::KEY_F1 + 4, Vx::sKeyboard::KEY_PAGE_DOWN}},
        {"keys without a code", {{KEYDOWN, 'Z', 0}, {KEYDOWN, 37, 0}}, false, {}},
        {"key-up messages", {{KEYUP, 13, 0}}, false, {}},
    };
    // The raw values 'Z', 37 and 13 are included to catch a virtual key stored under its own
    // number. Enter, for example, must appear as KEY_ENTER and not as 13.
    std::set<int32_t> candidates{'a',
                                 'A',
                                 '1',
                                 3,
                                 'Z',
                                 37,
                                 13,
                                 Vx::sKeyboard::KEY_ENTER,
                                 Vx::sKeyboard::KEY_PAGE_DOWN,
                                 Vx::sKeyboard::KEY_F1 + 4};
    for (int32_t code = Vx::sKeyboard::KEY_LSHIFT; code <= Vx::sKeyboard::KEY_CTRL; ++code)
        candidates.insert(code);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        FedKeys keys;
        // Ctrl is taken from the poll, not from a message, which is why character 3 makes an entry
        // in one case and none in the other.
        if (c.mbCtrlHeld) keys.mVirtualKeys.insert(17);
        Vx::sKeyboard keyboard;
        for (const Message& m : c.mMessages) keyboard.handleMessage(m.mMessage, m.mWParam, m.mLParam);
        EXPECT_EQ(codesOf(keyboard, candidates), c.mCodes);
        for (int32_t code : c.mCodes) {
            // No update has run yet, so this value was set by the message itself.
            EXPECT_EQ(keyboard.findKey(code)->mRaw, 1);
        }
    }
}

TEST(sKeyboard, HeldKeysRepeatAndTypedCharactersFollowTheRepeats) {
    struct Case {
        float mDelta;
        int mFrames;
        std::vector<int> mTypedFrames;
    };
    // The hold time grows by the delta each frame, and repeats fall on even holds once the initial
    // wait is over. With a delta of 1, hold 14 is still too early, 15 is odd and 16 is the first
    // repeat, followed by 18 and 20. With a delta of 3, frame 5 has hold 15 and is skipped, and
    // frame 6 has hold 18 and repeats.
    const Case cases[] = {
        {1.0f, 21, {1, 16, 18, 20}},
        {3.0f, 10, {1, 6, 8, 10}},  // holds 18, 24 and 30: odd whole holds never repeat
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mDelta);
        FixedTimer clock(c.mDelta);
        FedKeys keys;
        // Both keys stay in the poll's sets for the whole run; otherwise an update would release
        // them before any repeat.
        keys.mCharacters.insert('a');
        keys.mVirtualKeys.insert(16);
        Vx::sKeyboard keyboard;
        keyboard.handleMessage(CHAR, 'a', 0);
        keyboard.handleMessage(KEYDOWN, 16, 0);
        std::vector<int> typedFrames, shiftRepeats;
        for (int frame = 1; frame <= c.mFrames; ++frame) {
            keyboard.update();
            if (!keyboard.getTypedCharacters().empty()) {
                EXPECT_EQ(keyboard.getTypedCharacters(), std::vector<uint8_t>{'a'});
                typedFrames.push_back(frame);
            }
            // The list is expected to match the typed frames, so isRepeat also answers true on
            // frame 1, the initial press.
            if (keyboard.isRepeat(Vx::sKeyboard::KEY_SHIFT)) shiftRepeats.push_back(frame);
            EXPECT_TRUE(keyboard.isHeld('a'));
            EXPECT_EQ(keyboard.isPressed('a'), frame == 1);
        }
        EXPECT_EQ(typedFrames, c.mTypedFrames);
        EXPECT_EQ(shiftRepeats, c.mTypedFrames);  // named keys repeat alike, but type nothing
    }
}

TEST(sKeyboard, ReleasesComeFromThePollAndIdleKeysAreForgotten) {
    FixedTimer clock;
    FedKeys keys;  // nothing held: the poll releases every key
    Vx::sKeyboard keyboard;
    keyboard.handleMessage(CHAR, 'x', 0);
    keyboard.handleMessage(KEYDOWN, 13, 0);
    keyboard.update();
    EXPECT_TRUE(keyboard.isPressed('x'));
    EXPECT_TRUE(keyboard.isPressed(Vx::sKeyboard::KEY_ENTER));
    keyboard.update();
    EXPECT_FALSE(keyboard.isHeld('x'));
    EXPECT_EQ(keyboard.findKey('x')->mRelease, 1);
    // Frame 2 was the release, so frames 3 to 61 make 59 idle updates. The entry survives those
    // and goes on the 60th.
    for (int frame = 3; frame <= 61; ++frame) keyboard.update();
    ASSERT_NE(keyboard.findKey('x'), nullptr);  // 59 idle frames
    keyboard.update();
    EXPECT_EQ(keyboard.findKey('x'), nullptr);
    EXPECT_EQ(keyboard.findKey(Vx::sKeyboard::KEY_ENTER), nullptr);
    EXPECT_EQ(keyboard.getKeyCount(), 0u);

    // A key held in the meantime is kept.
    keys.mCharacters.insert('y');
    keyboard.handleMessage(CHAR, 'y', 0);
    // One hundred updates are well past the 60 that dropped the idle keys.
    for (int frame = 0; frame < 100; ++frame) keyboard.update();
    EXPECT_TRUE(keyboard.isHeld('y'));
}

TEST(sKeyboard, EditTextTakesBackspaceCopyPasteAndTypedCharacters) {
    FixedTimer clock;
    FedKeys keys;
    keys.mVirtualKeys.insert(17);  // Ctrl, for the control characters
    Vx::sKeyboard keyboard;
    // Plays one frame: all messages first, then a single update, because editText works on what
    // the last update left behind.
    auto frame = [&](std::initializer_list<std::pair<uint32_t, uint64_t>> messages) {
        for (const auto& [message, wParam] : messages) keyboard.handleMessage(message, wParam, 0);
        keyboard.update();
    };
    std::string text = "ab";
    // No letter is added to the polled keys, so the next update releases it and each one is typed
    // just once.
    frame({{CHAR, 'h'}});
    text = keyboard.editText(text);
    EXPECT_EQ(text, "abh");
    frame({{CHAR, 'i'}});
    text = keyboard.editText(text);
    EXPECT_EQ(text, "abhi");

    frame({{KEYDOWN, 8}});
    text = keyboard.editText(text);
    EXPECT_EQ(text, "abh");

    frame({});  // Backspace released: nothing changes
    text = keyboard.editText(text);
    EXPECT_EQ(text, "abh");

    frame({{CHAR, 3}});  // Ctrl+C
    EXPECT_EQ(keyboard.editText(text), "abh");
    EXPECT_EQ(keyboard.getClipboard(), "abh");

    frame({{CHAR, 'z'}});
    text = keyboard.editText(text);
    EXPECT_EQ(text, "abhz");

    // Pasting replaces the whole text instead of appending: "abhz" becomes the copied "abh", and
    // the 'q' of the same frame is dropped.
    frame({{CHAR, 22}, {CHAR, 'q'}});  // Ctrl+V wins over typing
    text = keyboard.editText(text);
    EXPECT_EQ(text, "abh");

    // Backspace removes a whole character, and a repeat removes one more.
    keys.mVirtualKeys.insert(8);
    // The last two bytes are one UTF-8 character. Removing a single byte would leave "x\xC3", a
    // broken sequence.
    text = "x\xC3\xA9";
    frame({{KEYDOWN, 8}});
    text = keyboard.editText(text);
    EXPECT_EQ(text, "x");
    // The press was the first update of this hold, so 15 more reach hold 16, the first repeat at
    // the default delta.
    for (int i = 0; i < 15; ++i) frame({});
    EXPECT_TRUE(keyboard.isRepeat(Vx::sKeyboard::KEY_BACKSPACE));
    EXPECT_EQ(keyboard.editText(text), "");
}

}  // namespace
