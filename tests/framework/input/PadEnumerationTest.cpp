/*
 * Checks which pads the pad manager builds from the attached devices and what it logs on the way.
 * The manager enumerates when it is constructed, so virtual devices have to be attached before it,
 * and the log has to exist before it if the enumeration lines are wanted. Devices come first in
 * the list and the keyboard closes it, even when the controller input cannot start. Calling
 * enumerate() again adds to the list without clearing it.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "framework/input/InputTestSupport.h"
#include "input/cPadInterfaceWindows.h"
#include "input/cPadObjectDInput.h"
#include "input/cPadObjectKeyboard.h"
#include "input/cPadObjectXInput.h"
#include "input/sPad.h"
#include "system/Hash.h"

namespace {

using yoha::test::input::PadLog;
using yoha::test::input::VirtualPads;

const std::string kBanner = "\n[ sPad Device Initialize ]\n";

// Expected state of one pad. mType is 2 for an XInput pad, 1 for a DirectInput pad and 0 for the
// keyboard. mProductId has the product in the upper 16 bits and the vendor in the lower, so vendor
// 0x045E with product 0x028E gives 0x028E045E.
struct PadView {
    std::string mName;
    uint8_t mType;
    uint8_t mModel;
    uint32_t mProductId;
    uint8_t mSubAxisX, mSubAxisY;
};

void expectPads(Vx::sPad& manager, const std::vector<PadView>& expected) {
    auto& pads = manager.getPads();
    // The sizes must agree before the loop indexes both lists; a failure leaves this helper, not
    // the calling test.
    ASSERT_EQ(pads.size(), expected.size());
    for (size_t i = 0; i < pads.size(); ++i) {
        SCOPED_TRACE(expected[i].mName);
        EXPECT_EQ(pads[i]->mName, expected[i].mName);
        EXPECT_EQ(pads[i]->getType(), expected[i].mType);
        EXPECT_EQ(pads[i]->mModel, expected[i].mModel);
        EXPECT_EQ(pads[i]->mProductId, expected[i].mProductId);
        EXPECT_EQ(pads[i]->mSubAxisX, expected[i].mSubAxisX);
        EXPECT_EQ(pads[i]->mSubAxisY, expected[i].mSubAxisY);
    }
}

TEST(PadEnumeration, ControllersTakeUserIndicesInOrder) {
    VirtualPads devices;
    ASSERT_TRUE(devices.isStarted());
    devices.controller("Pad One", 0x045E, 0x028E);
    devices.controller("Pad Two", 0x045E, 0x028E);
    PadLog log;
    Vx::sPad manager;
    expectPads(manager, {{"Pad One", 2, 4, 0x028E045E, 3, 4},
                         {"Pad Two", 2, 4, 0x028E045E, 3, 4},
                         {"Keyboard", 0, 0, 0, 0, 0}});
    EXPECT_EQ(static_cast<Vx::cPadObjectXInput*>(manager.getPads()[0].get())->mUserIndex, 0);
    EXPECT_EQ(static_cast<Vx::cPadObjectXInput*>(manager.getPads()[1].get())->mUserIndex, 1);
    EXPECT_EQ(log.text(), kBanner + "  Pad:0, Pad One\n  Pad:1, Pad Two\n  Pad:2, Keyboard\n");

    // A new enumeration counts the user indices from 0 again.
    manager.getPads().clear();
    // The list was emptied first because enumerate() appends. Had the index count gone on from the
    // first run, the second pad would get 3 and not 1.
    manager.getInterface()->release();
    EXPECT_TRUE(manager.getInterface()->enumerate());
    EXPECT_EQ(static_cast<Vx::cPadObjectXInput*>(manager.getPads()[1].get())->mUserIndex, 1);
}

TEST(PadEnumeration, JoysticksAreNamedTypedAndFiltered) {
    VirtualPads devices;
    ASSERT_TRUE(devices.isStarted());
    // A device with an empty name is named by its product id in decimal: 0x05C4054C is 96732492.
    devices.joystick("", SDL_JOYSTICK_TYPE_UNKNOWN, 0x054C, 0x05C4);
    devices.joystick("Wheel", SDL_JOYSTICK_TYPE_WHEEL, 0x1234, 0x0001);
    devices.joystick("Flight", SDL_JOYSTICK_TYPE_FLIGHT_STICK, 0x1234, 0x0002);
    devices.joystick("Arcade", SDL_JOYSTICK_TYPE_ARCADE_STICK, 0x1234, 0x0003);
    devices.joystick("Throttle", SDL_JOYSTICK_TYPE_THROTTLE, 0x1234, 0x0004);
    // The name is 256 bytes long. The pad's name is expected to end before the 3-byte character,
    // which is dropped whole and not split.
    const std::string longName = std::string(253, 'x') + "\xE3\x81\x82";  // a 3-byte character at byte 253
    devices.joystick(longName.c_str(), SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x0005);
    PadLog log;
    Vx::sPad manager;
    expectPads(manager, {{"96732492", 1, 2, 0x05C4054C, 2, 5},
                         {"Arcade", 1, 0, 0x00031234, 2, 5},
                         {"Throttle", 1, 0, 0x00041234, 2, 5},
                         {std::string(253, 'x'), 1, 0, 0x00051234, 2, 5},
                         {"Keyboard", 0, 0, 0, 0, 0}});
    // Wheel and Flight are logged with their type but use up no pad number, so Arcade follows as
    // Pad:1.
    EXPECT_EQ(log.text(), kBanner +
                              "  Pad:0, 96732492\n"
                              "  パッドデバイス除外 : Type:22, Wheel\n"
                              "  パッドデバイス除外 : Type:23, Flight\n"
                              "  Pad:1, Arcade\n"
                              "  Pad:2, Throttle\n"
                              "  Pad:3, " +
                              std::string(253, 'x') + "\n  Pad:4, Keyboard\n");
}

TEST(PadEnumeration, NoDeviceGivesTheKeyboardAlone) {
    PadLog log;
    Vx::sPad manager;
    expectPads(manager, {{"Keyboard", 0, 0, 0, 0, 0}});
    EXPECT_EQ(log.text(), kBanner + "  Pad:0, Keyboard\n");
}

// An interface that keeps the base enumeration.
class KeyboardOnly : public Vx::iPadInterface {
public:
    void release() override { ++mReleases; }
    int mReleases = 0;
};

TEST(PadEnumeration, TheBaseInterfaceAppendsTheKeyboardBehindTheList) {
    Vx::sPad manager(std::make_unique<KeyboardOnly>());
    ASSERT_EQ(manager.getPads().size(), 1u);
    EXPECT_EQ(manager.getPads()[0]->getType(), 0);
    EXPECT_EQ(manager.getPads()[0]->mName, "Keyboard");
    EXPECT_EQ(manager.getPads()[0]->mNameHash, Vx::hashString("Keyboard"));
    // The constructor has already added one keyboard; this call adds a second behind it.
    EXPECT_TRUE(manager.getInterface()->enumerate());
    ASSERT_EQ(manager.getPads().size(), 2u);
    EXPECT_EQ(manager.getPads()[1]->getType(), 0);
}

class FailingWindows : public Vx::cPadInterfaceWindows {
protected:
    bool startSubsystem() override { return false; }
};

TEST(PadEnumeration, AFailingSubsystemStillGivesTheKeyboard) {
    VirtualPads devices;
    // A device is attached so that the lone keyboard results from the failed start and not from an
    // empty device list.
    devices.controller("Unseen", 0x045E, 0x028E);
    PadLog log;
    Vx::sPad manager(std::make_unique<FailingWindows>());
    expectPads(manager, {{"Keyboard", 0, 0, 0, 0, 0}});
    // A false result still leaves a keyboard appended, the second one here.
    EXPECT_FALSE(manager.getInterface()->enumerate());
    EXPECT_EQ(manager.getPads().size(), 2u);
    const std::string text = log.text();
    // rfind at position 0 tests that the text starts this way. What stands in the parentheses is
    // left open.
    EXPECT_EQ(text.rfind(kBanner + "  Pad: no controller input (", 0), 0u) << text;
    EXPECT_NE(text.find(")\n  Pad:0, Keyboard\n"), std::string::npos) << text;
}

TEST(PadEnumeration, EachPadPrintsItsReport) {
    VirtualPads devices;
    ASSERT_TRUE(devices.isStarted());
    VirtualPads::Rumble rumble;
    devices.controller("Report Pad", 0x045E, 0x028E);
    devices.joystick("Report Stick", SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x0001, &rumble);
    devices.joystick("Report Arcade", SDL_JOYSTICK_TYPE_ARCADE_STICK, 0x1234, 0x0002);
    Vx::sPad manager;
    // Made after the manager, so the enumeration lines stay out of the text and the reports stand
    // alone.
    PadLog log;
    for (auto& pad : manager.getPads()) pad->printInfo();
    // Report Stick shows ForceFeedback as enabled because it was given a rumble callback; Report
    // Arcade has none. The unknown joystick type is reported as GAMEPAD, the arcade stick as
    // JOYSTICK.
    EXPECT_EQ(log.text(),
              "[XInput] \"Report Pad\"\n"
              "\n"
              "[DirectInput] \"Report Stick\"\n"
              "  Attached : Enable\n"
              "  DeviceType : GAMEPAD [ゲームパッド]  HID(USB etc...)\n"
              "  6Axes, 15Buttons, 1POV\n"
              "  ForceFeedback : Enable\n"
              "  FirmwareRevision : 0, HardwareRevision : 0, DriverVersion : 0\n"
              "\n"
              "[DirectInput] \"Report Arcade\"\n"
              "  Attached : Enable\n"
              "  DeviceType : JOYSTICK [ジョイスティック]  HID(USB etc...)\n"
              "  6Axes, 15Buttons, 1POV\n"
              "  ForceFeedback : Disable\n"
              "  FirmwareRevision : 0, HardwareRevision : 0, DriverVersion : 0\n"
              "\n"
              "[Keyboard]\n"
              "\n");
}

TEST(PadEnumeration, DeviceTypeLinesCoverEveryType) {
    EXPECT_STREQ(Vx::cPadObjectDInput::deviceTypeLine(17), "  DeviceType : DEVICE [不明]");
    EXPECT_STREQ(Vx::cPadObjectDInput::deviceTypeLine(22), "  DeviceType : DRIVING [ステアリング用デバイス]");
    EXPECT_STREQ(Vx::cPadObjectDInput::deviceTypeLine(27),
                 "  DeviceType : REMOTE [リモート コントロール デバイス]");
    // Numbers outside the named types, here 16 and 29, give dashes.
    EXPECT_STREQ(Vx::cPadObjectDInput::deviceTypeLine(16), "  DeviceType : ----");
    EXPECT_STREQ(Vx::cPadObjectDInput::deviceTypeLine(29), "  DeviceType : ----");
}

}  // namespace
