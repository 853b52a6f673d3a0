/*
 * Follows the Bossmaru boss's cannon from loading to removal: the accessories that show it, the
 * hare that brings a new one, the catch flight into the hand, and the thrown rigid bodies with
 * their sounds, fade and drawing. Most tests start from a boss with its model loaded, hand
 * throwCannon a raw byte record, then look at the boss's cannon list, the physics world's object
 * count and the playing sounds. A thrown cannon is held both by that list and by the physics
 * world; it leaves the list at once, but the world only at the next physics update. Flights are
 * driven by step callbacks called by hand, by repeated updateA calls or by the whole frame loop.
 */
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <string>
#include <vector>

#include "BossWorld.h"
#include "character/cChrAccessory.h"
#include "graphics/cDrawList.h"
#include "graphics/sRenderer.h"
#include "heroine/species/cChrExBossmaru.h"
#include "heroine/species/cChrExUsagi.h"
#include "model/cModel.h"

using namespace yoha::test;
using Boss = cChrExBossmaru;

namespace {

// A throw record: mass 10, force 2000, spin 50, both turn ranges 0 to 0 unless given.
std::vector<uint8_t> throwRecord(float mass = 10.0f, float force = 2000.0f,
                                 size_t size = Boss::THROW_PARAM_T::kBytes) {
    // Every byte not written below stays zero, which is what gives the turn ranges of 0 to 0.
    std::vector<uint8_t> bytes(size, 0);
    const float values[3] = {mass, force, 50.0f};
    // A float is copied only if its four bytes fit, so a small size never writes past the end. At
    // 36 bytes all three still fit, the last one ending at byte 24, and the record is short only
    // in its tail.
    for (size_t i = 0; i < 3 && 12 + i * 4 + 4 <= size; ++i)
        std::memcpy(bytes.data() + 12 + i * 4, &values[i], 4);
    return bytes;
}

}  // namespace

// Adds the loaded cannon that most tests need and a way to move a thrown one without stepping the
// physics world.
class BossmaruTest : public BossWorld {
protected:
    // A boss whose cannon model is loaded.
    tCharacter& armedBoss(const Vx::Vec3& position = Vx::Vec3()) {
        tCharacter* character = boss("Bossmaru", position);
        // The model has to be in place under the path for this character's colour before the load
        // asks for it.
        writeModelAt(character->mDatabase->makeModelPath(character->mColor, Boss::kCannonModelFile));
        ex<Boss>(*character).loadCannonModel();
        // An ASSERT would return without a value, which a function returning a reference cannot
        // do, so a failed load is reported here and the test runs on.
        EXPECT_NE(ex<Boss>(*character).getCannonModel(), nullptr);
        return *character;
    }
    // The cannon's body placed at the point with the model's centre offset undone, then one
    // step callback, as after a physics step.
    static void stepTo(Boss::cThrowCannon& cannon, const Vx::Vec3& point) {
        btTransform transform = cannon.mRigidBody->getWorldTransform();
        // transformNormal leaves the matrix's translation out, as the offset is a direction and
        // not a place. The body keeps its rotation; only its origin changes.
        const Vx::Vec3 origin = point - Vx::Vec3::transformNormal(cannon.mCentreOffset, cannon.mMatrix);
        transform.setOrigin(btVector3(origin.x, origin.y, origin.z));
        cannon.mRigidBody->setWorldTransform(transform);
        cannon.onStep();
    }
};

TEST_F(BossmaruTest, TheCannonModelLoadsOnceAndRidesTheHiddenFlightAccessory) {
    tCharacter& character = armedBoss();
    Boss& bossmaru = ex<Boss>(character);
    const auto first = bossmaru.getCannonModel();
    cChrAccessory* flight = character.findAccessory(Boss::kFlightSlot);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->mbVisible, 0);
    flight->mbVisible = 1;
    flight->update();  // the accessory takes its model on its first idle update
    ASSERT_NE(flight->mModel, nullptr);
    const auto accessoryModel = flight->mModel;

    mark();
    bossmaru.loadCannonModel();
    bossmaru.loadCannonModel();
    // The message comes from the accessory, so both repeated loads do get as far as loadModelOrder
    // and are turned away there, leaving the two model pointers as they were.
    EXPECT_EQ(countInLog("cChrAccessory::loadModelOrder: Already model loaded"), 2u);
    EXPECT_EQ(bossmaru.getCannonModel(), first);
    EXPECT_EQ(flight->mModel, accessoryModel);
}

