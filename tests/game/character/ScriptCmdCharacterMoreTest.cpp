// Command group 42 from command 64 on: voice-line sound settings, the input component, look
// targets, the enemy component and the animation request, on the preset characters.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ChrCommandWorld.h"
#include "audio/cAudioChannel.h"
#include "character/cChrEnemy.h"
#include "character/cChrInput.h"
#include "character/cChrSpeak.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "hud/sHud.h"
#include "hud/tScriptCmdHud.h"
#include "stage/iBgObject.h"
#include "system/Hash.h"
#include "tools/script/VxsAssembler.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

// Runs single script commands against a preset character and checks the registers they leave and
// the component state they change. In these lines r10 holds the puppet's handle unless a test
// passes its own, while r11 and up are filled from the list given to run(). Results come back in
// r3 or r6, and kUnset marks a register the command did not write. The commands of one test work
// on the same live objects, so later checks build on earlier commands. SideObject adds nothing to
// its base; it lets the tests create stage objects with a chosen attribute.
class SideObject : public iBgObject {};

// GoogleTest builds a new fixture for each test, so targets, slots and flags set in one test do
// not reach the next, and only the order within a test matters.
class ChrCommandMoreTest : public ChrCommandWorld {
protected:
    // The kind code of the puppet's scripted look target; 255 without one.
    uint8_t targetKind() const {
        // 255 keeps "no target" apart from kind 0, which is a real kind: 42.91 sets it below. The
        // pointer has to be tested first because getKind() is called through it.
        return mChr->mTarget->mScriptTarget ? mChr->mTarget->mScriptTarget->getKind() : 255;
    }
};

// 64 makes a line's settings once, with the database's decay distance; 65-69 edit them and the
// line plays with them.
TEST_F(ChrCommandMoreTest, VoiceLineSoundSettings) {
    // The sound goes into the script text as an immediate operand, hence the "#" before the
    // number.
    const std::string hello = "#" + std::to_string(addSound(0, "Hello"));
    cChrSpeak& speak = *mChr->getSpeak();
    // 42.54 queues the line and leaves its handle in r6. The settings command takes that handle in
    // r11, with the character in r10.
    const uint64_t line = reg(run("42.54 r10, " + hello + ", $5"), 6);
    ASSERT_NE(line, 0u);
    tScriptCmd& made = run("42.64 r11, r10", {{11, line}});
    const uint64_t settings = reg(made, 6);
    ASSERT_NE(settings, 0u);
    EXPECT_EQ(reg(made, 3), settings);
    // Borrowed from the queued line, which owns the settings. It shows every later edit without a
    // new lookup, but it is read only before stopAll() below.
    const cChrSpeak::cVoiceSettings* own = speak.getData(0)->mpSettings.get();
    ASSERT_EQ(handle(own), settings);
    EXPECT_FLOAT_EQ(own->mDecayDistance, mChr->mDatabase->mVoiceDecayDistance);
    EXPECT_EQ(own->mVolume.mMin, 1.0f);
    EXPECT_EQ(own->mPitch.mMax, 1.0f);
    EXPECT_EQ(reg(run("42.64 r11, r10", {{11, line}}), 6), settings) << "made once";

    // 66 and 68 each take a lower and an upper bound. Equal volume bounds of 0.25 leave nothing to
    // draw, so the playing volume can be compared exactly further down.
    run("42.66 r11, #0.25, #0.25", {{11, settings}});
    run("42.68 r11, #0.5, #1.5", {{11, settings}});
    run("42.69 r11, #300.0", {{11, settings}});
    EXPECT_EQ(own->mVolume.mMin, 0.25f);
    EXPECT_EQ(own->mVolume.mMax, 0.25f);
    EXPECT_EQ(own->mPitch.mMin, 0.5f);
    EXPECT_EQ(own->mPitch.mMax, 1.5f);
    EXPECT_EQ(own->mDecayDistance, 300.0f);
    // The edits come before this update because it starts the queued line, and the channel takes
    // its volume from the settings at that point.
    speak.update();
    const Vx::cAudioChannel* channel = speak.getCurrentChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_FLOAT_EQ(channel->mVolume.mCurrent, 0.25f) << "equal bounds: fixed";
    speak.stopAll();

    // Differing bounds: the line draws its volume between them.
    const std::string hi = "#" + std::to_string(addSound(0, "Hi"));
    const uint64_t next = reg(run("42.54 r10, " + hi + ", $5"), 6);
    ASSERT_NE(next, 0u);
    const uint64_t drawn = reg(run("42.64 r11, r10", {{11, next}}), 6);
    run("42.66 r11, #0.2, #0.6", {{11, drawn}});
    run("42.67 r11, #1.0", {{11, drawn}});
    speak.update();
    const Vx::cAudioChannel* playing = speak.getCurrentChannel();
    ASSERT_NE(playing, nullptr);
    // The drawn value is not known in advance, so only the range can be checked: 0.2 to 0.6, both
    // ends allowed.
    EXPECT_GE(playing->mVolume.mCurrent, 0.2f);
    EXPECT_LE(playing->mVolume.mCurrent, 0.6f);
}

