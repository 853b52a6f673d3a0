// The shot generator: its firing schedule, aim, active range, shot life and owner rules, the
// shots it takes away, and its JSON; and the strike component: kinds, launch, effects and
// hit stop.
#include "event/cEvComShotGenerator.h"

#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CrashTestSupport.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioDatabase.h"
#include "combat/cResourceShot.h"
#include "effect/cEftGroup.h"
#include "event/cEvComAttack.h"
#include "event/cEvComFx.h"
#include "event/cEvComStrike.h"
#include "flow/iGame.h"
#include "flow/tPhysics.h"
#include "game/sound/PlayedSounds.h"
#include "stage/cBoPhysics.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

// A stage with one shot element "S0" in its shot resource, and a box stage object with an
// event whose generator is read from the keys. The generator's integer draws come from
// mInts in turn (the lower bound once they run out) and are counted.
class EvComShotGeneratorTest : public CrashStageFixture {
protected:
    void SetUp() override {
        CrashStageFixture::SetUp();
        mElement = &element({{"mLife", "60"}});
        mStages->setStageShot(mElement->getResource());
    }
    void TearDown() override {
        if (mStages) mStages->setStageShot(nullptr);
        CrashStageFixture::TearDown();
    }

    iBgObject& turretObject(const Vx::Vec3& position = {}) {
        std::unique_ptr<iBgObject> made = iBgObject::create(*mStage, iBgObject::KIND_BOX);
        made->mPosition = position;
        made->updateTransform();
        iBgObject& object = *mStage->addObject(std::move(made));
        object.setState(iBgObject::STATE_ACTIVE);
        object.mpEventObject = std::make_unique<cEventObject>(&object, cEventObject::OWNER_BG);
        object.mpEventObject->bindToMatrix(&object.mMatrix);
        return object;
    }
    cEvComShotGenerator& generator(cEventObject& event, const std::string& keys) {
        auto made = iEventComponent::createComponent(&event, iEventComponent::TYPE_SHOT_GENERATOR);
        auto& component = static_cast<cEvComShotGenerator&>(*made);
        script(component);
        made->readInternalChild(parse("{" + keys + "}"));
        event.addComponent(std::move(made));
        return component;
    }
    cEvComShotGenerator& turret(const std::string& keys, const Vx::Vec3& position = {}) {
        return generator(*turretObject(position).mpEventObject, keys);
    }
    void script(cEvComShotGenerator& component) {
        component.mRandom.mInt = [this](int32_t a, int32_t b) {
            (void)b;
            ++mIntCalls;
            if (mInts.empty()) return a;
            const int32_t value = mInts.front();
            mInts.erase(mInts.begin());
            return value;
        };
        component.mRandom.mFloat = [](float a, float b) {
            (void)b;
            return a;
        };
    }
    // The updates (1-based) in which a shot was fired.
    std::vector<int> firings(cEvComShotGenerator& component, int count, float dt) {
        std::vector<int> fired;
        for (int i = 1; i <= count; ++i) {
            const size_t before = mShots->getShotCount();
            component.update(dt);
            if (mShots->getShotCount() > before) fired.push_back(i);
        }
        return fired;
    }

    const cResourceShotElem* mElement = nullptr;
    std::vector<int32_t> mInts;
    int mIntCalls = 0;
};

