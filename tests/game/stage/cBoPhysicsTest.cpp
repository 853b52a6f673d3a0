// Stage-object rigid bodies in a real Bullet world: groups and masks, axis locks, impacts and
// their sounds, waking, removal, the block and the pose read back after a step.
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/cAudioXA2.h"
#include "audio/sAudio.h"
#include "collision/sPhysics.h"
#include "framework/audio/AudioTestSupport.h"
#include "sound/sAudio.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBoPhysics.h"
#include "system/JsonGetters.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace {

using Vx::Vec3;

// Builds stage boxes from small JSON texts and checks how their physics blocks behave in a real
// world. The fixture holds the task, physics, random and audio objects; boxes are never handed
// them, yet their bodies turn up in mPhysics and their sounds in mEngine's channels, so SetUp must
// finish before the first box is made. A new box only queues its body, so a test that steps the
// world calls addPendingBodies first. Some tests skip the simulation and move a box by hand or
// call a step callback or static helper directly. Parsed text that is no object yields an empty
// one, so a bad literal fails the expectation without throwing.
picojson::object parsePhysicsObject(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

class BoPhysicsTest : public ::testing::Test {
protected:
    // The audio engine runs on a null output, so no sound device is needed, while its channels
    // still go live and can be read by impactSounds().
    void SetUp() override {
        mTasks = std::make_unique<Vx::sTask>(1);
        mPhysics = std::make_unique<Vx::sPhysics>();
        mPhysics->rebuildWorld();
        mPool = std::make_unique<Vx::cRandomPool>(1, 4321);
        mEngine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        mFront = std::make_unique<::sAudio>();
        Vx::cAudioPool& pool = mFront->getPool(0);
        // Stops at kSoundSoftB + 1 entries, just enough for zero-based ids up to kSoundSoftB. Only
        // ids from kSoundHard on get a decoder, as the earlier entries merely fill the places
        // before them.
        while (pool.getEntryCount() <= cBoPhysics::kSoundSoftB) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mNameHash = static_cast<uint32_t>(pool.getEntryCount()) + 1;
            const uint16_t id = pool.addEntry(std::move(entry));
            if (id >= cBoPhysics::kSoundHard)
                pool.setDecoder(id, std::make_unique<yoha::test::PcmDecoder>(1, 4800));
        }
    }
    // The objects go first, and the update after them lets mPhysics drop the bodies they left
    // behind while the world still exists. Only then are the systems themselves taken down.
    void TearDown() override {
        mObjects.clear();
        mPhysics->update();
        mFront.reset();
        mEngine.reset();
        mPhysics.reset();
        mPool.reset();
        mTasks.reset();
    }

    // A box (half extents 100 x scale) read with the members and its body made.
    cBgObjectBox& box(const std::string& members, const std::string& material = "Stone") {
        auto object = std::make_unique<cBgObjectBox>();
        // The members are spliced in straight after the material's value, so a non-empty string
        // must start with its own comma, as physics() does.
        object->readJson(parsePhysicsObject("{\"BgMaterial\":\"" + material + "\"" + members + "}"), {},
                         "test");
        object->updateTransform();
        // The vector owns boxes through pointers, so a returned reference survives later growth,
        // and popping the back destroys the newest box.
        mObjects.push_back(std::move(object));
        return *mObjects.back();
    }
    // Empty keys still give a block with one empty entry, so the box gets a cBoPhysics with
    // default settings.
    static std::string physics(const std::string& keys) { return ",\"Physics\":[{" + keys + "}]"; }

    std::vector<int> impactSounds() const {
        std::vector<int> ids;
        for (Vx::cAudioChannel* channel : mEngine->getChannels()) {
            const int id = channel->getSoundId();
            if (channel->isLiveChannel() && id >= cBoPhysics::kSoundHard && id <= cBoPhysics::kSoundSoftB)
                ids.push_back(id);
        }
        return ids;
    }
    // Without this, a channel still live from the previous case would be counted by impactSounds()
    // in the next one.
    void silence() {
        for (Vx::cAudioChannel* channel : mEngine->getChannels()) channel->stop(0);
        mEngine->update();
        mEngine->getHistory() = Vx::cAudioHistory();
    }
    // The elapsed time equals the fixed step and one substep is allowed, so each call advances the
    // world by one sixtieth of a second. runDebris() then runs the step callbacks, which bring the
    // new pose to the objects.
    void step() {
        mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        mPhysics->runDebris();
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::sAudio> mEngine;
    std::unique_ptr<::sAudio> mFront;
    std::vector<std::unique_ptr<cBgObjectBox>> mObjects;
};

TEST_F(BoPhysicsTest, MassPicksGroupMaskAndStepCallback) {
    struct CASE_T {
        const char* mKeys;
        int32_t mGroup;
        int32_t mMask;
        size_t mCallbacks;
    };
    // Mask 14 is 2 + 4 + 8 and leaves out group 1, so bodies without mass ignore each other. A
    // mass moves the body to group 2, adds bit 1 (15) and registers one callback. Turning
    // mbHitCharacter off takes away bit 4: 15 becomes 11 and 14 becomes 10.
    const CASE_T cases[] = {
        {"\"mFriction\":\"0.7\"", 1, 14, 0},
        {"\"mMass\":\"1\"", 2, 15, 1},
        {"\"mMass\":\"1\",\"mbHitCharacter\":\"0\"", 2, 11, 1},
        {"\"mbHitCharacter\":\"0\"", 1, 10, 0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mKeys);
        // The cases share one mPhysics, so callbacks of earlier boxes are still listed and only
        // the growth is compared.
        const size_t before = mPhysics->getDebris().size();
        cBgObjectBox& object = box(physics(c.mKeys));
        ASSERT_NE(object.mpPhysics, nullptr);
        ASSERT_NE(object.mpPhysics->mpBody, nullptr);
        // An object off the current stage queues its body.
        const auto pending = mPhysics->getPendingBodies();
        ASSERT_FALSE(pending.empty());
        EXPECT_EQ(pending.back().mpBody, object.mpPhysics->mpBody);
        EXPECT_EQ(pending.back().mGroup, c.mGroup);
        EXPECT_EQ(pending.back().mMask, c.mMask);
        EXPECT_EQ(mPhysics->getDebris().size() - before, c.mCallbacks);
        EXPECT_EQ(object.mpPhysics->mBodyId, Vx::sPhysics::getBodyId(*object.mpPhysics->mpBody));
    }
    // A static body takes part in the object's collision; a body of its own mass does not.
    std::vector<Vec3> vertices;
    // mObjects[1] is the box of the second case, the first one with a mass.
    mObjects[1]->enumCollision(vertices, nullptr, nullptr);
    EXPECT_TRUE(vertices.empty());
}

TEST_F(BoPhysicsTest, EnabledAxesLockTheOthers) {
    cBgObjectBox& object =
        box(",\"mPos\":\"0,500,0\"" + physics("\"mMass\":\"1\",\"mEnableAxis\":\"2\",\"mGravity\":\"0\""));
    mPhysics->addPendingBodies();
    btRigidBody* body = object.mpPhysics->mpBody;
    // Impulses go through the body's linear factor.
    body->applyCentralImpulse(btVector3(300, 300, 300));
    // An impulse of 300 on mass 1 gives a speed of 300. Ten steps last a sixth of a second, so
    // free flight covers about 50 units, from 500 to 550; the limit of 520 leaves room for
    // damping.
    for (int i = 0; i < 10; ++i) step();
    EXPECT_NEAR(object.mPosition.x, 0.0f, 1e-3f);
    EXPECT_NEAR(object.mPosition.z, 0.0f, 1e-3f);
    EXPECT_GT(object.mPosition.y, 520.0f);
}

TEST_F(BoPhysicsTest, ImpactsPlayTheirSoundByMaterialAndSpeed) {
    struct CASE_T {
        const char* mMaterial;
        float mSpeed;
        std::vector<int> mSounds;  // any one of them, or none
    };
    const CASE_T cases[] = {
        {"Stone", 12.0f, {918}},
        {"Stone", 5.0f, {919, 920}},
        {"Wood", 12.0f, {}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(std::string(c.mMaterial) + " " + std::to_string(c.mSpeed));
        silence();
        cBgObjectBox& object = box(physics(""), c.mMaterial);
        cBoPhysics& body = *object.mpPhysics;
        // The box has no mass and is moved by hand. The first update sets the starting point, the
        // second sees a move of +12 out of rest, which is no impact, and the third sees -12, a
        // full reversal.
        body.update();
        object.mPosition.x += c.mSpeed;
        body.update();
        EXPECT_FALSE(body.mbImpact);
        object.mPosition.x -= c.mSpeed;
        body.update();
        EXPECT_TRUE(body.mbImpact);
        const std::vector<int> sounds = impactSounds();
        if (c.mSounds.empty()) {
            EXPECT_TRUE(sounds.empty());
            continue;
        }
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_NE(std::find(c.mSounds.begin(), c.mSounds.end(), sounds[0]), c.mSounds.end()) << sounds[0];
    }
}

TEST_F(BoPhysicsTest, TurnsFromTenDegreesAtUnitSpeedAreImpacts) {
    struct CASE_T {
        float mDegrees;
        float mSpeed;
        bool mImpact;
    };
    // The limit of ten degrees is inclusive, and even a full reversal does not count at speed
    // 0.99. For the second case v is u turned about z, roughly (4.92, 0.87, 0).
    const CASE_T cases[] = {{9.0f, 5.0f, false},
                            {10.0f, 5.0f, true},
                            {90.0f, 5.0f, true},
                            {180.0f, 0.99f, false},
                            {0.0f, 5.0f, false}};
    for (const CASE_T& c : cases) {
        const float a = c.mDegrees * 0.017453292f;
        const Vec3 u(c.mSpeed, 0, 0);
        const Vec3 v(c.mSpeed * std::cos(a), c.mSpeed * std::sin(a), 0);
        EXPECT_EQ(cBoPhysics::isImpact(u, v), c.mImpact) << c.mDegrees << " at " << c.mSpeed;
    }
}

TEST_F(BoPhysicsTest, SleepingBodiesWakeNearAWakePoint) {
    // The two distances bracket the wake radius of 1000 units.
    for (const float distance : {999.0f, 1001.0f}) {
        SCOPED_TRACE(distance);
        cBgObjectBox& object = box(physics("\"mMass\":\"1\""));
        btRigidBody* body = object.mpPhysics->mpBody;
        body->setActivationState(ISLAND_SLEEPING);
        mPhysics->addWakePoint(object.mPosition + Vec3(0, 0, distance));
        mPhysics->update();
        object.mpPhysics->update();
        EXPECT_EQ(body->getActivationState(), distance < 1000.0f ? ACTIVE_TAG : ISLAND_SLEEPING);
        // Both boxes stand at the same place, so a wake point left over from the 999 round would
        // wake the second box too. This extra update lets it lapse.
        mPhysics->update();
    }
}

TEST_F(BoPhysicsTest, ADestroyedObjectsBodyLeavesAndItsCallbackStops) {
    // The floor's top lies at y = 0 and the stone's underside at 100, so the stone is still
    // falling freely in the first step.
    cBgObjectBox& floor = box(",\"mPos\":\"0,-100,0\",\"mScale\":\"10,1,10\"" + physics(""));
    cBgObjectBox& stone = box(",\"mPos\":\"0,200,0\"" + physics("\"mMass\":\"1\""));
    (void)floor;
    mPhysics->addPendingBodies();
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), 2);
    step();
    EXPECT_LT(stone.mPosition.y, 200.0f);
    mObjects.pop_back();
    // Until the next update the body steps on without calling into the gone object.
    step();
    mPhysics->update();
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), 1);
    EXPECT_TRUE(mPhysics->getDebris().empty());
}