// 71-74: the enabled and lock bytes, the strength and the block over its three conditions.
TEST_F(ChrCommandMoreTest, InputSwitchesAndBlockState) {
    cChrInput& input = *mChr->mInput;
    mGame->setState(Vx::iProcess::STATE_RUNNING);
    run("42.71 r10, #0");
    EXPECT_FALSE(input.mbEnabled);
    // 2 rather than 1 shows that a nonzero operand other than 1 also enables the component.
    run("42.71 r10, #2");
    EXPECT_TRUE(input.mbEnabled);
    input.mStrength = 0.75f;
    // 0.75 has an exact binary form, so widening the float to the register's double loses nothing
    // and the strict comparison holds.
    EXPECT_DOUBLE_EQ(regFloat(run("42.72 r10"), 6), 0.75);

    // The HUD is never handed to the command, yet its locked buttons change what 42.74 answers, so
    // it has to stay alive for the whole loop.
    Vx::sHud hud;
    struct CASE {
        const char* mName;
        bool mLock;
        uint32_t mSceneFlags;
        uint32_t mHudButtons;
        uint64_t mFree;
    };
    // With the lock on, either holder alone turns the answer from 1 to 0. With the lock off, the
    // same two holders are ignored and the answer stays 1.
    const CASE cases[] = {
        {"lock on, nothing holds input", true, 0, 0, 1},
        {"lock on, the game holds input", true, 0x2, 0, 0},
        {"lock on, a HUD holds pad buttons", true, 0, 1, 0},
        {"lock off, the game holds input", false, 0x2, 0, 1},
        {"lock off, a HUD holds pad buttons", false, 0, 1, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each row sets the lock, the scene flags and the HUD buttons anew, so no row depends on
        // what the one before it left.
        run(c.mLock ? "42.73 r10, #1" : "42.73 r10, #0");
        EXPECT_EQ(input.mbObeyBlocking, c.mLock);
        mGame->mScene.mSceneFlags = c.mSceneFlags;
        hud.mLockedButtons = c.mHudButtons;
        EXPECT_EQ(reg(run("42.74 r10"), 3), c.mFree);
    }
    hud.mLockedButtons = 0;
    mGame->mScene.mSceneFlags = 0;
}

// 75 pushes through slot 2 (bypassing the block) only for scroll-limit stage objects; 76 fills
// slots 0-2, and a read takes the highest active slot, keeping only slot 0 afterwards.
TEST_F(ChrCommandMoreTest, InjectedInputs) {
    cChrInput& input = *mChr->mInput;
    SideObject left, right, plain;
    left.mAttribute = iBgObject::ATTR_SCROLL_LIMIT_L;
    right.mAttribute = iBgObject::ATTR_SCROLL_LIMIT_R;
    cEventObject onLeft(&left, cEventObject::OWNER_BG);
    cEventObject onRight(&right, cEventObject::OWNER_BG);
    cEventObject onPlain(&plain, cEventObject::OWNER_BG);
    // This wraps the same right-limit object as onRight and differs only in the owner kind, so a
    // refusal here must come from the owner and not from the attribute.
    cEventObject onCharacter(&right, cEventObject::OWNER_CHARACTER);
    struct CASE {
        const cEventObject* mEvent;
        uint8_t mActive;
        uint32_t mButtons;
    };
    // A left limit injects button bit 2 and a right limit bit 1. The two refused events must leave
    // the slot inactive with no buttons.
    const CASE cases[] = {{&onLeft, 1, 2}, {&onRight, 1, 1}, {&onPlain, 0, 0}, {&onCharacter, 0, 0}};
    for (const CASE& c : cases) {
        // Without this the refused rows would still see the buttons of the accepted row before
        // them.
        input.clearSlot(2);
        run("42.75 r10, r11", {{11, handle(c.mEvent)}});
        EXPECT_EQ(input.mSlots[2].mbActive, c.mActive);
        EXPECT_EQ(input.mSlots[2].mbBypass, c.mActive);
        EXPECT_EQ(input.mSlots[2].mButtons, c.mButtons);
    }
    input.clearSlot(2);

    // Two injections into one slot add up: 0x10 | 0x1 = 0x11. Slot 1 gets its own buttons beside
    // them.
    run("42.76 r10, #0, #0x10");
    run("42.76 r10, #0, #0x1");
    run("42.76 r10, #1, #0x40");
    EXPECT_EQ(input.mSlots[0].mButtons, 0x11u);
    EXPECT_EQ(input.mSlots[0].mbActive, 1);
    // Slots 0 and 1 are both active here. The read takes 0x40 from slot 1 and switches that slot
    // off, while slot 0 stays active but loses its 0x11, so those buttons are dropped and not kept
    // for the next read.
    input.readInput();
    EXPECT_EQ(input.mRawButtons, 0x40u) << "the highest active slot wins";
    EXPECT_EQ(input.mSlots[1].mbActive, 0);
    EXPECT_EQ(input.mSlots[0].mbActive, 1);
    EXPECT_EQ(input.mSlots[0].mButtons, 0u);
    run("42.76 r10, #2, #0x200");
    input.readInput();
    EXPECT_EQ(input.mRawButtons, 0x200u);
    // Slot 2 was used up by the read before, so this one falls back to slot 0, which is still
    // active but empty.
    input.readInput();
    EXPECT_EQ(input.mRawButtons, 0u) << "slot 0 stays active with its buttons cleared";
    EXPECT_EQ(input.mSlot, 0);
}

// 82-89 set the kinds that 94 tests; 77-81 read what the component resolved.
TEST_F(ChrCommandMoreTest, LookTargets) {
    cChrTarget& target = *mChr->mTarget;
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    run("42.82 r10");
    EXPECT_EQ(reg(run("42.94 r10, #0"), 3), 1u);
    run("42.83 r10");
    EXPECT_EQ(reg(run("42.94 r10, #0"), 3), 0u);
    // The k of 94 runs one ahead of the kind code: the named character set below has kind 1 and
    // answers to k 2. k 0 asks for no script target at all.
    EXPECT_EQ(reg(run("42.94 r10, #1"), 3), 1u);
    EXPECT_EQ(reg(run("42.94 r10, #6"), 3), kUnset) << "other k leave the flag";

    run("42.84 r10, \"Boar\"");
    EXPECT_EQ(targetKind(), 1);
    // A dynamic_cast to a reference throws when the target has another type, so a wrong class
    // fails the test here and is never read as the expected one.
    EXPECT_EQ(dynamic_cast<cChrTarget::cTargetCharacter&>(*target.mScriptTarget).mNameHash, Vx::hashString("Boar"));
    EXPECT_EQ(reg(run("42.94 r10, #2"), 3), 1u);
    run("42.86 r10, $1.0, $2.0, $3.0");
    EXPECT_EQ(targetKind(), 2);
    EXPECT_EQ(dynamic_cast<cChrTarget::cTargetPosition&>(*target.mScriptTarget).mPosition, Vx::Vec3(1, 2, 3));
    // 87 takes its point from three registers in a row starting at r20, each holding the bits of a
    // double.
    run("42.87 r10, r20", {{20, bitsOf(4.0)}, {21, bitsOf(5.0)}, {22, bitsOf(6.0)}});
    EXPECT_EQ(dynamic_cast<cChrTarget::cTargetPosition&>(*target.mScriptTarget).mPosition, Vx::Vec3(4, 5, 6));
    run("42.88 r10, $10.0, $-20.0");
    EXPECT_EQ(reg(run("42.94 r10, #4"), 3), 1u);
    EXPECT_EQ(dynamic_cast<cChrTarget::cTargetAngle&>(*target.mScriptTarget).mAngles, Vx::Vec2(10, -20));

    // 89: equal pairs stay stopped at the start; differing ones run.
    run("42.89 r10, $1, $30, $0, $2.0, $5.0, $6.0, $5.0, $6.0");
    EXPECT_EQ(mLastIp, end());
    auto* eased = dynamic_cast<cChrTarget::cTargetAngleEasing*>(target.mScriptTarget.get());
    ASSERT_NE(eased, nullptr);
    EXPECT_FALSE(eased->mAngles.isActive());
    EXPECT_EQ(eased->mAngles.mCurrent, Vx::Vec2(5, 6));
    run("42.89 r10, $1, $30, $0, $2.0, $0.0, $0.0, $60.0, $0.0");
    // The second 89 may have put a new object into mScriptTarget, so the earlier pointer must not
    // be used and the cast is made again.
    eased = dynamic_cast<cChrTarget::cTargetAngleEasing*>(target.mScriptTarget.get());
    ASSERT_NE(eased, nullptr);
    EXPECT_TRUE(eased->mAngles.isActive());
    EXPECT_EQ(eased->mAngles.mDuration, 30.0f);
    EXPECT_EQ(eased->mAngles.mEnd, Vx::Vec2(60, 0));

    // Setting a target drops bit 7; 78-80 on the flag word.
    run("42.79 r10, #0x81");
    // 78 returns the flag word under the mask: 0x81 & 0x80 = 0x80. Clearing that bit with 80 then
    // leaves 0x1.
    EXPECT_EQ(reg(run("42.78 r10, #0x80"), 3), 0x80u);
    run("42.80 r10, #0x80");
    EXPECT_EQ(target.mFlag, 0x1u);
    run("42.79 r10, #0x80");
    run("42.83 r10");
    EXPECT_EQ(target.mFlag & 0x80u, 0u);
    target.mDistance = 42.5f;
    EXPECT_DOUBLE_EQ(regFloat(run("42.81 r10"), 6), 42.5);

    // 90-93 reach every character.
    run("42.92 \"Puppet\"");
    EXPECT_EQ(targetKind(), 1);
    ASSERT_TRUE(boar->mTarget->mScriptTarget);
    EXPECT_EQ(boar->mTarget->mScriptTarget->getKind(), 1);
    run("42.93 $7.0, $8.0, $9.0");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(dynamic_cast<cChrTarget::cTargetPosition&>(*boar->mTarget->mScriptTarget).mPosition, Vx::Vec3(7, 8, 9));
    run("42.91");
    EXPECT_EQ(boar->mTarget->mScriptTarget->getKind(), 0);
    run("42.90");
    EXPECT_EQ(targetKind(), 255);
    EXPECT_FALSE(boar->mTarget->mScriptTarget);
    EXPECT_EQ(mLastIp, end());
}

// 95: the stage's blocking of the line from the centre to the look point.
TEST_F(ChrCommandMoreTest, LineOfSight) {
    cChrTarget& target = *mChr->mTarget;
    mChr->mCenter = Vx::Vec3(0.0f, 50.0f, 0.0f);
    // Kind and point are written directly, so 95 judges these exact values without a script target
    // being resolved first.
    target.mKind = cChrTarget::KIND_POSITION;
    target.mPoint = Vx::Vec3(400.0f, 50.0f, 0.0f);
    EXPECT_EQ(reg(run("42.95 r10"), 3), 0u) << "no stage";
    // The wall stands at x = 200 from y = -100 to 300. The line from (0, 50) to (400, 50) crosses
    // it at height 50, while a line ending at x = 150 stops before it.
    addStage(GroundShapes().floor(0.0f, -1000.0f, 1000.0f).wall(200.0f, -100.0f, 300.0f));
    EXPECT_EQ(reg(run("42.95 r10"), 3), 1u) << "the wall stands between";
    target.mPoint = Vx::Vec3(150.0f, 50.0f, 0.0f);
    EXPECT_EQ(reg(run("42.95 r10"), 3), 0u) << "the point lies before the wall";
    target.mPoint = Vx::Vec3(400.0f, 50.0f, 0.0f);
    target.mKind = cChrTarget::KIND_NONE;
    EXPECT_EQ(reg(run("42.95 r10"), 3), 0u) << "nothing resolved";
}

// 96: the relation bits from the joint point to the other character.
TEST_F(ChrCommandMoreTest, RelationBits) {
    tCharacter* other = enemy("Boar");
    ASSERT_NE(other, nullptr);
    // Without a model no pose can shift the reference point, so the table's positions are plain
    // offsets from the character at the origin.
    mChr->mModel.reset();
    mChr->mAngle = Vx::Vec3(0.0f, -90.0f, 0.0f);  // facing +x
    mChr->setPosition(Vx::Vec3());
    mChr->mCameraId = 0;
    addCamera(Vx::Vec3(0.0f, 0.0f, -500.0f));  // looking along +z: its right is +x
    struct CASE {
        Vx::Vec3 mOther;
        uint64_t mBits;
    };
    // The character's facing and the camera's right are both +x, so one x offset sets two bits:
    // 0x01 and 0x20 for +x, 0x02 and 0x10 for -x. 0x04 means above and 0x08 below. An axis without
    // a difference sets neither of its bits.
    const CASE cases[] = {
        {{100.0f, 10.0f, 0.0f}, 0x01 | 0x04 | 0x20},
        {{-100.0f, -10.0f, 0.0f}, 0x02 | 0x08 | 0x10},
        {{0.0f, 10.0f, 0.0f}, 0x04},
        {{0.0f, 0.0f, 0.0f}, 0},
    };
    for (const CASE& c : cases) {
        other->setPosition(c.mOther);
        EXPECT_EQ(reg(run("42.96 r10, r11, $0.0, $0.0, $0.0, \"\"", {{11, handle(other)}}), 6), c.mBits)
            << c.mOther.x << "," << c.mOther.y;
    }
    // The offset moves the reference point through the joint matrix.
    other->setPosition(Vx::Vec3(0.0f, 10.0f, 0.0f));
    // The reference point rises to 20 while the other stays at 10, so the difference turns from
    // +10 to -10 and the answer from 0x04 to 0x08.
    EXPECT_EQ(reg(run("42.96 r10, r11, $0.0, $20.0, $0.0, \"\"", {{11, handle(other)}}), 6), 0x08u);
    EXPECT_EQ(reg(run("42.96 r10, #0, $0.0, $0.0, $0.0, \"\""), 6), 0u);
}

// 97-104 on the enemy component; nothing (and 0) without one.
TEST_F(ChrCommandMoreTest, EnemyComponent) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    cChrEnemy& e = *boar->mEnemy;
    e.mbGaugeSpawned = 1;
    // Puts the boar in r11 and leaves the puppet in r10. The puppet has no enemy component, so the
    // same command on r10 serves as the counter-check.
    const auto on = [&](const std::string& line) -> tScriptCmd& { return run(line, {{11, handle(boar)}}); };
    // Only the low byte of the operand counts: 0x105 sets 0x05. The 0x104 below clears 0x04 in the
    // same way, leaving 0x01.
    on("42.98 r11, #0x105");
    EXPECT_EQ(e.mFlags, 0x05u);
    on("42.99 r11, #0x104");
    EXPECT_EQ(e.mFlags, 0x01u);
    EXPECT_EQ(reg(on("42.97 r11, #0xFF"), 3), 1u);
    EXPECT_EQ(reg(run("42.97 r10, #0xFF"), 3), 0u) << "no enemy component";
    e.mFlags2 = 7;
    EXPECT_EQ(reg(on("42.100 r11"), 6), 7u);
    EXPECT_EQ(reg(run("42.100 r10"), 6), 0u);
    e.mTagHash = Vx::hashString("Scout");
    EXPECT_EQ(reg(on("42.103 r11, \"Scout\""), 3), 1u);
    EXPECT_EQ(reg(on("42.103 r11, \"Guard\""), 3), 0u);
    on("42.104 r11, #0x102");
    EXPECT_EQ(e.mBossGauge, 2u);

    // 101: from where it stands to the home point over 8 units of delta, facing away from a
    // look point on its left.
    boar->setFrameDelta(1.0f);
    // 101 starts its move only under action 13; the same command under action 0 further down
    // starts none.
    boar->mAction = 13;
    boar->setPosition(Vx::Vec3(0.0f, 0.0f, 80.0f));
    e.mEntryTarget = Vx::Vec3(80.0f, 16.0f, 0.0f);
    on("42.101 r11");
    EXPECT_TRUE(e.isEntering());
    EXPECT_EQ(boar->mAngle.y, 90.0f);
    // The way from (0, 0, 80) to (80, 16, 0) takes 8 updates at a delta of 1, so each adds (10, 2,
    // -10) and four of them reach x = 40, z = 40.
    for (int i = 0; i < 4; ++i) e.update();
    EXPECT_NEAR(boar->getPosition().x, 40.0f, 1e-3f);
    EXPECT_NEAR(boar->getPosition().z, 40.0f, 1e-3f);
    for (int i = 0; i < 4; ++i) e.update();
    // The comparison is exact: the last step has to land on the home point itself, without the
    // rounding error of eight added steps.
    EXPECT_EQ(boar->getPosition(), e.mEntryTarget);
    EXPECT_FALSE(e.isEntering());
    // Not landing: onto the plane, no move; a damage ends a running move on the plane at once.
    boar->mAction = 0;
    boar->setPosition(Vx::Vec3(5.0f, 0.0f, 30.0f));
    on("42.101 r11");
    EXPECT_FALSE(e.isEntering());
    EXPECT_EQ(boar->getPosition(), Vx::Vec3(5.0f, 0.0f, 0.0f));
    boar->mAction = 13;
    boar->setPosition(Vx::Vec3(5.0f, 0.0f, 30.0f));
    on("42.101 r11");
    // This update leaves the move under way. The damage flag is set after it, so the next update
    // is the one that must end the move and bring z to 0.
    e.update();
    boar->setFlag(1, tCharacter::ACT_FLAG_DAMAGE);
    e.update();
    EXPECT_FALSE(e.isEntering());
    EXPECT_EQ(boar->getPosition().z, 0.0f);
    boar->clearFlag(1, tCharacter::ACT_FLAG_DAMAGE);

    // 102: the direction component heads for the home point in the plane, slowing to a stop.
    boar->setPosition(Vx::Vec3(20.0f, 40.0f, 50.0f));
    e.mEntryTarget = Vx::Vec3(80.0f, 16.0f, 0.0f);
    on("42.102 r11, $30");
    EXPECT_EQ(mLastIp, end());
    // The home point also lies 24 lower and 50 nearer in depth, but both parts are dropped: (60,
    // -24, -50) becomes (60, 0, 0), which gives the direction (1, 0, 0).
    EXPECT_NEAR(boar->mVelocity4.mDirection.x, 1.0f, 1e-5f);
    EXPECT_NEAR(boar->mVelocity4.mDirection.y, 0.0f, 1e-5f);
    EXPECT_GT(boar->mVelocity4.mSpeed, 0.0f);
    EXPECT_LT(boar->mVelocity4.mAcceleration, 0.0f);
    // Zeroed first, so that any speed found after the refused command could only have come from
    // it.
    mChr->mVelocity4.mSpeed = 0.0f;
    run("42.102 r10, $30");
    EXPECT_EQ(mLastIp, end());
    EXPECT_EQ(mChr->mVelocity4.mSpeed, 0.0f);
}

