/*
 * Checks what a pad object makes of its device frame by frame: stick vectors, button words,
 * repeat, vibration, the debug text and the model number. Some tests drive pads built on virtual
 * SDL devices, others a fake pad whose held bits the test writes. In both, the inputs are set
 * first and update() then reads them and derives the frame's state. Frame length and settings
 * reach the pad through the live timer and configuration objects, which the tests create but never
 * hand over.
 */
#include "input/iPadObject.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/input/InputTestSupport.h"
#include "graphics/sPrint.h"
#include "input/cPadObjectDInput.h"
#include "input/cPadObjectXInput.h"
#include "input/iPadInterface.h"
#include "system/sConfig.h"

namespace {

using yoha::test::input::FixedTimer;
using yoha::test::input::VirtualPads;

// A pad whose device state the test writes; it records its vibration calls.
class FakePad : public Vx::iPadObject {
public:
    // Type 2 is also what makes debugPrint() write "XInput" in its heading.
    uint8_t getType() override { return 2; }
    // The bits are ORed in, so the word has to be empty when this is called. The release check in
    // the repeat test depends on it: with mHeld at 0, a bit left from the last frame would still
    // count as held.
    void readState() override { mButtons.mData |= mHeld; }
    void startVibration() override { mCalls.push_back("start"); }
    void stopVibration() override { mCalls.push_back("stop"); }
    uint32_t mHeld = 0;
    std::vector<std::string> mCalls;
};

void expectVec(const Vx::Vec2& actual, const Vx::Vec2& expected, const char* what) {
    // The tables hold rounded values, so an exact comparison would fail: 7000 / 32767 is 0.21363
    // and is written as 0.2136.
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

// Sets a controller's trigger so that the controller reads exactly `value` (0..32767); the
// virtual device's raw axis maps onto the trigger range with rounding.
void setTrigger(SDL_Joystick* device, SDL_GameController* controller, SDL_GameControllerAxis axis,
                int16_t value) {
    // The raw range -32768..32767 is twice as wide as the trigger's 0..32767, so the raw value
    // wanted lies near 2 * value - 32768. For 9766 that is -13236, and the loop tries -13239 to
    // -13233 to absorb the rounding.
    const int32_t centre = 2 * value - 32768;
    for (int32_t raw = centre - 3; raw <= centre + 3; ++raw) {
        // Near the ends of the range the search would leave 16 bits: value 0 starts at -32771,
        // which is held at -32768.
        SDL_JoystickSetVirtualAxis(device, axis, static_cast<Sint16>(std::max(-32768, std::min(32767, raw))));
        // A virtual axis value takes effect at the next joystick update, so the controller must
        // not be read before it.
        SDL_JoystickUpdate();
        if (SDL_GameControllerGetAxis(controller, axis) == value) return;
    }
    ADD_FAILURE() << "trigger " << value << " not reachable";
}

TEST(iPadObject, UpdateReadsDevicesIntoVectorsAndWords) {
    // Declared first and so destroyed last: the pad objects below are gone before the controller
    // input is shut down.
    VirtualPads devices;
    ASSERT_TRUE(devices.isStarted());
    const int controllerIndex = devices.controller("Test Pad", 0x045E, 0x028E);
    const int joystickIndex = devices.joystick("Test Stick", SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x0001);
    ASSERT_GE(controllerIndex, 0);
    ASSERT_GE(joystickIndex, 0);
    ASSERT_TRUE(SDL_IsGameController(controllerIndex));
    uint32_t userIndex = 0;
    // The first argument picks the class: 2 gives a cPadObjectXInput and 1 a cPadObjectDInput,
    // which the casts in this file rely on. The user index counter is optional and is left out for
    // the joystick.
    std::unique_ptr<Vx::iPadObject> controller(
        Vx::createPadObject(2, SDL_GameControllerOpen(controllerIndex), 0x028E045E, &userIndex));
    std::unique_ptr<Vx::iPadObject> joystick(
        Vx::createPadObject(1, SDL_JoystickOpen(joystickIndex), 0x00011234));
    ASSERT_TRUE(controller && joystick);
    SDL_GameController* gc = static_cast<Vx::cPadObjectXInput*>(controller.get())->getController();
    // Separate handles on the same devices, used to write their inputs. SDL counts the opens of a
    // device, and VirtualPads closes these two at its end.
    SDL_Joystick* hc = devices.handle(controllerIndex);
    SDL_Joystick* hj = devices.handle(joystickIndex);

    FixedTimer clock;
    Vx::sConfig config;

    enum Device { PAD, STICK };
    // One input state and the result expected after one update. mAxes pairs an axis index with its
    // raw value. The triggers are given as the controller reads them, 0..32767, with 0 for
    // untouched. Scaled to 0..255, 9638 is 75 and sets no bit, while 9766 is 76 and does. mMain is
    // the stick itself; mMainVector is what getMainVector() returns.
    struct Case {
        const char* mName;
        Device mDevice;
        std::vector<std::pair<int, int16_t>> mAxes;
        std::vector<int> mButtons;
        int16_t mLeftTrigger = 0;
        int16_t mRightTrigger = 0;
        Uint8 mHat = SDL_HAT_CENTERED;
        bool mbPovMain = false;
        Vx::Vec2 mMain, mSub, mPov;
        uint32_t mData = 0;
        Vx::Vec2 mMainVector;
    };
    // Negative y is up. In mData the directions run up, down, left, right, from bit 19 for the sub
    // stick and from bit 23 for the direction pad; the main stick has up at 15, left at 17 and
    // right at 18. A stick at 0.27 is kept in the vector but sets no direction bit, one at 0.5
    // does. The ten plain buttons give 0xF3F, which leaves bits 6 and 7 to the triggers.
    constexpr int LX = SDL_CONTROLLER_AXIS_LEFTX, LY = SDL_CONTROLLER_AXIS_LEFTY;
    constexpr int RX = SDL_CONTROLLER_AXIS_RIGHTX, RY = SDL_CONTROLLER_AXIS_RIGHTY;
    // A hat diagonal is scaled to length 1, about 0.7071 on both axes. The controller's direction
    // pad is not: up-left gives (-1, -1).
    const float diag = 0.70710678f;
    // clang-format off
    const Case cases[] = {
        {"one axis beyond the dead zone keeps both", PAD, {{LX, 7000}, {LY, 9000}}, {}, 0, 0, SDL_HAT_CENTERED,
         false, {0.2136f, 0.2747f}, {}, {}, 0, {0.2136f, 0.2747f}},
        {"both axes inside the dead zone", PAD, {{LX, 7000}, {LY, 7000}}, {}, 0, 0, SDL_HAT_CENTERED, false, {}, {},
         {}, 0, {}},
        {"left stick full up-right", PAD, {{LX, 32767}, {LY, -32767}}, {}, 0, 0, SDL_HAT_CENTERED, false,
         {1.0f, -1.0f}, {}, {}, (1u << 15) | (1u << 18), {1.0f, -1.0f}},
        {"right stick full down-left", PAD, {{RX, -32767}, {RY, 32767}}, {}, 0, 0, SDL_HAT_CENTERED, false, {},
         {-1.0f, 1.0f}, {}, (1u << 20) | (1u << 21), {}},
        {"left trigger at 75 sets nothing", PAD, {}, {}, 9638, 0, SDL_HAT_CENTERED, false, {}, {}, {}, 0, {}},
        {"left trigger at 76", PAD, {}, {}, 9766, 0, SDL_HAT_CENTERED, false, {}, {}, {}, 1u << 6, {}},
        {"right trigger at 76", PAD, {}, {}, 0, 9766, SDL_HAT_CENTERED, false, {}, {}, {}, 1u << 7, {}},
        {"buttons in their bits",
         PAD,
         {},
         {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_START,
          SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
         0, 0, SDL_HAT_CENTERED, false, {}, {}, {}, 0xF3F, {}},
        {"direction pad right", PAD, {}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 0, 0, SDL_HAT_CENTERED, false, {}, {},
         {1.0f, 0.0f}, 1u << 26, {}},
        {"direction pad right drives the main stick", PAD, {}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 0, 0,
         SDL_HAT_CENTERED, true, {}, {}, {1.0f, 0.0f}, (1u << 26) | (1u << 18), {1.0f, 0.0f}},
        {"main stick drives while the pad is idle", PAD, {{LX, -32767}}, {}, 0, 0, SDL_HAT_CENTERED, true,
         {-1.0f, 0.0f}, {}, {}, 1u << 17, {-1.0f, 0.0f}},
        {"direction pad up-left", PAD, {}, {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, 0, 0,
         SDL_HAT_CENTERED, false, {}, {}, {-1.0f, -1.0f}, (1u << 23) | (1u << 25), {}},
        {"hat up", STICK, {}, {}, 0, 0, SDL_HAT_UP, false, {}, {}, {0.0f, -1.0f}, 1u << 23, {}},
        {"hat right", STICK, {}, {}, 0, 0, SDL_HAT_RIGHT, false, {}, {}, {1.0f, 0.0f}, 1u << 26, {}},
        {"hat down", STICK, {}, {}, 0, 0, SDL_HAT_DOWN, false, {}, {}, {0.0f, 1.0f}, 1u << 24, {}},
        {"hat left", STICK, {}, {}, 0, 0, SDL_HAT_LEFT, false, {}, {}, {-1.0f, 0.0f}, 1u << 25, {}},
        {"hat right-up", STICK, {}, {}, 0, 0, SDL_HAT_RIGHTUP, false, {}, {}, {diag, -diag},
         (1u << 23) | (1u << 26), {}},
        {"hat centred", STICK, {}, {}, 0, 0, SDL_HAT_CENTERED, false, {}, {}, {}, 0, {}},
        {"joystick axes: X, Y main, Z and Rz sub", STICK, {{0, 32767}, {1, -32768}, {2, 16384}, {5, -16384}}, {},
         0, 0, SDL_HAT_CENTERED, false, {1.0f, -1.0f}, {0.5f, -0.5f}, {},
         (1u << 15) | (1u << 18) | (1u << 19) | (1u << 22), {1.0f, -1.0f}},
        {"joystick buttons 0 and 14", STICK, {}, {0, 14}, 0, 0, SDL_HAT_CENTERED, false, {}, {}, {},
         1u | (1u << 14), {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        config.mbPadPovMain = c.mbPovMain;
        // Virtual inputs keep their values between cases, so both devices are put back to rest
        // before the case's own values are written.
        for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
            // A trigger rests at the low end of its raw axis. Raw 0 would be about half pulled,
            // near 16384, and would set the trigger's bit.
            const bool trigger =
                axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            SDL_JoystickSetVirtualAxis(hc, axis, trigger ? -32768 : 0);
        }
        for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button)
            SDL_JoystickSetVirtualButton(hc, button, 0);
        for (int axis = 0; axis < 6; ++axis) SDL_JoystickSetVirtualAxis(hj, axis, 0);
        for (int button = 0; button < 15; ++button) SDL_JoystickSetVirtualButton(hj, button, 0);
        // Written in every case, so it also clears the hat of the case before.
        SDL_JoystickSetVirtualHat(hj, 0, c.mHat);
        SDL_Joystick* target = c.mDevice == PAD ? hc : hj;
        for (const auto& [axis, value] : c.mAxes) SDL_JoystickSetVirtualAxis(target, axis, value);
        for (int button : c.mButtons) SDL_JoystickSetVirtualButton(target, button, 1);
        SDL_JoystickUpdate();
        // Has to follow the resets and the update above, since setTrigger() searches by reading
        // the controller back.
        if (c.mLeftTrigger) setTrigger(hc, gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.mLeftTrigger);
        if (c.mRightTrigger) setTrigger(hc, gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.mRightTrigger);

        Vx::iPadObject& pad = c.mDevice == PAD ? *controller : *joystick;
        pad.update();
        expectVec(pad.mMain, c.mMain, "main");
        expectVec(pad.mSub, c.mSub, "sub");
        expectVec(pad.mPov, c.mPov, "direction pad");
        // With mbPadPovMain set, a pressed direction pad takes the place of the main stick here
        // and in the main stick's bits, while mMain still holds the stick. With the direction pad
        // idle the stick counts again.
        expectVec(pad.getMainVector(), c.mMainVector, "main vector");
        EXPECT_EQ(pad.mButtons.mData, c.mData);
    }
}

TEST(iPadObject, HeldBitsRepeatEveryTwoBaseFramesFromSixteen) {
    struct Case {
        float mDelta;
        int mFrames;
        std::vector<float> mRepeatHolds;  // hold times of the frames that repeat (after the press)
    };
    // The hold time grows by the delta from the first frame on, so frame n stands at n * delta.
    // With 0.5, frame 32 is at 16.0 and frame 36 at 18.0, and the frames between do not repeat.
    // With 3.0, frame 6 jumps from 15 to 18 past two repeat points and still gives one repeat.
    const Case cases[] = {
        {1.0f, 21, {16.0f, 18.0f, 20.0f}},
        {3.0f, 6, {18.0f}},  // hold 15 -> 18 repeats once
        {0.5f, 36, {16.0f, 18.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mDelta);
        FixedTimer clock(c.mDelta);
        FakePad pad;
        pad.mHeld = 0x1;
        std::vector<float> repeats;
        for (int frame = 1; frame <= c.mFrames; ++frame) {
            pad.update();
            // The press itself sets the trigger and the repeat bit. It is checked here and kept
            // out of the list, which holds later repeats alone.
            if (frame == 1) {
                EXPECT_EQ(pad.mButtons.mTrigger, 0x1u);
                EXPECT_EQ(pad.mButtons.mRepeat, 0x1u);
                continue;
            }
            EXPECT_EQ(pad.mButtons.mTrigger, 0u);
            if (pad.mButtons.mRepeat & 0x1) repeats.push_back(pad.mButtons.mHoldTime[0]);
        }
        // Exact comparison of floats works because multiples of 0.5, 1 and 3 this small have no
        // rounding error.
        EXPECT_EQ(repeats, c.mRepeatHolds);
        pad.mHeld = 0;
        pad.update();
        // The release shows in the first frame without the bit, and the hold time is back at 0 in
        // that same frame.
        EXPECT_EQ(pad.mButtons.mRelease, 0x1u);
        EXPECT_EQ(pad.mButtons.mHoldTime[0], 0.0f);
    }
}

TEST(iPadObject, VibrationStopsAtOnceStartsAfterTheDelayAndStopsAfterTheDuration) {
    FixedTimer clock;
    Vx::sConfig config;
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        config.mbPadVibration = allowed;
        FakePad pad;
        pad.vibrate(30, 60);
        std::vector<std::string> calls = pad.mCalls;
        // Calls made inside vibrate() itself, before any update, are booked as frame 0.
        std::vector<int> frames(calls.size(), 0);
        for (int frame = 1; frame <= 120; ++frame) {
            pad.update();
            // A loop and not a single test, so that several calls in one frame would each be
            // recorded with that frame.
            while (calls.size() < pad.mCalls.size()) {
                calls.push_back(pad.mCalls[calls.size()]);
                frames.push_back(frame);
            }
        }
        if (allowed) {
            EXPECT_EQ(calls, (std::vector<std::string>{"stop", "start", "stop"}));
            // The start comes after the delay of 30 frames and the stop 60 frames later, at 90.
            // The run goes on to 120 to show that nothing follows.
            EXPECT_EQ(frames, (std::vector<int>{0, 30, 90}));
        } else {
            // With vibration switched off even the immediate stop is left out.
            EXPECT_TRUE(calls.empty());
        }
    }
    // No delay: it starts at once.
    config.mbPadVibration = true;
    FakePad pad;
    pad.vibrate(0, 2);
    pad.update();
    pad.update();
    // Without a delay there is no leading stop: vibrate() starts the motors itself, and the second
    // update uses up the duration of 2.
    EXPECT_EQ(pad.mCalls, (std::vector<std::string>{"start", "stop"}));
}

TEST(iPadObject, DevicesRumbleWithBothMotorsUntilStopped) {
    VirtualPads devices;
    ASSERT_TRUE(devices.isStarted());
    VirtualPads::Rumble padRumble, stickRumble;
    const int c = devices.controller("Rumble Pad", 0x045E, 0x028E, &padRumble);
    const int j = devices.joystick("Rumble Stick", SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x0002, &stickRumble);
    const int plain = devices.joystick("Plain Stick", SDL_JOYSTICK_TYPE_UNKNOWN, 0x1234, 0x0003);
    std::unique_ptr<Vx::iPadObject> controller(Vx::createPadObject(2, SDL_GameControllerOpen(c), 1));
    std::unique_ptr<Vx::iPadObject> joystick(Vx::createPadObject(1, SDL_JoystickOpen(j), 2));
    std::unique_ptr<Vx::iPadObject> noEffect(Vx::createPadObject(1, SDL_JoystickOpen(plain), 3));
    FixedTimer clock;
    Vx::sConfig config;
    config.mbPadVibration = true;
    // hasEffect() follows from the device: this stick was attached with a rumble callback, the
    // plain one without.
    EXPECT_TRUE(static_cast<Vx::cPadObjectDInput*>(joystick.get())->hasEffect());
    EXPECT_FALSE(static_cast<Vx::cPadObjectDInput*>(noEffect.get())->hasEffect());

    for (Vx::iPadObject* pad : {controller.get(), joystick.get(), noEffect.get()}) {
        pad->vibrate(0, 2);
        pad->update();
        pad->update();
    }
    // Low and high motor get the same strength: one call at full power, then one with zeros to
    // stop.
    const std::vector<std::pair<uint16_t, uint16_t>> expected{{0xFFFF, 0xFFFF}, {0, 0}};
    EXPECT_EQ(padRumble.mCalls, expected);
    EXPECT_EQ(stickRumble.mCalls, expected);
    // A joystick without an effect keeps nothing pending.
    EXPECT_EQ(noEffect->mVibrationDuration, 0.0f);
}

TEST(iPadObject, DebugPrintShowsTheSticksAndTheWords) {
    Vx::sPrint print;
    FakePad pad;
    pad.setName("Test Pad");
    pad.mMain = Vx::Vec2(0.5f, -1.0f);
    pad.mSub = Vx::Vec2(1.0f, 0.0f);
    pad.mPov = Vx::Vec2(0.0f, 1.0f);
    // The words are set directly and update() is not called, so the print shows them just as
    // written here.
    pad.mButtons.mData = 0x80000001u;
    pad.mButtons.mTrigger = 0x2u;
    print.pushLocate(100.0f, 50.0f);
    // The result counts the nine text lines. The four stick marks are commands of their own, which
    // makes thirteen below.
    EXPECT_EQ(pad.debugPrint(), 9);
    print.popLocate();

    struct Line {
        float mX, mY;
        std::string mText;
    };
    // The lowest bit is written first, with a dot for a set bit. 0x80000001 gives a dot at both
    // ends, and 0x2 a dot in second place.
    const std::string dat = "." + std::string(30, '-') + ".";
    const std::string trg = "-." + std::string(30, '-');
    const std::string none(32, '-');
    // Text lines are 16 apart, starting at the pushed location. A "+" marks a stick's centre and
    // the "*" lies 12 times the stick's vector away: main (0.5, -1) moves it from (280, 66) to
    // (286, 54), sub (1, 0) from (312, 66) to (324, 66).
    const std::vector<Line> expected{
        {100, 50, "[Player0 (XInput)]\n"},
        {100, 66, "\"Test Pad\"\n"},
        {280, 66, "+"},
        {286, 54, "*"},
        {312, 66, "+"},
        {324, 66, "*"},
        {100, 82, "Main:  0.50, -1.00\n"},
        {100, 98, "Sub :  1.00,  0.00\n"},
        {100, 114, "POV :  0.00,  1.00\n"},
        {100, 130, "DAT : " + dat + "\n"},
        {100, 146, "TRG : " + trg + "\n"},
        {100, 162, "POP : " + none + "\n"},
        {100, 178, "REP : " + none + "\n"},
    };
    const auto lines = print.getCommands();
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(expected[i].mText);
        EXPECT_EQ(lines[i].mText, expected[i].mText);
        EXPECT_EQ(lines[i].mX, expected[i].mX);
        EXPECT_EQ(lines[i].mY, expected[i].mY);
    }
}

TEST(iPadObject, ModelsComeFromTheProductLists) {
    struct Case {
        uint16_t mVendor, mProduct;
        uint8_t mModel;
    };
    // Model 0 stands for a pad that is in none of the lists. The pair 0x05C4, 0x054C is a listed
    // pair with vendor and product swapped, and it must not match.
    const Case cases[] = {
        {0x054C, 0x0268, 1}, {0x0010, 0x0082, 1}, {0x054C, 0x05C4, 2}, {0x054C, 0x0CE6, 2},
        {0x057E, 0x2009, 3}, {0x045E, 0x028E, 4}, {0x6258, 0x2047, 4}, {0x045E, 0x0B12, 5},
        {0x045E, 0x130B, 5}, {0x05C4, 0x054C, 0}, {0x1234, 0x5678, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        // Builds the id with the product above the vendor: 0x054C and 0x05C4 become 0x05C4054C.
        EXPECT_EQ(Vx::identifyPadModel(static_cast<uint32_t>(c.mProduct) << 16 | c.mVendor), c.mModel)
            << std::hex << c.mVendor << ":" << c.mProduct;
    }
}

}  // namespace