// A carrier needs a stage, a nearest spawn locator and the way locator with the same suffix. The
// first two calls each lack one of these, and the third succeeds once the missing way is added.
TEST_F(BossmaruTest, AReloadCarrierNeedsASpawnLocatorWithItsWay) {
    tCharacter* character = boss("Bossmaru", Vx::Vec3(1000.0f, 0.0f, 0.0f));
    Boss& bossmaru = ex<Boss>(*character);
    EXPECT_EQ(bossmaru.spawnReloadCarrier(), nullptr) << "no stage";

    // From the boss at x = 1000, spawn A is 200 away and spawn B 2000. Only B has its way, so a
    // search that fell back to the next spawn would show up here by making a carrier.
    tBg& stage = addStage("Bossmaru_Field", {{"ReloadCannon_Spawn_A", {1200.0f, 0.0f, 0.0f}},
                                             {"ReloadCannon_Spawn_B", {3000.0f, 0.0f, 0.0f}},
                                             {"ReloadCannon_Way_B", {2800.0f, 0.0f, 0.0f}}});
    const size_t before = mCharacters->getTeam(1).size();
    EXPECT_EQ(bossmaru.spawnReloadCarrier(), nullptr) << "the nearest spawn has no way";
    // A refusal must leave no half-made carrier behind in the team.
    EXPECT_EQ(mCharacters->getTeam(1).size(), before);

    cBgDatabase::LOCATOR_T way;
    way.mName = "ReloadCannon_Way_A";
    way.mPosition = Vx::Vec3(1100.0f, 0.0f, 50.0f);
    // Locators are stored under the hash of their name, so the key has to be built from the same
    // string as mName.
    stage.getDatabase().mLocators[Vx::hashString(way.mName)] = way;
    tCharacter* carrier = bossmaru.spawnReloadCarrier();
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->mName, "Usagi");
    EXPECT_EQ(carrier->mTeam, character->mTeam);
    EXPECT_EQ(carrier->mParentId, character->getId());
    EXPECT_EQ(carrier->mRequestName, Vx::hashString("Bossmaru_ReloadCannon"));
    EXPECT_FLOAT_EQ(carrier->getPosition().x, 1200.0f);
    EXPECT_FLOAT_EQ(carrier->mAngle.y, 90.0f) << "the boss stands on the smaller-x side";
    EXPECT_FLOAT_EQ(bossmaru.getCarrierWayPoint().z, 50.0f);
    const auto* hare = dynamic_cast<const cChrExUsagi*>(carrier->mChrEx.get());
    ASSERT_NE(hare, nullptr) << "the carrier is a hare of the species factory";
    EXPECT_FLOAT_EQ(hare->mSpawnPoint.x, 1200.0f) << "it walks back to where it came from";
    EXPECT_FLOAT_EQ(hare->mWayPoint.z, 50.0f);
}