// 104 on an enemy messages the running boss-gauge script, whose message handler reads it.
TEST_F(ChrCommandMoreTest, BossGaugeNumberReachesTheRunningGaugeScript) {
    auto frameworkHud = std::make_unique<Vx::sHud>();
    auto font = std::make_unique<Vx::sFont>();
    auto hud = std::make_unique<::sHud>();
    // The msg block copies r6 to r40, where the test can read it through the control record after
    // the message has arrived.
    const auto listener = tools::assembleVxs(R"(.script 1 0 4
idle: 58.99
msg: 3.8 $0
    63.0 r40, r6
    0.0
)");
    ASSERT_TRUE(listener.ok()) << listener.errorText();
    const std::string path = "Script/hud/GaugeBoss.vxs";
    writeData(path, std::string(listener.mImage.begin(), listener.mImage.end()));
    ASSERT_GE(mFile->read(Vx::cPath(path), sync()), 0);
    writeData(::sHud::kObjectListPath, "{\"HudScript\":[\"" + path + "\"]}");
    hud->setup();
    tScriptCmdHud* gauge = hud->spawnInternal(Vx::hashString(path), nullptr, 1, false);
    ASSERT_NE(gauge, nullptr);
    mTasks->updateFrame();
    // The command is given no gauge, so the spawned script must be the one found under
    // kBossGaugeScript; otherwise the message below would have no receiver.
    ASSERT_EQ(hud->findScript(cChrEnemy::kBossGaugeScript), gauge);
    uint64_t* control = gauge->getRecord(0);
    control[Vx::tScript::SREG_HANDLER_FLAGS] = Vx::tScript::HANDLER_MESSAGE;
    // The handler is stored as an absolute address: the start of the gauge's loaded image plus the
    // offset of the msg label.
    control[Vx::tScript::SREG_HANDLER] =
        scriptCmd::addressOf(gauge->getImage() + listener.label("msg"));
    // The record's slots start at register 28, so r40 is slot 12. It is cleared so that the task
    // id found there later must come from the handler.
    control[40 - 28] = 0;

    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    // The operand is cut to its low byte, 0x103 to 3, and that number serves both as the stored
    // gauge value and as the message id. No frame is run before the checks, so the handler has to
    // run within the command.
    run("42.104 r11, #0x103", {{11, handle(boar)}});
    EXPECT_EQ(boar->mEnemy->mBossGauge, 3u);
    // The gauge reads it as the HUD scripts' own message: id 3, kind 0, the ids as parameters.
    EXPECT_EQ(static_cast<int32_t>(control[Vx::tScript::SREG_MESSAGE_ID]), 3);
    EXPECT_EQ(static_cast<int32_t>(control[Vx::tScript::SREG_MESSAGE_PARAM]), 0);
    EXPECT_EQ(static_cast<int32_t>(control[40 - 28]), gauge->getTaskId()) << "the handler read parameter 0";

    run("42.104 r10, #0x101");
    EXPECT_EQ(static_cast<int32_t>(control[40 - 28]), gauge->getTaskId()) << "no enemy: no message";
    // Torn down in the opposite order of construction, the game's HUD before the font and the
    // framework's HUD.
    hud.reset();
    font.reset();
    frameworkHud.reset();
}

