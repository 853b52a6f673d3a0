// The corridor's pots on a real Bullet world: creation, the script's push, the shatter test
// (sound, pieces, removal), the instanced draw, and a pot without a model.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioXA2.h"
#include "audio/sAudio.h"
#include "collision/PhysicsMatrix.h"
#include "framework/audio/AudioTestSupport.h"
#include "game/combat/PhysicsTestSupport.h"
#include "game/stage/StageLoadFixture.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "sound/sAudio.h"
#include "stage/tBgMiyakoRoukaA.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using Corridor = tBgMiyakoRoukaA;

// A wall turned 20 degrees off square in the way of pot 0 alone, some frames ahead of it.
const Vx::Vec3 kWallCentre(4590.0f, 1050.0f, 0.0f);
// Half extents, as Bullet's box shape takes them: the wall is 50 x 200 x 10, and with its centre
// at y 1050 it spans 950 to 1150. The turn is in radians.
const Vx::Vec3 kWallHalf(25.0f, 100.0f, 5.0f);
constexpr float kWallTurn = -0.35f;

// A box of 16 x 60 x 16 standing on its base: its bounds are what the pots take.
std::string potModelBytes() {
    // The bits of i choose the corner: bit 0 picks x, bit 1 picks y, bit 2 picks z. Corner 3 is
    // therefore (8, 60, -8). With y running from 0 to 60, the model's origin lies in its base,
    // which is why the tests look for a body centre 30 above a pot's place.
    tools::MDL_MESH_T box;
    box.name = "Pot";
    box.format = kColorFormat;
    std::vector<std::vector<float>> corners;
    for (int i = 0; i < 8; ++i) {
        corners.push_back(
            {(i & 1) ? 8.0f : -8.0f, (i & 2) ? 60.0f : 0.0f, (i & 4) ? 8.0f : -8.0f, 255, 255, 255, 255});
    }
    box.vertices = tools::packVertices(kColorFormat, corners);
    box.vertexCount = 8;
    box.flags = 4u;
    // Only the two faces at z -8 and z 8 get triangles. All eight corners are still in the
    // vertices, so the bounds come out whole.
    box.indices = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    const std::vector<uint8_t> bytes = tools::writeModel(meshModel({box}));
    return std::string(bytes.begin(), bytes.end());
}

