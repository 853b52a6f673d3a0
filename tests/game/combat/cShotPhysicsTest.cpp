// Shots that draw as models and shots that ride rigid bodies.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrTeam.h"
#include "combat/cShotDrawModel.h"
#include "combat/cShotPhysics.h"
#include "combat/sPhysics.h"
#include "combat/tShotVulcan.h"
#include "flow/sAction.h"
#include "framework/collision/GridTestSupport.h"
#include "game/combat/PhysicsTestSupport.h"
#include "game/combat/ShotFlightSupport.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/sRenderer.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "stage/cBgArea.h"
#include "stage/tBg.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"

namespace {

namespace tools = yoha::tools;
using Vx::Vec3;
using yoha::test::ShotKeys;

// Radians in one degree. The cases below give turns in degrees, while impact takes radians, so 30
// degrees go in as about 0.524.
constexpr float kDegree = 0.017453292f;

// Lets the data block write its own lines, so a test sets fields and not key strings. Depth 3 is
// where the keys of a shot's block stand in the file.
tools::ShotFileBlock drawBlock(const cShotDataDrawModel& data) {
    std::string lines;
    data.writeJson(lines, 3);
    return {"Draw", lines};
}

// Works as drawBlock does. Having the block at all is what gives the shot a body, so a default
// cShotDataPhysics is enough for tests that do not care about its values.
tools::ShotFileBlock physicsBlock(const cShotDataPhysics& data) {
    std::string lines;
    data.writeJson(lines, 3);
    return {"Physics", lines};
}

// Shots in flight with a physics world, a draw list, model files from the model writer, and
// game pool 0 holding the impact sounds.
class ShotBodyTest : public yoha::test::ShotFlightFixture {
protected:
    // The base goes first, since the sound pool filled below is reached through its mFront. The
    // world has to be rebuilt before a test fires a shot with a physics block or asks for the
    // number of bodies.
    void SetUp() override {
        ShotFlightFixture::SetUp();
        mPhysics = std::make_unique<::sPhysics>();
        mPhysics->rebuildWorld();
        mRenderer = std::make_unique<Vx::sRenderer>();
        mPool = std::make_unique<Vx::cRandomPool>(1, 4321);
        // Entries 1 .. 921; the impact sounds can play.
        Vx::cAudioPool& pool = mFront->getPool(0);
        // Ids are handed out in order, so entries are added until the last one is kSoundSharp,
        // 921. Only ids from kSoundHard on get a decoder; the ones before them just fill the
        // numbers up.
        while (pool.getEntryCount() <= cShotPhysics::kSoundSharp) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mNameHash = static_cast<uint32_t>(pool.getEntryCount());
            const uint16_t id = pool.addEntry(std::move(entry));
            if (id >= cShotPhysics::kSoundHard)
                pool.setDecoder(id, std::make_unique<yoha::test::PcmDecoder>(1, 4800));
        }
    }
    // The order matters. mGame goes before mSpec, the reverse of how the tests make them. A
    // released body leaves the world at the next physics update, so one update runs after mOwned
    // is cleared and while the world still exists.
    void TearDown() override {
        mGame.reset();
        mSpec.reset();
        mOwned.clear();
        mPhysics->update();
        mRenderer.reset();
        ShotFlightFixture::TearDown();
        mPhysics.reset();
        mPool.reset();
    }

    void loadModel(const std::string& path) {
        const std::vector<uint8_t> bytes = yoha::test::pieceModelBytes();
        writeData(path, std::string(bytes.begin(), bytes.end()));
        // The read is only requested here; waiting until the file system is idle makes the model
        // available before the caller fires a shot that uses it.
        mFile->read(path, sync());
        mFile->waitIdle();
    }
    void clearLists() {
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            mRenderer->getDrawList(layer).clear();
    }
    // Counts every collision object in the world, floors as well as shots, so tests compare it
    // with an earlier count or with the number they expect in total.
    int bodies() const { return mPhysics->getWorld()->getNumCollisionObjects(); }
    // The impact sounds now playing, by id.
    std::vector<int> impactSounds() const {
        // A sound is listed for as long as its channel holds it, so one bounce can turn up in
        // several frames. The frame loops below therefore look for an id and do not count hits.
        std::vector<int> ids;
        for (Vx::cAudioChannel* channel : mEngine->getChannels()) {
            const int id = channel->getSoundId();
            if (id >= cShotPhysics::kSoundHard && id <= cShotPhysics::kSoundSharp) ids.push_back(id);
        }
        return ids;
    }
    // One physics step and its callbacks.
    void stepWorld() {
        // The time given equals the fixed step and one substep is allowed, so Bullet advances by
        // one whole step of 1/60 second with no remainder to interpolate.
        mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        mPhysics->runDebris();
    }