TEST_F(EvComShotGeneratorTest, FiresAtTheFirstCrossingOrAtMultiplesOfTheInterval) {
    const struct {
        const char* keys;
        std::vector<int32_t> draws;
        float dt;
        int updates;
        std::vector<int> fired;
    } cases[] = {
        // 0..0 from 0: once, as the timer passes 1.
        {R"("mIntervalRange":"0,0")", {}, 1.0f, 10, {1}},
        {R"("mIntervalRange":"0,0")", {}, 0.5f, 10, {2}},
        // From 10 with 30: first at 30, then at the next multiple of each new interval.
        {R"("mIntervalRange":"30,30","mBeginTime":"10")", {30, 25}, 1.0f, 60, {20, 40, 50}},
    };
    for (const auto& c : cases) {
        mInts = c.draws;
        cEvComShotGenerator& component =
            turret(std::string(c.keys) + R"(,"mResourceName":"S0","ActiveRange":"Unlimited")");
        EXPECT_EQ(firings(component, c.updates, c.dt), c.fired) << c.keys << " at " << c.dt;
    }

    // A copy ignores the begin time: it fires when its timer first passes 1.
    mInts = {30};
    cEvComShotGenerator& original = turret(
        R"("mIntervalRange":"30,30","mBeginTime":"10","mResourceName":"S0","ActiveRange":"Unlimited")");
    auto copy = original.clone();
    auto& copied = static_cast<cEvComShotGenerator&>(*copy);
    EXPECT_EQ(copied.mTimer, 0.0f);
    EXPECT_EQ(copied.mInterval, 0);
    EXPECT_EQ(firings(copied, 3, 1.0f), std::vector<int>{1});
}

TEST_F(EvComShotGeneratorTest, EveryFiringMomentRerollsTheIntervalFiredOrNot) {
    cEvComShotGenerator& component = turret(R"("mIntervalRange":"2,2","mResourceName":"Missing")");
    const int afterRead = mIntCalls;
    EXPECT_TRUE(firings(component, 6, 1.0f).empty());
    EXPECT_EQ(mIntCalls - afterRead, 3) << "moments at 2, 4 and 6";
}

TEST_F(EvComShotGeneratorTest, AimAlongTheAttachmentsAxisInThePlayPlane) {
    iBgObject& object = turretObject();
    object.mMatrix.r0 = Vx::Vec4(0.6f, 0.8f, 0.5f, 0.0f);
    object.mMatrix.r1 = Vx::Vec4(-0.8f, 0.6f, 0.0f, 0.0f);
    object.mMatrix.r2 = Vx::Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    object.mMatrix.r3 = Vx::Vec4(300.0f, 400.0f, 50.0f, 1.0f);
    const struct {
        int axis;
        Vx::Vec3 direction;
    } cases[] = {
        {0, {0.6f, 0.8f, 0}}, {1, {-0.8f, 0.6f, 0}},  {2, {1, 0, 0}},
        {3, {0.6f, 0.8f, 0}}, {4, {-0.6f, -0.8f, 0}}, {5, {0.8f, -0.6f, 0}},
        {6, {1, 0, 0}},       {7, {1, 0, 0}},         {200, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        cEvComShotGenerator& component = generator(
            *object.mpEventObject, "\"mAxis\":\"" + std::to_string(c.axis) + "\",\"mPosition\":\"10,0,0\"");
        Vx::Vec3 position;
        Vx::Vec3 direction;
        component.getShotTransform(position, direction);
        EXPECT_NEAR(direction.x, c.direction.x, 1e-5f) << c.axis;
        EXPECT_NEAR(direction.y, c.direction.y, 1e-5f) << c.axis;
        EXPECT_EQ(direction.z, 0.0f) << c.axis;
        EXPECT_NEAR(position.x, 306.0f, 1e-3f);
        EXPECT_NEAR(position.y, 408.0f, 1e-3f);
        EXPECT_NEAR(position.z, 55.0f, 1e-3f);
    }
}

TEST_F(EvComShotGeneratorTest, AnUnseenTurretFiresOnlyNearTheLookAtPoint) {
    const struct {
        const char* range;
        bool culled;
        Vx::Vec3 position;
        bool active;
    } cases[] = {
        {"Near", false, {1e6f, 0, 0}, true},  {"Unlimited", true, {1e6f, 0, 0}, true},
        {"Near", true, {0, 0, 0}, true},      {"Near", true, {200, 0, 0}, true},
        {"Near", true, {0, -200, 0}, true},   {"Near", true, {1e5f, 0, 0}, false},
        {"Near", true, {-1e5f, 0, 0}, false}, {"Near", true, {0, 1e5f, 0}, false},
        {"Near", true, {0, -1e5f, 0}, false},
    };
    for (const auto& c : cases) {
        cEvComShotGenerator& component =
            turret(std::string("\"ActiveRange\":\"") + c.range + "\"", c.position);
        iBgObject& object = *component.getObject()->getBgObject();
        object.putState(iBgObject::STATE_CULLED, c.culled);
        EXPECT_EQ(component.isInActiveRange(), c.active)
            << c.range << " " << c.position.x << "," << c.position.y;
    }
}

TEST_F(EvComShotGeneratorTest, ShotsTakeTheOwnerTheLifeAndGoWithTheGenerator) {
    iBgObject& object = turretObject(Vx::Vec3(0, 100, 0));
    cEvComShotGenerator& component =
        generator(*object.mpEventObject, R"("mResourceName":"S0","mShotOwLife":"5")");
    ASSERT_TRUE(component.fire());
    ASSERT_TRUE(component.fire());
    ASSERT_EQ(component.mLiveShots.size(), 2u);
    iShot* shot = mShots->findById(component.mLiveShots[0]);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->mLife, 5);
    EXPECT_NEAR(shot->getPosition().y, 100.0f, 1e-3f);
    ASSERT_NE(shot->getOwner(), nullptr);

    // A shot that has gone leaves the list at the next update.
    mShots->remove(shot);
    component.update(0.0f);
    ASSERT_EQ(component.mLiveShots.size(), 1u);
    const uint32_t flying = component.mLiveShots[0];
    object.mpEventObject.reset();
    EXPECT_EQ(mShots->findById(flying), nullptr) << "destruction takes its shots away";

    // A character's event gives its shots to the character.
    HitCharacter& owner = character(1, Vx::Vec3(50, 0, 0));
    cEventObject held(&owner, cEventObject::OWNER_CHARACTER);
    cEvComShotGenerator& carried = generator(held, R"("mResourceName":"S0")");
    ASSERT_TRUE(carried.fire());
    EXPECT_EQ(mShots->findById(carried.mLiveShots[0])->getOwnerCharacter(), &owner);
    EXPECT_NE(mShots->findById(carried.mLiveShots[0])->mLife, 5) << "-1 keeps the element's life";
}

