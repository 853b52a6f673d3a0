#include <gtest/gtest.h>

#include <cmath>

#include "SpeciesWorld.h"
#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrTarget.h"
#include "character/iChrCollision.h"
#include "device/Model.h"
#include "framework/audio/AudioTestSupport.h"
#include "heroine/species/cChrExAyu.h"
#include "heroine/species/cChrExKamo.h"
#include "heroine/species/cChrExKiji.h"
#include "heroine/species/cChrExSuzume.h"
#include "sound/sAudio.h"
#include "system/sTimer.h"

using namespace yoha::test;
using C = tCharacter;

class BirdFishExTest : public SpeciesWorld {
protected:
    static void aim(tCharacter& bird, const tCharacter& target) {
        bird.mTarget->mKind = cChrTarget::KIND_CHARACTER;
        bird.mTarget->mTargetId = target.getId();
    }
};

// The wobble grows toward 25 by a hundredth while the bird hovers (neutral and flying) and,
// once that ends, dies out by a tenth per update; the offset is applied once per frame.
TEST_F(BirdFishExTest, HoverGrowsDecaysAndAppliesOnce) {
    for (const char* name : {"Suzume", "Kiji"}) {
        SCOPED_TRACE(name);
        tCharacter* bird = species(name, 1, Vx::Vec3(10.0f, 200.0f, 30.0f));
        ASSERT_NE(bird, nullptr);
        cChrExHover& hover = std::string(name) == "Suzume" ? SpeciesWorld::ex<cChrExSuzume>(*bird).mHover
                                                           : SpeciesWorld::ex<cChrExKiji>(*bird).mHover;
        bird->setFlag(2, C::STATE_FLAG_DEFAULT);
        bird->setFlag(5, C::SUB_FLAG_FLY);
        bird->mChrEx->updateA();
        EXPECT_FLOAT_EQ(hover.mAmplitude, 0.25f);
        for (int i = 0; i < 300; ++i) bird->mChrEx->updateA();
        const float grown = hover.mAmplitude;
        EXPECT_GT(grown, 20.0f);
        EXPECT_LT(grown, 25.0f);

        bird->clearFlag(5, C::SUB_FLAG_FLY);
        bird->mChrEx->updateA();
        EXPECT_FLOAT_EQ(hover.mAmplitude, grown * 0.9f);
        bird->mChrEx->updateA();
        EXPECT_FLOAT_EQ(hover.mAmplitude, grown * 0.81f) << "a tenth per update, not a stop";

        const float e = static_cast<float>(bird->getId()) * 1.3439035f + bird->mAge * 0.017453292f;
        EXPECT_FLOAT_EQ(hover.mOffset.x, std::sin(2.0f * e) * hover.mAmplitude);
        EXPECT_FLOAT_EQ(hover.mOffset.y, std::sin(3.0f * e) * hover.mAmplitude);
        const Vx::Vec3 before = bird->getPosition();
        for (int twice = 0; twice < 2; ++twice) {
            if (std::string(name) == "Suzume")
                SpeciesWorld::ex<cChrExSuzume>(*bird).applyHover();
            else
                SpeciesWorld::ex<cChrExKiji>(*bird).applyHover();
        }
        EXPECT_FLOAT_EQ(bird->getPosition().x, before.x + hover.mOffset.x);
        EXPECT_FLOAT_EQ(bird->getPosition().y, before.y + hover.mOffset.y);
        EXPECT_EQ(bird->getPosition().z, before.z);
    }
}

