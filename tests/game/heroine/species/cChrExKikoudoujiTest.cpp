/*
 * Checks the Kikoudouji boss, its Magatama and Kagami bodies and the platoon combination that
 * gives them their actions. The fixture makes bosses in a test world and reaches through the
 * character to its species object and on to the body, whose state the tests read and set directly.
 * Laser tests pack a record into bytes, aim with it, start the beam and then run updateB, which
 * puts named ability containers on the targets. Tests call the update phases by hand, so the order
 * of calls inside a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "LastBossWorld.h"
#include "character/cChrAbility.h"
#include "character/cChrAccessory.h"
#include "character/cChrPlatoon.h"
#include "character/cChrTarget.h"
#include "character/iChrLife.h"
#include "framework/effect/EffectTestSupport.h"
#include "heroine/species/cChrExKikoudouji.h"
#include "heroine/species/cKikoudoujiBody.h"
#include "heroine/species/cKikoudoujiBodyKagami.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

using namespace yoha::test;
using C = tCharacter;

namespace {

// A laser record laid out as the script's data holds it.
struct LaserRecord {
    // The defaults describe a poison beam: kind 0, axis 0, range 1000 and a half width of 50.
    // Tests change just the fields they are about.
    uint16_t mKind = 0;
    uint8_t mAxis = 0;
    float mRange = 1000.0f;
    float mHalfWidth = 50.0f;
    float mCone = 0.0f;
    float mSpread = 0.0f;
    uint16_t mDivisor = 100;
    uint16_t mRamp = 60;
    float mSpeedRate = 0.0f;  // written over the divisor and ramp for kind 1
    uint32_t mLifetime = 90;

    // Copies field by field to fixed offsets, because the compiler's own layout of this struct has
    // the divisor, ramp and speed rate side by side, while the record shares bytes 20 to 23
    // between them. The buffer starts zeroed, so byte 3, which no field fills, is 0.
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(cKikoudoujiLaserParam::kSize, 0);
        std::memcpy(&out[0], &mKind, 2);
        out[2] = mAxis;
        std::memcpy(&out[4], &mRange, 4);
        std::memcpy(&out[8], &mHalfWidth, 4);
        std::memcpy(&out[12], &mCone, 4);
        std::memcpy(&out[16], &mSpread, 4);
        // Kind 1 reads one float at offset 20. The other kinds read two 16-bit numbers there, by
        // default 100 at 20 and 60 at 22.
        if (mKind == 1) {
            std::memcpy(&out[20], &mSpeedRate, 4);
        } else {
            std::memcpy(&out[20], &mDivisor, 2);
            std::memcpy(&out[22], &mRamp, 2);
        }
        std::memcpy(&out[24], &mLifetime, 4);
        return out;
    }
};

// The key is the hash of the name plus the boss's id, so containers from two bosses on one target
// stay apart. The result points into the target's own list, so look it up again after an ability
// update, which may end the container. Null means the target has no such container.
cChrAbilityContents* findContents(const tCharacter& character, const char* name, const tCharacter& boss) {
    const uint32_t key = Vx::hashString(name) + boss.getId();
    for (const auto& contents : character.mAbility->mNamed) {
        if (contents->mKey == key) return contents.get();
    }
    return nullptr;
}

// The container must hold the buff, since the result of getBuff is used without a null check.
float buffValue(cChrAbilityContents& contents, uint8_t id) {
    return contents.getBuff(id)->getFloat();
}

// Compares by component with a tolerance of 0.001, as the points come out of float matrix and
// spline arithmetic. The text names the case when one fails.
void expectNear(const Vx::Vec3& actual, const Vx::Vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

}  // namespace

class KikoudoujiTest : public LastBossWorld {
protected:
    // The character must come from the Kikoudouji record. For another species the cast gives null
    // and there is nothing to refer to.
    cChrExKikoudouji& ex(tCharacter& boss) { return *dynamic_cast<cChrExKikoudouji*>(boss.mChrEx.get()); }

    // The three bodies made in the order 2, 0, 1, so that mBody order is not creation order.
    std::vector<tCharacter*> makeThree() {
        // Indexed by body variant, so bosses[1] is the Magatama and bosses[2] the Kagami whatever
        // the order of making.
        std::vector<tCharacter*> bosses(3);
        for (uint8_t body : {2, 0, 1}) bosses[body] = boss("Kikoudouji", body);
        // Drops any request left over from making the bosses. An empty request reads as action -1
        // and kind 0, which the combination tests take to mean that nothing was given.
        for (tCharacter* made : bosses) made->mActionRequest = {};
        return bosses;
    }
    // Only for a boss made with BODY_KAGAMI. The plain body has a null getBody and the Magatama
    // fails the cast.
    cKikoudoujiBodyKagami& mirror(tCharacter& boss) {
        return *dynamic_cast<cKikoudoujiBodyKagami*>(ex(boss).getBody());
    }
    // A Kagami at the origin with the world frame as its joint "Y" (no model): the beam starts
    // at (0, 100, -75).
    tCharacter& kagami() {
        tCharacter* made = boss("Kikoudouji", cChrExKikoudouji::BODY_KAGAMI);
        // With an identity frame the beam's start and axes can be written as plain world numbers
        // in the tests.
        made->mMatrix = Vx::Matrix::identity;
        return *made;
    }
    // The centre is written directly, as the beam is tested against mCenter. The frame delta of 1
    // lets tests count ability time in whole frames. Team 0 is an opponent of the boss, so a
    // default target can be hit.
    tCharacter& target(const Vx::Vec3& centre, uint8_t team = 0) {
        tCharacter* made = makePuppet(0, 0, false, team);
        made->mCenter = centre;
        made->setFrameDelta(1.0f);
        return *made;
    }
};

TEST_F(KikoudoujiTest, BodiesJoinOnePlatoonAndTakeTheirVariant) {
    const std::vector<tCharacter*> bosses = makeThree();
    EXPECT_EQ(ex(*bosses[0]).getBody(), nullptr);
    EXPECT_NE(dynamic_cast<cKikoudoujiBodyMagatama*>(ex(*bosses[1]).getBody()), nullptr);
    EXPECT_NE(dynamic_cast<cKikoudoujiBodyKagami*>(ex(*bosses[2]).getBody()), nullptr);
    // This fourth boss has no body object, yet it joins the platoon like the others, which is why
    // the member count below is 4 and not 3.
    EXPECT_EQ(ex(*boss("Kikoudouji", 5)).getBody(), nullptr) << "variants past 2 carry nothing";

    cChrPlatoon* platoon = mCharacters->findNamedPlatoon("Kikoudouji");
    ASSERT_NE(platoon, nullptr);
    EXPECT_EQ(platoon->getMemberCount(), 4u);
    EXPECT_EQ(bosses[1]->mNamedPlatoonId, platoon->mId);
    // All four share one platoon; making a boss looks for the named one before adding another.
    EXPECT_EQ(mCharacters->getNamedPlatoonCount(), 1u);
    ASSERT_NE(cKikoudoujiCombination::find(*platoon), nullptr);
}

TEST_F(KikoudoujiTest, CombinationRotatesTheActionsAsTheSummedHpFalls) {
    const std::vector<tCharacter*> bosses = makeThree();
    cKikoudoujiCombination* combination =
        cKikoudoujiCombination::find(*mCharacters->findNamedPlatoon("Kikoudouji"));
    ASSERT_NE(combination, nullptr);
    struct Case {
        float mRates[3];
        int16_t mActions[3];  // -1 none
        uint8_t mStage;
    };
    // The stage follows the sum of the three HP rates. The rows add up to 3.0, 2.2, 1.5, 0.9 and
    // 0.3, giving stages 0, 1, 2, 3 and 3. Each new stage hands out actions 97 to 99 shifted by
    // one body, and the last row gives nothing because stage 3 was already reached.
    const Case cases[] = {{{1.0f, 1.0f, 1.0f}, {-1, -1, -1}, 0},
                          {{0.8f, 0.7f, 0.7f}, {97, 98, 99}, 1},
                          {{0.5f, 0.5f, 0.5f}, {98, 99, 97}, 2},
                          {{0.3f, 0.3f, 0.3f}, {99, 97, 98}, 3},
                          {{0.1f, 0.1f, 0.1f}, {-1, -1, -1}, 3}};
    for (const Case& c : cases) {
        for (size_t i = 0; i < 3; ++i) {
            bosses[i]->getMainLife()->setHpRate(c.mRates[i]);
            // Requests are wiped in each row, so a value found after the update was given by that
            // update. Without this the last row would still show the actions of the one before.
            bosses[i]->mActionRequest = {};
        }
        mCharacters->update();
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(bosses[i]->mActionRequest.mAction, c.mActions[i])
                << "body " << i << " stage " << int(c.mStage);
            // A given action comes with request kind 1; without one the kind stays 0.
            EXPECT_EQ(bosses[i]->mActionRequest.mKind, c.mActions[i] < 0 ? 0 : 1);
        }
        EXPECT_EQ(combination->mStage, c.mStage);
    }
}

TEST_F(KikoudoujiTest, CombinationJumpsAtOnceAndWaitsForAllThree) {
    std::vector<tCharacter*> bosses = makeThree();
    cKikoudoujiCombination* combination =
        cKikoudoujiCombination::find(*mCharacters->findNamedPlatoon("Kikoudouji"));
    // Three rates of 0.3 sum to 0.9, low enough for stage 3 straight from stage 0.
    for (tCharacter* b : bosses) b->getMainLife()->setHpRate(0.3f);

    // One reeling from a hit holds the set back; the sum is tested again next frame.
    bosses[1]->setFlag(1, C::ACT_FLAG_DAMAGE);
    mCharacters->update();
    EXPECT_EQ(combination->mStage, 0);
    EXPECT_EQ(bosses[0]->mActionRequest.mAction, -1);
    bosses[1]->clearFlag(1, C::ACT_FLAG_DAMAGE);
    // The HP has not changed since the last update, so the step must come from testing the sum
    // again and not from noticing a fresh loss.
    mCharacters->update();
    EXPECT_EQ(combination->mStage, 3) << "from full HP to 0.9 in one step";
    // The jump hands out the first set, 97, 98, 99, although the stage is now 3. Reaching stage 3
    // one step at a time gives 99, 97, 98 instead, so the set does not follow from the stage
    // reached.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(bosses[i]->mActionRequest.mAction, 97 + static_cast<int>(i));

    // A fresh trio whose one member died: the platoon drops it and no set is given.
    mCharacters->clearNamedPlatoons();
    // The new trio gets a new platoon with its own combination. The old pointer belongs to the
    // cleared platoon, so it is looked up again before use.
    bosses = makeThree();
    combination = cKikoudoujiCombination::find(*mCharacters->findNamedPlatoon("Kikoudouji"));
    ASSERT_NE(combination, nullptr);
    EXPECT_EQ(combination->mStage, 0) << "a new platoon starts over";
    bosses[2]->setFlag(0, C::CHR_FLAG_DEAD);
    for (tCharacter* b : bosses) b->getMainLife()->setHpRate(0.3f);
    mCharacters->update();
    // Updated twice, so the check also covers the frame after the platoon first meets the dead
    // member. The sum of the rates alone would have been enough for stage 3.
    mCharacters->update();
    EXPECT_EQ(combination->mStage, 0);
    EXPECT_EQ(bosses[0]->mActionRequest.mAction, -1);
}

TEST_F(KikoudoujiTest, MagatamaFliesTheSplineOnlyWithAPath) {
    // Needs the model, because the path's first point is taken from the joint "Magatama".
    tCharacter& jewelBoss = *boss("Kikoudouji", cChrExKikoudouji::BODY_MAGATAMA, modelPath().c_str());
    auto& jewel = *dynamic_cast<cKikoudoujiBodyMagatama*>(ex(jewelBoss).getBody());
    cChrAccessory& accessory = *jewelBoss.getAccessory(iKikoudoujiBody::kAccessorySlot);
    // A position that is neither the rest point nor on a path, so the test can tell whether
    // updateA moved the jewel.
    accessory.mTranslation.setValue(Vx::Vec3(1.0f, 2.0f, 3.0f));
    jewelBoss.setFrameDelta(1.0f);

    // One point: the jewel stays and the path time stands.
    jewel.startPath(10, Vx::iEasing::Linear, 0.0f);
    // Starting a path puts in one point by itself. Flight begins when there are more, so updateA
    // must leave the translation, the time and the world space switch as they were.
    ASSERT_EQ(jewel.mPath.size(), 1u);
    expectNear(jewel.mPath[0],
               Vx::Vec3::transform(Vx::Vec3(5.0f, 0.0f, 0.0f), jewelBoss.getJointMatrix("Magatama")),
               "the first point is the rest point on the joint");
    jewel.updateA();
    expectNear(accessory.mTranslation.mCurrent, Vx::Vec3(1.0f, 2.0f, 3.0f), "left where it is");
    EXPECT_EQ(jewel.mPathProgress.mTime, 0.0f);
    EXPECT_EQ(accessory.mbWorldSpace, 0);

    const std::vector<Vx::Vec3> path = {{0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f}, {100.0f, 200.0f, 0.0f}};
    expectNear(cKikoudoujiBodyMagatama::evaluatePath(path, 0.0f), path[0], "a = 0");
    // The result fits weights of 1/8, 3/4 and 1/8 on the three points: x is 75 + 12.5 = 87.5 and y
    // is 200 / 8 = 25. The curve bends towards the middle point without reaching it, while both
    // ends are met exactly.
    expectNear(cKikoudoujiBodyMagatama::evaluatePath(path, 0.5f), Vx::Vec3(87.5f, 25.0f, 0.0f), "a = 0.5");
    expectNear(cKikoudoujiBodyMagatama::evaluatePath(path, 1.0f), path[2], "a = 1");

    jewel.mPath = path;
    jewel.mPathProgress.play(Vx::iEasing::Normal, 10.0f, Vx::iEasing::Linear, 0.0f, 0.0f, 1.0f, true);
    // One update puts the jewel at the path's start and leaves the time at 1, so the position is
    // taken from the time before the step. A path point is in world space, hence the switch on the
    // accessory.
    jewel.updateA();
    EXPECT_EQ(accessory.mbWorldSpace, 1);
    expectNear(accessory.mTranslation.mCurrent, path[0], "on the path's start");
    EXPECT_EQ(jewel.mPathProgress.mTime, 1.0f);

    // Points come from the boss's own frame; clearing puts the jewel back at rest.
    jewelBoss.mMatrix = Vx::Matrix::identity;
    // r3 is the translation row, so the local point (0, 5, 0) becomes (10, 5, 0).
    jewelBoss.mMatrix.r3 = Vx::Vec4(10.0f, 0.0f, 0.0f, 1.0f);
    jewel.addPathPoint(Vx::Vec3(0.0f, 5.0f, 0.0f));
    expectNear(jewel.mPath.back(), Vx::Vec3(10.0f, 5.0f, 0.0f), "appended point");
    jewel.clearPath();
    EXPECT_TRUE(jewel.mPath.empty());
    EXPECT_EQ(accessory.mbWorldSpace, 0);
    expectNear(accessory.mTranslation.mCurrent, Vx::Vec3(5.0f, 0.0f, 0.0f), "at rest");
}

TEST_F(KikoudoujiTest, FormationPointsAndReposition) {
    tCharacter& plain = *boss("Kikoudouji", 0);
    cChrExKikoudouji& kiko = ex(plain);
    plain.mTarget->mKind = cChrTarget::KIND_POSITION;
    plain.mTarget->mCenterPoint = Vx::Vec3(10.0f, 20.0f, 30.0f);
    // Without a locator the point is the target's centre plus an offset by kind: 500 up for kind 0
    // (20 + 500 = 520), 500 towards -x for kind 2 (10 - 500 = -490) and none for kind 1.
    expectNear(kiko.getFormationPoint(0), Vx::Vec3(10.0f, 520.0f, 30.0f), "kind 0 without its locator");
    expectNear(kiko.getFormationPoint(2), Vx::Vec3(-490.0f, 20.0f, 30.0f), "kind 2");
    expectNear(kiko.getFormationPoint(1), Vx::Vec3(10.0f, 20.0f, 30.0f), "kind 1 has no locator");
    // Once the locator exists its position is the answer as it stands; neither the target nor the
    // 500 offset is added.
    addLocator("Locator_FormationU", Vx::hashString("Locator_FormationU"), Vx::Vec3(1.0f, 2.0f, 3.0f));
    expectNear(kiko.getFormationPoint(0), Vx::Vec3(1.0f, 2.0f, 3.0f), "kind 0 by its locator");
    plain.mTarget->mKind = cChrTarget::KIND_NONE;
    expectNear(kiko.getFormationPoint(3), Vx::Vec3(500.0f, 0.0f, 0.0f), "no target, no entry: the origin");

    // Reposition needs a body; mode 1 by the target, then mode 0 by the two locators.
    tCharacter& jewelBoss = *boss("Kikoudouji", cChrExKikoudouji::BODY_MAGATAMA);
    // No reposition locators exist yet, so the target decides. The boss is at x 100 with the
    // target at 40 and lands on the far side, 500 away: 40 - 500 = -460.
    jewelBoss.setPosition(Vx::Vec3(100.0f, 0.0f, 0.0f));
    jewelBoss.mTarget->mKind = cChrTarget::KIND_POSITION;
    jewelBoss.mTarget->mCenterPoint = Vx::Vec3(40.0f, 0.0f, 0.0f);
    cChrExKikoudouji::commandReposition(jewelBoss);
    expectNear(jewelBoss.getPosition(), Vx::Vec3(-460.0f, 0.0f, 0.0f), "mode 1");
    EXPECT_EQ(jewelBoss.mAngle.y, -90.0f);

    // With both locators present the target no longer matters, though it is still set at x 40.
    addLocator("SideA", iKikoudoujiBody::kRepositionLocators[0], Vx::Vec3(-800.0f, 0.0f, 0.0f));
    addLocator("SideB", iKikoudoujiBody::kRepositionLocators[1], Vx::Vec3(800.0f, 0.0f, 0.0f));
    // The distances are measured from mCenter. From -700 the locators are 100 and 1500 away, so
    // the boss goes to 800. From 700 the two swap and it goes back to -800.
    jewelBoss.mCenter = Vx::Vec3(-700.0f, 0.0f, 0.0f);
    cChrExKikoudouji::commandReposition(jewelBoss);
    expectNear(jewelBoss.getPosition(), Vx::Vec3(800.0f, 0.0f, 0.0f), "mode 0: the farther locator");
    EXPECT_EQ(jewelBoss.mAngle.y, 90.0f);
    jewelBoss.mCenter = Vx::Vec3(700.0f, 0.0f, 0.0f);
    cChrExKikoudouji::commandReposition(jewelBoss);
    expectNear(jewelBoss.getPosition(), Vx::Vec3(-800.0f, 0.0f, 0.0f), "mode 0: the first");
    EXPECT_EQ(jewelBoss.mAngle.y, -90.0f);
}

TEST_F(KikoudoujiTest, CommandsForAnotherBodyKindWarnAndDoNothing) {
    tCharacter& plain = *boss("Kikoudouji", 0);
    tCharacter& jewelBoss = *boss("Kikoudouji", cChrExKikoudouji::BODY_MAGATAMA);
    tCharacter& mirrorBoss = kagami();
    auto& jewel = *dynamic_cast<cKikoudoujiBodyMagatama*>(ex(jewelBoss).getBody());
    // A valid record, so a refused aimLaser can be put down to the body and not to the data.
    const std::vector<uint8_t> record = LaserRecord{}.bytes();
    jewel.mPath = {Vx::Vec3(), Vx::Vec3()};
    const Vx::Vec3 before = plain.getPosition();

    // Each row pairs a command with a boss whose body cannot take it. The lambdas capture nothing,
    // so that they convert to plain function pointers; the boss and the record are passed in
    // instead.
    const struct {
        const char* mName;
        tCharacter* mBoss;
        void (*mRun)(tCharacter&, const std::vector<uint8_t>&);
    } cases[] = {
        {"stopAll", &plain, [](tCharacter& b, const auto&) { cChrExKikoudouji::commandStopAll(b, true); }},
        {"spawnEffect", &plain,
         [](tCharacter& b, const auto&) {
             EXPECT_EQ(cChrExKikoudouji::commandSpawnEffect(b, "Fx", {}), nullptr);
         }},
        {"playSound", &plain,
         [](tCharacter& b, const auto&) {
             EXPECT_EQ(cChrExKikoudouji::commandPlaySound(b, 1, {}), nullptr);
         }},
        {"clearPath", &plain, [](tCharacter& b, const auto&) { cChrExKikoudouji::commandClearPath(b); }},
        {"reposition", &plain, [](tCharacter& b, const auto&) { cChrExKikoudouji::commandReposition(b); }},
        {"clearPath", &mirrorBoss, [](tCharacter& b, const auto&) { cChrExKikoudouji::commandClearPath(b); }},
        {"startPath", &mirrorBoss,
         [](tCharacter& b, const auto&) { cChrExKikoudouji::commandStartPath(b, 10, 0, 0.0f); }},
        {"addPathPoint", &mirrorBoss,
         [](tCharacter& b, const auto&) { cChrExKikoudouji::commandAddPathPoint(b, {}); }},
        {"aimLaser", &jewelBoss,
         [](tCharacter& b, const auto& r) { cChrExKikoudouji::commandAimLaser(b, r.data(), r.size()); }},
        {"startLaser", &jewelBoss,
         [](tCharacter& b, const auto&) { cChrExKikoudouji::commandStartLaser(b, 1, 2); }},
        {"stopLaser", &jewelBoss, [](tCharacter& b, const auto&) { cChrExKikoudouji::commandStopLaser(b); }},
        {"getLaserMatrix", &jewelBoss,
         [](tCharacter& b, const auto&) { EXPECT_EQ(cChrExKikoudouji::commandGetLaserMatrix(b), nullptr); }},
        {"aimLaser", &plain,
         [](tCharacter& b, const auto& r) { cChrExKikoudouji::commandAimLaser(b, r.data(), r.size()); }},
    };
    for (const auto& c : cases) {
        // The log is marked afresh for each row, since clearPath and aimLaser appear twice and a
        // count over the whole test would not be 1.
        mark();
        c.mRun(*c.mBoss, record);
        EXPECT_EQ(countInLog(std::string("cChrExKikoudouji::") + c.mName), 1u) << c.mName;
    }
    EXPECT_EQ(jewel.mPath.size(), 2u) << "the jewel's path untouched";
    // A null parameter shows that the refused path commands did not touch the Kagami's laser.
    EXPECT_EQ(mirror(mirrorBoss).mLaser.mLaserParam, nullptr);
    EXPECT_EQ(plain.getPosition().x, before.x);

    // A character of another kind is refused too; the formation point needs no body.
    mark();
    cChrExKikoudouji::commandStopAll(*enemy("Boar"), false);
    EXPECT_EQ(countInLog("is not a Kikoudouji"), 1u);
    // The boss has no target and kind 1 adds no offset, so the point is the origin.
    EXPECT_EQ(cChrExKikoudouji::commandGetFormationPoint(plain, 1).y, 0.0f);
}

TEST_F(KikoudoujiTest, LaserBandTouchesOnlyTheOtherTeamsInside) {
    tCharacter& mirrorBoss = kagami();
    cKikoudoujiBodyKagami& laser = mirror(mirrorBoss);
    // The band is flat in z, with its half width of 50 giving y 50 to 150 and the range ending at
    // x 1000. A centre exactly on an edge line counts as inside, but one within 0.003 of the
    // corner where that line starts does not.
    struct Case {
        const char* mName;
        Vx::Vec3 mCentre;
        uint8_t mTeam;
        bool mHit;
    };
    // The band runs along +x from (0, 100, -75), from y 50 to y 150.
    const Case cases[] = {
        {"inside", {300.0f, 100.0f, -75.0f}, 0, true},
        {"on the upper edge line", {300.0f, 150.0f, -75.0f}, 2, true},
        {"on the lower edge line", {300.0f, 50.0f, -75.0f}, 0, true},
        {"above", {300.0f, 151.0f, -75.0f}, 0, false},
        {"own team", {300.0f, 100.0f, -75.0f}, 1, false},
        {"beyond range", {1200.0f, 100.0f, -75.0f}, 0, false},
        {"at an edge point", {0.003f, 150.0f, -75.0f}, 0, false},
        {"invincible", {300.0f, 100.0f, -75.0f}, 0, false},
        {"no damage", {300.0f, 100.0f, -75.0f}, 0, false},
        {"chased", {300.0f, 100.0f, -75.0f}, 0, false},
    };
    std::vector<tCharacter*> targets;
    // Made in table order, as the lines below and the final loop use the table's indices.
    for (const Case& c : cases) targets.push_back(&target(c.mCentre, c.mTeam));
    // The last three stand at the same spot as the first, so their state alone keeps them from
    // being hit.
    targets[7]->mInvincibleTime = 10.0f;
    targets[8]->mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_NO_DAMAGE;
    targets[9]->setFlag(3, C::SWITCH_FLAG_CHASE);

    LaserRecord poison;
    const std::vector<uint8_t> record = poison.bytes();
    laser.aimLaser(record.data(), record.size());
    EXPECT_EQ(laser.mLaser.mLaserOn, 0) << "aiming leaves the beam off";
    // A whole phase B with the beam aimed but not started must leave no poison, even on the target
    // in the middle of the band.
    laser.updateB();
    EXPECT_EQ(findContents(*targets[0], cKikoudoujiBodyKagami::kPoisonName, mirrorBoss), nullptr);
    // Aiming and starting are separate steps. The two numbers are the ids of the beam's effects,
    // and this test has none to hand over.
    laser.startLaser(0, 0);
    laser.updateB();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(findContents(*targets[i], cKikoudoujiBodyKagami::kPoisonName, mirrorBoss) != nullptr,
                  cases[i].mHit)
            << cases[i].mName;

    // Kind 2 touches nobody.
    tCharacter& fresh = target({300.0f, 100.0f, -75.0f});
    LaserRecord nothing;
    nothing.mKind = 2;
    const std::vector<uint8_t> other = nothing.bytes();
    laser.aimLaser(other.data(), other.size());
    laser.startLaser(0, 0);
    laser.updateB();
    EXPECT_TRUE(fresh.mAbility->mNamed.empty());
    laser.stopLaser();
    EXPECT_EQ(laser.mLaser.mLaserOn, 0);
}

TEST_F(KikoudoujiTest, PoisonRampsUpAndLingersFourFrames) {
    tCharacter& mirrorBoss = kagami();
    cKikoudoujiBodyKagami& laser = mirror(mirrorBoss);
    tCharacter& victim = target({300.0f, 100.0f, -75.0f});
    // The poison buff is an amount of HP, so dividing by this turns it into a share that does not
    // depend on the puppet's HP.
    const float maxHp = static_cast<float>(victim.getMainLife()->getHpMax());
    const std::vector<uint8_t> record = LaserRecord{}.bytes();
    laser.aimLaser(record.data(), record.size());
    laser.startLaser(0, 0);

    // Frame order: the target's ability step (phase A), then the beam's test (phase B).
    std::vector<float> drains;  // per frame, as a share of the maximum HP
    for (int frame = 0; frame <= 90; ++frame) {
        // The order matters for the reading below. The ability step takes a frame off the
        // container and the beam then sets it back to 4, so 4 is read in each pass. The other way
        // round the step would come after the refresh.
        victim.mAbility->update();
        laser.updateB();
        cChrAbilityContents* poison = findContents(victim, cKikoudoujiBodyKagami::kPoisonName, mirrorBoss);
        ASSERT_NE(poison, nullptr);
        EXPECT_EQ(poison->mRemaining, 4.0f);
        // The buff is stored as a negative amount, so the sign is turned to get a drain.
        drains.push_back(-buffValue(*poison, cKikoudoujiBodyKagami::kBuffHpSub) / maxHp);
    }
    // Divisor 100 makes the full drain 1/100 of the maximum HP, and ramp 60 reaches it in 60
    // frames. Frame 0 gives 0, frame 30 gives 30/60 of 0.01 = 0.005, frame 60 gives 0.01, and
    // frame 90 shows that it stays there.
    EXPECT_FLOAT_EQ(drains[0], 0.0f);
    EXPECT_FLOAT_EQ(drains[30], 0.005f);
    EXPECT_FLOAT_EQ(drains[60], 0.01f);
    EXPECT_FLOAT_EQ(drains[90], 0.01f);
    EXPECT_FLOAT_EQ(victim.mAbility->getBuffValue(cKikoudoujiBodyKagami::kBuffHpSub), -0.01f * maxHp);

    // Out of the band the container ends on the fourth frame.
    victim.mCenter = Vx::Vec3(300.0f, 400.0f, -75.0f);
    for (int frame = 1; frame <= 4; ++frame) {
        victim.mAbility->update();
        laser.updateB();
        EXPECT_EQ(findContents(victim, cKikoudoujiBodyKagami::kPoisonName, mirrorBoss) != nullptr, frame < 4)
            << frame;
    }
}

TEST_F(KikoudoujiTest, PoisonWithoutDivisorOrRampAndTheSlow) {
    tCharacter& mirrorBoss = kagami();
    cKikoudoujiBodyKagami& laser = mirror(mirrorBoss);
    struct Case {
        uint16_t mDivisor;
        uint16_t mRamp;
        float mDrain;  // share of the maximum HP on the first frame
    };
    // Divisor 0 means no drain, with or without a ramp. Ramp 0 means the full drain on the first
    // hit: 1/50 = 0.02. Either zero would otherwise end up under a division, which the isfinite
    // check looks for.
    for (const Case& c : {Case{0, 60, 0.0f}, Case{0, 0, 0.0f}, Case{50, 0, 0.02f}}) {
        tCharacter& victim = target({300.0f, 100.0f, -75.0f});
        LaserRecord poison;
        poison.mDivisor = c.mDivisor;
        poison.mRamp = c.mRamp;
        const std::vector<uint8_t> record = poison.bytes();
        laser.aimLaser(record.data(), record.size());
        laser.startLaser(0, 0);
        laser.updateB();
        cChrAbilityContents* contents = findContents(victim, cKikoudoujiBodyKagami::kPoisonName, mirrorBoss);
        ASSERT_NE(contents, nullptr);
        const float drain = -buffValue(*contents, cKikoudoujiBodyKagami::kBuffHpSub) /
                            static_cast<float>(victim.getMainLife()->getHpMax());
        EXPECT_TRUE(std::isfinite(drain));
        EXPECT_FLOAT_EQ(drain, c.mDrain) << c.mDivisor << "/" << c.mRamp;
        // Removed so that the next row's target is on its own at this spot. A new target per row
        // also means a ramp that starts from the beginning.
        victim.kill();
    }

    tCharacter& slowed = target({300.0f, 100.0f, -75.0f});
    LaserRecord slow;
    slow.mKind = 1;
    slow.mSpeedRate = 0.4f;
    slow.mLifetime = 90;
    const std::vector<uint8_t> record = slow.bytes();
    laser.aimLaser(record.data(), record.size());
    laser.startLaser(0, 0);
    laser.updateB();
    cChrAbilityContents* contents = findContents(slowed, cKikoudoujiBodyKagami::kSlowName, mirrorBoss);
    ASSERT_NE(contents, nullptr);
    // The slow lasts for the record's own lifetime. The poison, whose record also says 90, is held
    // at 4 frames and kept up by contact instead.
    EXPECT_EQ(contents->mRemaining, 90.0f);
    EXPECT_FLOAT_EQ(slowed.mAbility->getBuffValue(cChrAbility::kBuffSpeed), 0.4f);
    EXPECT_EQ(findContents(slowed, cKikoudoujiBodyKagami::kPoisonName, mirrorBoss), nullptr);
}

TEST_F(KikoudoujiTest, AimingKeepsTheAxisOutsideConeOrRange) {
    tCharacter& mirrorBoss = kagami();
    cKikoudoujiBodyKagami& laser = mirror(mirrorBoss);
    const Vx::Vec3 origin(0.0f, 100.0f, -75.0f);
    const Vx::Vec3 axisY(0.0f, 1.0f, 0.0f);
    // Degrees to radians, pi / 180.
    const float rad = 0.017453292f;
    struct Case {
        const char* mName;
        float mCone;
        float mDegreesOff;
        float mDistance;
        bool mTurns;
    };
    // The cone is measured from the axis to one side: 20 degrees off is inside a cone of 30, which
    // it would not be if 30 were the full opening. The last row is dead on the axis, so only its
    // distance of 1500 against a range of 1000 rules it out.
    const Case cases[] = {{"cone 0", 0.0f, 10.0f, 300.0f, false},
                          {"30 degree cone, 40 off", 30.0f, 40.0f, 300.0f, false},
                          {"30 degree cone, 20 off", 30.0f, 20.0f, 300.0f, true},
                          {"beyond range", 30.0f, 0.0f, 1500.0f, false}};
    for (const Case& c : cases) {
        // Off the record's "Y" axis toward +x.
        const Vx::Vec3 e(std::sin(c.mDegreesOff * rad), std::cos(c.mDegreesOff * rad), 0.0f);
        tCharacter& aimed = target(origin + e * c.mDistance);
        mirrorBoss.mTarget->mKind = cChrTarget::KIND_CHARACTER;
        mirrorBoss.mTarget->mTargetId = aimed.getId();
        LaserRecord aim;
        aim.mAxis = 1;
        aim.mCone = c.mCone;
        const std::vector<uint8_t> record = aim.bytes();
        laser.aimLaser(record.data(), record.size());
        const Vx::Matrix& m = laser.mLaser.mLaserMatrix;
        expectNear(m.getTranslation(), origin, c.mName);
        // Row r2 carries the beam's direction. Without a turn it is the joint's own y axis, which
        // here is the world's.
        expectNear(Vx::Vec3(m.r2.x, m.r2.y, m.r2.z), c.mTurns ? e : axisY, c.mName);
        // The command gives the address of the body's own matrix, not a copy, so a caller sees
        // later aiming through it.
        EXPECT_EQ(cChrExKikoudouji::commandGetLaserMatrix(mirrorBoss), &m);
        aimed.kill();
    }
    mark();
    laser.aimLaser(nullptr, 0);
    const std::vector<uint8_t> cut(10, 0);
    laser.aimLaser(cut.data(), cut.size());
    LaserRecord translation;
    // Axes 0 to 2 name rows that hold directions; row 3 of the matrix is its translation and no
    // direction to fire along.
    translation.mAxis = 3;
    LaserRecord nan;
    nan.mRange = std::numeric_limits<float>::quiet_NaN();
    for (const LaserRecord& bad : {translation, nan}) {
        const std::vector<uint8_t> bytes = bad.bytes();
        laser.aimLaser(bytes.data(), bytes.size());
    }
    // One warning for each refused record: null data, 10 bytes where the record needs more, axis 3
    // and a NaN range.
    EXPECT_EQ(countInLog("cKikoudoujiBodyKagami::aimLaser"), 4u);
    EXPECT_NE(laser.mLaser.mLaserParam, nullptr) << "the last good record stays";
}

TEST_F(KikoudoujiTest, EffectsEndWithTheBodyThatHoldsThem) {
    const auto effect = makeEffect({{Vx::EFT_KIND_RING, 0, 2, 600, 2, 0}});
    const auto spawn = [this, &effect] {
        Vx::cEftGroup* group = mEffects->spawn(effect.get(), Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3()));
        // EXPECT and not ASSERT, because a fatal assertion returns nothing and cannot be used in a
        // lambda that returns a value.
        EXPECT_NE(group, nullptr);
        return group;
    };
    tCharacter& jewelBoss = *boss("Kikoudouji", cChrExKikoudouji::BODY_MAGATAMA);
    iKikoudoujiBody& jewel = *ex(jewelBoss).getBody();
    Vx::cEftGroup* held = spawn();
    // The second id is 0, to show that the body copes with an entry that names no effect.
    jewel.mEffects = {held->mId, 0u};
    jewel.reset();
    EXPECT_TRUE(held->isKilled()) << "a reset ends the body's effects at once";
    EXPECT_EQ(jewel.mEffects.size(), 2u) << "the ids stay until the next phase A";
    // The effect manager's pass comes before the body's phase A, so the killed group has been
    // dealt with by the time the body goes through its ids.
    mEffects->updateGroups();
    jewel.updateA();
    EXPECT_TRUE(jewel.mEffects.empty());

    tCharacter& mirrorBoss = kagami();
    Vx::cEftGroup* beams[2] = {spawn(), spawn()};
    // Starting the laser hands both groups over to the body, which is why killing the boss ends
    // them although the test itself never stops the beam.
    cChrExKikoudouji::commandStartLaser(mirrorBoss, beams[0]->mId, beams[1]->mId);
    EXPECT_EQ(mirror(mirrorBoss).mLaser.mLaserOn, 1);
    mirrorBoss.kill();
    EXPECT_TRUE(beams[0]->isKilled());
    EXPECT_TRUE(beams[1]->isKilled());
}
