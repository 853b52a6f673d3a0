/*
 * Runs a boar's AI one update at a time and reads back what it leaves behind: the home flags, the
 * action history, the direction buttons and the AI's input slot. boar() sets the frame delta to 1,
 * so one update counts as one frame. The home tests need two updates, because the first takes home
 * at the present position and the second compares against it. Weighing and steering are called
 * directly, without an update. The last test steps a puppet's idle sway in the same way and reads
 * the joint rotations from its model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CharacterWorld.h"
#include "PresetCharacter.h"
#include "character/cChrAi.h"
#include "character/cChrEnemy.h"
#include "character/cChrPlatoon.h"
#include "flow/sAction.h"
#include "model/cAnimation.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

using namespace yoha::test;
using C = tCharacter;
using ENTRY = cChrAi::ACTION_ENTRY_T;

class CharacterAiTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        // Made after the world and released before it in TearDown(), so the pool does not outlive
        // what the base class sets up.
        mPool = std::make_unique<Vx::cRandomPool>(1, 77);
    }
    void TearDown() override {
        mPool.reset();
        CharacterWorld::TearDown();
    }
    tCharacter& boar() {
        tCharacter* c = enemy("Boar");
        EXPECT_NE(c, nullptr);
        c->setFrameDelta(1.0f);
        return *c;
    }
    std::unique_ptr<Vx::cRandomPool> mPool;
};

// Off screen or far away the AI idles, unless something keeps it awake.
TEST_F(CharacterAiTest, ActivityTest) {
    struct Case {
        const char* mWhat;
        uint8_t mEnemySwitches;
        uint32_t mState;
        uint32_t mChr;
        uint32_t mAiFlags;
        uint32_t mPlatoonFlags;
        bool mActive;
    };
    // The two "far" rows with SWITCH_OFF_SCREEN and SWITCH_AI_ALWAYS belong together: the first
    // switch helps against being off screen but not against STATE_FLAG_FAR, the second helps
    // against both.
    const Case cases[] = {
        {"on screen", 0, C::STATE_FLAG_SCREEN_IN, 0, 0, 0, true},
        {"off screen", 0, 0, 0, 0, 0, false},
        {"off screen, runs off screen", cChrEnemy::SWITCH_OFF_SCREEN, 0, 0, 0, 0, true},
        {"far", cChrEnemy::SWITCH_OFF_SCREEN, C::STATE_FLAG_FAR, 0, 0, 0, false},
        {"far, always active", 0, C::STATE_FLAG_FAR, 0, cChrAi::FLAG_ALWAYS_ACTIVE, 0, true},
        {"far boss", 0, C::STATE_FLAG_FAR, C::CHR_FLAG_BOSS, 0, 0, true},
        {"far, enemy switch 2", cChrEnemy::SWITCH_AI_ALWAYS, C::STATE_FLAG_FAR, 0, 0, 0, true},
        {"far, platoon bit 3", 0, C::STATE_FLAG_FAR, 0, 0, cChrPlatoon::FLAG_AI_ACTIVE, true},
    };
    for (const Case& c : cases) {
        tCharacter& character = boar();
        character.mEnemy->mFlags = c.mEnemySwitches;
        character.setFlag(2, c.mState);
        character.setFlag(0, c.mChr);
        cChrPlatoon* platoon = mCharacters->createPlatoon();
        platoon->mFlags |= c.mPlatoonFlags;
        platoon->addMember(character, cChrPlatoon::MEMBER_PLATOON);
        cChrAi& ai = *character.mAi;
        // Assigning the whole word also drops FLAG_HOME_SET, so the next update has to take home
        // again.
        ai.mFlags = c.mAiFlags;
        ai.mStayHome = 1;
        ai.update();
        EXPECT_TRUE(ai.mFlags & cChrAi::FLAG_HOME_SET) << c.mWhat << ": home is taken first";
        // mStayHome is the probe. From 1000 units away an active AI notices that it has left home
        // and clears it, while an idling one returns early and leaves the 1.
        character.setPosition(Vx::Vec3(1000.0f, 0.0f, 0.0f));
        ai.update();
        EXPECT_EQ(ai.mStayHome, c.mActive ? 0 : 1) << c.mWhat;
    }
}

TEST_F(CharacterAiTest, StayHomeRange) {
    // Home is taken at the origin, so the positions read as distances. The limits are 300 on the
    // ground and 100 in height, both exclusive: exactly 300 is already away. The third row, 180
    // and 240, gives sqrt(32400 + 57600) = 300, so x and z are measured together and not one by
    // one. The last row shows that height counts downwards too.
    const struct {
        Vx::Vec3 mAt;
        uint8_t mStays;
    } cases[] = {{{299.0f, 0.0f, 0.0f}, 1},
                 {{300.0f, 0.0f, 0.0f}, 0},
                 {{180.0f, 0.0f, 240.0f}, 0},
                 {{0.0f, 99.0f, 0.0f}, 1},
                 {{0.0f, -100.0f, 0.0f}, 0}};
    for (const auto& c : cases) {
        tCharacter& character = boar();
        cChrAi& ai = *character.mAi;
        ai.mFlags = cChrAi::FLAG_ALWAYS_ACTIVE;
        ai.update();
        ai.mStayHome = 1;
        character.setPosition(c.mAt);
        ai.update();
        EXPECT_EQ(ai.mStayHome, c.mStays) << c.mAt.x << "," << c.mAt.y << "," << c.mAt.z;
    }
}

TEST_F(CharacterAiTest, SelectActionWeighsByHistory) {
    cChrAi& ai = *boar().mAi;
    // The latest action keeps 0.3333 of its weight and what it loses goes to the other entry: 50
    // becomes 16.665 and the remaining 33.335 lifts the second to 83.335. The sum stays 100.
    const ENTRY pair[] = {{5, 50.0f}, {6, 50.0f}};
    ai.mHistory[0] = 5;
    std::vector<float> w = ai.weighActions(pair, 2);
    EXPECT_NEAR(w[0], 16.665f, 1e-3f);
    EXPECT_NEAR(w[1], 83.335f, 1e-3f);
    // An action found nowhere in the history takes the first place, so 5 is no longer held back
    // and only the 6 in the third place counts: 50 * 0.8 = 40, and the lost 10 goes to action 5.
    ai.mHistory[0] = 9;
    ai.mHistory[2] = 6;
    w = ai.weighActions(pair, 2);
    EXPECT_NEAR(w[0], 60.0f, 1e-3f) << "the third place keeps 0.8";
    EXPECT_NEAR(w[1], 40.0f, 1e-3f);

    // After reset every place holds 255: action 255 matches the most recent.
    ai.reset();
    const ENTRY top[] = {{255, 50.0f}, {6, 50.0f}};
    w = ai.weighActions(top, 2);
    EXPECT_NEAR(w[0], 16.665f, 1e-3f);

    // Weights below the smallest draw (1): the last entry.
    const ENTRY small[] = {{1, 0.4f}, {2, 0.5f}, {3, 0.0f}};
    // The weights add up to 0.9, less than any draw, so even an entry of weight 0 is returned.
    // Twenty rounds are run because the draw is random.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ai.selectAction(small, 3), 3);
    EXPECT_EQ(ai.mHistory[0], 3);
    // One entry: no draw, straight into the history, by its low byte.
    const ENTRY big[] = {{300, 1.0f}};
    // 300 - 256 = 44. The return value is cut to the byte as well, and the earlier 3 moves one
    // place back.
    EXPECT_EQ(ai.selectAction(big, 1), 44);
    EXPECT_EQ(ai.mHistory[0], 44);
    EXPECT_EQ(ai.mHistory[1], 3);
    const ENTRY again[] = {{300, 50.0f}, {7, 50.0f}};
    w = ai.weighActions(again, 2);
    EXPECT_EQ(w[0], 50.0f) << "the whole word is compared: 300 never matches a stored byte";

    mark();
    EXPECT_EQ(ai.selectAction(pair, 0), 0);
    EXPECT_EQ(countInLog("cChrAi::selectAction: Table count is Zero"), 1u);

    // The draw follows the weights: a certain entry is always taken.
    const ENTRY sure[] = {{8, 100.0f}, {9, 0.0f}};
    // The reset keeps 8 out of the history. Were it there, part of its weight would pass to 9 and
    // the result would no longer be certain.
    ai.reset();
    EXPECT_EQ(ai.selectAction(sure, 2), 8);
}

TEST_F(CharacterAiTest, MoveToTargetSteers) {
    tCharacter& character = boar();
    cChrAi& ai = *character.mAi;
    // Side view: left and right only.
    ai.setTarget(Vx::Vec3(100.0f, 0.0f, 50.0f));
    EXPECT_FALSE(ai.moveToTarget());
    // The target's z of 50 adds no button: bit 0 is for +x and bit 1 for -x.
    EXPECT_EQ(ai.mButtons, 1u);
    EXPECT_TRUE(std::isnan(ai.mStickX));
    ai.setTarget(Vx::Vec3(-100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(ai.moveToTarget());
    // Nothing cleared mButtons in between, so the new direction replaces the old bit instead of
    // joining it.
    EXPECT_EQ(ai.mButtons, 2u);

    // Free view: the stick relative to the camera looking along -z.
    mGame->mMoveMode = 1;
    addCamera(Vx::Vec3(0.0f, 0.0f, 500.0f));
    // With the camera at z = 500, +z comes towards it and gives 2, -z goes away and gives 1. On
    // the diagonal both sines are 0.707, above 0.4, so both bits are set.
    const struct {
        Vx::Vec3 mTarget;
        uint32_t mButtons;
    } cases[] = {{{100.0f, 0.0f, 0.0f}, 4u},
                 {{-100.0f, 0.0f, 0.0f}, 8u},
                 {{0.0f, 0.0f, 100.0f}, 2u},
                 {{0.0f, 0.0f, -100.0f}, 1u},
                 {{100.0f, 0.0f, 100.0f}, 2u | 4u},
                 // sin 0.38: below the bit's 0.4.
                 {{100.0f * std::sqrt(1.0f - 0.38f * 0.38f), 0.0f, -38.0f}, 4u}};
    for (const auto& c : cases) {
        // Bits outside the directions are preset to show that steering leaves them alone.
        ai.mButtons = 0xF0;
        ai.setTarget(c.mTarget);
        EXPECT_FALSE(ai.moveToTarget());
        EXPECT_EQ(ai.mButtons, 0xF0u | c.mButtons) << c.mTarget.x << "," << c.mTarget.z;
    }

    // Arrived on the spot: no button.
    ai.mButtons = 0;
    ai.setTarget(character.getPosition());
    EXPECT_TRUE(ai.moveToTarget());
    EXPECT_EQ(ai.mButtons, 0u);
    // Passed: the direction taken first now points back.
    ai.setTarget(Vx::Vec3(100.0f, 0.0f, 0.0f));
    // The first call stores the direction towards +x. At x = 101 the target lies towards -x, which
    // counts as arrived although the spot itself was stepped over.
    EXPECT_FALSE(ai.moveToTarget());
    character.setPosition(Vx::Vec3(101.0f, 0.0f, 0.0f));
    EXPECT_TRUE(ai.moveToTarget());
    EXPECT_EQ(ai.mButtons & cChrAi::kDirectionButtons, 0u);
}

// What the AI script decides reaches the character's input as the AI slot.
TEST_F(CharacterAiTest, ScriptInputReachesTheCharacter) {
    tCharacter& character = boar();
    cChrAi& ai = *character.mAi;
    ai.mFlags = cChrAi::FLAG_ALWAYS_ACTIVE;
    ai.mScript = std::make_unique<MessageRecordingScript>();
    ai.update();
    ASSERT_TRUE(character.mInput->mSlots[1].mbActive);
    ai.mFlags |= cChrAi::FLAG_SCRIPT_STOPPED;
    // The update before left the slot active, so it is cleared by hand; otherwise the old 1 would
    // hide that no input came.
    character.mInput->mSlots[1].mbActive = 0;
    ai.update();
    EXPECT_FALSE(character.mInput->mSlots[1].mbActive) << "a stopped script gives no input";
}

TEST_F(CharacterAiTest, WorksSetAddAndMultiply) {
    cChrAi& ai = *boar().mAi;
    const uint32_t a = Vx::hashString("a");
    const uint32_t f = Vx::hashString("f");
    EXPECT_EQ(ai.getWorkInt(a), 0);
    ai.setWork(a, 2, 7);
    EXPECT_EQ(ai.getWorkInt(a), 7) << "a new work holds the value whatever the operation";
    // 7 + 3 = 10, then 10 * 2 = 20: operation 1 adds and operation 2 multiplies.
    ai.setWork(a, 1, 3);
    ai.setWork(a, 2, 2);
    EXPECT_EQ(ai.getWorkInt(a), 20);
    ai.setWork(f, 0, 1.5f);
    ai.setWork(f, 2, 3.0f);
    EXPECT_EQ(ai.getWorkFloat(f), 4.5f);
}

class CharacterIdleSwayTest : public PresetWorld {};

TEST_F(CharacterIdleSwayTest, SwaysOneDegreeAndEasesBack) {
    tCharacter* puppet = makePuppet();
    ASSERT_NE(puppet, nullptr);
    ASSERT_NE(puppet->mAutoIdling, nullptr);
    puppet->setFrameDelta(1.0f);
    cChrAutoIdling& idle = *puppet->mAutoIdling;
    Vx::cModel& model = *puppet->mModel;
    // Looks the joint up afresh at each call and gives null while the model holds no offset for
    // it.
    const auto rotation = [&model](int32_t joint) -> const float* {
        for (const auto& offset : model.getTransformOffsets())
            if (offset.mId == joint) return offset.mRot;
        return nullptr;
    };
    const int32_t head = model.findJointIndex("Head");
    const int32_t neck = model.findJointIndex("Neck");
    if (model.getAnimation()) model.getAnimation()->stop();
    // A quarter period (45 units) in: the full swing of half a degree each way of the half angle.
    for (int i = 0; i <= 45; ++i) idle.update();
    // 0.017453292 is one degree in radians. A quaternion holds the sine and cosine of half its
    // angle, so a turn of one degree shows as those of half a degree. The loop ran 46 times
    // because the first update stands at 0.
    const float half = 0.5f * 0.017453292f;
    ASSERT_NE(rotation(head), nullptr);
    EXPECT_NEAR(rotation(head)[0], std::sin(half), 1e-6f);
    EXPECT_NEAR(rotation(head)[3], std::cos(half), 1e-6f);
    EXPECT_NEAR(rotation(neck)[0], -std::sin(half), 1e-6f) << "the follower mirrors it";
    EXPECT_EQ(idle.mbActive, 1);
    // Three quarters: the other way.
    for (int i = 0; i < 90; ++i) idle.update();
    // 45 + 90 = 135, three quarters of a period of 180, where the sine is -1.
    EXPECT_NEAR(rotation(head)[0], -std::sin(half), 1e-6f);
}
