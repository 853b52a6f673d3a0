/*
 * Sends window messages to an application's message hook and checks what the keyboard, mouse and
 * pad managers make of them. The tests never connect the managers to the application, so a manager
 * has to be alive when its message is sent. Key, character and mouse messages are made by hand;
 * device notices are made by hand in one test and translated from queued SDL events in another. A
 * device notice can leave a pending flag on the pad manager, and the manager's next update takes
 * it.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "device/Window.h"
#include "framework/input/InputTestSupport.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "support/TempDir.h"
#include "system/sConfig.h"
#include "system/sMainWindows.h"

namespace {

using yoha::test::input::FedKeys;
using yoha::test::input::VirtualPads;

class TestApp : public Vx::sMainWindows {
public:
    explicit TestApp(const std::string& folder) : Vx::sMainWindows(folder) {}
    void run() override {}
};

class KeyboardOnly : public Vx::iPadInterface {
public:
    void release() override {}
};

// Offers every queued joystick notice to the application's hook, as the message pump does.
void pumpDeviceNotices(TestApp& app) {
    SDL_PumpEvents();
    SDL_Event events[32];
    // SDL_PeepEvents does not gather events itself, hence the pump before it. SDL_GETEVENT takes
    // the notices off the queue, so a later call sees just the newer ones; an error gives -1 and
    // the loops do nothing.
    const int count = SDL_PeepEvents(events, 32, SDL_GETEVENT, SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED);
    std::vector<Zarnik::WINDOW_MESSAGE_T> messages;
    std::vector<std::string> drops;
    for (int i = 0; i < count; ++i) Zarnik::translateEvent(events[i], messages, drops);
    for (const auto& m : messages) app.messageHook(nullptr, m.message, m.wParam, m.lParam);
}

TEST(InputHook, KeysCharactersAndMouseReachTheirManagers) {
    yoha::test::TempDir dir(true);
    TestApp app(dir.path().string());
    FedKeys keys;
    Vx::sKeyboard keyboard;
    Vx::sMouseWindows mouse;
    EXPECT_FALSE(app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_KEYDOWN, 113, 0));  // F2
    EXPECT_FALSE(app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_SYSKEYDOWN, 18, 0));
    EXPECT_FALSE(app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_CHAR, 'q', 0));
    EXPECT_FALSE(app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_LBUTTONDOWN, 1, 0));
    // The fed key state holds no key, so these keys come from the messages: code 113 lands one
    // past KEY_F1, and 18 is KEY_ALT.
    EXPECT_NE(keyboard.findKey(Vx::sKeyboard::KEY_F1 + 1), nullptr);
    EXPECT_NE(keyboard.findKey(Vx::sKeyboard::KEY_ALT), nullptr);
    EXPECT_NE(keyboard.findKey('q'), nullptr);
    EXPECT_EQ(mouse.mFlags, 0x9u);
    // Key-up messages stay with the poll.
    app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_KEYUP, 115, 0);
    EXPECT_EQ(keyboard.findKey(Vx::sKeyboard::KEY_F1 + 3), nullptr);
}

TEST(InputHook, DeviceNoticesSetTheFlagUnlessTheConfigurationSaysNo) {
    yoha::test::TempDir dir(true);
    TestApp app(dir.path().string());
    Vx::sConfig config;
    Vx::sPad pad(std::make_unique<KeyboardOnly>());
    struct Case {
        uint64_t mChange;
        bool mbNoReset;
        bool mbFlag;
    };
    const Case cases[] = {
        {Zarnik::DEVICE_ARRIVAL, false, true},
        {Zarnik::DEVICE_REMOVE_COMPLETE, false, true},
        {Zarnik::DEVICE_ARRIVAL, true, false},
        {Zarnik::DEVICE_REMOVE_COMPLETE, true, false},
        {0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mChange << " " << c.mbNoReset);
        config.mbPadDeviceNoReset = c.mbNoReset;
        // The flag outlives a case: without this update the rows that expect false would still see
        // the one set by the rows before.
        pad.update();  // takes any earlier flag
        EXPECT_FALSE(pad.isDeviceChangePending());
        app.messageHook(nullptr, Zarnik::WINDOW_MESSAGE_DEVICECHANGE, c.mChange, 0);
        EXPECT_EQ(pad.isDeviceChangePending(), c.mbFlag);
    }
}

TEST(InputHook, JoysticksPresentAtStartUpCauseNoEnumeration) {
    yoha::test::TempDir dir(true);
    TestApp app(dir.path().string());
    Vx::sConfig config;
    VirtualPads devices;
    ASSERT_TRUE(devices.isStarted());
    // Drops notices left from earlier, so the pump below sees those of the two devices attached
    // next.
    SDL_FlushEvents(SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED);
    devices.controller("Start Pad", 0x045E, 0x028E);
    devices.joystick("Start Stick", SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x0001);
    Vx::sPad pad;
    ASSERT_EQ(pad.getPads().size(), 3u);
    pumpDeviceNotices(app);
    EXPECT_FALSE(pad.isDeviceChangePending());

    // A device plugged in later is a change; so is one of the pads' devices going away.
    const int later = devices.joystick("Later Stick", SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x0002);
    pumpDeviceNotices(app);
    EXPECT_TRUE(pad.isDeviceChangePending());
    pad.update();
    // Taking the flag empties the list at once; the pads come back during the sixty updates below.
    EXPECT_TRUE(pad.getPads().empty());
    SDL_JoystickDetachVirtual(later);
    pumpDeviceNotices(app);
    EXPECT_FALSE(pad.isDeviceChangePending());  // no pad holds a device now
    for (int frame = 0; frame < 60; ++frame) pad.update();
    ASSERT_EQ(pad.getPads().size(), 3u);
    pumpDeviceNotices(app);  // the restarted input announces its devices again
    EXPECT_FALSE(pad.isDeviceChangePending());
    // The later stick is detached again, so index 1 is Start Stick, which a pad holds.
    SDL_JoystickDetachVirtual(1);
    pumpDeviceNotices(app);
    EXPECT_TRUE(pad.isDeviceChangePending());
}

}  // namespace
