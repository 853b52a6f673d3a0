// Command group 9: pads, keyboard and mouse as scripts read them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PAD_CONFIG_T.h"
#include "ScriptCmdTestSupport.h"
#include "framework/input/InputTestSupport.h"
#include "input/iPadInterface.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "sConfig.h"

namespace {

using yoha::test::ScriptCmdTest;
using yoha::test::input::FixedTimer;

// A pad whose held bits the test writes.
class FakePad : public Vx::iPadObject {
public:
    FakePad(uint8_t type, const std::string& name) : mType(type) { setName(name); }
    uint8_t getType() override { return mType; }
    // Held bits are added to the word, so bits already in it stay.
    void readState() override { mButtons.mData |= mHeld; }
    uint8_t mType;
    uint32_t mHeld = 0;
};

// What FakeInterface needs to create one pad.
struct DEVICE_T {
    uint8_t mType;
    std::string mName;
};

class FakeInterface : public Vx::iPadInterface {
public:
    // Keeps a reference, so the vector has to outlive the interface. The test declares its devices
    // before the sPad that owns the interface, and they are destroyed after it.
    explicit FakeInterface(std::vector<DEVICE_T>& devices) : mDevices(devices) {}
    void release() override {}
    bool enumerate() override {
        // Pads are appended in list order; the test relies on entry n of the devices being pad n.
        for (const DEVICE_T& d : mDevices) appendPad(new FakePad(d.mType, d.mName));
        return true;
    }

private:
    std::vector<DEVICE_T>& mDevices;
};

class ScriptInputTest : public ScriptCmdTest {
protected:
    // Runs one instruction of group 9 and gives the flag register.
    int64_t flagOf(const std::string& instruction) {
        // Each call builds its own script, so no register value carries over from the instruction
        // before.
        tScriptCmd* s = make(".script 1 0 4\n " + instruction + "\n 0.0\n");
        s->updateA();
        return static_cast<int64_t>(s->getRecord(1)[3]);
    }
};

TEST_F(ScriptInputTest, WithNoInputManagerEveryCommandGivesZero) {
    for (int c = 0; c <= 27; ++c) {
        std::string text = "9." + std::to_string(c);
        // The operands have to fit each command: 0 to 3 take a pad and a mask, 4 to 7 and 9 to 16
        // take one value, and 8 and 17 to 27 take none.
        if (c <= 3) text += " #-1, #-1";
        if ((c >= 4 && c <= 7) || (c >= 9 && c <= 16)) text += " #-1";
        EXPECT_EQ(flagOf(text), 0) << text;
    }
    // 9.28 is checked apart because it ends the step: the store behind it does not run and r10
    // stays 0.
    tScriptCmd* s = make(".script 1 0 4\n 9.28\n 4.1 r10, #1\n 0.0\n");
    s->updateA();
    EXPECT_EQ(s->getRecord(1)[10], 0u);
}

TEST_F(ScriptInputTest, PadsKeysAndTheMouse) {
    FixedTimer clock;
    sConfig config;
    config.mLanguage = 1;
    std::vector<DEVICE_T> devices = {{2, "Xbox 360 Pad"}, {0, "Keyboard"}};
    // The manager is never handed to a script; constructing it is enough for the commands to find
    // it.
    Vx::sPad pads(std::make_unique<FakeInterface>(devices));
    config.installPadHooks();
    ASSERT_EQ(pads.getPads().size(), 2u);
    // A held bit on pad 0 makes update() choose it as the active pad, which the action commands
    // below depend on.
    static_cast<FakePad&>(*pads.getPads()[0]).mHeld = 0x1;
    pads.update();
    ASSERT_EQ(pads.getActiveIndex(), 0);

    // The words are written by hand after the last update(), so nothing overwrites them. Each mask
    // then picks out its part: 0xF0F & 0xFF is 0x0F, and 0x0F0 & 0xFF is 0xF0.
    pads.getMerged().mData = 0xF0F;
    pads.getMerged().mTrigger = 0x0F0;
    pads.getMerged().mRelease = 0x00F;
    pads.getMerged().mRepeat = 0x300;
    pads.getPads()[0]->mButtons.mData = 0x5;
    pads.getPads()[1]->mButtons.mData = 0x30;
    EXPECT_EQ(flagOf("9.0 #-1, #0xFF"), 0x0F);
    EXPECT_EQ(flagOf("9.1 #-1, #0xFF"), 0xF0);
    EXPECT_EQ(flagOf("9.2 #-1, #0xFF"), 0x0F);
    EXPECT_EQ(flagOf("9.3 #-1, #0xF00"), 0x300);
    // -1 read the merged words; 255 reads pad 1, the one of type 0, and 2 is past the last pad and
    // gives 0.
    EXPECT_EQ(flagOf("9.0 #255, #0xFF"), 0x30);
    EXPECT_EQ(flagOf("9.0 #0, #0xFF"), 0x5);
    EXPECT_EQ(flagOf("9.0 #2, #0xFF"), 0);
    for (uint8_t kind = 0; kind < 4; ++kind) {
        const uint32_t expected = pads.isPressed(kind, 0xFFFF);
        EXPECT_EQ(flagOf("9." + std::to_string(4 + kind) + " #0xFFFF"), int64_t{expected}) << int(kind);
    }

    // Actions through the active pad's record, ANDed with the merged words.
    const uint32_t attack = config.getActionButtonMask(PAD_CONFIG_T::ACTION_ATTACK_W);
    // With a zero mask the checks below would compare 0 with 0 and prove nothing.
    ASSERT_NE(attack, 0u);
    pads.getMerged().mData = attack;
    // Only the held word has the bit, so the same action gives the mask through 9.9 and 0 through
    // 9.10.
    pads.getMerged().mTrigger = 0;
    const std::string action = std::to_string(PAD_CONFIG_T::ACTION_ATTACK_W);
    EXPECT_EQ(flagOf("9.9 #" + action), int64_t{attack});
    EXPECT_EQ(flagOf("9.10 #" + action), 0);
    EXPECT_EQ(flagOf("9.9 #13"), 0);

    Vx::sKeyboard keyboard;
    // Key 65 has no entry yet and reads as 0.
    EXPECT_EQ(flagOf("9.13 #65"), 0);
    Vx::cKey& key = keyboard.getOrCreateKey(65);
    key.mDown = 1;
    key.mTrigger = 1;
    EXPECT_EQ(flagOf("9.13 #65"), 1);
    EXPECT_EQ(flagOf("9.14 #65"), 1);
    EXPECT_EQ(flagOf("9.15 #65"), 0);
    EXPECT_EQ(flagOf("9.16 #65"), 0);
    // Swaps the four fields round, so 9.13 falls to 0 while 9.15 and 9.16 rise to 1.
    key.mDown = key.mTrigger = 0;
    key.mRelease = key.mRepeat = 1;
    EXPECT_EQ(flagOf("9.13 #65"), 0);
    EXPECT_EQ(flagOf("9.15 #65"), 1);
    EXPECT_EQ(flagOf("9.16 #65"), 1);

    Vx::sMouseWindows mouse;
    // Bits 0, 2, 8 and 10 are set, so 9.17, 9.19, 9.25 and 9.27 give 1 and the other seven
    // commands give 0.
    mouse.mFrameFlags = 0x505;
    for (int n = 0; n <= 10; ++n) {
        EXPECT_EQ(flagOf("9." + std::to_string(17 + n)), (0x505 >> n) & 1) << n;
    }
}

}  // namespace