    std::unique_ptr<::sPhysics> mPhysics;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    // SetUp leaves these two null. A test that needs the game process makes both, mSpec first.
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sAction> mGame;
};

// ---- bodies ----------------------------------------------------------------------------

TEST_F(ShotBodyTest, BodyFromThePhysicsBlock) {
    // The values differ from one another, so a field that ends up in the wrong body setting shows.
    cShotDataPhysics data;
    data.mSize = Vec3(5, 6, 7);
    data.mRestitution = 0.25f;
    data.mFriction = 0.75f;
    data.mMass = 3.0f;
    data.mGravity = -500.0f;
    data.mDampingLinear = 0.125f;
    data.mDampingAngle = 0.5f;
    data.mEnableAxis = 3;
    const cResourceShotElem& e = element({{"Type", "Vulcan"}}, {{"mSpeed", "0"}}, {physicsBlock(data)});
    const int before = bodies();
    iShot& shot = fire<tShotVulcan>(e, {0, 300, 0}, {1, 0, 0});
    ASSERT_NE(shot.getPhysics(), nullptr);
    EXPECT_EQ(bodies(), before + 1) << "in the world at once";
    const btRigidBody* body = shot.getPhysics()->getBody();
    ASSERT_NE(body, nullptr);
    // Bullet lets two bodies meet when each one's group is in the other's mask. The mask 15 holds
    // groups 1, 2, 4 and 8, and so the shot's own group 8 too.
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, 8);
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, 15);
    EXPECT_FLOAT_EQ(body->getRestitution(), 0.25f);
    EXPECT_FLOAT_EQ(body->getFriction(), 0.75f);
    EXPECT_FLOAT_EQ(body->getGravity().y(), -500.0f);
    EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.125f);
    EXPECT_FLOAT_EQ(body->getAngularDamping(), 0.5f);
    EXPECT_FLOAT_EQ(1.0f / body->getInvMass(), 3.0f);
    // mSize gives half extents: 5 and 7 come back here unchanged. Bullet keeps its box dimensions
    // without the collision margin, so the call that adds the margin is the one to compare.
    const btVector3 half =
        static_cast<const btBoxShape*>(body->getCollisionShape())->getHalfExtentsWithMargin();
    EXPECT_NEAR(half.x(), 5.0f, 0.01f);
    EXPECT_NEAR(half.z(), 7.0f, 0.01f);

    // mEnableAxis 3 keeps the body in the z = 0 plane, and the shot follows the body.
    shot.getPhysics()->getBody()->setLinearVelocity(btVector3(60, 0, 600));
    // The world moves first and the shot then takes over the body's place. Ten steps at 600 along
    // z would cover 100 if that axis were free. Along x, 60 gives about 10 less the damping, hence
    // the bound of 5.
    for (int i = 0; i < 10; ++i) {
        stepWorld();
        step(shot);
    }
    const Vec3 p = shot.getPosition();
    EXPECT_NEAR(p.z, 0.0f, 0.001f);
    EXPECT_GT(p.x, 5.0f);
    EXPECT_LT(p.y, 300.0f) << "falls";
    EXPECT_EQ(p.x, shot.getPhysics()->getTransform().r3.x);

    // The body goes with the shot, at the next physics update.
    shot.finish();
    // The shot lets go of its physics at once, but the world still holds the body until the update
    // below takes it out.
    EXPECT_EQ(shot.getPhysics(), nullptr);
    mPhysics->update();
    EXPECT_EQ(bodies(), before);
    EXPECT_TRUE(mPhysics->getDebris().empty());
}