TEST_F(BossmaruTest, ACatchFlightWithoutGravityRisesStraightIntoTheHand) {
    tCharacter& character = armedBoss();
    Boss& bossmaru = ex<Boss>(character);
    tCharacter* carrier = makePuppet(0, 0, true, 1);
    carrier->setPosition(Vx::Vec3(400.0f, -200.0f, 0.0f));
    // No frame loop runs in this test, so the carrier's matrix and model are brought up to its new
    // position by hand before the catch begins.
    carrier->updateMatrix();
    carrier->setFrameDelta(1.0f);
    carrier->updateModel(false);

    bossmaru.catchCannon(*carrier, 30, 0.0f);
    EXPECT_EQ(character.findAccessory(Boss::kFlightSlot)->mbVisible, 1);
    const float startY = bossmaru.mCatchStart.y;
    const float endY = bossmaru.mCatchEnd.y;
    // With equal heights the loop below would pass even for a cannon that never moves.
    ASSERT_NE(startY, endY);
    for (int frame = 1; frame <= 30; ++frame) {
        // Without gravity the height is a straight blend over the 30 frames: frame 15 lies halfway
        // between start and end, and frame 30 exactly at the end.
        const Vx::Matrix m = bossmaru.updateCatchMatrix();
        EXPECT_NEAR(m.r3.y, startY + (endY - startY) * frame / 30.0f, 1e-3f) << frame;
    }
    EXPECT_NEAR(bossmaru.mCatchMatrix.r3.y, endY, 1e-3f);

    // With the flight over, preUpdate swaps the accessories: the flying cannon is hidden and the
    // one in the hand shown, so the cannon is not seen twice.
    bossmaru.preUpdate();
    EXPECT_EQ(character.findAccessory(Boss::kFlightSlot)->mbVisible, 0);
    ASSERT_NE(character.findAccessory(Boss::kHandSlot), nullptr);
    EXPECT_EQ(character.findAccessory(Boss::kHandSlot)->mbVisible, 1);
}

TEST_F(BossmaruTest, AThrownCannonIsABodyOfItsOwnGroup) {
    tCharacter& character = armedBoss();
    Boss& bossmaru = ex<Boss>(character);
    const int bodies = mPhysics->getWorld()->getNumCollisionObjects();

    // The short record is refused for its size, the other three for a value. NaN has a case of its
    // own because it compares false with every number, so a plain test for mass <= 0 would let it
    // through.
    const struct {
        const char* mName;
        std::vector<uint8_t> mRecord;
        const char* mLog;
    } refused[] = {{"short", throwRecord(10.0f, 2000.0f, 36), "record of 36 bytes, 40 needed"},
                   {"no mass", throwRecord(0.0f), "bad record"},
                   {"NaN mass", throwRecord(NAN), "bad record"},
                   {"endless force", throwRecord(10.0f, INFINITY), "bad record"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.mName);
        mark();
        bossmaru.throwCannon(c.mRecord);
        EXPECT_TRUE(bossmaru.getCannons().empty());
        EXPECT_EQ(countInLog(std::string("cChrExBossmaru::throwCannon: ") + c.mLog), 1u);
    }
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), bodies);

    bossmaru.throwCannon(throwRecord());
    ASSERT_EQ(bossmaru.getCannons().size(), 1u);
    const Boss::cThrowCannon& cannon = *bossmaru.getCannons().front();
    ASSERT_NE(cannon.mRigidBody, nullptr);
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), bodies + 1);
    // Bullet's default filter lets two objects meet only if each one's group is in the other's
    // mask. Mask 3 takes groups 1 and 2 but not 8, so cannons do not collide with each other.
    EXPECT_EQ(cannon.mRigidBody->getBroadphaseHandle()->m_collisionFilterGroup, 8);
    EXPECT_EQ(cannon.mRigidBody->getBroadphaseHandle()->m_collisionFilterMask, 3);
    // Bullet stores the inverse mass, so the record's 10 is read back as 1 / 0.1.
    EXPECT_NEAR(1.0f / cannon.mRigidBody->getInvMass(), 10.0f, 1e-3f);
    // Turn ranges of 0 throw along minus the root's third row with force / mass.
    EXPECT_NEAR(cannon.mRigidBody->getLinearVelocity().length(), 200.0f, 1e-2f);
}

