/*
 * Feeds window messages to the mouse and checks the state each update publishes: frame flags,
 * positions, movement and turning speed. Messages change the live values at once, and update turns
 * them into one frame's values and drops the events that last a single frame. Update also decides
 * whether the cursor is locked to the centre, hidden or shown, looking at the application, config,
 * camera, HUD, debug menu and active pad. The tests set these up as plain local objects that the
 * mouse finds without being handed them, so each must stay alive across the updates that depend on
 * it.
 */
#include "input/sMouseWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "debug/cDebugMenuRoot.h"
#include "debug/sDebugMenu.h"
#include "device/DeviceState.h"
#include "device/Window.h"
#include "framework/input/InputTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"
#include "input/cPadObjectKeyboard.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/sConfig.h"
#include "system/sMain.h"
#include "widget/sHud.h"

namespace {

using yoha::test::input::FixedTimer;

// Packs a position the way mouse messages carry it in lParam: x in the low 16 bits, y in the next
// 16. The masks keep a negative coordinate inside its own half, so (-10, -20) becomes 0xFFECFFF6
// and the sign of x does not spill into y.
int64_t point(int32_t x, int32_t y) {
    return static_cast<int64_t>((static_cast<uint32_t>(x) & 0xFFFF) |
                                ((static_cast<uint32_t>(y) & 0xFFFF) << 16));
}

// The mouse with the system cursor's operations recorded instead of done.
class TestMouse : public Vx::sMouseWindows {
public:
    void send(uint32_t message, int32_t x, int32_t y, uint64_t wParam = 0) {
        handleMessage(nullptr, message, wParam, point(x, y));
    }
    // Cursor operations in the order they were requested. It is never emptied automatically, so a
    // test that wants one frame's calls clears it first.
    std::vector<std::string> mCalls;

protected:
    void captureMouse(bool capture) override { mCalls.push_back(capture ? "capture" : "uncapture"); }
    void showCursor(bool show) override { mCalls.push_back(show ? "show" : "hide"); }
    void warpCursorToCentre() override { mCalls.push_back("centre"); }
};

// The client area the device layer reports, for the test's lifetime.
struct ClientSize {
    int32_t mWidth, mHeight;
    // The members keep the former size, not the one passed in; they are filled before the global
    // state is overwritten so that the destructor can restore it.
    ClientSize(int32_t w, int32_t h) {
        Zarnik::DEVICE_STATE_T& s = Zarnik::deviceState();
        mWidth = s.clientWidth;
        mHeight = s.clientHeight;
        s.clientWidth = w;
        s.clientHeight = h;
    }
    ~ClientSize() {
        Zarnik::deviceState().clientWidth = mWidth;
        Zarnik::deviceState().clientHeight = mHeight;
    }
};

TEST(sMouseWindows, ButtonsWheelAndPositionsLiveForTheirFrame) {
    FixedTimer clock;
    ClientSize client(1280, 720);
    TestMouse mouse;
    mouse.send(Zarnik::WINDOW_MESSAGE_MOUSEMOVE, 100, 50);
    // The steps are (100, 50) and then (10, -10), which add up to the (110, 40) expected below.
    mouse.send(Zarnik::WINDOW_MESSAGE_MOUSEMOVE, 110, 40);
    mouse.update();
    EXPECT_EQ(mouse.mPosition, Vx::Vec2(110, 40));
    EXPECT_EQ(mouse.mMovement, Vx::Vec2(110, 40));  // summed since the last update

    // A click without movement: no movement, the position jumps to the click.
    mouse.send(Zarnik::WINDOW_MESSAGE_LBUTTONDOWN, 300, 200);
    mouse.update();
    EXPECT_EQ(mouse.mPosition, Vx::Vec2(300, 200));
    EXPECT_EQ(mouse.mPrevPosition, Vx::Vec2(300, 200));
    EXPECT_EQ(mouse.mMovement, Vx::Vec2(0, 0));
    // Bit 0 says that the left button is held and bit 3 that it went down this frame. The next
    // update therefore leaves only 0x1.
    EXPECT_EQ(mouse.mFrameFlags, 0x9u);
    mouse.update();
    EXPECT_EQ(mouse.mFrameFlags, 0x1u);
    // Moving while held measures from the last move, not from the click.
    mouse.send(Zarnik::WINDOW_MESSAGE_MOUSEMOVE, 120, 40);
    mouse.send(Zarnik::WINDOW_MESSAGE_LBUTTONUP, 120, 40);
    mouse.update();
    EXPECT_EQ(mouse.mMovement, Vx::Vec2(10, 0));
    // The release shows as 0x800 for one frame, and the held bit is already gone in that same
    // frame.
    EXPECT_EQ(mouse.mFrameFlags, 0x800u);
    mouse.update();
    EXPECT_EQ(mouse.mFrameFlags, 0u);
    // The first two moves come with no button held and release the capture, the first update hides
    // the cursor, and the click and the move during the hold both capture. Asserting the size
    // first keeps begin() + 5 within the vector.
    ASSERT_GE(mouse.mCalls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(mouse.mCalls.begin(), mouse.mCalls.begin() + 5),
              (std::vector<std::string>{"uncapture", "uncapture", "hide", "capture", "capture"}));

    struct Case {
        uint32_t mMessage;
        uint64_t mWParam;
        uint32_t mFlags;
    };
    // The wheel delta is the signed high word of wParam; -120 goes through uint16_t so that its
    // sign does not fill the bits above. A delta of 0 counts as the negative direction. A double
    // click sets the held bit plus a bit of its own, without the ordinary press bit: 0x41 for the
    // left button, where a single click gave 0x9.
    const Case cases[] = {
        {Zarnik::WINDOW_MESSAGE_MOUSEWHEEL, uint64_t(120) << 16, 0x200},
        {Zarnik::WINDOW_MESSAGE_MOUSEWHEEL, uint64_t(static_cast<uint16_t>(-120)) << 16, 0x400},
        {Zarnik::WINDOW_MESSAGE_MOUSEWHEEL, 0, 0x400},
        {Zarnik::WINDOW_MESSAGE_RBUTTONDOWN, 0, 0x12},
        {Zarnik::WINDOW_MESSAGE_MBUTTONDBLCLK, 0, 0x104},
        {Zarnik::WINDOW_MESSAGE_LBUTTONDBLCLK, 0, 0x41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFlags);
        // No button-up message is sent between cases, so the held bits of the previous case have
        // to be cleared by hand.
        mouse.mFlags = 0;
        mouse.send(c.mMessage, 120, 40, c.mWParam);
        mouse.update();
        EXPECT_EQ(mouse.mFrameFlags, c.mFlags);
        EXPECT_EQ(mouse.getState().mFrameFlags, c.mFlags);
        mouse.update();
        // The low three bits are the held buttons: 0x12 leaves 0x2, while a wheel event leaves
        // nothing.
        EXPECT_EQ(mouse.mFrameFlags, c.mFlags & 0x7);  // only held buttons outlast the frame
    }

    // The camera registry's copy: frame flags, position, movement.
    mouse.mFlags = 0;
    mouse.send(Zarnik::WINDOW_MESSAGE_MOUSEMOVE, 130, 45);
    mouse.update();
    Vx::sMouseWindows::STATE_T copy;
    // Copies the state as raw bytes, so STATE_T must stay trivially copyable and keep its values
    // inside itself rather than behind pointers.
    std::memcpy(&copy, &mouse.getState(), sizeof(copy));
    EXPECT_EQ(copy.mPosition, Vx::Vec2(130, 45));
    EXPECT_EQ(copy.mMovement, Vx::Vec2(10, 5));
}

TEST(sMouseWindows, ClientPixelsBecomeRenderPixels) {
    ClientSize client(1280, 720);
    struct Case {
        int32_t mRenderWidth, mRenderHeight;
        int32_t mX, mY;
        Vx::Vec2 mExpected;
    };
    // Each axis is scaled by render size over client size: 640 * 1920 / 1280 = 960 and 360 * 1080
    // / 720 = 540. The negative case needs each 16-bit half read back as signed; otherwise -10
    // would arrive as 65526.
    const Case cases[] = {
        {1920, 1080, 640, 360, {960, 540}},
        {640, 360, 1280, 720, {640, 360}},
        {0, 0, 640, 360, {640, 360}},  // no render size: the client's
        {1920, 1080, -10, -20, {-15, -30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mRenderWidth);
        Vx::sGraphics graphics(c.mRenderWidth, c.mRenderHeight);
        TestMouse mouse;
        mouse.send(Zarnik::WINDOW_MESSAGE_LBUTTONDOWN, c.mX, c.mY);
        // No update is called, so the conversion must already happen while the message is handled.
        EXPECT_EQ(mouse.mLivePosition, c.mExpected);
    }
}

TEST(sMouseWindows, AngularSpeedSmoothsTheTurnOfTheMovement) {
    struct Case {
        float mDelta;
        std::vector<float> mSpeeds;
    };
    // Every move after the first turns by a quarter, pi/2 = 1.5708. The values follow new = 0.95 *
    // (old + turn / delta): 0.95 * 1.5708 = 1.4923, then 0.95 * (1.4923 + 1.5708) = 2.9099.
    // Doubling the delta halves each turn's share. From left (pi) to up (-pi/2) the raw difference
    // is -3pi/2, which wraps to +pi/2.
    const Case cases[] = {
        // right, down, left, up (wrapped the short way round), still
        {1.0f, {0.0f, 1.4923f, 2.9099f, 4.2567f, 5.5361f}},
        {2.0f, {0.0f, 0.7461f, 1.4550f, 2.1283f, 2.7680f}},
        {0.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},  // no time: no turn measured
    };
    const Vx::Vec2 moves[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mDelta);
        FixedTimer clock(c.mDelta);
        TestMouse mouse;
        Vx::Vec2 at;
        for (size_t i = 0; i < 5; ++i) {
            // Messages carry positions, not steps, so the moves are summed; the last one repeats
            // the position and gives zero movement.
            at = at + moves[i];
            mouse.send(Zarnik::WINDOW_MESSAGE_MOUSEMOVE, static_cast<int32_t>(at.x),
                       static_cast<int32_t>(at.y));
            mouse.update();
            EXPECT_NEAR(mouse.mAngularSpeed, c.mSpeeds[i], 2e-4f) << i;
        }
        // Standing still counts as direction 0, a quarter turn away from up, which is why the
        // fifth speed still rises.
        EXPECT_EQ(mouse.mDirection, 0.0f);
    }
}

class TestApp : public Vx::sMain {
public:
    void run() override {}
    bool isActive() override { return mbActive; }
    bool mbActive = true;
};

class PadSource : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override {
        appendPad(new Vx::cPadObjectKeyboard());
        return true;
    }
};