TEST_F(ShotBodyTest, Impacts) {
    addCamera();
    const cResourceShotElem& e =
        element({{"Type", "Vulcan"}}, {{"mSpeed", "0"}}, {physicsBlock(cShotDataPhysics())});
    // The field result is what impact returns, and false means that the shot has to end. Where
    // several sounds are listed, one of them is played.
    struct CASE_T {
        const char* name;
        float speed, turn;  // turn in degrees
        Vec3 at;
        bool result;
        std::vector<int> sounds;  // any of them, or none
    };
    // A turn of 9 degrees counts as rolling and stays silent. At 30 degrees the sound changes from
    // gentle to hard somewhere between speeds 8 and 12. A sharp turn ends the shot at speed 35 but
    // not at 5. The last row repeats the fifth from far away: the result is the same, but nothing
    // is heard.
    const std::vector<CASE_T> cases = {
        {"rolling", 20.0f, 9.0f, {0, 0, 0}, true, {}},
        {"gentle bounce", 8.0f, 30.0f, {0, 0, 0}, true, {919, 920}},
        {"hard bounce", 12.0f, 30.0f, {0, 0, 0}, true, {918}},
        {"slow sharp turn", 5.0f, 104.0f, {0, 0, 0}, true, {919, 920}},
        {"fast sharp turn", 35.0f, 80.0f, {0, 0, 0}, false, {921}},
        {"2,500 from the camera", 35.0f, 80.0f, {2450, 0, 0}, false, {}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.name);
        // Sounds of the case before must be gone, or impactSounds would list them again. The
        // engine's update follows so that the stops take effect.
        for (Vx::cAudioChannel* channel : mEngine->getChannels()) channel->stop(0);
        mEngine->update();
        // A repeat of a sound within three updates would be dropped.
        mEngine->getHistory() = Vx::cAudioHistory();
        iShot& shot = fire<tShotVulcan>(e, c.at, {1, 0, 0});
        EXPECT_EQ(shot.getPhysics()->impact(c.speed, c.turn * kDegree), c.result);
        const std::vector<int> sounds = impactSounds();
        if (c.sounds.empty()) {
            EXPECT_TRUE(sounds.empty());
            continue;
        }
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_NE(std::find(c.sounds.begin(), c.sounds.end(), sounds[0]), c.sounds.end()) << sounds[0];
        // The pitch varies by up to five percent either way, so it is checked as a range.
        for (Vx::cAudioChannel* channel : mEngine->getChannels()) {
            if (channel->getSoundId() != sounds[0]) continue;
            EXPECT_GE(channel->mPitch.mCurrent, 0.95f);
            EXPECT_LE(channel->mPitch.mCurrent, 1.05f);
            ASSERT_NE(channel->getEmitter(), nullptr);
            EXPECT_EQ(channel->getEmitter()->mFullVolumeDistance, 800.0f);
        }
    }
}

// The measured velocity: no impact while starting from rest, a sharp turn ends the shot with
// the field reason; other types of body make no sound.
TEST_F(ShotBodyTest, MeasuredTurns) {
    addCamera();
    const cResourceShotElem& rock =
        element({{"Type", "Vulcan"}}, {{"mSpeed", "0"}}, {physicsBlock(cShotDataPhysics())});
    iShot& shot = fire<tShotVulcan>(rock, {0, 0, 0}, {1, 0, 0});
    cShotPhysics& physics = *shot.getPhysics();
    // Sets both ends of a frame's movement by hand. The physics takes its velocity from the
    // difference between them, and it remembers the last one for the next call.
    auto moveTo = [&](const Vec3& from, const Vec3& to) {
        shot.mPrevPosition = from;
        shot.setPosition(to);
        return physics.update(shot);
    };
    // The calls form one chain. The first move has a speed of 0.5, so the right angle to the
    // second is ignored. The second leaves a speed of 40 upwards, and the third goes sideways: a
    // turn of 90 degrees measured at speed 40, which ends the shot.
    EXPECT_TRUE(moveTo({0, 0, 0}, {0.5f, 0, 0}));
    EXPECT_TRUE(moveTo({0.5f, 0, 0}, {0.5f, 40, 0})) << "|u| below 1: no impact";
    EXPECT_TRUE(impactSounds().empty());
    EXPECT_FALSE(moveTo({0.5f, 40, 0}, {30.5f, 40, 0})) << "a sharp turn at speed 40";
    EXPECT_EQ(impactSounds(), (std::vector<int>{921}));

    cShotDataPhysics other;
    other.Type = cShotDataPhysics::kTypeNone;
    const cResourceShotElem& crate = element({{"Type", "Vulcan"}}, {{"mSpeed", "0"}}, {physicsBlock(other)});
    // The box goes up 40 and straight back down. The first update only gives it a velocity, and
    // the second is a full reversal, yet this type of body carries on.
    iShot& box = fire<tShotVulcan>(crate, {0, 0, 0}, {1, 0, 0});
    box.mPrevPosition = Vec3(0, 0, 0);
    box.setPosition({0, 40, 0});
    box.getPhysics()->update(box);
    box.mPrevPosition = Vec3(0, 40, 0);
    box.setPosition({0, 0, 0});
    EXPECT_TRUE(box.getPhysics()->update(box));
}