// Each case takes three steps: the first places the cannon, the second moves it by (10, 0, 0), and
// the third makes the movement whose angle to the second is judged. In degrees, 0.506 is 28.99 and
// 0.524 is 30.02, one on each side of the limit. The halt shows that landing and clanking are
// separate: a movement of 0.5 straight on has no turn, yet it lands the cannon silently.
TEST_F(BossmaruTest, OnlyATurnOfThirtyDegreesOrMoreClanks) {
    const struct {
        const char* mName;
        Vx::Vec3 mSecond;  // the second step's movement after (10, 0, 0)
        uint8_t mLanded;
        size_t mClanks;
    } cases[] = {{"slides to a halt", {0.5f, 0.0f, 0.0f}, 1, 0},
                 {"turns 29 degrees", {10.0f * std::cos(0.506f), 10.0f * std::sin(0.506f), 0.0f}, 0, 0},
                 {"bounces 30 degrees", {10.0f * std::cos(0.524f), 10.0f * std::sin(0.524f), 0.0f}, 1, 1},
                 {"bounces back", {-8.0f, 6.0f, 0.0f}, 1, 1}};
    tCharacter& character = armedBoss();
    Boss& bossmaru = ex<Boss>(character);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // The engine refuses a sound played again within three of its updates.
        for (int i = 0; i < 3; ++i) mAudio->update();
        bossmaru.throwCannon(throwRecord());
        // Cannons of earlier cases are still in the list, so the new one is taken from the back.
        Boss::cThrowCannon& cannon = *bossmaru.getCannons().back();
        // Impact sounds of earlier cases may still be playing, so only the increase is compared.
        const size_t before = countPlaying(Boss::kSoundImpact);
        const Vx::Vec3 start(100.0f, 300.0f, 0.0f);
        stepTo(cannon, start);
        stepTo(cannon, start + Vx::Vec3(10.0f, 0.0f, 0.0f));
        EXPECT_EQ(cannon.mLanded, 0);
        stepTo(cannon, start + Vx::Vec3(10.0f, 0.0f, 0.0f) + c.mSecond);
        EXPECT_EQ(cannon.mLanded, c.mLanded);
        EXPECT_EQ(countPlaying(Boss::kSoundImpact) - before, c.mClanks);
    }
}

TEST_F(BossmaruTest, ACannonWhistlesInFlightFadesFromFrame540AndLeavesTheWorldAt600) {
    tCharacter& character = armedBoss();
    Boss& bossmaru = ex<Boss>(character);
    const int bodies = mPhysics->getWorld()->getNumCollisionObjects();
    bossmaru.throwCannon(throwRecord());
    // This pointer is good only while the list holds the cannon; nothing may read through it after
    // the 600th update.
    const Boss::cThrowCannon* cannon = bossmaru.getCannons().front().get();

    for (int frame = 1; frame <= 100; ++frame) {
        // The engine refuses a sound repeated within three of its updates, so it has to advance
        // with the boss, or the later whistles would be refused.
        mAudio->update();
        bossmaru.updateA();
    }
    EXPECT_EQ(countPlaying(Boss::kSoundWhistle), 5u) << "at frames 20, 40, 60, 80 and 100";
    EXPECT_EQ(cannon->mSounds.size(), 5u);

    // The alpha after update n is (601 - n) / 60: 60 / 60 at 541, 30 / 60 at 571 and 2 / 60 at
    // 599.
    const struct {
        int mFrames;  // updates so far
        float mAlpha;
    } fades[] = {{541, 1.0f}, {571, 0.5f}, {599, 1.0f / 30.0f}};
    int done = 100;
    for (const auto& fade : fades) {
        // The counter runs on from the 100 updates above and across the cases, so the table must
        // stay in rising order.
        for (; done < fade.mFrames; ++done) bossmaru.updateA();
        ASSERT_EQ(bossmaru.getCannons().size(), 1u);
        EXPECT_NEAR(cannon->mAlpha, fade.mAlpha, 1e-5f) << fade.mFrames;
    }
    bossmaru.updateA();
    EXPECT_TRUE(bossmaru.getCannons().empty());
    EXPECT_EQ(countPlaying(Boss::kSoundWhistle), 0u) << "its sounds stop with it";
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), bodies + 1) << "until the physics update";
    mPhysics->update();
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), bodies);
}