// A hover target lies within 1000 across and 800 up or down, with room under the stage above
// it; the flight over it takes the minimum duration at 300 and the maximum from 1000.
TEST_F(BirdFishExTest, PheasantHoverTargetAndFlight) {
    tCharacter* kiji = species("Kiji", 1);
    ASSERT_NE(kiji, nullptr);
    auto& ex = SpeciesWorld::ex<cChrExKiji>(*kiji);
    EXPECT_EQ(ex.findHoverTarget().mpTarget, nullptr) << "no target";
    EXPECT_EQ(ex.flyOverTarget(10, 80), 0.0f);

    struct Case {
        Vx::Vec3 mTarget;
        bool mFound;
        float mDuration;
    };
    const Case cases[] = {
        {{1000.5f, 0.0f, 0.0f}, false, 0.0f}, {{0.0f, 800.5f, 0.0f}, false, 0.0f},
        {{1000.0f, 0.0f, 0.0f}, true, 80.0f}, {{0.0f, 0.0f, 300.0f}, true, 10.0f},
        {{650.0f, 0.0f, 0.0f}, true, 45.0f},  {{0.0f, 0.0f, 0.0f}, true, 10.0f},
    };
    for (const Case& c : cases) {
        tCharacter* target = species("Mujina", 0, c.mTarget);
        ASSERT_NE(target, nullptr);
        aim(*kiji, *target);
        const cChrExKiji::HOVER_TARGET_T hover = ex.findHoverTarget();
        EXPECT_EQ(hover.mpTarget != nullptr, c.mFound) << c.mTarget.x << "," << c.mTarget.y;
        if (c.mFound) {
            EXPECT_FLOAT_EQ(hover.mPoint.y, c.mTarget.y + 40.0f + 250.0f);
            EXPECT_FLOAT_EQ(ex.flyOverTarget(10, 80), c.mDuration);
            EXPECT_EQ(kiji->getEasePosY().mDuration, c.mDuration);
            EXPECT_FLOAT_EQ(kiji->getEasePosY().mEnd, hover.mPoint.y);
            EXPECT_EQ(kiji->getEasePosY().mKind, 3);
            EXPECT_EQ(kiji->getEasePosZ().isActive(), c.mTarget.z != 0.0f) << "an axis already there is stopped";
        }
        target->kill();
    }

    // A ceiling at 200 over the target leaves no room for a bird half its height under 290.
    namedStage("Roof",
               GroundShapes().quad({-500, 200, -500}, {500, 200, -500}, {500, 200, 500}, {-500, 200, 500}));
    tCharacter* target = species("Mujina", 0, Vx::Vec3(0.0f, 0.0f, 100.0f));
    aim(*kiji, *target);
    EXPECT_EQ(ex.findHoverTarget().mpTarget, nullptr);
}

// The chosen point lies to one side of the base point, raised and spread; mode 2 has no base.
TEST_F(BirdFishExTest, PheasantChoosesPoints) {
    tCharacter* kiji = species("Kiji", 1, Vx::Vec3(0.0f, 300.0f, 0.0f));
    ASSERT_NE(kiji, nullptr);
    auto& ex = SpeciesWorld::ex<cChrExKiji>(*kiji);
    kiji->mAi->mHome = Vx::Vec3(100.0f, 0.0f, 50.0f);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(ex.choosePoint(cChrExKiji::BASE_HOME, 400.0f));
        // x: +-400 and a spread of at most 100; y: 20 (half height) + 100 + up to 100.
        EXPECT_NEAR(std::fabs(ex.mPoint.x - 100.0f), 400.0f, 100.0f);
        EXPECT_GE(ex.mPoint.y, 120.0f - 1e-3f);
        EXPECT_LE(ex.mPoint.y, 220.0f + 1e-3f);
        EXPECT_EQ(ex.mPoint.z, 50.0f);
    }
    const Vx::Vec3 kept = ex.mPoint;
    EXPECT_FALSE(ex.choosePoint(2, 400.0f)) << "no base point for mode 2";
    EXPECT_FALSE(ex.choosePoint(cChrExKiji::BASE_TARGET, 400.0f)) << "nobody to fly to";
    EXPECT_EQ(ex.mPoint.x, kept.x);

    // A wall between the bird and every point of one side.
    namedStage("Wall", GroundShapes().quad({-1000, -1000, 1000}, {-1000, -1000, -1000}, {-1000, 2000, -1000},
                                           {-1000, 2000, 1000}));
    kiji->mCenter = Vx::Vec3(0.0f, 300.0f, 0.0f);
    kiji->mAi->mHome = Vx::Vec3(-5000.0f, 0.0f, 0.0f);
    EXPECT_FALSE(ex.choosePoint(cChrExKiji::BASE_HOME, 10.0f));

    kiji->mMatrix = Vx::Matrix();
    ex.mPoint = kiji->mCenter + Vx::Vec3(0.0f, 0.0f, -100.0f);
    EXPECT_TRUE(ex.isPointAhead());
    ex.mPoint = kiji->mCenter + Vx::Vec3(0.0f, 0.0f, 100.0f);
    EXPECT_FALSE(ex.isPointAhead());
    ex.mPoint = kiji->mCenter + Vx::Vec3(0.0f, 1000.0f, 0.0f);
    EXPECT_FLOAT_EQ(ex.flyToPoint(), 180.0f) << "1000 away: (1000 - 200) / 800 clamps to 1";
    EXPECT_FLOAT_EQ(kiji->getEasePosY().mEnd, kiji->getPosition().y + 1000.0f);
}