// Holds the managers a corridor needs and steps them by hand. A test calls startCorridor(), adds
// walls or pushes, then calls frame() as often as it needs; nothing advances between those calls.
class CorridorPotsTest : public StageLoadFixture {
protected:
    void SetUp() override {
        StageLoadFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
        mPhysics = std::make_unique<::sPhysics>();
        mPhysics->rebuildWorld();
        // There is no floor in this world, so gravity would pull awake pots down. Without it their
        // motion comes from pushes and contacts alone.
        mPhysics->getWorld()->setGravity(btVector3(0.0f, 0.0f, 0.0f));
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mRenderer = std::make_unique<Vx::sRenderer>();
        mEngine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        mFront = std::make_unique<::sAudio>();
        Vx::cAudioPool& pool = mFront->getPool(0);
        // The shatter sound is addressed by its index, so the pool is filled until that index
        // exists. Only the entry with that id gets a decoder; the ones before it are fillers, told
        // apart by a name hash equal to their position.
        while (pool.getEntryCount() <= Corridor::kShatterSound) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mNameHash = static_cast<uint32_t>(pool.getEntryCount());
            const uint16_t id = pool.addEntry(std::move(entry));
            if (id == Corridor::kShatterSound) pool.setDecoder(id, std::make_unique<PcmDecoder>(1, 4800));
        }
        const std::vector<uint8_t> piece = pieceModelBytes();
        resident(std::string(Corridor::kCrashModel) + "1.zkmdl", std::string(piece.begin(), piece.end()));
        // The flag starts at 0, which gives a corridor with pots. The first test turns it on to
        // get one without.
        setFlags({"13_RoukaA_b,bool,0,1,-"});
    }
    void TearDown() override {
        // The stage goes first, while the physics world, the renderer and the audio that it works
        // with still exist.
        if (mStage) mStage->kill();
        mStage.reset();
        for (btRigidBody* wall : mWalls) {
            // A wall leaves the world before it is deleted, since the world keeps a bare pointer
            // to it. Bullet does not free the motion state or the shape with the body, and both
            // are reached through the body, so they are deleted before it.
            mPhysics->getWorld()->removeRigidBody(wall);
            delete wall->getMotionState();
            delete wall->getCollisionShape();
            delete wall;
        }
        mTasks->killAll();
        // Carries out the removals still pending from the kills above, before the manager itself
        // is destroyed.
        mPhysics->update();
        mPhysics.reset();
        mFront.reset();
        mEngine.reset();
        mTasks.reset();
        mRenderer.reset();
        mCamera.reset();
        mCameras.reset();
        StageLoadFixture::TearDown();
    }

    Corridor& startCorridor(bool withModel = true) {
        // The model has to be resident before the stage is loaded. The find() check keeps a second
        // corridor in the same test from registering it again.
        if (withModel && !mFile->find(Corridor::kPotModel)) resident(Corridor::kPotModel, potModelBytes());
        // The cast is unchecked: the class name passed here must be the one that produces a
        // Corridor. The fixture takes over ownership from the released pointer.
        mStage.reset(static_cast<Corridor*>(loaded(makeStageOfClass("MiyakoRoukaA")).release()));
        mStage->start();
        return *mStage;
    }
    // A static box turned about the vertical axis.
    void addWall(const Vx::Vec3& centre, const Vx::Vec3& half, float turn) {
        Vx::Matrix m = Vx::Matrix::fromAxisAngle(Vx::Vec3(0.0f, 1.0f, 0.0f), turn);
        // The rotation comes first and the position then goes into the fourth row, so the wall
        // turns about its own centre and not about the world's origin.
        m.r3 = Vx::Vec4(centre.x, centre.y, centre.z, 1.0f);
        auto* state = new btDefaultMotionState(Vx::toBtTransform(m));
        // Mass 0 is what makes a Bullet body static, so a pot's hit cannot move the wall.
        auto* wall = new btRigidBody(0.0f, state, new btBoxShape(btVector3(half.x, half.y, half.z)));
        mPhysics->getWorld()->addRigidBody(wall, 1, -1);  // group 1: the pots' mask takes it
        mWalls.push_back(wall);
    }
    // One frame: the step with the pots' callbacks, the stage's second update, the manager's
    // removals.
    void frame() {
        // The time passed equals the fixed step and one substep is allowed, so each call advances
        // the world by exactly one sixtieth of a second.
        mPhysics->getWorld()->stepSimulation(1.0f / 60.0f, 1, 1.0f / 60.0f);
        mPhysics->runDebris();
        // The stage looks at its pots after the step, and the manager's update comes last. A pot
        // dropped here has therefore lost its body by the end of the same frame.
        mStage->updateB();
        mPhysics->update();
    }
    // Counts whatever is in the world, walls included, and not just pots.
    int bodies() const { return mPhysics->getWorld()->getNumCollisionObjects(); }
    int shatterSounds() const {
        int n = 0;
        // Counts channels that hold the shatter sound now, not plays over time. The comparison
        // adds 0 or 1 for each channel.
        for (Vx::cAudioChannel* channel : mEngine->getChannels())
            n += channel->getSoundId() == Corridor::kShatterSound;
        return n;
    }
    size_t pieceCount() const {
        size_t n = 0;
        for (const tPhysicsObject* object : mPhysics->getObjects()) n += object->getPieceCount();
        return n;
    }
    void lookAt(const Vx::Vec3& position, const Vx::Vec3& target) {
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = position;
        mCamera->mTarget = target;
        // Comes after position and target are set, because the matrices are worked out from them.
        mCamera->updateMatrices();
        mCameras->registCamera(mCamera.get());
    }

    Vx::cRandomPool mRandom{1, 777};
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<::sPhysics> mPhysics;
    std::unique_ptr<Vx::sCamera> mCameras;
    // Owned here; the camera manager is handed only a bare pointer to it.
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sAudio> mEngine;
    std::unique_ptr<::sAudio> mFront;
    std::unique_ptr<Corridor> mStage;
    // Owning pointers, filled by addWall() and freed in TearDown().
    std::vector<btRigidBody*> mWalls;
};