TEST_F(BossmaruTest, ThreeHundredFramesOfThrowsThroughTheFrameLoop) {
    addStage("Bossmaru_Field");
    // Mass 0 makes the plane static. Its group 1 is in the cannon's mask 3, and its mask of -1 has
    // every bit set and so takes the cannon's group 8; a cannon lands on it only because both
    // hold.
    btRigidBody* ground = mPhysics->createRigidBody(new btStaticPlaneShape(btVector3(0, 1, 0), 0),
                                                    Vx::Matrix(), 0.0f, 1, -1, false);
    ASSERT_NE(ground, nullptr);
    addPhysicsTask();
    tCharacter& character = armedBoss(Vx::Vec3(0.0f, 0.0f, 0.0f));
    Boss& bossmaru = ex<Boss>(character);
    const int bodies = mPhysics->getWorld()->getNumCollisionObjects();

    for (int frame = 0; frame < 300; ++frame) {
        // Throws come at frames 0, 100 and 200, so the oldest cannon has flown 300 frames at the
        // end, short of the 600 at which it would go. Force 500 on mass 10 starts it at speed 50.
        if (frame % 100 == 0) bossmaru.throwCannon(throwRecord(10.0f, 500.0f));
        this->frame();
    }
    ASSERT_EQ(bossmaru.getCannons().size(), 3u);
    EXPECT_EQ(bossmaru.getCannons().front()->mLanded, 1) << "the first cannon came down on the ground";
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), bodies + 3);

    character.reset(0);
    EXPECT_TRUE(bossmaru.getCannons().empty());
    this->frame();
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), bodies);
}

TEST_F(BossmaruTest, ACannonThrownRightAfterOneWentKeepsItsStepCallback) {
    tCharacter& character = armedBoss();
    Boss& bossmaru = ex<Boss>(character);
    // A cannon goes and another is thrown in the same frame, before the physics update drops
    // the old one's callback: the new one may well sit at the old one's address.
    for (int round = 0; round < 4; ++round) {
        // A freed block is often handed out again at the next allocation, but not for certain, so
        // several rounds make a reused address likely.
        bossmaru.throwCannon(throwRecord());
        bossmaru.reset();
    }
    bossmaru.throwCannon(throwRecord());
    ASSERT_EQ(bossmaru.getCannons().size(), 1u);
    const Boss::cThrowCannon& cannon = *bossmaru.getCannons().front();
    // The update drops the removed cannons' callbacks, one fixed step moves the live body, and
    // runDebris calls what is left. If callbacks were dropped by address alone, the live cannon
    // could lose its own here and its matrix would stay at the origin.
    mPhysics->update();
    mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
    mPhysics->runDebris();
    EXPECT_FALSE(Vx::Vec3::equals(cannon.mMatrix.getTranslation(), Vx::Vec3())) << "the step placed it";
    EXPECT_EQ(mPhysics->getDebris().size(), 1u) << "only the live cannon's callback is left";
}

TEST_F(BossmaruTest, CannonsAreDrawnInOneCallbackPerLayerForTheBossCamera) {
    tCharacter& character = armedBoss();
    Boss& bossmaru = ex<Boss>(character);
    character.mCameraId = 3;
    const auto entries = [this](uint8_t layer) {
        std::vector<Vx::cDrawList::ENTRY_T> found;
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        for (uint16_t i = 0; i < list.getCount(); ++i) {
            // A layer's list may hold entries from other drawing, so the boss's own are picked out
            // by their callback.
            if (list.getEntry(i).mpCallback == &Boss::drawCallback) found.push_back(list.getEntry(i));
        }
        return found;
    };
    bossmaru.draw();
    for (const uint8_t layer : {2, 3, 9}) EXPECT_TRUE(entries(layer).empty()) << "no cannon";

    bossmaru.throwCannon(throwRecord());
    bossmaru.throwCannon(throwRecord());
    bossmaru.draw();
    for (const uint8_t layer : {2, 3, 9}) {
        SCOPED_TRACE(static_cast<int>(layer));
        const auto found = entries(layer);
        // Two cannons are in the air, so a second entry here would mean one callback per cannon.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].mpObject, &bossmaru);
        EXPECT_EQ(found[0].mCameraMask, 1u << 3);
        // Dividing by 2048 drops the key's low 11 bits and leaves the priority above them.
        EXPECT_EQ(found[0].mKey / 2048u, Boss::kDrawPriority);
    }
    EXPECT_TRUE(entries(4).empty());
}
