/*
 * Exercises the pad manager with fake devices whose held buttons the tests write directly. The
 * manager gets its pads from an interface it owns, polls them in update, merges their buttons,
 * adds virtual ones through a remap and tracks which pad is active. Because the manager owns the
 * interface, the device list and counters live in a separate FakeDevices object that the test
 * keeps and can change between enumerations. A device notice empties the pad list and fills it
 * again only after 60 base frames, so references to pads must not be kept across it. The last test
 * updates a keyboard pad directly, outside the manager's list.
 */
#include "input/sPad.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/input/InputTestSupport.h"
#include "graphics/sPrint.h"
#include "input/cPadObjectKeyboard.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sMain.h"
#include "widget/sHud.h"

namespace {

using yoha::test::input::FedKeys;
using yoha::test::input::FixedTimer;

// A pad of a given type and model whose held bits the test writes.
class FakePad : public Vx::iPadObject {
public:
    FakePad(uint8_t type, uint8_t model, const std::string& name) : mType(type) {
        mModel = model;
        setName(name);
    }
    uint8_t getType() override { return mType; }
    // Held bits are only added here, so a released button disappears only if the word was emptied
    // before the call; the released cases below depend on that.
    void readState() override {
        mButtons.mData |= mHeld;
        // Counts polls, which lets the wait mode test tell a real poll from an update that merely
        // keeps the old state.
        ++mReads;
    }
    uint8_t mType;
    uint32_t mHeld = 0;
    int mReads = 0;
};

// Devices the test plugs in: each enumeration appends a fresh pad per entry.
struct FakeDevices {
    struct DEVICE_T {
        uint8_t mType, mModel;
        std::string mName;
    };
    std::vector<DEVICE_T> mDevices;
    // Makes enumerate report failure before any pad is appended.
    bool mbFail = false;
    int mReleases = 0;
    int mEnumerations = 0;
};

// Holds the device list by reference, so a FakeDevices must be declared before the manager that
// owns this interface, and is then destroyed after it.
class FakeInterface : public Vx::iPadInterface {
public:
    explicit FakeInterface(FakeDevices& devices) : mDevices(devices) {}
    void release() override { ++mDevices.mReleases; }
    bool enumerate() override {
        ++mDevices.mEnumerations;
        if (mDevices.mbFail) return false;
        for (const auto& d : mDevices.mDevices) appendPad(new FakePad(d.mType, d.mModel, d.mName));
        return true;
    }

private:
    FakeDevices& mDevices;
};

// Records the code of each refresh in place of doing it. The tests never pass it to the manager;
// creating it is enough for the calls to arrive.
class CountingHud : public Vx::sHud {
public:
    void refreshAll(uint8_t code) override { mCodes.push_back(code); }
    std::vector<uint8_t> mCodes;
};

// The cast is valid only because FakeInterface appends nothing but FakePad objects. The index is
// not checked, and the reference ends with the next enumeration.
FakePad& pad(Vx::sPad& manager, size_t i) {
    return static_cast<FakePad&>(*manager.getPads()[i]);
}

TEST(sPad, ActivePadFollowsTheLastUsedPad) {
    FixedTimer clock;
    FakeDevices devices;
    devices.mDevices = {{2, 4, "first"}, {1, 0, "second"}, {0, 0, "Keyboard"}};
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    // Constructing the manager already enumerates, since the pads can be used right below, but
    // none becomes active before the first update. Until then the index is -1 and the type reads
    // 255.
    EXPECT_EQ(manager.getActiveIndex(), -1);
    EXPECT_EQ(manager.getActivePadType(), 255);

    struct Step {
        const char* mName;
        uint32_t mFirst, mSecond, mKeyboard;
        int32_t mActive;
    };
    // The steps build on one another, as each starts with the active index the previous one left.
    // In the last step pads 1 and 2 are both used while 2 is active: being active gives no
    // priority, and the lower index wins.
    const Step steps[] = {
        {"nothing pressed: the first pad", 0, 0, 0, 0},
        {"a button on the second pad", 0, 0x1, 0, 1},
        {"nothing pressed keeps it", 0, 0, 0, 1},
        {"the second pad's right stick alone does not count", 0x1u << 19, 0, 0, 1},
        {"nor do virtual buttons", 0x1u << 27, 0, 0, 1},
        {"the first pad's direction pad", 1u << 26, 0, 0, 0},
        {"main stick on the keyboard pad", 0, 0, 1u << 15, 2},
        {"two pads at once: the first in the list", 0, 0x4, 0x1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mName);
        pad(manager, 0).mHeld = s.mFirst;
        pad(manager, 1).mHeld = s.mSecond;
        pad(manager, 2).mHeld = s.mKeyboard;
        manager.update();
        EXPECT_EQ(manager.getActiveIndex(), s.mActive);
    }

    // After a re-enumeration with fewer devices an index out of range falls back to 0.
    manager.setActiveIndex(2);
    devices.mDevices = {{1, 0, "only"}};
    manager.notifyDeviceChange();
    // The 60th update enumerates again and the 61st runs with the new single pad, for which index
    // 2 no longer exists.
    for (int i = 0; i < 61; ++i) manager.update();
    ASSERT_EQ(manager.getPads().size(), 1u);
    EXPECT_EQ(manager.getActiveIndex(), 0);
}

TEST(sPad, MergedWordsOrEveryPadAndVirtualButtonsFollowTheRemap) {
    FixedTimer clock;
    FakeDevices devices;
    devices.mDevices = {{2, 0, "a"}, {2, 0, "b"}};
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    pad(manager, 0).mHeld = 0x1;    // Ok by the built-in remap
    pad(manager, 1).mHeld = 0x100;  // Pause
    manager.update();
    // The physical bits of both pads are joined, and the virtual buttons they stand for are added
    // on top: 0x1 brings kOk and 0x100 brings kPause.
    EXPECT_EQ(manager.getMerged().mData, 0x1u | 0x100u | Vx::cPadButton::kOk | Vx::cPadButton::kPause);
    // Nothing was held before the first update, so everything held now also counts as newly
    // pressed.
    EXPECT_EQ(manager.getMerged().mTrigger, manager.getMerged().mData);
    EXPECT_EQ(manager.getPlayers()[0].mData, manager.getMerged().mData);

    // The remap is asked per virtual bit and answers with the physical buttons that raise it. Here
    // only bit 30, kNext, reacts, and it does so to 0x100.
    manager.setRemap([](uint32_t bit) { return bit == 30 ? 0x100u : 0u; });
    manager.update();
    EXPECT_EQ(manager.getMerged().mData, 0x1u | 0x100u | Vx::cPadButton::kNext);
    EXPECT_EQ(manager.getMerged().mPrev, 0x1u | 0x100u | Vx::cPadButton::kOk | Vx::cPadButton::kPause);
    // Both physical buttons are still down. Only the virtual buttons that lost their source under
    // the new remap count as released.
    EXPECT_EQ(manager.getMerged().mRelease, Vx::cPadButton::kOk | Vx::cPadButton::kPause);

    // An empty remap gives no virtual buttons (and is never called).
    manager.setRemap(nullptr);
    manager.update();
    EXPECT_EQ(manager.getMerged().mData, 0x1u | 0x100u);
}

TEST(sPad, LogicalButtonsFollowTheActivePadsModel) {
    FixedTimer clock;
    FakeDevices devices;
    devices.mDevices = {{2, 4, "xbox"}, {1, 0, "generic"}, {0, 0, "Keyboard"}, {1, 2, "ps4"}};
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    struct Case {
        int32_t mActive;
        uint8_t mKind;
        uint32_t mLogical;
        uint32_t mHeld;
        uint32_t mExpected;
    };
    // A logical mask is translated into the active pad's own bits before it is compared, and the
    // answer is in those bits too. On model 4 logical 0x1 becomes 0x2, so holding 0x1 gives 0. On
    // the last pad logical 0x3 becomes 0x6.
    const Case cases[] = {
        {0, Vx::sPad::KIND_PRESSED, 0x1, 0x2, 0x2},  // position 0 is B (0x2) on model 4
        {0, Vx::sPad::KIND_PRESSED, 0x1, 0x1, 0x0},
        {0, Vx::sPad::KIND_HELD, 0x400, 0x100, 0x100},  // START
        {0, Vx::sPad::KIND_HELD, 0x1000, 0x1000, 0x0},  // bits above 11 are dropped
        {1, Vx::sPad::KIND_PRESSED, 0x1, 0x1, 0x1},     // generic: unchanged
        {1, Vx::sPad::KIND_HELD, 0x1000, 0x1000, 0x1000},
        {2, Vx::sPad::KIND_HELD, 0x1, 0x1, 0x0},      // the keyboard pad answers 0
        {3, Vx::sPad::KIND_RELEASED, 0x3, 0x0, 0x6},  // PS4: released this frame
        {3, 9, 0x1, 0x4, 0x0},                        // no such kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "pad " << c.mActive << " kind " << int(c.mKind) << " mask " << c.mLogical);
        // An update with nothing held comes first, so a button that was down in the previous case
        // registers as a fresh press in this one. The released case uses that update to hold 0x6
        // and lets go in the next.
        for (auto& p : manager.getPads()) static_cast<FakePad&>(*p).mHeld = 0;
        if (c.mKind == Vx::sPad::KIND_RELEASED) {
            pad(manager, c.mActive).mHeld = 0x6;
            manager.update();
            pad(manager, c.mActive).mHeld = 0;
        } else {
            manager.update();
            pad(manager, c.mActive).mHeld = c.mHeld;
        }
        manager.update();
        // Set after the last update because update itself moves the active index to whichever pad
        // is in use.
        manager.setActiveIndex(c.mActive);
        EXPECT_EQ(manager.isPressed(c.mKind, c.mLogical), c.mExpected);
    }
    // Only four pads exist, so this index has no pad behind it and the query answers 0.
    manager.setActiveIndex(9);
    EXPECT_EQ(manager.isPressed(Vx::sPad::KIND_HELD, 0xFFF), 0u);
}

TEST(sPad, ADeviceNoticeEnumeratesAgainASecondLater) {
    FixedTimer clock;
    Vx::sPrint print;
    CountingHud hud;
    FakeDevices devices;
    devices.mDevices = {{2, 4, "pad"}, {0, 0, "Keyboard"}};
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    int callbacks = 0;
    manager.setDeviceChangedCallback([&] { ++callbacks; });
    manager.update();
    ASSERT_EQ(hud.mCodes, std::vector<uint8_t>{1});  // the first active pad
    hud.mCodes.clear();

    const uint32_t tag = Vx::hashString("InputDeviceChange");
    // Carries the tag of device change reports, so the next such report must remove it. The
    // untagged line after it has to survive.
    print.report(0xFFFFFFFF, "old device line")->mTag = tag;
    print.report(0xFFFFFFFF, "another report");

    devices.mDevices = {{1, 0, "stick"}, {2, 5, "pad two"}, {0, 0, "Keyboard"}};
    manager.notifyDeviceChange();
    EXPECT_TRUE(manager.isDeviceChangePending());
    // Taken as a baseline, so releases made before this point do not affect the check.
    const int releases = devices.mReleases;
    manager.update();
    EXPECT_FALSE(manager.isDeviceChangePending());
    EXPECT_TRUE(manager.getPads().empty());
    EXPECT_EQ(devices.mReleases, releases + 1);
    // The update that takes up the notice already counts as the first of 60 base frames, hence 60
    // - 1 = 59.
    EXPECT_FLOAT_EQ(manager.getReenumerateDelay(), 59.0f);
    // Frames 2 to 59 are 58 updates, which leaves one frame of the delay.
    for (int frame = 2; frame < 60; ++frame) manager.update();
    EXPECT_TRUE(manager.getPads().empty());
    EXPECT_EQ(callbacks, 0);
    manager.update();  // the 60th base frame
    ASSERT_EQ(manager.getPads().size(), 3u);
    EXPECT_EQ(callbacks, 1);
    // The list was cleared after the first activation, so this is exactly one new refresh, caused
    // by the new pads.
    EXPECT_EQ(hud.mCodes, std::vector<uint8_t>{1});

    const auto reports = print.getReports();
    std::vector<std::string> texts;
    for (const auto& r : reports) {
        texts.push_back(r.mText);
        if (r.mText != "another report") {
            EXPECT_EQ(r.mTag, tag) << r.mText;
            EXPECT_EQ(r.mColor, 0xFF00FF00u) << r.mText;
            EXPECT_EQ(r.mFramesLeft, 240.0f) << r.mText;
        }
    }
    // The device lines come from the highest index down to 0, with the headline last, all after
    // the surviving report. The old tagged line is gone.
    EXPECT_EQ(texts, (std::vector<std::string>{"another report", "2 \"Keyboard\" (Keyboard)",
                                               "1 \"pad two\" (XInput)", "0 \"stick\" (DirectInput)",
                                               "Input Device Changed"}));

    // A failed enumeration shows nothing but still tells the game.
    devices.mbFail = true;
    manager.notifyDeviceChange();
    for (int frame = 0; frame < 61; ++frame) manager.update();
    EXPECT_EQ(callbacks, 2);
    EXPECT_TRUE(manager.getPads().empty());
    // The four lines of the successful change and the other report are still there: a failed
    // enumeration does not remove the old lines either.
    EXPECT_EQ(print.getReports().size(), 5u);
}

TEST(sPad, WaitModeTwoPollsOncePerWholeBaseFrame) {
    // Half a base frame per update means that two updates make one whole frame, so polls fall on
    // updates 2, 4 and 6.
    FixedTimer clock(0.5f);
    clock.timer.mWaitMode = 2;
    FakeDevices devices;
    devices.mDevices = {{2, 0, "pad"}};
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    pad(manager, 0).mHeld = 0x4;
    std::vector<int> reads;
    std::vector<uint32_t> data, triggers;
    for (int frame = 0; frame < 6; ++frame) {
        manager.update();
        reads.push_back(pad(manager, 0).mReads);
        data.push_back(manager.getMerged().mData);
        triggers.push_back(manager.getMerged().mTrigger);
    }
    EXPECT_EQ(reads, (std::vector<int>{0, 1, 1, 2, 2, 3}));
    // Held buttons stay held between polls; a press shows once.
    EXPECT_EQ(data, (std::vector<uint32_t>{0, 0x4, 0x4, 0x4, 0x4, 0x4}));
    // The press is cleared on update 3 although no poll happens there; otherwise a game would see
    // the same press twice.
    EXPECT_EQ(triggers, (std::vector<uint32_t>{0, 0x4, 0, 0, 0, 0}));
    EXPECT_EQ(manager.getPlayers()[0].mData, 0x4u);
}

class InactiveApp : public Vx::sMain {
public:
    void run() override {}
    bool isActive() override { return false; }
};

TEST(sPad, KeyboardPadReadsTheBuiltInMapOrTheGamesHook) {
    FixedTimer clock;
    FedKeys keys;
    FakeDevices devices;
    // The device list is empty on purpose. The manager is here for the remap and the keyboard hook
    // that the separate keyboard pad uses.
    Vx::sPad manager(std::make_unique<FakeInterface>(devices));
    Vx::cPadObjectKeyboard keyboard;
    const bool develop = Vx::gAppSetup.mbDevelop;
    struct Case {
        const char* mName;
        std::vector<uint32_t> mKeys;
        bool mbDevelop;
        uint32_t mData;
        Vx::Vec2 mMain, mSub;
    };
    // Arrow keys 38 and 37 set two direction bits and also push the main stick to -1 on both axes,
    // so up is negative y. The keypad does the same for the second stick. Z gives 0x1, which the
    // remap extends with kOk, while Enter gives kOk with no physical button. In development mode
    // Shift and Escape give nothing.
    const Case cases[] = {
        {"arrows", {38, 37}, false, (1u << 15) | (1u << 17), {-1.0f, -1.0f}, {}},
        {"keypad", {0x62, 0x66}, false, (1u << 20) | (1u << 22), {}, {1.0f, 1.0f}},
        {"letters", {'Z', 'V', 'R'}, false, 0x1u | 0x8u | 0x800u | Vx::cPadButton::kOk, {}, {}},
        {"enter", {13}, false, Vx::cPadButton::kOk, {}, {}},
        {"shift and escape", {16, 27}, false, Vx::cPadButton::kCancel | Vx::cPadButton::kPause, {}, {}},
        {"shift and escape in development", {16, 27}, true, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Vx::gAppSetup.mbDevelop = c.mbDevelop;
        // Replaces the whole set, so no key of the previous case stays held.
        keys.mVirtualKeys = {c.mKeys.begin(), c.mKeys.end()};
        keyboard.update();
        EXPECT_EQ(keyboard.mButtons.mData, c.mData);
        EXPECT_EQ(keyboard.mMain.x, c.mMain.x);
        EXPECT_EQ(keyboard.mMain.y, c.mMain.y);
        EXPECT_EQ(keyboard.mSub.x, c.mSub.x);
        EXPECT_EQ(keyboard.mSub.y, c.mSub.y);
    }
    Vx::gAppSetup.mbDevelop = develop;

    // Behind another program's window the keyboard reads as idle.
    {
        // Lives only in this block; the hook checks below need the keyboard to be read again.
        InactiveApp app;
        keys.mVirtualKeys = {'Z', 38};
        keyboard.update();
        EXPECT_EQ(keyboard.mButtons.mData, 0u);
        EXPECT_EQ(keyboard.mMain.y, 0.0f);
    }

    int hookCalls = 0;
    // Returning true means that the hook has handled the pad and the built-in map is skipped: Z is
    // held below, yet its 0x1 does not appear.
    manager.setKeyboardHook([&](Vx::iPadObject& p) {
        ++hookCalls;
        p.mButtons.mData |= 0x40;
        return true;
    });
    keys.mVirtualKeys = {'Z'};
    keyboard.update();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(keyboard.mButtons.mData, 0x40u | Vx::cPadButton::kPrev);  // the remap still applies
    // Returning false hands the pad back to the built-in map, so Z gives 0x1 and kOk again.
    manager.setKeyboardHook([](Vx::iPadObject&) { return false; });
    keyboard.update();
    EXPECT_EQ(keyboard.mButtons.mData, 0x1u | Vx::cPadButton::kOk);
}

}  // namespace