TEST_F(CorridorPotsTest, SevenStillPotsUnlessTheCorridorIsDone) {
    Corridor& corridor = startCorridor();
    ASSERT_EQ(corridor.getPots().size(), 7u);
    ASSERT_NE(corridor.getPotModel(), nullptr);
    EXPECT_EQ(bodies(), 7);
    for (size_t i = 0; i < 7; ++i) {
        const Corridor::cTsubo& pot = *corridor.getPots()[i];
        SCOPED_TRACE(i);
        ASSERT_NE(pot.mpBody, nullptr);
        // Bullet leaves a body in this state out of the simulation until something changes the
        // state, which the push does.
        EXPECT_EQ(pot.mpBody->getActivationState(), DISABLE_SIMULATION);
        EXPECT_EQ(pot.mpBody->getInvMass(), 1.0f / 50.0f);
        EXPECT_EQ(pot.mpBody->getBroadphaseProxy()->m_collisionFilterGroup, 2);
        // Mask 3 is 1 | 2, so pots meet group 1, where the walls are, and group 2, their own.
        // Bullet wants both sides to agree, and the wall's mask of -1 accepts group 2.
        EXPECT_EQ(pot.mpBody->getBroadphaseProxy()->m_collisionFilterMask, 3);
        const Vx::Vec3 place = Corridor::kPotPlaces[i];
        EXPECT_EQ(pot.mMatrix.getTranslation(), place);
        // The body sits at the box's centre above the place; the bounds hold the box.
        const btVector3& centre = pot.mpBody->getWorldTransform().getOrigin();
        EXPECT_NEAR(centre.y(), place.y + 30.0f, 1e-3f);
        EXPECT_NEAR(centre.x(), place.x, 1e-3f);
        EXPECT_NEAR(pot.mBounds.mMin.y, place.y, 1e-3f);
        EXPECT_NEAR(pot.mBounds.mMax.y, place.y + 60.0f, 1e-3f);
    }
    // Pots stand still in a stepping world.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(corridor.getPots()[3]->mMatrix.getTranslation(), Corridor::kPotPlaces[3]);
    EXPECT_EQ(corridor.callCallback(0, nullptr), true) << "no data: logged, nothing pushed";

    corridor.kill();
    // kill() alone is not enough for the count below; the bodies leave the world in the manager's
    // update.
    mPhysics->update();
    EXPECT_EQ(bodies(), 0);
    mStage.reset();

    // Set before the second corridor starts, since the flag decides there whether pots are made at
    // all.
    mSpec->getEvent()->setFlagByName("13_RoukaA_b", true);
    Corridor& done = startCorridor();
    EXPECT_TRUE(done.getPots().empty());
    EXPECT_EQ(done.getPotModel(), nullptr);
    EXPECT_EQ(bodies(), 0);
    // Real data this time, so the call gets past the null case and reaches the empty list of pots.
    const uint32_t data[2] = {0, 0};
    EXPECT_TRUE(done.callCallback(0, const_cast<uint32_t*>(data))) << "the push finds no pot";
}