TEST_F(BoPhysicsTest, BlocksWriteOnlyWhatDiffersAndReadBack) {
    // Settings can be read and written without an owner, since no body is made here.
    cBoPhysics defaults(nullptr);
    std::string out;
    defaults.writeJson(out, 3);
    EXPECT_EQ(out, "\t\t\t\"Physics\":[{\n\t\t\t\t\"_e\":0\n\t\t\t}],\n");

    cBoPhysics set(nullptr);
    set.readJson(
        parsePhysicsObject("{\"mRestitution\":\"0.5\",\"mFriction\":\"0.25\",\"mMass\":\"2\",\"mBoxScale\":"
                           "\"1,2,3\",\"mGravity\":\"-500\","
                           "\"mDampingLinear\":\"0.1\",\"mDampingAngle\":\"0.2\",\"mEnableAxis\":\"5\","
                           "\"mbHitCharacter\":\"0\"}"));
    out.clear();
    set.writeJson(out, 3);
    picojson::value value;
    std::string error;
    // The block ends in a comma and a newline; cutting those two characters and adding braces
    // makes it a complete JSON object.
    const std::string wrapped = "{" + out.substr(0, out.size() - 2) + "}";
    Vx::jsonParse(value, wrapped.data(), wrapped.data() + wrapped.size(), &error);
    ASSERT_TRUE(error.empty()) << error << out;
    cBoPhysics back(nullptr);
    back.readJson(
        value.get<picojson::object>().at("Physics").get<picojson::array>()[0].get<picojson::object>());
    EXPECT_EQ(back.mRestitution, 0.5f);
    EXPECT_EQ(back.mFriction, 0.25f);
    EXPECT_EQ(back.mMass, 2.0f);
    EXPECT_EQ(back.mBoxScale.z, 3.0f);
    EXPECT_EQ(back.mGravity, -500.0f);
    // 0.1 and 0.2 have no exact binary form, unlike the values compared for equality above.
    EXPECT_NEAR(back.mDampingLinear, 0.1f, 1e-6f);
    EXPECT_NEAR(back.mDampingAngle, 0.2f, 1e-6f);
    EXPECT_EQ(back.mEnableAxis, 5);
    EXPECT_FALSE(back.mbHitCharacter);
    // A copy takes the settings, never the body.
    cBgObjectBox& object = box(physics("\"mMass\":\"3\""));
    auto copy = object.clone();
    ASSERT_NE(copy->mpPhysics, nullptr);
    EXPECT_EQ(copy->mpPhysics->mMass, 3.0f);
    EXPECT_EQ(copy->mpPhysics->mpBody, nullptr);
    // With the original as owner, the copy's physics would act on the wrong object.
    EXPECT_EQ(copy->mpPhysics->mpOwner, copy.get());
}

