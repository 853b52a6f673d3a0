/*
 * Runs whole frames of the in-game process and checks what the manager's pre-process and
 * post-process tasks do to the characters between them. Removal goes through mRemove, which the
 * frames act on step by step, and requests by id wait in a queue of the pre-process until the
 * character's stage event is free. The post-process sets up new characters, resets broken hit
 * chains, chooses who takes part in contacts and moves rigid bodies. Some rules are checked by
 * calling its static functions directly, others by their effect after a frame, so the order of the
 * task lists matters.
 */
#include "character/tChrPreProcess.h"

#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <memory>

#include "CharacterWorld.h"
#include "character/tChrPostProcess.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "game/hud/HudTestSupport.h"
#include "hud/tScriptCmdHud.h"

namespace yoha::test {
namespace {

using C = tCharacter;

// The character world with the in-game process begun, so the manager's two tasks run in
// lists 1 and 4 around the characters.
class FrameBracketTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        // Beginning the process is what creates the two tasks, so nothing below works before this
        // call.
        mGame->begin();
        ASSERT_NE(mCharacters->mPreProcess, nullptr);
        ASSERT_NE(mCharacters->mPostProcess, nullptr);
    }
    // Updates all task lists, unlike a call on one character, so the two manager tasks take their
    // turns as well.
    void frame() { mTasks->updateFrame(); }
    tChrPreProcess& pre() { return *static_cast<tChrPreProcess*>(mCharacters->mPreProcess); }
    tChrPostProcess& post() { return *static_cast<tChrPostProcess*>(mCharacters->mPostProcess); }
    bool inTeam(const tCharacter* character, size_t team) const {
        // Members are compared by address and not read, so the pointer passed in need not belong
        // to a living character.
        for (const tCharacter* member : mCharacters->getTeam(team).getMembers()) {
            if (member == character) return true;
        }
        return false;
    }
};

// A character that counts its vanish calls where they outlive it.
class CountingCharacter : public tCharacter {
public:
    explicit CountingCharacter(int* vanishes) : mVanishes(vanishes) {}
    void vanish() override {
        ++*mVanishes;
        // The base call keeps the real vanish behaviour, so counting does not change what the
        // frame does.
        tCharacter::vanish();
    }
    int* mVanishes;
};

TEST_F(FrameBracketTest, RemovalRequestsTakeEffectAtTheNextFrames) {
    tCharacter* dropped = enemy("Boar");
    tCharacter* vanished = enemy("Crow");
    // The id is taken while the character exists. After its removal the test asks the manager by
    // id and leaves the old pointer alone.
    const uint32_t droppedId = dropped->getId();
    frame();

    // 2 asks for full removal and 1 only for vanishing. The first frame makes both inactive and
    // turns 2 into 3, and the next frame kills the one at 3. The other returns to 0 and keeps its
    // place in the team.
    dropped->mRemove = 2;
    vanished->mRemove = 1;
    frame();
    EXPECT_TRUE(dropped->getFlagWord(0) & C::CHR_FLAG_NO_ACTIVE);
    EXPECT_EQ(dropped->mRemove, 3);
    EXPECT_TRUE(inTeam(dropped, 1)) << "vanished, still in its team";
    EXPECT_TRUE(vanished->getFlagWord(0) & C::CHR_FLAG_NO_ACTIVE);
    EXPECT_EQ(vanished->mRemove, 0);

    frame();
    EXPECT_EQ(mCharacters->findCharacter(droppedId), nullptr) << "killed and out of its team";
    frame();
    EXPECT_TRUE(inTeam(vanished, 1)) << "a vanished character stays";
    EXPECT_EQ(vanished->mRemove, 0);
}

TEST_F(FrameBracketTest, ACharacterKilledElsewhereLeavesWithoutASecondVanish) {
    int vanishes = 0;
    auto* character = new CountingCharacter(&vanishes);
    // Built without the manager's create call, the character needs both steps by hand: a team, so
    // that the pass sees it, and a task list, so that it runs.
    mCharacters->getTeam(2).add(character);
    ASSERT_TRUE(mTasks->add(character, 2));
    frame();
    character->kill();
    frame();
    EXPECT_TRUE(mCharacters->getTeam(2).getMembers().empty());
    // The counter belongs to the test, so it can be read after the character has left.
    EXPECT_EQ(vanishes, 0);
}