// Any type other than the keyboard pad's would not let the keyboard hold the lock; 2 is a type
// that sPadTest sees reported as XInput.
class GamePad : public Vx::iPadObject {
public:
    uint8_t getType() override { return 2; }
};

TEST(sMouseWindows, CursorIsLockedOnlyWhileTheKeyboardPlaysUndisturbed) {
    // Bits, so that one case can combine several conditions.
    enum Condition : uint32_t {
        NO_LOCK = 1,
        RELEASE_REQUEST = 2,
        INACTIVE = 4,
        PAD_DEVELOP = 8,
        FREE_CAMERA = 16,
        HUD_CAPTURE = 32,
        MENU_OPEN = 64,
        GAMEPAD = 128,
        DEVELOP = 256,
    };
    struct Case {
        uint32_t mConditions;
        bool mbCentred;
        bool mbShown;
    };
    // Each of the seven conditions from NO_LOCK to MENU_OPEN is enough on its own to free and show
    // the cursor. An active gamepad also stops the centring but keeps the cursor hidden, unless
    // development mode is on. Development mode alone does not disturb the lock.
    const Case cases[] = {
        {0, true, false},
        {NO_LOCK, false, true},
        {RELEASE_REQUEST, false, true},
        {INACTIVE, false, true},
        {PAD_DEVELOP, false, true},
        {FREE_CAMERA, false, true},
        {HUD_CAPTURE, false, true},
        {MENU_OPEN, false, true},
        {GAMEPAD, false, false},
        {GAMEPAD | DEVELOP, false, true},
        {DEVELOP, true, false},
        {NO_LOCK | GAMEPAD, false, false},
    };
    ClientSize client(1280, 720);
    FixedTimer clock;
    // The setup is global, so its flag is saved here and put back after the loop for the tests
    // that follow.
    const bool develop = Vx::gAppSetup.mbDevelop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mConditions);
        TestApp app;
        app.mbActive = !(c.mConditions & INACTIVE);
        Vx::sConfig config;
        config.mbPadDevelop = (c.mConditions & PAD_DEVELOP) != 0;
        Vx::sCamera camera(1280, 720);
        Vx::tCamera current(0);
        current.setFlags((c.mConditions & FREE_CAMERA) ? Vx::sCamera::kFlagFreeCursor : 0);
        Vx::sHud hud;
        hud.mCaptureCount = (c.mConditions & HUD_CAPTURE) ? 1 : 0;
        Vx::sDebugMenu menu;
        Vx::cDebugMenuRoot tree;
        if (c.mConditions & MENU_OPEN) menu.setCurrentTree(&tree);
        Vx::sPad pad(std::make_unique<PadSource>());
        // Inserted at the front, the gamepad takes index 0, which is made active next, and pushes
        // the keyboard pad to index 1.
        if (c.mConditions & GAMEPAD) pad.getPads().insert(pad.getPads().begin(), std::make_unique<GamePad>());
        pad.setActiveIndex(0);
        Vx::gAppSetup.mbDevelop = (c.mConditions & DEVELOP) != 0;

        TestMouse mouse;
        mouse.setCursorLock(!(c.mConditions & NO_LOCK));
        if (c.mConditions & RELEASE_REQUEST) mouse.addCursorReleaseRequest(0x1234);
        mouse.mLivePosition = Vx::Vec2(10, 10);
        mouse.update();
        // The first update may still switch the cursor from its initial state; clearing here
        // leaves only the calls of a settled frame.
        mouse.mCalls.clear();
        mouse.update();  // the second frame: shown state settled
        const bool centred = std::count(mouse.mCalls.begin(), mouse.mCalls.end(), "centre") == 1;
        EXPECT_EQ(centred, c.mbCentred);
        EXPECT_EQ(mouse.isCursorShown(), c.mbShown);
        EXPECT_EQ(std::count(mouse.mCalls.begin(), mouse.mCalls.end(), "show") +
                      std::count(mouse.mCalls.begin(), mouse.mCalls.end(), "hide"),
                  0);  // the cursor changes only when its state does
        if (c.mbCentred) {
            // Half of 1280 by 720. Movement is measured from this position, so the move message
            // that warping to the centre brings about adds nothing.
            EXPECT_EQ(mouse.mLastMovePosition, Vx::Vec2(640, 360));
        }
    }
    Vx::gAppSetup.mbDevelop = develop;

    // Removing the last request lets the lock act again.
    TestApp app;
    Vx::sPad pad(std::make_unique<PadSource>());
    pad.setActiveIndex(0);
    TestMouse mouse;
    mouse.setCursorLock(true);
    mouse.addCursorReleaseRequest(7);
    mouse.update();
    EXPECT_TRUE(mouse.isCursorShown());
    mouse.removeCursorReleaseRequest(7);
    mouse.update();
    // The list was not cleared, so it also proves that the first update made no calls: the cursor
    // starts out shown.
    EXPECT_EQ(mouse.mCalls, (std::vector<std::string>{"centre", "hide"}));
}

TEST(sMouseWindows, AnInactiveWindowMasksTheMouseUntilTheButtonsAreUp) {
    FixedTimer clock;
    TestApp app;
    TestMouse mouse;
    mouse.send(Zarnik::WINDOW_MESSAGE_LBUTTONDOWN, 5, 5);
    app.mbActive = false;
    mouse.update();  // masking takes effect from the next frame
    EXPECT_EQ(mouse.mFrameFlags, 0x9u);
    mouse.update();
    EXPECT_EQ(mouse.mFrameFlags, 0u);
    app.mbActive = true;
    mouse.update();  // the button is still held
    EXPECT_EQ(mouse.mFrameFlags, 0u);
    mouse.send(Zarnik::WINDOW_MESSAGE_LBUTTONUP, 5, 5);
    // The release is swallowed as well, although it would normally give 0x800. This update sees
    // the buttons up, and the mouse reports again from the next frame.
    mouse.update();
    EXPECT_EQ(mouse.mFrameFlags, 0u);
    mouse.send(Zarnik::WINDOW_MESSAGE_MOUSEWHEEL, 5, 5, uint64_t(120) << 16);
    mouse.update();
    EXPECT_EQ(mouse.mFrameFlags, 0x200u);
}

}  // namespace
