/*
 * Feeds hand-filled SDL events to Zarnik::translateEvent and compares the messages it appends with
 * the wParam and lParam packing known from Windows. No window is opened, as the events are plain
 * structs. Key, text, mouse, window and pad events go through translate, which starts each call
 * with an empty output. The drop test calls translateEvent itself, because the list of paths has
 * to live across several events. The last test checks a default window rectangle instead.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>

#include "device/Window.h"

namespace {

using Zarnik::WINDOW_MESSAGE_T;

std::vector<WINDOW_MESSAGE_T> translate(const SDL_Event& event) {
    // Static because a drop message carries the address of this list in lParam; a local list would
    // leave the returned messages with a dangling pointer.
    static std::vector<std::string> drops;
    std::vector<WINDOW_MESSAGE_T> out;
    Zarnik::translateEvent(event, out, drops);
    return out;
}

SDL_Event key(SDL_Keycode sym, uint16_t mod = 0, bool down = true) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

TEST(WindowMessages, KeysBecomeVirtualKeysWithSideAndAltVariants) {
    auto m = translate(key(SDLK_F5));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, Zarnik::WINDOW_MESSAGE_KEYDOWN);
    // 116 is 0x74, the Windows virtual key of F5.
    EXPECT_EQ(m[0].wParam, 116u);

    m = translate(key(SDLK_RCTRL));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].wParam, 17u);
    // Both Ctrl keys share virtual key 17, so bit 24, the extended-key flag, is what tells right
    // from left.
    EXPECT_EQ(m[0].lParam & (1 << 24), 1 << 24);
    EXPECT_EQ(translate(key(SDLK_LCTRL))[0].lParam & (1 << 24), 0);

    // The keycode is a lower-case 'x' (0x78), while virtual keys of letters are the capitals, so
    // 'X' (0x58) must come out.
    m = translate(key(SDLK_x, KMOD_LALT));
    EXPECT_EQ(m[0].message, Zarnik::WINDOW_MESSAGE_SYSKEYDOWN);
    EXPECT_EQ(m[0].wParam, static_cast<uint64_t>('X'));
    EXPECT_EQ(translate(key(SDLK_x, KMOD_LALT, false))[0].message, Zarnik::WINDOW_MESSAGE_SYSKEYUP);

    // Control characters come as characters as well: Ctrl+C is 3, Backspace 8.
    m = translate(key(SDLK_c, KMOD_LCTRL));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].message, Zarnik::WINDOW_MESSAGE_CHAR);
    EXPECT_EQ(m[1].wParam, 3u);
    m = translate(key(SDLK_BACKSPACE));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].wParam, 8u);
    // A key with no mapping still gives a message, with virtual key 0.
    EXPECT_EQ(translate(key(SDLK_CAPSLOCK))[0].wParam, 0u);
}

TEST(WindowMessages, TypedTextGivesOneCharacterPerCodePoint) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // C3 A9 is (3 << 6) | 0x29 = 0xE9, and E3 81 82 is (3 << 12) | (1 << 6) | 2 = 0x3042. FF
    // cannot start a UTF-8 sequence: it gives no message and must not swallow the '!' after it.
    std::strcpy(event.text.text, "a\xC3\xA9\xE3\x81\x82\xFF!");  // a, e-acute, hiragana a, a bad byte, !
    const auto m = translate(event);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].wParam, 0x61u);
    EXPECT_EQ(m[1].wParam, 0xE9u);
    EXPECT_EQ(m[2].wParam, 0x3042u);
    EXPECT_EQ(m[3].wParam, 0x21u);
}

TEST(WindowMessages, MouseMessagesPackTheClientPoint) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 300;
    event.motion.y = 20;
    event.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK;
    auto m = translate(event);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, Zarnik::WINDOW_MESSAGE_MOUSEMOVE);
    EXPECT_EQ(m[0].lParam, 300 | (20 << 16));
    // SDL's masks are 1 for left and 2 for middle, Windows uses 1 and 0x10, so the bits are mapped
    // and not copied.
    EXPECT_EQ(m[0].wParam, 0x11u);

    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.clicks = 2;
    button.button.x = -5;  // outside the client area while captured
    button.button.y = 7;
    m = translate(button);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, Zarnik::WINDOW_MESSAGE_RBUTTONDBLCLK);
    // -5 is stored as 0xFFFB in the low word; without the signed cast it would read as 65531.
    EXPECT_EQ(static_cast<int16_t>(m[0].lParam & 0xFFFF), -5);
    // The click count is still 2 here, yet a release has no double-click form.
    button.type = SDL_MOUSEBUTTONUP;
    EXPECT_EQ(translate(button)[0].message, Zarnik::WINDOW_MESSAGE_RBUTTONUP);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    m = translate(wheel);
    ASSERT_EQ(m.size(), 1u);
    // One wheel notch is 120, kept signed in the high word.
    EXPECT_EQ(static_cast<int16_t>(m[0].wParam >> 16), -120);
}

TEST(WindowMessages, OneDropOfSeveralFilesIsOneMessage) {
    std::vector<std::string> drops;
    std::vector<WINDOW_MESSAGE_T> out;
    SDL_Event event{};
    event.type = SDL_DROPBEGIN;
    Zarnik::translateEvent(event, out, drops);
    char first[] = "/tmp/one.json";
    char second[] = "/tmp/two.json";
    for (char* file : {first, second}) {
        event.type = SDL_DROPFILE;
        event.drop.file = file;
        Zarnik::translateEvent(event, out, drops);
    }
    EXPECT_TRUE(out.empty());
    event.type = SDL_DROPCOMPLETE;
    Zarnik::translateEvent(event, out, drops);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, Zarnik::WINDOW_MESSAGE_DROPFILES);
    const auto* files = reinterpret_cast<const std::vector<std::string>*>(out[0].lParam);
    // The message points at the caller's own list, so it has to be handled before the list changes
    // or goes away.
    ASSERT_EQ(files, &drops);
    EXPECT_EQ(*files, (std::vector<std::string>{"/tmp/one.json", "/tmp/two.json"}));

    // A drop of no file says nothing.
    out.clear();
    // The list still holds the first drop's two paths, which must not be announced again.
    event.type = SDL_DROPBEGIN;
    Zarnik::translateEvent(event, out, drops);
    event.type = SDL_DROPCOMPLETE;
    Zarnik::translateEvent(event, out, drops);
    EXPECT_TRUE(out.empty());
}

TEST(WindowMessages, WindowEventsAndPadsHaveTheirMessages) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = 640;
    event.window.data2 = 360;
    auto m = translate(event);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].message, Zarnik::WINDOW_MESSAGE_SIZE);
    EXPECT_EQ(m[0].lParam, 640 | (360 << 16));
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    m = translate(event);
    EXPECT_EQ(m[0].message, Zarnik::WINDOW_MESSAGE_ACTIVATE);
    EXPECT_EQ(m[0].wParam, 0u);
    // SDL_Event is a union, so it is zeroed before being used as another kind of event.
    event = SDL_Event{};
    event.type = SDL_JOYDEVICEREMOVED;
    m = translate(event);
    EXPECT_EQ(m[0].message, Zarnik::WINDOW_MESSAGE_DEVICECHANGE);
    EXPECT_EQ(m[0].wParam, Zarnik::DEVICE_REMOVE_COMPLETE);
}

TEST(WindowMessages, DefaultWindowPlaceIsOffsetOrCentred) {
    int32_t rect[4];
    // The result holds edges and not a size: 32 + 640 = 672 and 32 + 360 = 392.
    Zarnik::computeWindowRect(0, 640, 360, false, rect);
    EXPECT_EQ(rect[0], 32);
    EXPECT_EQ(rect[1], 32);
    EXPECT_EQ(rect[2], 672);
    EXPECT_EQ(rect[3], 392);
}

}  // namespace