TEST_F(FrameBracketTest, QueuedRemovalWaitsWhileTheStageEventIsBusy) {
    tCharacter* character = enemy("Boar");
    cEventObject event(character, cEventObject::OWNER_CHARACTER);
    auto script = std::make_unique<cEvComScript>(&event);
    // The pointer is taken before the move, because the event object owns the component
    // afterwards.
    cEvComScript* component = script.get();
    event.addComponent(std::move(script));
    character->mStageEvent = std::make_unique<cChrStageEvent>();
    character->mStageEvent->mpEventObject = &event;
    // An idle script task stands for the running script (the object's activity changes reach
    // it).
    tScriptCmdHud running(yoha::test::idleScriptImage(), "S.vxs", cEvComScript::kHudGroupKey, nullptr);
    // A running script is what makes the stage event busy. The pointer leads to a local task and
    // is cleared below, before that task goes out of scope.
    component->mRunning = &running;

    // Requests are queued by id and looked up in the frame, which is why one for an unknown id can
    // be accepted and then dropped.
    pre().requestRemove(character->getId());
    pre().requestRemove(999999);  // no character has it
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_EQ(character->mRemove, 0) << "frame " << i;
        EXPECT_EQ(pre().getQueuedCount(), 1u) << "the unknown id is dropped, the busy one kept";
    }
    component->mRunning = nullptr;
    frame();
    // 2 is the full removal request of the first test, so the queue only delays the removal and
    // then hands it to the same steps.
    EXPECT_EQ(character->mRemove, 2);
    EXPECT_EQ(pre().getQueuedCount(), 0u);
    // The event object is local to the test while the character lives on, so the link is cut
    // before the object is destroyed.
    character->mStageEvent->mpEventObject = nullptr;
}

// A task of list 5 that makes a character in its phase B, after the post-process pass.
class LateCreator : public Vx::Task {
public:
    explicit LateCreator(sCharacter& characters) : mCharacters(characters) {}
    void updateB() override {
        // One character is enough; without this check each further frame would add another.
        if (mbDone) return;
        mbDone = true;
        mpMade = mCharacters.createCharacterInstance(cChrCreateParamEnemy(1, "Boar"));
    }
    sCharacter& mCharacters;
    bool mbDone = false;
    tCharacter* mpMade = nullptr;
};

TEST_F(FrameBracketTest, ANewCharacterIsSetUpInThePostProcessOfItsFirstFullFrame) {
    auto* creator = new LateCreator(*mCharacters);
    ASSERT_TRUE(mTasks->add(creator, 5));
    // List 5 runs after the post-process in list 4, so the character is made too late for this
    // frame's setup and is seen without it.
    frame();
    tCharacter* made = creator->mpMade;
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->getFlagWord(0) & C::CHR_FLAG_SETUP);
    EXPECT_TRUE(made->mSysFlag & C::SYS_FLAG_NOT_HITTABLE) << "an enemy starts unhittable";
    frame();
    EXPECT_TRUE(made->getFlagWord(0) & C::CHR_FLAG_SETUP);
    // Setup lifts the ban on hits that the enemy was created with, so nothing can hit it before it
    // is ready.
    EXPECT_FALSE(made->mSysFlag & C::SYS_FLAG_NOT_HITTABLE);
    EXPECT_TRUE(made->mSysFlag & C::SYS_FLAG_EVENT_CONTACT);
}

