/*
 * Puts single characters into hand-made states and checks how they answer state queries: whether a
 * wait goes on, whether a register can still be claimed in this frame, what the flag words hold,
 * and which move state applies. A puppet from make() starts with a frame delta of 1, and the
 * expected ends of the waits count on that step. The tests write fields and flags directly and
 * mostly ask without running a frame, so an answer follows from the values just set. The register
 * test does run an update, since the start of a frame is what empties its registers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "event/cDemoTalk.h"
#include "game/character/PresetCharacter.h"
#include "model/cAnimation.h"
#include "system/Hash.h"

namespace {

using Vx::Vec3;
using C = tCharacter;

class WaitTest : public yoha::test::PresetWorld {
protected:
    tCharacter& make() {
        tCharacter* c = makePuppet();
        EXPECT_NE(c, nullptr);
        // The delta of 1 is part of the expected results: a wait looks one step ahead, so age 5
        // already ends a wait for age 6.
        c->setFrameDelta(1.0f);
        return *c;
    }
    // The main track playing the walk (60 frames) once, at the frame and speed.
    static Vx::cAnimation& walk(tCharacter& c, float frame, float speed, bool running) {
        CHR_ANM_REQUEST_T request = chrMove_initAnimationRequest();
        request.mKey = static_cast<uint32_t>(c.findAnimationByName("anm_walk"));
        // Without a loop the walk has an end, which the cases of a finished animation need.
        request.mLoop = 0;
        EXPECT_TRUE(chrMove_applyAnimationRequest(request, c));
        Vx::cAnimation& player = *c.getAnimationTrack(0, false);
        // Speed, frame and playing flag are written after the request is applied, so a case can
        // begin in the middle of the walk or after its end.
        player.setSpeed(speed);
        player.mFrame = frame;
        player.mbPlaying = running ? 1 : 0;
        return player;
    }
    cDemoTalk::ROW_T mTalkRow;
};

// Each row sets a state and asks one wait kind; true means the wait goes on.
TEST_F(WaitTest, WaitKinds) {
    struct Case {
        const char* mName;
        uint8_t mKind;
        // One row asks for track 1, where nothing was started; that wait ends at once instead of
        // hanging.
        uint8_t mTrack;
        // The unit depends on the kind: an age for 0, an action time for 1, a frame for 2, a
        // fraction of the animation's length for 3, a distance for 13. The other kinds get 0.
        float mValue;
        std::function<void(tCharacter&)> mSetup;
        bool mbWaiting;
    };
    // The inner lambda copies its value, because it is stored in a table row and runs after the
    // helper has returned.
    const auto age = [](float a) { return [a](tCharacter& c) { c.mAge = a; }; };
    const auto inAction = [](float t) { return [t](tCharacter& c) { c.mActionTime = t; }; };
    // Velocity component 1 supplies the vertical motion, and the bits for flag word 2 decide
    // whether the same fall ends wait 10 or keeps wait 11 going.
    const auto gravity = [](float speed, float acceleration, uint32_t state) {
        return [=](tCharacter& c) {
            c.getVelocity(1)->setSpeed(speed);
            c.getVelocity(1)->setAcceleration(acceleration);
            c.setFlag(2, state);
        };
    };
    const auto curve = [](size_t points) {
        // Only the number of points matters here, so default points will do: 4 keep wait 12 going
        // and 3 end it.
        return [points](tCharacter& c) {
            c.mMoveCurve = std::make_unique<cChrMoveCurve>();
            for (size_t i = 0; i < points; ++i) c.mMoveCurve->pushPoint({});
        };
    };
    // Several rows sit right at a limit. For kind 2, frame 39 at speed 1 reaches 40 in the next
    // step and ends the wait; backward, 21 - 1 reaches 20. For kind 3, half of 60 frames is 30, so
    // frame 29 ends it and frame 10 does not. A target past the end, such as 70, holds the wait
    // while the walk runs and releases it once the walk has finished. For kind 8, a remaining
    // stiffness of 1e-6 counts as over. Kind 18 needs a player and is tested separately.
    const Case cases[] = {
        {"0: short of the age", 0, 0, 7.0f, age(5.0f), true},
        {"0: age reached", 0, 0, 6.0f, age(5.0f), false},
        {"1: action time 8 of 10", 1, 0, 10.0f, inAction(8.0f), true},
        {"1: ends at action time 9", 1, 0, 10.0f, inAction(9.0f), false},
        {"2: before the frame", 2, 0, 40.0f, [](tCharacter& c) { walk(c, 30.0f, 1.0f, true); }, true},
        {"2: at the frame", 2, 0, 40.0f, [](tCharacter& c) { walk(c, 39.0f, 1.0f, true); }, false},
        {"2: past the end while running", 2, 0, 70.0f, [](tCharacter& c) { walk(c, 59.0f, 1.0f, true); },
         true},
        {"2: past the end of a finished animation", 2, 0, 70.0f,
         [](tCharacter& c) { walk(c, 60.0f, 1.0f, false); }, false},
        {"2: backward before the frame", 2, 0, 20.0f, [](tCharacter& c) { walk(c, 30.0f, -1.0f, true); },
         true},
        {"2: backward at the frame", 2, 0, 20.0f, [](tCharacter& c) { walk(c, 21.0f, -1.0f, true); }, false},
        {"2: backward to 0 of a finished animation", 2, 0, 0.5f,
         [](tCharacter& c) { walk(c, 0.0f, -1.0f, false); }, false},
        {"2: a track without an animation", 2, 1, 40.0f, [](tCharacter&) {}, false},
        {"3: half of the length", 3, 0, 0.5f, [](tCharacter& c) { walk(c, 10.0f, 1.0f, true); }, true},
        {"3: half reached", 3, 0, 0.5f, [](tCharacter& c) { walk(c, 29.0f, 1.0f, true); }, false},
        {"4: running", 4, 0, 0.0f, [](tCharacter& c) { walk(c, 10.0f, 1.0f, true); }, true},
        {"4: ended", 4, 0, 0.0f, [](tCharacter& c) { walk(c, 60.0f, 1.0f, false); }, false},
        {"5: not neutral", 5, 0, 0.0f, [](tCharacter&) {}, true},
        {"5: neutral", 5, 0, 0.0f, [](tCharacter& c) { c.setFlag(2, C::STATE_FLAG_DEFAULT); }, false},
        {"6: attack idle", 6, 0, 0.0f, [](tCharacter&) {}, false},
        {"7: damage stiffness", 7, 0, 0.0f, [](tCharacter& c) { c.mStiffTime[1] = 1.0f; }, true},
        {"8: guard stiffness over", 8, 0, 0.0f, [](tCharacter& c) { c.mStiffTime[2] = 1e-6f; }, false},
        {"9: down time", 9, 0, 0.0f, [](tCharacter& c) { c.mStiffTime[3] = 2.0f; }, true},
        {"10: rising", 10, 0, 0.0f, gravity(2.0f, -1.0f, 0), true},
        {"10: falling in the air", 10, 0, 0.0f, gravity(-1.0f, -1.0f, C::STATE_FLAG_FLOAT), true},
        {"10: falling with Fall", 10, 0, 0.0f,
         gravity(-1.0f, -1.0f, C::STATE_FLAG_FLOAT | C::STATE_FLAG_FALL), false},
        {"10: no vertical motion", 10, 0, 0.0f, gravity(0.0f, 0.0f, C::STATE_FLAG_FLOAT), false},
        {"11: falling with Fall", 11, 0, 0.0f,
         gravity(-1.0f, -1.0f, C::STATE_FLAG_FLOAT | C::STATE_FLAG_FALL), true},
        {"12: a curve of 4 points", 12, 0, 0.0f, curve(4), true},
        {"12: a curve of 3 points", 12, 0, 0.0f, curve(3), false},
        {"12: a position easing", 12, 0, 0.0f,
         [](tCharacter& c) { c.getEasePosY().play(1, 10.0f, 0, 2.0f, 0.0f, 5.0f, false); }, true},
        {"13: far from the target point", 13, 0, 10.0f,
         [](tCharacter& c) { c.mMoveTarget->addPoint(Vec3(30, 0, 0)); },
         true},
        {"13: within reach", 13, 0, 40.0f,
         [](tCharacter& c) { c.mMoveTarget->addPoint(Vec3(30, 0, 0)); },
         false},
        {"14: never", 14, 0, 0.0f, [](tCharacter& c) { c.setFlag(2, ~0u); }, false},
        {"15: turning", 15, 0, 0.0f,
         [](tCharacter& c) { c.mEaseYaw.play(1, 10.0f, 0, 2.0f, 0.0f, 90.0f, false); }, true},
        {"16: off screen", 16, 0, 0.0f, [](tCharacter& c) { c.setFlag(2, C::STATE_FLAG_SCREEN_OUT); }, true},
        {"17: on screen", 17, 0, 0.0f, [](tCharacter&) {}, true},
        {"19: held by the script", 19, 0, 0.0f, [](tCharacter& c) { c.setFlag(5, C::SUB_FLAG_TALK_WAIT); },
         true},
        {"19: no conversation", 19, 0, 0.0f, [](tCharacter&) {}, false},
        {"20: never", 20, 0, 0.0f, [](tCharacter& c) { c.setFlag(2, ~0u); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Each row gets a new puppet, so flags and timers from one case cannot leak into the next.
        tCharacter& character = make();
        c.mSetup(character);
        EXPECT_EQ(character.testWait(c.mKind, c.mTrack, c.mValue), c.mbWaiting);
    }
}

TEST_F(WaitTest, AttackAndPlayerAndConversation) {
    // 6: the attack in its delay, until a hit lands.
    tCharacter& attacker = make();
    cAttackData block;
    // With a delay of 5 frames the attack has not become active when the wait is first asked, yet
    // it already counts as busy.
    block.mDelay = 5;
    block.mLife = 5;
    attacker.mAttack->start(&block, 0, 0.0f);
    EXPECT_TRUE(attacker.testWait(6, 0, 0.0f));
    // The flag alone ends the wait; the attack itself has not moved on between the two calls.
    attacker.setFlag(2, C::STATE_FLAG_HIT);
    EXPECT_FALSE(attacker.testWait(6, 0, 0.0f));

    // 18: waits while the character is not in front of the player.
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    heroine->mCenter = Vec3();
    // With the heroine at the origin facing -z, a character at z -100 is straight ahead and one at
    // z 100 straight behind, so the same value 0.5 gives opposite answers.
    heroine->mMatrix.r2 = Vx::Vec4(0, 0, 1, 0);  // facing -z
    tCharacter& other = make();
    other.mCenter = Vec3(0, 0, -100);
    EXPECT_FALSE(other.testWait(18, 0, 0.5f)) << "in front";
    other.mCenter = Vec3(0, 0, 100);
    EXPECT_TRUE(other.testWait(18, 0, 0.5f)) << "behind";
    EXPECT_FALSE(heroine->testWait(18, 0, -2.0f)) << "the player herself";

    // 19: a running conversation with a row naming the character.
    mGame->mDemo.mTalk = std::make_unique<cDemoTalk>();
    cDemoTalk& talk = *mGame->mDemo.mTalk;
    // Only the address of this int is used, as a non-null table pointer that makes the
    // conversation count as running. It is no real table, so nothing on this path may read through
    // it.
    static const int kTable = 0;
    talk.mpTable = reinterpret_cast<const cResourceCsvTextEx*>(&kTable);
    talk.mRows.push_back({Vx::hashString("Somebody"), {Vx::hashString("Nobody")}});
    EXPECT_FALSE(other.testWait(19, 0, 0.0f));
    // The first row names other characters only. The match comes from the second row, so the
    // search has to go past the first one.
    talk.mRows.push_back({Vx::hashString("Somebody"), {Vx::hashString("Puppet")}});
    EXPECT_TRUE(other.testWait(19, 0, 0.0f)) << "a listener";
    talk.mRows = {{Vx::hashString("Puppet"), {}}};
    EXPECT_TRUE(other.testWait(19, 0, 0.0f)) << "the speaker";
    // The row still names the puppet; the missing table alone makes the answer false.
    talk.mpTable = nullptr;
    EXPECT_FALSE(other.testWait(19, 0, 0.0f)) << "not running";
}

TEST_F(WaitTest, RegistersAreClaimedOncePerFrame) {
    tCharacter& c = make();
    // Both markers hold 0, so a register can tell them apart only by address.
    int a = 0, b = 0;
    EXPECT_TRUE(c.checkScriptWait(2, &a));
    EXPECT_TRUE(c.checkScriptWait(2, &b)) << "another marker on the register is evaluated";
    // The claim by b came in between, so the register must remember more than its latest marker.
    EXPECT_FALSE(c.checkScriptWait(2, &a)) << "the same marker only once";
    EXPECT_TRUE(c.checkScriptWait(40, &a)) << "the list grows";
    // Register 40 needs slots 0 to 40, hence at least 41.
    EXPECT_GE(c.mFrameSlots.size(), 41u);
    mark();
    // An index outside the registers records no claim: the same marker passes twice, and each call
    // logs one line.
    EXPECT_TRUE(c.checkScriptWait(-1, &a));
    EXPECT_TRUE(c.checkScriptWait(-1, &a));
    EXPECT_EQ(countInLog("tCharacter::checkScriptWait: Register index unknown (Puppet)"), 2u);
    // A frame start empties the registers.
    c.setFrameDelta(1.0f);
    c.updateA();
    EXPECT_TRUE(c.checkScriptWait(2, &a));
}

TEST_F(WaitTest, FlagWordsByIndex) {
    tCharacter& c = make();
    for (uint32_t index : {0u, 1u, 2u, 3u, 4u, 5u, 7u}) {
        SCOPED_TRACE(index);
        // Two bits are set so that clearing one shows that the other survives: 0x30000 without
        // 0x10000 leaves 0x20000. testFlag returns the masked bits, not just 0 or 1.
        c.setFlag(index, 0x30000u);
        EXPECT_EQ(c.testFlag(index, 0x10000u), 0x10000u);
        c.clearFlag(index, 0x10000u);
        EXPECT_EQ(c.testFlag(index, 0x30000u), 0x20000u);
    }
    // 6: the base container's word is written, the union is read.
    cChrAbilityContents* named = c.mAbility->getContentsByName("Named");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named, c.mAbility->getContents("Named", Vx::hashString("Named")));
    EXPECT_EQ(c.mAbility->getContentsByName(""), &c.mAbility->mBase);
    // The named container holds 4 and the base gets 1, so reading word 6 gives 4 | 1 = 5. Clearing
    // 5 then empties the base only.
    named->mFlagsB = 0x4u;
    c.setFlag(6, 0x1u);
    EXPECT_EQ(c.mAbility->mBase.mFlagsB, 0x1u);
    EXPECT_EQ(c.testFlag(6, ~0u), 0x5u);
    c.clearFlag(6, 0x5u);
    EXPECT_EQ(c.mAbility->mBase.mFlagsB, 0x0u);
    EXPECT_EQ(named->mFlagsB, 0x4u) << "a named container is not written";
    // 8-10: the attack data's words, 0 without data, never written.
    for (uint32_t index : {8u, 9u, 10u, 11u}) {
        c.setFlag(index, ~0u);
        EXPECT_EQ(c.testFlag(index, ~0u), 0u) << index;
    }
    // Three different values make a mix-up between the indices visible. The words read as 0 until
    // the attack starts.
    cAttackData block;
    block.AttackF = 0x11u;
    block.AttributeF = 0x22u;
    block.ThrowF = 0x33u;
    block.mLife = 5;
    c.mAttack->start(&block, 0, 0.0f);
    EXPECT_EQ(c.testFlag(8, ~0u), 0x11u);
    EXPECT_EQ(c.testFlag(9, ~0u), 0x22u);
    EXPECT_EQ(c.testFlag(10, ~0u), 0x33u);
    c.clearFlag(8, ~0u);
    EXPECT_EQ(c.testFlag(8, ~0u), 0x11u);
    EXPECT_EQ(chr_hashName(""), 0u);
    EXPECT_EQ(chr_hashName(nullptr), 0u);
    EXPECT_EQ(chr_hashName("Named"), Vx::hashString("Named"));
}

TEST_F(WaitTest, MoveStateEventStartAndFrameEffects) {
    // The checks build on one character whose earlier state stays set. The target point gives 1, a
    // turn on top of it gives 2, floating suppresses both, flying lifts that again, and the
    // override wins over everything before it.
    tCharacter& c = make();
    EXPECT_EQ(c.getMoveState(), 0);
    c.mMoveTarget->addPoint(Vec3(30, 0, 0));
    EXPECT_EQ(c.getMoveState(), 1);
    c.mEaseYaw.play(1, 10.0f, 0, 2.0f, 0.0f, 90.0f, false);
    EXPECT_EQ(c.getMoveState(), 2);
    c.setFlag(1, C::ACT_FLAG_FLOAT);
    EXPECT_EQ(c.getMoveState(), 0) << "in the air";
    c.setFlag(5, C::SUB_FLAG_FLY);
    EXPECT_EQ(c.getMoveState(), 2) << "flying";
    c.mMoveStateOverride = 7;
    EXPECT_EQ(c.getMoveState(), 7);

    tCharacter& e = make();
    EXPECT_FALSE(e.canStartEvent());
    e.setFlag(2, C::STATE_FLAG_DEFAULT);
    EXPECT_TRUE(e.canStartEvent());
    // Scene bit 19 blocks the start and bit 3 does not. The word is assigned, not combined, so bit
    // 19 is gone in the second check.
    mGame->mScene.mSceneFlags = 1u << 19;
    EXPECT_FALSE(e.canStartEvent());
    mGame->mScene.mSceneFlags = 1u << 3;
    EXPECT_TRUE(e.canStartEvent());
    e.setFlag(1, C::ACT_FLAG_FLOAT);
    EXPECT_FALSE(e.canStartEvent());
    mGame->mScene.mSceneFlags = 0;

    tCharacter& f = make();
    // Groups take the slots in order, so group 1 lands in slot 0 and group 4 in slot 3. A 0 marks
    // a free slot.
    for (uint32_t group = 1; group <= 5; ++group) f.addFrameEffect(group);
    EXPECT_EQ(f.mFootEffects[0], 1u);
    EXPECT_EQ(f.mFootEffects[3], 4u);
    f.mFootEffects[1] = 0;
    f.addFrameEffect(9);
    EXPECT_EQ(f.mFootEffects[1], 9u) << "the first free slot";

    // Vertical motion from the direction component only with a vertical direction.
    tCharacter& v = make();
    auto* direction = static_cast<cChrVelocityDirection*>(v.getVelocity(4));
    direction->setSpeed(2.0f);
    direction->mDirection = Vec3(1, 0, 0);
    EXPECT_FALSE(v.hasVerticalMotion());
    // This is a unit vector, as 0.36 + 0.64 = 1, with an upward part of 0.8. The speed of 2 was
    // the same in the level case, so the direction decides.
    direction->mDirection = Vec3(0.6f, 0.8f, 0);
    EXPECT_TRUE(v.hasVerticalMotion());
}

}  // namespace