TEST_F(BoPhysicsTest, AnUnmovedBodyGivesItsObjectsAnglesBack) {
    // No angle goes beyond 90 degrees. Past that, the middle angle of an Euler order leaves its
    // principal range, and another triple describing the same rotation could come back instead of
    // r.
    const Vec3 rotations[] = {{30, 0, 0}, {0, 0, 45}, {20, -35, 0}, {15, 40, -70}, {-60, 80, 10}};
    for (const Vec3& r : rotations) {
        SCOPED_TRACE(::testing::Message() << r.x << "," << r.y << "," << r.z);
        cBgObjectBox& object =
            box(",\"mPos\":\"10,20,30\",\"mScale\":\"2,1,0.5\",\"mRot\":\"" + std::to_string(r.x) + "," +
                std::to_string(r.y) + "," + std::to_string(r.z) + "\"" + physics("\"mMass\":\"1\""));
        const Vx::Matrix before = object.mMatrix;
        // Called without a simulation step, so any difference comes from converting the pose to
        // the body and back. The uneven scale matters because a rigid body's pose holds only
        // rotation and position; the scale has to be put back into the matrix rows.
        object.mpPhysics->onPhysicsStep();
        EXPECT_NEAR(object.mRotation.x, r.x, 1e-2f);
        EXPECT_NEAR(object.mRotation.y, r.y, 1e-2f);
        EXPECT_NEAR(object.mRotation.z, r.z, 1e-2f);
        EXPECT_NEAR(object.mPosition.y, 20.0f, 1e-3f);
        const Vx::Vec4* now[3] = {&object.mMatrix.r0, &object.mMatrix.r1, &object.mMatrix.r2};
        const Vx::Vec4* was[3] = {&before.r0, &before.r1, &before.r2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(now[i]->x, was[i]->x, 1e-4f) << i;
            EXPECT_NEAR(now[i]->y, was[i]->y, 1e-4f) << i;
            EXPECT_NEAR(now[i]->z, was[i]->z, 1e-4f) << i;
        }
        // The other order reads its own matrices back too.
        const Vec3 xyz = cBoPhysics::anglesOf(cBoPhysics::rotationOf(r, true), true);
        EXPECT_NEAR(xyz.x, r.x, 1e-2f);
        EXPECT_NEAR(xyz.y, r.y, 1e-2f);
        EXPECT_NEAR(xyz.z, r.z, 1e-2f);
    }
    // Rows a little longer than unit length never give NaN.
    Vx::Matrix stretched = cBoPhysics::rotationOf(Vec3(90, 0, 0), false);
    // At 90 degrees the sine in this row has size 1; stretched it becomes 1.001, outside the
    // arcsine's domain, so the value has to be limited before the angle is taken.
    stretched.r2 = Vx::Vec4(stretched.r2.x * 1.001f, stretched.r2.y * 1.001f, stretched.r2.z * 1.001f, 0.0f);
    EXPECT_FALSE(std::isnan(cBoPhysics::anglesOf(stretched, false).x));
}

}  // namespace