// The flap emitter finds the wing joint and is set up with the three sounds; every third fast
// turn of the wing plays one of them.
TEST_F(BirdFishExTest, PheasantFlapEmitterOnTheWing) {
    auto front = std::make_unique<::sAudio>();
    Vx::cAudioPool& pool = front->getPool(0);
    for (uint16_t id = 0; id <= 555; ++id) {
        pool.addEntry(std::make_unique<Vx::cAudioDatabase>());
        pool.setDecoder(id, std::make_unique<PcmDecoder>(1, 48000));
    }
    tCharacter* kiji = species("Kiji", 1);
    ASSERT_NE(kiji, nullptr);
    auto& ex = SpeciesWorld::ex<cChrExKiji>(*kiji);
    EXPECT_EQ(ex.mFlap.mEveryNth, 2) << "before the wing is found";
    ex.updateA();
    ASSERT_NE(ex.mFlap.mpJoint, nullptr);
    EXPECT_EQ(ex.mFlap.mIds, (std::vector<int16_t>{553, 554, 555}));
    EXPECT_EQ(ex.mFlap.mEveryNth, 3);
    EXPECT_FLOAT_EQ(ex.mFlap.mDistance, 800.0f);
    EXPECT_FLOAT_EQ(ex.mFlap.mThreshold, 0.34906584f);

    auto* wing = const_cast<Zarnik::JOINT_INSTANCE_T*>(ex.mFlap.mpJoint);
    float angle = 0.0f;
    for (int i = 0; i < 4; ++i) {
        angle += 0.5f;  // faster than 20 degrees a frame, then slow
        const float c = std::cos(angle), s = std::sin(angle);
        wing->world = {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        ++mTimer->mFrameCount;
        ex.updateA();
        ex.updateA();  // the same pose again: slow, re-armed
    }
    EXPECT_EQ(ex.mFlap.mCount, 4);
    // The first and the fourth flap play; the emitter's housekeeping may already have let an
    // ended channel go.
    ASSERT_FALSE(ex.mFlap.mSerials.empty());
    for (const int32_t serial : ex.mFlap.mSerials) {
        const Vx::cAudioChannel* channel = mAudio->findChannel(serial);
        ASSERT_NE(channel, nullptr);
        EXPECT_GE(channel->getSoundId(), 553);
        EXPECT_LE(channel->getSoundId(), 555);
    }
}

// Standing inside point 1's radius the duck goes on to point 2; from the last point's area the
// answer is 1. The output lies within the chosen point's radius.
TEST_F(BirdFishExTest, DuckRouteAndSwimmingFlags) {
    tCharacter* duck = species("Kamo", 1);
    ASSERT_NE(duck, nullptr);
    auto& ex = SpeciesWorld::ex<cChrExKamo>(*duck);
    EXPECT_EQ(ex.mBoxCount, 1);
    EXPECT_TRUE(duck->mAi->mFlags & cChrAi::FLAG_ALWAYS_ACTIVE);
    struct Case {
        Vx::Vec3 mAt;
        size_t mChosen;
        int32_t mLast;
    };
    const Case cases[] = {
        {cChrExKamo::kRoute[1].mPoint + Vx::Vec3(5.0f, 0.0f, 5.0f), 2, 0},
        {cChrExKamo::kRoute[0].mPoint + Vx::Vec3(0.0f, 0.0f, -100.0f), 1, 0},
        {cChrExKamo::kRoute[4].mPoint, 4, 1},
    };
    for (const Case& c : cases) {
        duck->setPosition(c.mAt);
        for (int i = 0; i < 10; ++i) {
            Vx::Vec3 out;
            EXPECT_EQ(ex.nextRoutePoint(out), c.mLast);
            const Vx::Vec3 d = out - cChrExKamo::kRoute[c.mChosen].mPoint;
            EXPECT_LE(std::sqrt(d.x * d.x + d.z * d.z), cChrExKamo::kRoute[c.mChosen].mRadius + 1e-3f);
            EXPECT_EQ(d.y, 0.0f);
        }
    }
    ex.setBox(Vx::Vec3(-1.0f, 0.0f, -1.0f), Vx::Vec3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(ex.mBoxCount, 2);
    duck->reset(0);
    EXPECT_EQ(ex.mBoxCount, 3);
    EXPECT_EQ(ex.mBox.mMax.x, 400.0f);

    // Off the paddy the duck does not swim; leaving the water is reported once.
    duck->setFlag(7, cChrExKamo::USER_FLAG_SWIMMING);
    duck->setFlag(5, C::SUB_FLAG_FLY);
    EXPECT_FALSE(ex.isOnPaddy());
    EXPECT_EQ(ex.updateSwimming(), (duck->getFlagWordOld(7) & 1u) != 0);
    EXPECT_FALSE(duck->getFlagWord(7) & cChrExKamo::USER_FLAG_SWIMMING);
    EXPECT_FALSE(duck->getFlagWord(5) & C::SUB_FLAG_FLY);
}

// The fish bites onto the bitten character's volume nearest the hit, rides on it, and lets go
// once that character dies.
TEST_F(BirdFishExTest, FishBitesAndRidesUntilTheVictimDies) {
    tCharacter* fish = species("Ayu", 1);
    tCharacter* victim = species("Mujina", 0, Vx::Vec3(100.0f, 0.0f, 0.0f));
    ASSERT_TRUE(fish && victim);
    victim->mHitList.push_back(victim->createCollisionSphere("Head", Vx::Vec3(), 10.0f));
    victim->mHitList.push_back(victim->createCollisionSphere("L_Foot", Vx::Vec3(), 10.0f));
    victim->updateModel(false);
    victim->updateCollisions();
    auto& ex = SpeciesWorld::ex<cChrExAyu>(*fish);

    ex.bite();
    EXPECT_FALSE(ex.isBiting()) << "the attack has hit nobody";
    cAttackInfo& info = *fish->mAttackInfos[0];
    info.mState = 1;
    info.mVictimId = victim->getId();
    info.mContact = victim->mHitList[1]->getPosition() + Vx::Vec3(0.0f, 1.0f, 0.0f);
    ex.bite();
    ASSERT_TRUE(ex.isBiting());
    EXPECT_EQ(ex.mpBittenPart, victim->mHitList[1].get());
    ex.updateB();
    const Vx::Vec3 foot = victim->mHitList[1]->getPosition();
    EXPECT_FLOAT_EQ(fish->getPosition().x, foot.x);
    EXPECT_FLOAT_EQ(fish->getPosition().y, foot.y);

    victim->setFlag(0, C::CHR_FLAG_DEAD);
    EXPECT_FALSE(ex.isBiting());
    fish->setPosition(Vx::Vec3(-50.0f, 0.0f, 0.0f));
    ex.updateB();
    EXPECT_EQ(fish->getPosition().x, -50.0f) << "no longer follows";
    victim->clearFlag(0, C::CHR_FLAG_DEAD);
    victim->mRemove = 2;
    EXPECT_FALSE(ex.isBiting());
    ex.releaseBite();
    EXPECT_EQ(ex.mBittenId, 0u);
}

// Moving, the fish pitches toward its move, at most 30 degrees, a twentieth per frame.
TEST_F(BirdFishExTest, FishPitchesWithItsSwim) {
    tCharacter* fish = species("Ayu", 1);
    ASSERT_NE(fish, nullptr);
    fish->mMatrix = Vx::Matrix();
    fish->mAngle.x = 0.0f;
    fish->mPosDelta = Vx::Vec3(0.0f, 10.0f, 1.0f);
    fish->mChrEx->updateA();
    EXPECT_EQ(fish->mAngle.x, 0.0f) << "neither moving nor attacking";
    fish->setFlag(1, C::ACT_FLAG_MOVE);
    fish->mChrEx->updateA();
    EXPECT_FLOAT_EQ(fish->mAngle.x, 0.05f * 30.0f);
}