TEST_F(EvComShotGeneratorTest, AnOwnerlessGeneratorMakesNoShot) {
    cEventObject loose;
    cEvComShotGenerator& component = generator(loose, R"("mResourceName":"S0","ActiveRange":"Unlimited")");
    const size_t before = mShots->getShotCount();
    EXPECT_FALSE(component.fire());
    EXPECT_EQ(firings(component, 3, 1.0f), std::vector<int>{});
    EXPECT_EQ(mShots->getShotCount(), before) << "no unplaced shot is left in the list";
    EXPECT_TRUE(component.mLiveShots.empty());
}

TEST_F(EvComShotGeneratorTest, JsonElidesDefaultsAndKeepsAnUnknownRange) {
    cEventObject event;
    cEvComShotGenerator& plain = generator(event, "");
    std::string out;
    plain.writeInternal(out, 0);
    EXPECT_EQ(out, "\"mResourceName\"\t: \"\",\n\"mAxis\"\t: \"0\",\n\"mIntervalRange\"\t: \"0,0\",\n");

    const std::string keys =
        R"("mResourceName":"Ball","mPosition":"1,2,3","mAxis":"4","mAngleOffset":"-10,10",)"
        R"("mPhysicsForce":"0,5","mIntervalRange":"30,60","mBeginTime":"15","ActiveRange":"Unlimited",)"
        R"("mShotOwLife":"90")";
    cEvComShotGenerator& full = generator(event, keys);
    std::string written;
    full.writeInternal(written, 0);
    cEvComShotGenerator& back = generator(event, written + "\"_e\":0");
    std::string again;
    back.writeInternal(again, 0);
    EXPECT_EQ(again, written);
    EXPECT_EQ(back.mActiveRange, cEvComShotGenerator::RANGE_UNLIMITED);
    EXPECT_EQ(back.mShotOwLife, 90);
    EXPECT_EQ(back.mTimer, 15.0f) << "the reader starts the timer at the begin time";

    back.readInternalChild(parse(R"({"ActiveRange":"Far"})"));
    EXPECT_EQ(back.mActiveRange, cEvComShotGenerator::RANGE_UNLIMITED);
}