// 105/106 and the animation request 107-119.
TEST_F(ChrCommandMoreTest, MoveStateAndAnimationRequest) {
    run("42.106 r10, #3");
    EXPECT_EQ(reg(run("42.105 r10"), 6), 3u) << "whatever the movement";
    run("42.106 r10, #0");
    EXPECT_EQ(reg(run("42.105 r10"), 6), 0u);

    // A reference to the character's own request, so it shows the effect of each command that
    // follows without being read again.
    const CHR_ANM_REQUEST_T& request = mChr->mAnmPlay;
    run("42.108 r10, #0");
    run("42.109 r10, #1");
    run("42.110 r10, #0");
    run("42.114 r10, #9");
    run("42.113 r10, #4.0");
    run("42.115 r10, #0.5");
    run("42.117 r10, \"anm_run\"");
    run("42.118 r10, #0x103");
    EXPECT_EQ(request.mLoop, 1u);
    EXPECT_EQ(request.mBlend, 9u);
    EXPECT_EQ(request.mStartTime, 4.0f);
    EXPECT_EQ(request.mSpeed, 0.5f);
    EXPECT_EQ(request.mNextKey, Vx::hashString("anm_run"));
    EXPECT_EQ(request.mNextBlend, 3u);
    run("42.112 r10, \"anm_walk\"");
    EXPECT_EQ(request.mKey, Vx::hashString("anm_walk"));
    run("42.116 r10, #-1");
    EXPECT_EQ(request.mNextKey, 0xFFFFFFFFu);

    // Without an animation: 0, and the request is reset all the same.
    run("42.111 r10, #-1");
    // 111 with -1 leaves no key to play, so 119 answers 0. Blend 6 and speed 1 are the reset
    // values that replace the 9 and 0.5 set above.
    EXPECT_EQ(reg(run("42.119 r10"), 3), 0u);
    EXPECT_EQ(request.mBlend, 6u);
    EXPECT_EQ(request.mSpeed, 1.0f);
    const int32_t walk = mChr->findAnimationByName("anm_walk");
    ASSERT_NE(walk, -1);
    run("42.111 r10, r11", {{11, static_cast<uint64_t>(walk)}});
    run("42.113 r10, #2.0");
    // On success the request is first copied to mAnmPlaying and then reset, so the start time of 2
    // is found there while the request is back at 0 with no key.
    EXPECT_EQ(reg(run("42.119 r10"), 3), 1u);
    EXPECT_EQ(mChr->mAnmPlaying.mKey, static_cast<uint32_t>(walk));
    EXPECT_EQ(mChr->mAnmPlaying.mStartTime, 2.0f);
    EXPECT_EQ(request.mKey, 0xFFFFFFFFu);
    EXPECT_EQ(request.mStartTime, 0.0f);
    run("42.113 r10, #2.0");
    // 107 resets the request without playing anything, so the start time set just before is gone.
    run("42.107 r10");
    EXPECT_EQ(request.mStartTime, 0.0f);

    EXPECT_EQ(reg(run("42.70 r10"), 3), 1u) << "a plain character is always in battle";
}

