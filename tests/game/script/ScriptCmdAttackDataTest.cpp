// Command group 39 (a running attack's own copy of its data) through assembled one-instruction
// scripts, on the attacks of listed shots and of a character.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "ScriptCmdOneShot.h"
#include "combat/cAttackData.h"
#include "game/combat/HitTestSupport.h"

namespace yoha::test {
namespace {

class AttackDataScriptTest : public HitFixture, public OneInstruction {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    // Scripts go first, while the fixture they ran against still stands.
    void TearDown() override {
        mScripts.clear();
        HitFixture::TearDown();
    }
};

TEST_F(AttackDataScriptTest, ChangesGoToTheNamedAttacksOwnCopy) {
    // Both shots come from one element and so point at the same data block. Without that sharing,
    // the checks on b at the end would prove nothing about copying.
    const cResourceShotElem& e = element({});
    iShot& a = shot(e, Vx::Vec3());
    iShot& b = shot(e, Vx::Vec3(5, 0, 0));
    ASSERT_NE(a.mAttack.getData(), nullptr);
    ASSERT_EQ(a.mAttack.getData(), b.mAttack.getData()) << "one shared block";
    // Kept by value, so the later comparison with b would notice even a write made straight into
    // the shared block.
    const cAttackData shared = *a.mAttack.getData();
    const uint64_t h = handle(&a.mAttack);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    using Field = std::function<int64_t(const cAttackData&)>;
    const Field power = [](const cAttackData& d) { return d.mPower; };
    // The power rows trace as follows: 5 + -10 is -5; 0x7FFF + 1 wraps to -32768 in 16 signed
    // bits; 7 * 1.5 is 10.5 and truncates to 10; 7 * -0.5 is -3.5 and truncates towards zero to
    // -3; a NaN factor gives 0; 0x12345 keeps its low 16 bits, 0x2345.
    const struct {
        const char* mSet;  // the value first stored by a command of the group
        const char* mLine;
        uint64_t mOperand;  // r9
        Field mField;
        int64_t mWant;
    } cases[] = {
        {"39.13 r8, #5", "39.14 r8, r9", static_cast<uint64_t>(-10), power, -5},
        {"39.13 r8, #0x7FFF", "39.14 r8, r9", 1, power, -32768},
        {"39.13 r8, #7", "39.15 r8, r9", bits(1.5), power, 10},
        {"39.13 r8, #7", "39.15 r8, r9", bits(-0.5), power, -3},
        {"39.13 r8, #7", "39.15 r8, r9", bits(nan), power, 0},
        {"39.13 r8, #0", "39.13 r8, r9", 0x12345, power, 0x2345},
        {"39.16 r8, #0", "39.16 r8, r9", 200, [](const cAttackData& d) { return d.mCriticalPower; }, -56},
        {"39.20 r8, #0", "39.21 r8, r9", bits(0.5), [](const cAttackData& d) { return d.mArmorAttack; }, 2},
        {"39.8 r8, #250", "39.8 r8, r9", 0x1FF, [](const cAttackData& d) { return d.mDelay; }, 0xFF},
        {"39.2 r8, #0x11", "39.3 r8, r9", 0x1, [](const cAttackData& d) { return d.AttackF; }, 0x10},
        {"39.4 r8, #0x6", "39.5 r8, r9", 0x2, [](const cAttackData& d) { return d.AttributeF; }, 0x4},
        {"39.6 r8, #0x9", "39.7 r8, r9", 0x8, [](const cAttackData& d) { return d.ThrowF; }, 0x1},
        {"39.28 r8, #0", "39.28 r8, r9", 3, [](const cAttackData& d) { return d.mMaxCombo; }, 3},
        {"39.29 r8, #0", "39.29 r8, r9", 12, [](const cAttackData& d) { return d.mInterval; }, 12},
        {"39.22 r8, #0", "39.22 r8, r9", 300, [](const cAttackData& d) { return d.mDefensePenetrate; }, 44},
    };
    // All rows work on the same attack, so values stay from row to row and the first command
    // prepares the field for the second. In the flag rows the second command clears bits: 0x11
    // without 0x1 leaves 0x10. Byte fields keep the low eight bits, so 300 becomes 44.
    for (const auto& c : cases) {
        run(39, c.mSet, {{8, h}});
        run(39, c.mLine, {{8, h}, {9, c.mOperand}});
        EXPECT_TRUE(atEnd()) << c.mLine;
        EXPECT_EQ(c.mField(*a.mAttack.getCurrentData()), c.mWant) << c.mLine;
    }
    EXPECT_EQ(b.mAttack.getCurrentData(), b.mAttack.getData()) << "the other attack keeps the shared block";
    EXPECT_EQ(b.mAttack.getCurrentData()->mPower, shared.mPower);
    EXPECT_EQ(b.mAttack.getCurrentData()->AttackF, shared.AttackF);
}

TEST_F(AttackDataScriptTest, ByteSumsWrapAndProductsTruncate) {
    iShot& a = shot(element({}), Vx::Vec3());
    const uint64_t h = handle(&a.mAttack);
    // This makes the attack's own copy before any command runs. The reference stays useful only
    // because the commands below write into that same copy and do not make another.
    cAttackData& own = *a.mAttack.getOwResource();

    own.mCriticalPower = 100;
    run(39, "39.16 r8, #200", {{8, h}});
    EXPECT_EQ(own.mCriticalPower, 44) << "300 modulo 256, read signed";
    own.mCrashPower = 100;
    // 100 + 100 is 200, which reads as -56 in a signed byte.
    run(39, "39.18 r8, #100", {{8, h}});
    EXPECT_EQ(own.mCrashPower, -56);

    // Half of 255 is 127.5, truncated to 127. If the byte were read as signed, it would be -1 and
    // the product would truncate to 0.
    for (const uint8_t start : {uint8_t{255}, static_cast<uint8_t>(-1)}) {
        own.mArmorAttack = start;
        run(39, "39.21 r8, #0.5", {{8, h}});
        EXPECT_EQ(own.mArmorAttack, 127) << "read as 0 to 255";
    }

    // Only the low byte of 0x104 reaches the second field, hence 4.
    run(39, "39.10 r8, #3, r9", {{8, h}, {9, 0x104}});
    EXPECT_EQ(own.mDamageStateLand, 3);
    EXPECT_EQ(own.mDamageStateAir, 4);
    // 0x10020 loses its upper part and is stored as 0x20. The operands lie behind the instruction,
    // so the command must also step over all four to reach the end of the script.
    run(39, "39.26 r8, $0x10020, $-3, $70, $2.5", {{8, h}});
    EXPECT_TRUE(atEnd()) << "four inline words";
    EXPECT_EQ(own.mAirTime, 0x20);
    EXPECT_EQ(own.mAirTimeOffset, -3);
    EXPECT_EQ(own.mAirDistance, 70);
    EXPECT_EQ(own.mAirSpeed, 2.5f);
    run(39, "39.27 r8, #1.5, r9", {{8, h}, {9, bits(-2.0)}});
    EXPECT_EQ(own.MoveBound, Vx::Vec2(1.5f, -2.0f));
}

TEST_F(AttackDataScriptTest, ResetClearAndAttacksWithoutData) {
    HitCharacter& c = character(2, Vx::Vec3());
    cAttackData data;
    data.mPower = 40;
    c.mAttack->start(&data, 0, 0.0f);
    c.mAttack->addCollisionSphere(Vx::cAttachment(Vx::Vec3()), 5.0f);
    const uint64_t h = handle(c.mAttack.get());

    run(39, "39.13 r8, #9", {{8, h}});
    EXPECT_EQ(c.mAttack->getCurrentData()->mPower, 9);
    EXPECT_EQ(data.mPower, 40) << "the block it started with stays";
    run(39, "39.1 r8", {{8, h}});
    EXPECT_TRUE(c.mAttack->getCollisions().empty());

    run(39, "39.0 r8", {{8, h}});
    EXPECT_EQ(c.mAttack->getData(), nullptr);
    // After the reset there is no block to copy from. The log is restarted just before the
    // command, because the failure shows only as a logged message and an unchanged null pointer.
    restartLogger();
    run(39, "39.13 r8, #9", {{8, h}});
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(c.mAttack->getCurrentData(), nullptr) << "no data: nothing changes";
    EXPECT_NE(log().find("cAttack::getOwResource"), std::string::npos) << log();

    // A handle that no character or listed shot holds is left alone.
    cAttack loose(2, 0);
    // This attack does have data, so a command that followed the handle would give it a copy. The
    // current data still being &data shows that none was made.
    loose.start(&data, 0, 0.0f);
    run(39, "39.13 r8, #1", {{8, handle(&loose)}});
    EXPECT_EQ(loose.getCurrentData(), &data);
    // A null handle has no result to compare; getting through the call is the check.
    run(39, "39.13 r8, #1", {{8, 0}});
    run(39, "39.30 r8", {{8, h}});
    EXPECT_EQ(lastIp(), -1) << "beyond the table: undefined";
}

}  // namespace
}  // namespace yoha::test