// --- Strike -------------------------------------------------------------------------------------

// A box stage object with a rigid body of mass 1 and no gravity whose event carries a strike
// and an attack, a game process with its clock, and the sounds of pool 0.
class EvComStrikeTest : public CrashStageFixture {
protected:
    void SetUp() override {
        CrashStageFixture::SetUp();
        mSounds = std::make_unique<PlayedSounds>(900);
        mGame = std::make_unique<iGame>();
    }
    void TearDown() override {
        mGame.reset();
        // The engine goes before the scheduler that owns its channels.
        mSounds.reset();
        CrashStageFixture::TearDown();
    }
    cEvComStrike& crate(const std::string& keys = {}) {
        std::unique_ptr<iBgObject> made = iBgObject::create(*mStage, iBgObject::KIND_BOX);
        made->updateTransform();
        iBgObject& object = *mStage->addObject(std::move(made));
        object.setState(iBgObject::STATE_ACTIVE);
        object.mpPhysics = std::make_unique<cBoPhysics>(&object);
        object.mpPhysics->mMass = 1.0f;
        object.mpPhysics->createRigidBody();
        mPhysics->addPendingBodies();
        object.mpEventObject = std::make_unique<cEventObject>(&object, cEventObject::OWNER_BG);
        object.mpEventObject->bindToMatrix(&object.mMatrix);
        object.mpEventObject->addComponent(
            iEventComponent::createComponent(object.mpEventObject.get(), iEventComponent::TYPE_ATTACK));
        auto component =
            iEventComponent::createComponent(object.mpEventObject.get(), iEventComponent::TYPE_STRIKE);
        component->readInternalChild(parse("{" + keys + "}"));
        auto& strike = static_cast<cEvComStrike&>(*component);
        object.mpEventObject->addComponent(std::move(component));
        return strike;
    }
    static iBgObject& ownerOf(const cEvComStrike& strike) { return *strike.getObject()->getBgObject(); }
    static cEvComAttack& hazardOf(const cEvComStrike& strike) {
        return *static_cast<cEvComAttack*>(strike.getObject()->findComponent(iEventComponent::TYPE_ATTACK));
    }
    static Vx::Vec3 velocity(const cEvComStrike& strike) {
        const btVector3 v = ownerOf(strike).mpPhysics->mpBody->getLinearVelocity();
        return {v.x(), v.y(), v.z()};
    }
    // The attacker's blow landing at the object's centre.
    void strike(cEvComStrike& component, const cAttackData& data, const tCharacter& attacker,
                uint8_t ownerKind = cAttack::OWNER_CHARACTER) {
        cAttack attack(ownerKind, attacker.mId);
        attack.setCurrentData(&data);
        attack.addCollisionSphere(Vx::cAttachment(Vx::Vec3()), 10.0f);
        attack.refreshCollisions();
        iBgObject::EVENT_HIT_T hit;
        hit.mpObject = &ownerOf(component);
        ASSERT_TRUE(component.acceptsHit(attack));
        component.onHit(attack, hit);
    }

    std::unique_ptr<PlayedSounds> mSounds;
    std::unique_ptr<iGame> mGame;
};