TEST_F(CorridorPotsTest, APushAddsVelocityThroughFactorAndMassAndWakesTheBody) {
    Corridor& corridor = startCorridor();
    btRigidBody& body = *corridor.getPots()[0]->mpBody;
    // Halving the z factor of pot 0 alone shows that the push respects it; pot 6 keeps its factor
    // and serves as the comparison.
    body.setLinearFactor(btVector3(1.0f, 1.0f, 0.5f));
    body.setLinearVelocity(btVector3(3.0f, 0.0f, 4.0f));
    float strength = 500.0f;
    uint32_t data[2] = {99, 0};
    // The strength travels as the raw bits of a float in the second word. The 99 in the first word
    // does not keep the push from reaching the pots.
    std::memcpy(&data[1], &strength, sizeof(strength));
    ASSERT_TRUE(corridor.callCallback(0, data));
    // 4 - 500 x 1 (the frame step) x 0.5 / 50 = -1 on z; x and y as they were.
    EXPECT_FLOAT_EQ(body.getLinearVelocity().z(), -1.0f);
    EXPECT_FLOAT_EQ(body.getLinearVelocity().x(), 3.0f);
    EXPECT_EQ(body.getActivationState(), ACTIVE_TAG);
    const btRigidBody& other = *corridor.getPots()[6]->mpBody;
    // From rest with a full factor: 0 - 500 x 1 x 1 / 50 = -10.
    EXPECT_FLOAT_EQ(other.getLinearVelocity().z(), -10.0f);
    EXPECT_EQ(other.getActivationState(), ACTIVE_TAG);
}

TEST_F(CorridorPotsTest, AFastStraightSlideStaysWholeAndAHardTurningHitShatters) {
    Corridor& corridor = startCorridor();
    // Pot 0 meets a wall turned 45 degrees on its way; the others slide on.
    addWall(kWallCentre, kWallHalf, kWallTurn);
    // Taken now because the pot will be gone later. The pointer is only compared afterwards, never
    // followed.
    const btRigidBody* const first = corridor.getPots()[0]->mpBody;
    const uint32_t firstId = corridor.getPots()[0]->mBodyId;
    corridor.pushPots(60000.0f);  // 1200 a second: 20 a frame
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(corridor.getPots().size(), 7u);
    for (const auto& pot : corridor.getPots()) {
        // Speed is measured per frame: 60000 / 50 = 1200 a second, over 60 frames a second gives
        // 20.
        EXPECT_NEAR(pot->mSpeed, 20.0f, 0.5f);
        EXPECT_LT(pot->mTurn, 0.01f) << "straight: no turn";
    }

    int frames = 0;
    // Stops at the first frame that loses a pot, so the checks below see the state right after the
    // shatter. The limit of 30 ends the loop if nothing breaks.
    while (corridor.getPots().size() == 7 && frames < 30) {
        frame();
        ++frames;
    }
    ASSERT_EQ(corridor.getPots().size(), 6u) << "after " << frames << " frames";
    for (const auto& pot : corridor.getPots()) EXPECT_NE(pot->mpBody, first);
    EXPECT_EQ(shatterSounds(), 1);
    EXPECT_GE(pieceCount(), 6u);
    EXPECT_LE(pieceCount(), 12u);
    // The body went at the manager's update that followed.
    bool found = false;
    for (int i = 0; i < mPhysics->getWorld()->getNumCollisionObjects(); ++i) {
        // Searches by id and not by address, since a freed body's address may be used again by a
        // new one.
        found |= Vx::sPhysics::getBodyId(*mPhysics->getWorld()->getCollisionObjectArray()[i]) == firstId;
    }
    EXPECT_FALSE(found);

    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(corridor.getPots().size(), 6u) << "the others slide on unbroken";
}