// A rock dropped on a floor bounces, plays an impact sound and ends by the field.
TEST_F(ShotBodyTest, RockBouncesOnTheFloorAndEnds) {
    addCamera();
    // The box is 50 high on each side of its centre at -50, which puts its top at y = 0.
    btRigidBody* floor = mPhysics->createRigidBody(new btBoxShape(btVector3(2000, 50, 2000)),
                                                   yoha::test::translation(0, -50, 0), 0.0f, 1, -1, false);
    ASSERT_NE(floor, nullptr);
    // Bullet multiplies the two restitutions. With 1 on the floor the rock's 0.9 holds in full; at
    // the default of 0 there would be no bounce.
    floor->setRestitution(1.0f);
    cShotDataPhysics data;
    data.mSize = Vec3(10, 10, 10);
    data.mRestitution = 0.9f;
    // The life is set to -1 in place of the default 60, so that the end comes from the floor. The
    // rock falls 190 before it touches, about 37 frames at a gravity of 980, well inside the 300
    // allowed.
    const cResourceShotElem& e = element({{"Type", "Vulcan"}, {"mLife", "-1"}, {"Flag", "FieldDisable"}},
                                         {{"mSpeed", "0"}}, {physicsBlock(data)});
    iShot& shot = fire<tShotVulcan>(e, {0, 200, 0}, {1, 0, 0});
    std::vector<int> heard;
    for (int frame = 0; frame < 300 && shot.mFinish == iShot::FINISH_LIVE; ++frame) {
        stepWorld();
        step(shot);
        for (int id : impactSounds()) heard.push_back(id);
    }
    EXPECT_NE(shot.mFinish, iShot::FINISH_LIVE);
    EXPECT_NE(shot.mStateWord & iShot::STATE_END_FIELD, 0u);
    EXPECT_NE(std::find(heard.begin(), heard.end(), 921), heard.end());
}

// The same rock made by the shot manager over a test stage's floor (the stage's static grid
// as its physics body) and run by the scheduler, with the physics step and the sound
// engine's update between frames as the game loop orders them.
TEST_F(ShotBodyTest, RockBouncesOnTheStageFloorThroughTheFrameLoop) {
    addCamera();
    mSpec = std::make_unique<sSpec>();
    mGame = std::make_unique<sAction>();
    std::unique_ptr<cBgDatabase> database = yoha::test::makeStageDatabase("Field");
    auto stage = std::make_unique<tBg>(*database);
    // 8 cells of 250 from -1000 reach to 1000, the same span as the floor quad added below.
    yoha::test::Grid grid(yoha::test::gridHeader(yoha::test::Grid::PLANE_XZ, 8, 8, 250, -1000, -1000));
    yoha::test::addOwners(grid, {yoha::test::floorQuad(0, -1000, 1000)});
    // The static body is built from the grid, so the grid has to be set first. The finished body
    // then waits until addPendingBodies puts it into the world.
    stage->setStaticGrid(&grid);
    stage->getArea()->rebuildStaticBody();
    mPhysics->addPendingBodies();
    ASSERT_EQ(bodies(), 1) << "the stage's floor is in the world";

    cShotDataPhysics data;
    data.mSize = Vec3(10, 10, 10);
    data.mRestitution = 0.9f;
    const cResourceShotElem& e = element({{"Type", "Vulcan"}, {"mLife", "-1"}, {"Flag", "FieldDisable"}},
                                         {{"mSpeed", "0"}}, {physicsBlock(data)});
    // The manager owns this shot, unlike those of the other tests, so placing it and calling
    // initialize are done here by hand. The transform comes first, so that initialize finds the
    // shot at its starting point.
    iShot* shot = mShots->createShot(&e);
    ASSERT_NE(shot, nullptr);
    shot->setTransform(Vec3(0, 200, 0), Vec3(1, 0, 0), 0.0f);
    shot->initialize();
    // The id is kept because the pointer is no longer valid once cleanUp has freed the shot; the
    // loop asks the manager by id.
    const uint32_t id = shot->getId();
    std::vector<int> heard;
    bool ended = false;
    for (int frame = 0; frame < 300 && !ended; ++frame) {
        // Impacts start their sounds while the tasks run, so the sounds are collected after that
        // and before the engine's next update. cleanUp comes before the lookup, since it takes a
        // finished shot out of the manager.
        mEngine->update();
        mTasks->updateFrame();
        stepWorld();
        for (int sound : impactSounds()) heard.push_back(sound);
        mShots->cleanUp();
        ended = mShots->findById(id) == nullptr;
    }
    EXPECT_TRUE(ended) << "the shot ends on the floor and leaves the manager";
    EXPECT_NE(std::find(heard.begin(), heard.end(), 921), heard.end()) << "its first bounce is heard";
    mPhysics->update();
    EXPECT_EQ(bodies(), 1) << "only the stage's floor is left in the world";
    // The stage lets go while the grid it points to is still alive. Its floor body then leaves the
    // world at the update that follows.
    stage.reset();
    mPhysics->update();
    EXPECT_EQ(bodies(), 0);
}