TEST_F(EvComStrikeTest, KindAndLaunchAngleFromTheAttackData) {
    const struct {
        uint8_t land, air;
        int16_t power;
        float airSpeed;
        float angle;
        uint8_t kind;
        float launch;
    } cases[] = {
        {0, 0, 0, 20, 65, 0, 65},  {0, 5, 0, 20, 65, 2, 65},    {5, 0, 100, 20, 65, 2, 65},
        {0, 0, 50, 20, 65, 1, 65}, {2, 0, 50, 20, 65, 1, 20},   {6, 0, 50, -1, 65, 1, 110},
        {4, 0, 50, 0, 30, 1, 0},   {3, 0, 50, -5, 150, 1, 180}, {7, 0, 50, 20, 65, 1, 65},
    };
    cEvComStrike& component = crate();
    for (const auto& c : cases) {
        cAttackData data;
        data.mDamageStateLand = c.land;
        data.mDamageStateAir = c.air;
        data.mPower = c.power;
        data.mAirSpeed = c.airSpeed;
        component.mAngle = c.angle;
        const uint8_t kind = cEvComStrike::getStrikeKind(data);
        EXPECT_EQ(kind, c.kind) << int(c.land) << " " << int(c.air) << " " << c.power;
        EXPECT_EQ(component.getLaunchAngle(kind, data), c.launch) << int(c.land) << " " << c.airSpeed;
    }
}