TEST_F(FrameBracketTest, HitChainResetCases) {
    tCharacter* attacker = enemy("Boar");
    tCharacter* victim = player("Villager");
    struct CASE {
        const char* mName;
        uint8_t mState;
        bool mVictim;
        uint32_t mVictimAct;
        uint32_t mVictimState;
        uint32_t mOwnState;
        float mStiff;
        uint32_t mVictimEx;
        bool mReset;
    };
    // A chain is reset when the attack is not running, has no victim, or the victim is free again.
    // Remaining stiffness (3.0), the no-evade flag, lying down or being thrown each keep it.
    // Resumed stiffness breaks the chain only on a hit frame of the attacker.
    const CASE cases[] = {
        {"attack not running", 0, true, C::ACT_FLAG_DAMAGE, C::STATE_FLAG_DAMAGE, 0, 0, 0, true},
        {"no victim", 1, false, 0, 0, 0, 0, 0, true},
        {"stiffness resumed on a hit frame", 1, true, 0, C::STATE_FLAG_DAMAGE | C::STATE_FLAG_RESUME_STIFF,
         C::STATE_FLAG_HIT_FRAME, 0, 0, true},
        {"stiffness resumed, no hit frame", 1, true, 0, C::STATE_FLAG_DAMAGE | C::STATE_FLAG_RESUME_STIFF, 0,
         0, 0, false},
        {"victim out of damage", 1, true, 0, 0, 0, 0, 0, true},
        {"damage reaction ended", 1, true, C::ACT_FLAG_DAMAGE, 0, 0, 0, 0, true},
        {"damage reaction still stiff", 1, true, C::ACT_FLAG_DAMAGE, 0, 0, 3.0f, 0, false},
        {"damage reaction, no evade", 1, true, C::ACT_FLAG_DAMAGE, 0, 0, 0, C::EX_FLAG_NO_EVADE, false},
        {"victim down", 1, true, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_DOWN, 0, 0, 0, 0, false},
        {"victim thrown", 1, true, C::ACT_FLAG_TDOWN, 0, 0, 0, 0, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        cAttackInfo& info = *attacker->mAttackInfos[0];
        info.mState = c.mState;
        // An id of 0 stands for no victim.
        info.mVictimId = c.mVictim ? victim->getId() : 0;
        // All rows share the two characters, so old bits are removed before those of the row are
        // set.
        victim->clearFlag(1, ~0u);
        victim->clearFlag(2, ~0u);
        victim->clearFlag(4, ~0u);
        attacker->clearFlag(2, ~0u);
        victim->setFlag(1, c.mVictimAct);
        victim->setFlag(2, c.mVictimState);
        victim->setFlag(4, c.mVictimEx);
        attacker->setFlag(2, c.mOwnState);
        victim->mStiffTime[1] = c.mStiff;
        EXPECT_EQ(tChrPostProcess::isHitChainBroken(*attacker), c.mReset);
    }
    // Through the pass: the counters go together, and a chain of no hits is left alone.
    attacker->mAttackInfos[0]->mState = 0;
    // With three hits and an attack in state 0 the chain is broken, and the pass clears all three
    // counters.
    attacker->mHitCount = 3;
    attacker->mAirHitCount = 2;
    attacker->mDamageDealt = 40.0f;
    frame();
    EXPECT_EQ(attacker->mHitCount, 0u);
    EXPECT_EQ(attacker->mAirHitCount, 0u);
    EXPECT_EQ(attacker->mDamageDealt, 0.0f);
    // The hit count is 0 by now, so the pass leaves the damage of 5 alone although the attack is
    // still not running.
    attacker->mDamageDealt = 5.0f;
    frame();
    EXPECT_EQ(attacker->mDamageDealt, 5.0f);
}

TEST_F(FrameBracketTest, ContactPassChoosesItsCharacters) {
    tCharacter* character = player("Villager");
    // The first frame completes the setup; until then the character might still be barred from
    // contacts, and the plain row would fail.
    frame();
    struct CASE {
        const char* mName;
        uint32_t mWord;
        uint32_t mMask;
        uint32_t mSys;
        bool mBody;
        bool mGround;
    };
    // mBody is the answer for body contacts and mGround the one for the ground step. Touch and
    // ScreenOut take away only the body contacts, while the other restrictions take away both.
    const CASE cases[] = {
        {"plain", 0, 0, 0, true, true},
        {"NoActive", 0, C::CHR_FLAG_NO_ACTIVE, 0, false, false},
        {"Disp", 3, C::SWITCH_FLAG_DISP, 0, false, false},
        {"Touch", 3, C::SWITCH_FLAG_TOUCH, 0, false, true},
        {"ScreenOut", 2, C::STATE_FLAG_SCREEN_OUT, 0, false, true},
        {"not yet hittable", 0, 0, C::SYS_FLAG_NOT_HITTABLE, false, false},
        {"no ground step", 0, 0, C::SYS_FLAG_NO_GROUND_STEP, false, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        character->setFlag(c.mWord, c.mMask);
        character->mSysFlag |= c.mSys;
        EXPECT_EQ(tChrPostProcess::takesPartInContacts(*character, true), c.mBody);
        EXPECT_EQ(tChrPostProcess::takesPartInContacts(*character, false), c.mGround);
        // The row's bits are taken back, since the next row uses the same character.
        character->clearFlag(c.mWord, c.mMask);
        character->mSysFlag &= ~c.mSys;
    }
    character->setFrameDelta(0.0f);
    EXPECT_FALSE(tChrPostProcess::takesPartInContacts(*character, false)) << "a frame without time";
}

TEST_F(FrameBracketTest, RigidBodyFollowsTheCharacter) {
    tCharacter* character = player("Villager");
    btCapsuleShape shape(20.0f, 100.0f);
    // The body keeps a pointer to the shape, so the shape is declared first and destroyed last.
    btRigidBody body(0.0f, nullptr, &shape);
    character->mpRigidBody = &body;
    character->mHeight = 120.0f;
    character->setPosition(Vx::Vec3(10.0f, 50.0f, -30.0f));

    tChrPostProcess::followRigidBody(*character);
    // In Bullet this y is half the height of the capsule's middle part, so it starts at 50.
    // Standing sets it to 120 - 15 - 20 = 85.
    EXPECT_FLOAT_EQ(shape.getImplicitShapeDimensions().y(), 120.0f - 15.0f - 20.0f);
    const btVector3 standing = body.getWorldTransform().getOrigin();
    EXPECT_FLOAT_EQ(standing.x(), 10.0f);
    // 50 + 120 + 30 - 10 puts the centre at 190. In the air it is only 50 + 120 = 170.
    EXPECT_FLOAT_EQ(standing.y(), 50.0f + 120.0f + 30.0f - 10.0f);
    EXPECT_FLOAT_EQ(standing.z(), -30.0f);

    character->setFlag(1, C::ACT_FLAG_FLOAT);
    tChrPostProcess::followRigidBody(*character);
    EXPECT_FLOAT_EQ(shape.getImplicitShapeDimensions().y(), 100.0f);
    EXPECT_FLOAT_EQ(body.getWorldTransform().getOrigin().y(), 170.0f);

    character->mHeight = 10.0f;
    character->clearFlag(1, C::ACT_FLAG_FLOAT);
    tChrPostProcess::followRigidBody(*character);
    // 10 - 15 - 20 would be -25, which is no valid length, so the result stops at 0.
    EXPECT_FLOAT_EQ(shape.getImplicitShapeDimensions().y(), 0.0f) << "never below 0";
    // The body is local to the test and the character outlives it, so the pointer must not stay.
    character->mpRigidBody = nullptr;
}

TEST_F(FrameBracketTest, ASecondProcessReplacesThePairAndTheEndClearsTheCharacters) {
    Vx::Task* firstPre = mCharacters->mPreProcess;
    Vx::Task* firstPost = mCharacters->mPostProcess;
    sAction second;
    second.begin();
    // The old tasks are only marked as dying at this point and can still be read; the next frame
    // may remove them.
    EXPECT_EQ(firstPre->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(firstPost->getState(), Vx::Task::STATE_DYING);
    EXPECT_NE(mCharacters->mPreProcess, firstPre);
    frame();

    tCharacter* character = enemy("Boar");
    // A named platoon is created so that the count of 0 after the exit shows a real clearing.
    mCharacters->getNamedPlatoon("Guards");
    second.exit();
    EXPECT_EQ(mCharacters->getNamedPlatoonCount(), 0u);
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team)
        EXPECT_TRUE(mCharacters->getTeam(team).getMembers().empty());
    EXPECT_EQ(character->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(mCharacters->mPreProcess, nullptr);
    EXPECT_EQ(mCharacters->mPostProcess, nullptr);
    // One more frame runs without the pair, while the dying tasks are still in the lists.
    frame();
}

}  // namespace
}  // namespace yoha::test