// ---- models ----------------------------------------------------------------------------

TEST_F(ShotBodyTest, ModelFollowsTheShot) {
    loadModel("Model/Shot.zkmdl");
    cShotDataDrawModel data;
    data.mPath = "Model/Shot.zkmdl";
    data.mbPathRelative = false;
    data.mTranslate = Vec3(0, 10, 0);
    data.mAddRotate = Vec3(0, 10, 0);
    const cResourceShotElem& e = element({{"Type", "Vulcan"}}, {{"mSpeed", "2"}}, {drawBlock(data)});
    iShot& shot = fire<tShotVulcan>(e, {0, 0, 0}, {1, 0, 0});
    cShotDrawModel* model = shot.getDrawModel();
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->getModel(), nullptr);
    EXPECT_EQ(model->getColorFade(), nullptr) << "no fade in the block";
    step(shot);
    // One update at full time and two at half time make three turns of 10 degrees. If the spin
    // followed the frame time, the sum would be 20 and not 30.
    mTasks->setTimeScale(0.5f);
    step(shot, 2);
    mTasks->setTimeScale(1.0f);
    EXPECT_FLOAT_EQ(model->getSpin().y, 30.0f) << "10 degrees per update whatever the frame time";
    // Row 1 is the model's up, row 2 its forward and row 3 its place. The offset of 10 is measured
    // along the model's own up, and a yaw of 30 degrees leaves a dot product of cos 30, about
    // 0.866, with the flight direction.
    const Vx::Matrix& m = model->getModel()->getMatrix();
    const Vec3 up(m.r1.x, m.r1.y, m.r1.z);
    const Vec3 placed(m.r3.x, m.r3.y, m.r3.z);
    EXPECT_NEAR(Vec3::length(placed - (shot.getPosition() + up * 10.0f)), 0.0f, 0.001f)
        << "offset along its rows";
    EXPECT_NEAR(Vec3::dot(Vec3(m.r2.x, m.r2.y, m.r2.z), shot.getForward()), std::cos(30.0f * kDegree),
                0.001f);

    // Scales: (0, 0, 0) is skipped, others scale the rows.
    for (const Vec3& scale : {Vec3(0, 0, 0), Vec3(2, 3, 4)}) {
        cShotDataDrawModel scaled;
        scaled.mPath = "Model/Shot.zkmdl";
        scaled.mbPathRelative = false;
        scaled.mScale = scale;
        const cResourceShotElem& se = element({{"Type", "Vulcan"}}, {}, {drawBlock(scaled)});
        iShot& s = fire<tShotVulcan>(se, {0, 0, 0}, {1, 0, 0});
        step(s);
        const Vx::Matrix& sm = s.getDrawModel()->getModel()->getMatrix();
        // The row lengths show the scale. Zero must leave them at 1, since scaling by it would
        // flatten the model to a point.
        const float expected = scale.x == 0.0f ? 1.0f : 2.0f;
        EXPECT_NEAR(Vec3::length(Vec3(sm.r0.x, sm.r0.y, sm.r0.z)), expected, 0.001f);
        EXPECT_NEAR(Vec3::length(Vec3(sm.r2.x, sm.r2.y, sm.r2.z)), scale.x == 0.0f ? 1.0f : 4.0f, 0.001f);
    }

    // mRandomRotate 2: a yaw of its own for each shot, the other axes still.
    cShotDataDrawModel random;
    random.mPath = "Model/Shot.zkmdl";
    random.mbPathRelative = false;
    random.mRandomRotate = 2;
    const cResourceShotElem& re = element({{"Type", "Vulcan"}}, {}, {drawBlock(random)});
    const Vec3 a = fire<tShotVulcan>(re, {0, 0, 0}, {1, 0, 0}).getDrawModel()->getSpin();
    const Vec3 b = fire<tShotVulcan>(re, {0, 0, 0}, {1, 0, 0}).getDrawModel()->getSpin();
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.z, 0.0f);
    EXPECT_GE(a.y, -180.0f);
    EXPECT_LE(a.y, 180.0f);
    EXPECT_NE(a.y, b.y);
}