// A freed character's voice line, an input slot past 2 and a handle that is no settings record
// change nothing, consume their arguments and leave 0.
TEST_F(ChrCommandMoreTest, RefusedHandlesAndIndices) {
    uint64_t staleLine = 0;
    {
        // A character the manager no longer holds, freed with its queued line.
        auto gone = std::make_unique<tCharacter>(mChr->mDatabase);
        auto line = std::make_unique<cChrSpeak::cData>(5, 5);
        // The handle is taken before the move because the unique_ptr is null afterwards. Character
        // and line both end with this block, leaving only a number that no longer names a live
        // object.
        staleLine = handle(line.get());
        gone->getSpeak()->addData(std::move(line));
        ASSERT_EQ(gone->getSpeak()->getDataCount(), 1u);
    }
    // The address of a live object of the wrong kind, so 65 has to refuse it for what it is and
    // not because it is gone.
    const uint64_t notSettings = handle(mChr);
    struct CASE {
        std::string mLine;
        uint64_t mR6;
        uint64_t mR3;
    };
    // 0 means the command wrote a failure result, kUnset that it left the register alone. 64
    // writes both registers, 96 only r6, 94 only r3, and the other commands neither.
    const CASE cases[] = {
        {"42.64 r12, r10", 0, 0},
        {"42.65 r13, #0.5", kUnset, kUnset},
        {"42.76 r10, #3, #0xFF", kUnset, kUnset},
        {"42.102 r14, $30", kUnset, kUnset},
        {"42.96 r10, r14, $0.0, $0.0, $0.0, \"Head\"", 0, kUnset},
        {"42.94 r14, #0", kUnset, 0},
        {"42.89 r14, $1, $30, $0, $2.0, $0.0, $0.0, $60.0, $0.0", kUnset, kUnset},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mLine);
        tScriptCmd& s = run(c.mLine, {{12, staleLine}, {13, notSettings}, {14, staleLine}});
        // Ending exactly behind the instruction shows that a refused command still read all its
        // operands; otherwise the script would go on in the middle of them.
        EXPECT_EQ(mLastIp, end());
        EXPECT_EQ(reg(s, 6), c.mR6);
        EXPECT_EQ(reg(s, 3), c.mR3);
    }
    // Slot number 3 is one past the last slot, so none of the real slots may have been switched on
    // by it.
    for (const cChrInput::SLOT_T& slot : mChr->mInput->mSlots) EXPECT_EQ(slot.mbActive, 0);
    run("42.120 r10");
    EXPECT_EQ(mLastIp, -1) << "past 119 a command is undefined";
}

}  // namespace
}  // namespace yoha::test