TEST_F(EvComStrikeTest, TheObjectFliesAwayWithItsEffectSoundAndHitStop) {
    const struct {
        const char* what;
        uint8_t land;
        int16_t power;
        float attackerX;
        float force;
        uint16_t sound;
        bool hitStop;
    } cases[] = {
        {"power 50 from the left", 0, 50, -100.0f, 500.0f, 848, true},
        {"Strike from the right", 5, 0, 100.0f, 10000.0f, 847, true},
        {"zero power", 0, 0, -100.0f, 0.0f, 841, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cEvComStrike& component = crate();
        HitCharacter& attacker = character(0, Vx::Vec3(c.attackerX, 0, 0));
        cAttackData data;
        data.mDamageStateLand = c.land;
        data.mPower = c.power;
        data.mHitStop = 6;
        mGame->mTime.endHitStop();
        const size_t played = mSounds->played().size();
        strike(component, data, attacker);

        // 65 degrees from straight up, away from the attacker, at force / mass.
        const float side = c.attackerX < 0.0f ? 1.0f : -1.0f;
        const Vx::Vec3 v = velocity(component);
        EXPECT_NEAR(v.x, side * c.force * std::sin(65.0f * 0.017453292f), c.force * 1e-4f + 1e-3f);
        EXPECT_NEAR(v.y, c.force * std::cos(65.0f * 0.017453292f), c.force * 1e-4f + 1e-3f);
        EXPECT_NEAR(v.z, 0.0f, c.force * 1e-4f + 1e-3f);
        ASSERT_GT(mSounds->played().size(), played);
        EXPECT_EQ(mSounds->played().back(), c.sound);
        EXPECT_EQ(mGame->mTime.mbHitStopRequested != 0, c.hitStop);
        if (c.hitStop) {
            EXPECT_EQ(mGame->mTime.mHitStopRequestScale, 0.0f);
            EXPECT_EQ(mGame->mTime.mHitStopFrames, 7.0f);
        }
        // The event's attack is the attacker's now, and on.
        EXPECT_EQ(hazardOf(component).mAttack.getOwnerId(), attacker.mId);
        EXPECT_TRUE(hazardOf(component).mAttackFlags & cEvComAttack::STATE_ENABLED);
        mSounds->forgetRecent();
    }
}

TEST_F(EvComStrikeTest, OnlyACharactersAttackStrikesAndTheHazardHurtsOnlyWhileFast) {
    cEvComStrike& component = crate();
    HitCharacter& attacker = character(0, Vx::Vec3(-100, 0, 0));
    cAttackData data;
    data.mPower = 100;
    strike(component, data, attacker, cAttack::OWNER_SHOT);
    EXPECT_EQ(Vx::Vec3::length(velocity(component)), 0.0f);
    EXPECT_FALSE(mGame->mTime.mbHitStopRequested);

    cAttack unknown(cAttack::OWNER_CHARACTER, 999);
    unknown.setCurrentData(&data);
    iBgObject::EVENT_HIT_T hit;
    hit.mpObject = &ownerOf(component);
    component.onHit(unknown, hit);
    EXPECT_EQ(Vx::Vec3::length(velocity(component)), 0.0f) << "an attacker that is gone";

    cEvComAttack& hazard = hazardOf(component);
    for (const float speed : {9.9f, 10.0f, 3.0f}) {
        ownerOf(component).mpPhysics->mpBody->setLinearVelocity(btVector3(speed, 0, 0));
        component.update(1.0f);
        EXPECT_EQ((hazard.mAttackFlags & cEvComAttack::STATE_ENABLED) != 0, speed >= 10.0f) << speed;
    }
}

TEST_F(EvComStrikeTest, JsonWritesOnlyWhatDiffersFromTheDefaults) {
    cEvComStrike& plain = crate();
    std::string out;
    plain.writeInternal(out, 0);
    EXPECT_EQ(out, "");
    cEvComStrike& set = crate(R"("mForceBase":"2000","mAngle":"45")");
    out.clear();
    set.writeInternal(out, 0);
    EXPECT_EQ(out, "\"mForceBase\"\t: \"2000\",\n\"mAngle\"\t: \"45\",\n");
    EXPECT_TRUE(set.isHittable());
    EXPECT_TRUE(set.reservedQueryA());
}

// A turret, a fountain and a crate on the stage under the frame loop: the stage task updates
// their events, the shots fly as tasks and the physics task steps the world.
TEST_F(EvComStrikeTest, ATurretAFountainAndAStruckCrateUnderTheFrameLoop) {
    constexpr uint32_t kFountainSound = 0xF0F7u;
    auto timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
    timer->mFixedDelta = 1.0f;
    ASSERT_TRUE(mTasks->add(new tPhysics(), tPhysics::kTaskList));
    const cResourceShotElem& bullet = element({{"mLife", "120"}}, {{"mSpeed", "20"}});
    mStages->setStageShot(bullet.getResource());
    {
        auto entry = std::make_unique<Vx::cAudioDatabase>();
        entry->mNameHash = kFountainSound;
        entry->mbLoop = true;
        const uint16_t id = mSounds->front->getPool(0).addEntry(std::move(entry));
        mSounds->front->getPool(0).setDecoder(id, std::make_unique<PcmDecoder>(1, 48000));
    }
    const auto frame = [&] {
        ++timer->mFrameCount;
        mGame->update();
        mPhysics->update();
        mEffects->updateGroups();
        mSounds->engine->update();
        mTasks->updateFrame();
    };

    // The heroine stands to the right of two turrets aiming along +x: one in view, one far off.
    HitCharacter& heroine = character(0, Vx::Vec3(600.0f, 200.0f, 0.0f), 30.0f);
    const auto turretAt = [&](const Vx::Vec3& position) -> cEvComShotGenerator& {
        std::unique_ptr<iBgObject> made = iBgObject::create(*mStage, iBgObject::KIND_BOX);
        made->mPosition = position;
        iBgObject& object = *mStage->addObject(std::move(made));
        object.mpEventObject = std::make_unique<cEventObject>(&object, cEventObject::OWNER_BG);
        object.mpEventObject->bindToMatrix(&object.mMatrix);
        auto component = iEventComponent::createComponent(object.mpEventObject.get(),
                                                          iEventComponent::TYPE_SHOT_GENERATOR);
        auto& generator = static_cast<cEvComShotGenerator&>(*component);
        component->readInternalChild(
            parse(R"({"mResourceName":"S0","mAxis":"0","mIntervalRange":"20,20","ActiveRange":"Near"})"));
        object.mpEventObject->addComponent(std::move(component));
        return generator;
    };
    cEvComShotGenerator& nearTurret = turretAt(Vx::Vec3(0.0f, 200.0f, 0.0f));
    cEvComShotGenerator& farTurret = turretAt(Vx::Vec3(1e5f, 200.0f, 0.0f));

    // A fountain with a looping sound on the left.
    std::unique_ptr<iBgObject> made = iBgObject::create(*mStage, iBgObject::KIND_BOX);
    made->mPosition = Vx::Vec3(-300.0f, 0.0f, 0.0f);
    iBgObject& fountain = *mStage->addObject(std::move(made));
    fountain.mpEventObject = std::make_unique<cEventObject>(&fountain, cEventObject::OWNER_BG);
    fountain.mpEventObject->bindToMatrix(&fountain.mMatrix);
    auto fxMade = iEventComponent::createComponent(fountain.mpEventObject.get(), iEventComponent::TYPE_FX);
    fxMade->readInternalChild(parse("{\"mFxHash\":\"" + std::to_string(kEffect) + "," +
                                    std::to_string(kFountainSound) + ",0\",\"mEffectInterval\":\"8\"}"));
    auto& fx = static_cast<cEvComFx&>(*fxMade);
    fountain.mpEventObject->addComponent(std::move(fxMade));

    cEvComStrike& crateStrike = crate();
    iBgObject& crateObject = ownerOf(crateStrike);
    crateObject.mpPhysics->mpBody->setGravity(btVector3(0.0f, 0.0f, 0.0f));  // no floor under it

    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(nearTurret.mLiveShots.size(), 1u) << "the turret in view fired at 20";
    EXPECT_TRUE(farTurret.mLiveShots.empty()) << "the far turret is culled and away from the view";
    ASSERT_FALSE(nearTurret.mLiveShots.empty());
    const iShot* shot = mShots->findById(nearTurret.mLiveShots[0]);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(shot->getPosition().x, 100.0f) << "flying toward the heroine";
    EXPECT_NEAR(shot->getPosition().y, heroine.getPosition().y, 1e-3f);
    EXPECT_NEAR(shot->getPosition().z, 0.0f, 1e-3f);
    const uint32_t firstShot = nearTurret.mLiveShots[0];
    for (int i = 0; i < 20; ++i) frame();
    shot = mShots->findById(firstShot);
    ASSERT_NE(shot, nullptr);
    EXPECT_GT(shot->getPosition().x, heroine.getPosition().x);
    EXPECT_EQ(shot->mAttack.getTotalHits(), 1) << "it struck the heroine, the only thing in its line";

    // The fountain's effect and sound run while it is on, and go quiet once it is off.
    ASSERT_FALSE(fx.mGroupIds.empty());
    ASSERT_EQ(fx.mSoundKeys.size(), 1u);
    Vx::cAudioChannel* sound = mSounds->engine->findChannel(fx.mSoundKeys[0]);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->mChannelState.load(), Vx::cAudioChannel::CH_PLAYING);
    const Vx::cEftGroup* group = mEffects->findGroup(fx.mGroupIds.back());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mRequest & Vx::cEftGroup::REQUEST_HIDE, 0u);
    fountain.setState(iBgObject::STATE_FORCED_OFF);
    frame();
    EXPECT_NE(group->mRequest & Vx::cEftGroup::REQUEST_HIDE, 0u) << "its effect hides at once";
    for (int i = 0; i < 7; ++i) frame();
    EXPECT_TRUE(fx.mbMuted) << "within eight frames of turning off";
    EXPECT_TRUE(sound->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE);
    for (int i = 0; i < 16; ++i) frame();
    EXPECT_EQ(sound->mChannelState.load(), Vx::cAudioChannel::CH_PAUSED);

    // The heroine's blow: the crate holds still through the hit stop, then flies away.
    cAttackData blow;
    blow.mPower = 50;
    blow.mHitStop = 6;
    heroine.setPosition(Vx::Vec3(-100.0f, 0.0f, 0.0f));
    strike(crateStrike, blow, heroine);
    EXPECT_TRUE(mGame->mTime.mbHitStopRequested);
    const Vx::Vec3 start = crateObject.mPosition;
    frame();  // the frame of the request runs on; the stop starts with the next
    const float held = crateObject.mPosition.x;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(crateObject.mPosition.x, held) << "the world stands still through the hit stop";
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_GT(crateObject.mPosition.x, start.x + 10.0f) << "away from the heroine on its left";
    EXPECT_GT(crateObject.mPosition.y, start.y + 5.0f);

    mStages->setStageShot(nullptr);
}

}  // namespace
}  // namespace yoha::test