TEST_F(ShotBodyTest, ColourFadeRunsToItsEnd) {
    loadModel("Model/Shot.zkmdl");
    cShotDataDrawModel data;
    data.mPath = "Model/Shot.zkmdl";
    data.mbPathRelative = false;
    data.ColorFade.mBegin.mMaterial = Vx::ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    data.ColorFade.mFadeTime = 10.0f;
    const cResourceShotElem& e = element({{"Type", "Vulcan"}, {"mLife", "100"}}, {}, {drawBlock(data)});
    iShot& shot = fire<tShotVulcan>(e, {0, 0, 0}, {1, 0, 0});
    // A fade exists here because the block's colours and time were changed; the unchanged block in
    // the test before has none.
    cModelColorFade* fade = shot.getDrawModel()->getColorFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->mbActive, 1);
    // Twelve updates go past the fade time of 10, and the life of 100 keeps the shot flying for
    // the whole of it.
    step(shot, 12);
    EXPECT_EQ(fade->mbActive, 0) << "done";
    const Vx::cModel& model = *shot.getDrawModel()->getModel();
    ASSERT_FALSE(model.mMaterials.empty());
    EXPECT_FLOAT_EQ(model.mMaterials[0].mColor[0], 1.0f);
    EXPECT_FLOAT_EQ(model.mMaterials[0].mColor[1], 0.0f);
}

TEST_F(ShotBodyTest, ModelThatDoesNotLoad) {
    cShotDataDrawModel data;
    data.mPath = "Model/Missing.zkmdl";
    data.mbPathRelative = false;
    // Restarted before the element is made and the shot fired, so the log read below covers both.
    restartLogger();
    const cResourceShotElem& e =
        element({{"Type", "Vulcan"}, {"mLife", "100"}}, {{"mSpeed", "5"}}, {drawBlock(data)});
    iShot& shot = fire<tShotVulcan>(e, {0, 0, 0}, {1, 0, 0});
    const std::string log = logSinceMark();
    const std::string line = "cShotDrawModel: Model create failed. (Model/Missing.zkmdl)";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // The second search starts one character after the first hit, so it would find a repeat of the
    // line.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "once";
    ASSERT_NE(shot.getDrawModel(), nullptr);
    EXPECT_EQ(shot.getDrawModel()->getModel(), nullptr);
    step(shot, 3);
    EXPECT_NEAR(shot.getPosition().x, 15.0f, 0.001f) << "it still flies";
    shot.draw();
    // The draw block alone is enough to register an entry, even with no model behind it. The
    // callback is run by hand, as the renderer would, to show that it copes with the null model.
    const Vx::cDrawList& list = mRenderer->getDrawList(3);
    ASSERT_EQ(list.getCount(), 1);
    list.getEntry(0).mpCallback(list.getEntry(0).mpObject);  // draws nothing, breaks nothing
}

// ---- the draw slot ---------------------------------------------------------------------