TEST_F(CorridorPotsTest, PotsInViewAreDrawnOnceInstancedPerList) {
    Corridor& corridor = startCorridor();
    auto recording = makeRecordingModel();
    // Swapped in after the start, so the pots already have their bounds from the box model. The
    // recording model keeps the count and matrices of each draw.
    corridor.setPotModel(recording);
    // Picks out the entries this corridor queued on one layer, so entries of other objects cannot
    // disturb the counts.
    const auto ours = [&](uint8_t layer) {
        std::vector<Vx::cDrawList::ENTRY_T> entries;
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        for (uint16_t i = 0; i < list.getCount(); ++i) {
            if (list.getEntry(i).mpObject == &corridor) entries.push_back(list.getEntry(i));
        }
        return entries;
    };
    const auto clearLists = [&] {
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            mRenderer->getDrawList(layer).clear();
    };

    lookAt(Vx::Vec3(4720.0f, 1050.0f, -800.0f), Vx::Vec3(4720.0f, 1050.0f, 230.0f));
    corridor.draw();
    EXPECT_EQ(corridor.getVisibleCount(), 7u);
    for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) {
        const auto entries = ours(layer);
        const bool drawn = layer == 2 || layer == 3 || layer == 9;
        ASSERT_EQ(entries.size(), drawn ? 1u : 0u) << int(layer);
        if (!drawn) continue;
        // The priority is the part of the key above kCapacity; the division drops the remainder
        // below it.
        EXPECT_EQ(entries[0].mKey / Vx::cDrawList::kCapacity, Corridor::kDrawPriority);
        EXPECT_EQ(entries[0].mCameraMask, 1u);
        // draw() only queues entries. The model is drawn when the callback runs, so three layers
        // give three recorded draws.
        entries[0].mpCallback(entries[0].mpObject);
    }
    ASSERT_EQ(recording->mDraws.size(), 3u);
    EXPECT_EQ(recording->mDraws[0].mCount, 7u);
    EXPECT_EQ(recording->mDraws[0].mMatrices[4].getTranslation(), Corridor::kPotPlaces[4]);

    // Looking away: nothing in view, no entry.
    clearLists();
    // Same position, but the target is now on the negative z side, which puts the pots behind the
    // camera.
    lookAt(Vx::Vec3(4720.0f, 1050.0f, -800.0f), Vx::Vec3(4720.0f, 1050.0f, -2000.0f));
    corridor.draw();
    EXPECT_EQ(corridor.getVisibleCount(), 0u);
    for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) EXPECT_TRUE(ours(layer).empty());
}

TEST_F(CorridorPotsTest, PotsWithoutAModelStillSimulate) {
    Corridor& corridor = startCorridor(false);
    EXPECT_EQ(corridor.getPotModel(), nullptr);
    ASSERT_EQ(corridor.getPots().size(), 7u);
    corridor.pushPots(6000.0f);
    for (int i = 0; i < 10; ++i) frame();
    // 6000 / 50 is 120 a second, or 2 a frame, so ten frames carry a pot about 20 along negative
    // z. Asking for more than 10 leaves room for rounding.
    EXPECT_LT(corridor.getPots()[2]->mMatrix.getTranslation().z, 210.0f - 10.0f);
    lookAt(Vx::Vec3(4720.0f, 1050.0f, -800.0f), Vx::Vec3(4720.0f, 1050.0f, 230.0f));
    corridor.draw();
    // Visibility is worked out even without a model, so the callbacks below run with seven pots in
    // view and nothing to draw.
    EXPECT_EQ(corridor.getVisibleCount(), 7u);
    for (uint8_t layer : {2, 3, 9}) {
        const Vx::cDrawList& list = mRenderer->getDrawList(layer);
        for (uint16_t i = 0; i < list.getCount(); ++i) {
            if (list.getEntry(i).mpObject == &corridor)
                list.getEntry(i).mpCallback(&corridor);  // draws nothing
        }
    }
}

TEST_F(CorridorPotsTest, SixHundredFramesWithOneShatteredEndWithNoBodyLeft) {
    Corridor& corridor = startCorridor();
    addWall(kWallCentre, kWallHalf, kWallTurn);
    corridor.pushPots(60000.0f);
    // Ten seconds of simulation, long enough to show that neither a second pot nor a second sound
    // follows the first shatter.
    for (int i = 0; i < 600; ++i) frame();
    EXPECT_EQ(corridor.getPots().size(), 6u);
    EXPECT_EQ(shatterSounds(), 1);
    // The stage is killed here and again in TearDown(), so kill() has to bear a second call.
    corridor.kill();
    // Takes out what the stage's own kill does not cover, such as pieces left by the shattered
    // pot. The wall was added straight to the world, so it stays until TearDown().
    mPhysics->killObjects();
    mPhysics->update();
    EXPECT_EQ(bodies(), 1) << "the wall alone";
}

}  // namespace
}  // namespace yoha::test