TEST_F(ShotBodyTest, DrawRegistration) {
    loadModel("Model/Shot.zkmdl");
    cShotDataDrawModel data;
    data.mPath = "Model/Shot.zkmdl";
    data.mbPathRelative = false;
    const cResourceShotElem& e = element({{"Type", "Vulcan"}, {"mLife", "100"}}, {}, {drawBlock(data)});
    iShot& shot = fire<tShotVulcan>(e, {0, 0, 0}, {1, 0, 0});
    step(shot);
    // This model notes each draw it is asked for. It replaces the loaded one after the first step,
    // and the second step gives it the shot's matrix.
    auto recording = yoha::test::makeRecordingModel();
    shot.getDrawModel()->setModel(recording);
    step(shot);
    // The team's 2 is added to the draw priority, which sits above the low 11 bits of the key. The
    // team lives on the stack, so the shot's pointer to it has to be cleared before the test ends.
    cChrTeam team(2, 0);
    shot.mpTeam = &team;
    auto entries = [&]() {
        int count = 0;
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            count += mRenderer->getDrawList(layer).getCount();
        return count;
    };

    shot.draw();
    for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) {
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        const bool expected = layer == 2 || layer == 3 || layer == 9;
        ASSERT_EQ(list.getCount(), expected ? 1 : 0) << int(layer);
        if (!expected) continue;
        const Vx::cDrawList::ENTRY_T& entry = list.getEntry(0);
        EXPECT_EQ(entry.mKey >> 11, iShot::kDrawPriority + 2u);
        EXPECT_EQ(entry.mpObject, &shot);
        // Running the callbacks stands in for the renderer. Three entries must give three draws,
        // each of a single instance.
        entry.mpCallback(entry.mpObject);
    }
    ASSERT_EQ(recording->mDraws.size(), 3u);
    EXPECT_EQ(recording->mDraws[0].mCount, 1u);
    EXPECT_EQ(recording->mDraws[0].mMatrices[0], recording->getMatrix());
    clearLists();

    // A batch for the draw type takes the shot and nothing is registered.
    mShots->getBatches()[cShotDataDraw::TYPE_MODEL] = std::make_unique<cShotDrawBatch>();
    shot.draw();
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(mShots->getBatches()[cShotDataDraw::TYPE_MODEL]->mShots, std::vector<iShot*>{&shot});
    EXPECT_EQ(mShots->getBatches()[cShotDataDraw::TYPE_MODEL]->mDrawCount, 1u);
    // With the batch left in place the shot would go on being taken by it, and the zeros checked
    // below would prove nothing about hiding.
    mShots->getBatches().clear();

    // Hidden: by the effects' hide bits, by the game process's flag.
    mEffects->mFlags = Vx::sEffect::FLAG_HIDE_B;
    shot.draw();
    EXPECT_EQ(entries(), 0);
    // The effects' bits are cleared so that the next zero can only come from the game process's
    // flag.
    mEffects->mFlags = 0;
    mSpec = std::make_unique<sSpec>();
    mGame = std::make_unique<sAction>();
    mGame->mbHideShots = 1;
    shot.draw();
    EXPECT_EQ(entries(), 0);
    mGame->mbHideShots = 0;
    // With both ways of hiding switched off the three entries return, which shows that nothing
    // else had held them back.
    shot.draw();
    EXPECT_EQ(entries(), 3);
    clearLists();
    mGame.reset();

    // A finishing shot with no time left and nothing to show at its end draws nothing; one
    // with spreads still does.
    shot.mFinish = iShot::FINISH_FINISHING;
    shot.draw();
    EXPECT_EQ(entries(), 0);
    const cResourceShotElem& spreading = element({{"Type", "Vulcan"}, {"mLife", "100"}}, {},
                                                 {drawBlock(data), yoha::test::shotBlock("Spread0")});
    iShot& parent = fire<tShotVulcan>(spreading, {0, 0, 0}, {1, 0, 0});
    // The state is set directly and finish is not called, so the draw call sees a shot that is
    // finishing but still has its model.
    parent.mFinish = iShot::FINISH_FINISHING;
    parent.draw();
    EXPECT_EQ(entries(), 3);
    clearLists();
    shot.mpTeam = nullptr;

    // A shot without a draw block has nothing to draw and takes no entries.
    iShot& bare = fire<tShotVulcan>(element({{"Type", "Vulcan"}}), {0, 0, 0}, {1, 0, 0});
    bare.draw();
    EXPECT_EQ(entries(), 0);
}

}  // namespace
