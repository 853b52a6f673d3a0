/*
 * Checks how a physics object finds its models, spawns pieces as Bullet rigid bodies, and then
 * ages, fades, removes and draws them. A test gets an object by name, passes a spawn request to
 * createRigidbody and reads the pieces, their bodies and the physics lists. The order of calls
 * matters: updateA deletes pieces that are done, a world step refills the matrix lists that draw
 * uses, and the physics update takes queued bodies out of the world. Derived fixtures add a camera
 * or a renderer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "flow/sAction.h"
#include "game/combat/PhysicsTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "system/Hash.h"
#include "system/sPause.h"

namespace {

using Piece = tPhysicsObject::PIECE_T;
using Spawn = tPhysicsObject::SPAWN_T;
using Vx::Vec3;
using yoha::test::contains;

// Serves as a marker in a spawn request: in mScatterBox.x it selects scattering by radius, and in
// the fourth component of the matrix's last row it asks for random turns.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

Vec3 origin(const Piece& piece) {
    const btVector3& o = piece.mpBody->getWorldTransform().getOrigin();
    return {o.x(), o.y(), o.z()};
}

class PhysicsObject : public yoha::test::PhysicsFixture {};

TEST_F(PhysicsObject, NumberedSeriesGivesOneModelPerFileAndPiecesAlternate) {
    tPhysicsObject* rock = this->rock();
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->mModels.size(), 2u);
    EXPECT_EQ(rock->getName(), "Model/Rock");
    EXPECT_EQ(rock->getNameHash(), Vx::hashString("Model/Rock"));
    mTasks->applyAdds();
    ASSERT_EQ(mTasks->getList(tPhysicsObject::kTaskList).size(), 1u);
    EXPECT_EQ(mTasks->getList(tPhysicsObject::kTaskList)[0], rock);

    std::vector<Piece*> out;
    Piece::createRigidbody(rock, still(0, 0, 0, 5), &out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(rock->getPieceCount(), 5u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i]->mModelIndex, i % 2) << i;
        EXPECT_EQ(out[i]->mpOwner, rock);
        EXPECT_EQ(out[i]->mBodyId, Vx::sPhysics::getBodyId(*out[i]->mpBody));
    }
    EXPECT_EQ(bodyCount(), 5);
    EXPECT_EQ(mPhysics->getDebris().size(), 5u);
}

// Stone1 is loaded as well, but the leading slash limits the object to the one named file, hence
// one model. The repeated request must return the same pointer and leave a single entry in the
// list.
TEST_F(PhysicsObject, SlashNameTakesThatFileAndASecondRequestFindsTheObject) {
    loadModel("Model/Stone.zkmdl");
    loadModel("Model/Stone1.zkmdl");
    tPhysicsObject* stone = mPhysics->findOrCreateObject("/Model/Stone.zkmdl");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->mModels.size(), 1u);
    EXPECT_EQ(mPhysics->findOrCreateObject("/Model/Stone.zkmdl"), stone);
    EXPECT_EQ(mPhysics->getObjects().size(), 1u);
}

TEST_F(PhysicsObject, UnknownNameLogsAndGivesNoObject) {
    mark();
    EXPECT_EQ(mPhysics->findOrCreateObject("Model/Nothing"), nullptr);
    EXPECT_EQ(mPhysics->findOrCreateObject("/Model/Nothing.zkmdl"), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "tPhysicsObject::create: Model not found (Model/Nothing)"))
        << logSinceMark();
    EXPECT_TRUE(mPhysics->getObjects().empty());
}

TEST_F(PhysicsObject, DyingObjectIsPassedOverAndUnlistedByTheUpdate) {
    tPhysicsObject* first = rock();
    Piece::createRigidbody(first, still(0, 0, 0, 3));
    // kill empties the pieces and models at once, but the object stays listed as dying until the
    // physics update. The lookup in between must therefore skip it and build a second object under
    // the same name.
    first->kill();
    EXPECT_EQ(first->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(first->getPieceCount(), 0u);
    EXPECT_TRUE(first->mModels.empty());

    tPhysicsObject* second = mPhysics->findOrCreateObject("Model/Rock");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    mPhysics->update();
    ASSERT_EQ(mPhysics->getObjects().size(), 1u);
    EXPECT_EQ(mPhysics->getObjects()[0], second);
    // The killed pieces' bodies and callbacks are gone with the update.
    EXPECT_EQ(bodyCount(), 0);
    EXPECT_TRUE(mPhysics->getDebris().empty());
}

TEST_F(PhysicsObject, CountScaleAndBody) {
    tPhysicsObject* rock = this->rock();
    Spawn none = still(0, 0, 0, 0);
    Piece::createRigidbody(rock, none);
    EXPECT_EQ(rock->getPieceCount(), 0u);

    // A range narrower than 0.00001 takes its minimum.
    Spawn narrow = still(0, 0, 0);
    narrow.mHalfExtents = {1.0f, 2.0f, 3.0f};
    narrow.mMass = 4.0f;
    narrow.mScale.set(2.0f, 2.000009f);
    Piece* piece = spawnOne(rock, narrow);
    EXPECT_EQ(piece->mScale, 2.0f);
    // The radius is sqrt(3) times the half extent 3, about 5.196, which is the half diagonal of a
    // cube that size. The scale of 2 is not in it.
    EXPECT_FLOAT_EQ(piece->mRadius, std::sqrt(3.0f) * 3.0f);
    // Mass 4 times scale 2 gives 8: the mass grows linearly with the scale, not with its cube,
    // which would give 32.
    EXPECT_FLOAT_EQ(piece->mpBody->getInvMass(), 1.0f / 8.0f);
    const auto* shape = static_cast<const btBoxShape*>(piece->mpBody->getCollisionShape());
    const btVector3 half = shape->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(half.x(), 2.0f);
    EXPECT_FLOAT_EQ(half.z(), 6.0f);
    EXPECT_EQ(piece->mpBody->getBroadphaseHandle()->m_collisionFilterGroup, tPhysicsObject::kPieceGroup);
    EXPECT_EQ(piece->mpBody->getBroadphaseHandle()->m_collisionFilterMask, tPhysicsObject::kPieceMask);

    Spawn wide = still(0, 0, 0, 20);
    wide.mScale.set(0.5f, 1.5f);
    std::vector<Piece*> out;
    Piece::createRigidbody(rock, wide, &out);
    // Both start beyond the opposite end of the range, so the first piece replaces them. Low
    // staying under high proves that the pieces draw their scales separately instead of sharing
    // one.
    float low = 2.0f, high = 0.0f;
    for (const Piece* p : out) {
        low = std::min(low, p->mScale);
        high = std::max(high, p->mScale);
    }
    EXPECT_GE(low, 0.5f);
    EXPECT_LE(high, 1.5f);
    EXPECT_LT(low, high);
}

TEST_F(PhysicsObject, ScatterOnTheSphereOrInTheBox) {
    tPhysicsObject* rock = this->rock();
    Spawn sphere = still(100, 200, 300, 16);
    // With x not a number the box is ignored and the radius decides. Its minimum and maximum are
    // both 50, so the distance is fixed and just the direction is random.
    sphere.mScatterBox = {kNaN, 0.0f, 0.0f};
    sphere.mScatterRadius.set(50.0f, 50.0f);
    std::vector<Piece*> out;
    Piece::createRigidbody(rock, sphere, &out);
    bool offAxis = false;
    for (const Piece* p : out) {
        const Vec3 d = origin(*p) - Vec3(100, 200, 300);
        EXPECT_NEAR(d.length(), 50.0f, 0.01f);
        offAxis |= std::fabs(d.y) > 1.0f && std::fabs(d.z) > 1.0f;
    }
    EXPECT_TRUE(offAxis);

    Spawn box = still(100, 200, 300, 16);
    box.mScatterBox = {10.0f, 0.0f, 0.0f};
    // The radius stays set to show that the box wins once its x is a number. Zero extents in y and
    // z must leave those coordinates exactly at the centre.
    box.mScatterRadius.set(50.0f, 50.0f);
    out.clear();
    Piece::createRigidbody(rock, box, &out);
    for (const Piece* p : out) {
        const Vec3 d = origin(*p) - Vec3(100, 200, 300);
        EXPECT_LE(std::fabs(d.x), 10.0f);
        EXPECT_EQ(d.y, 0.0f);
        EXPECT_EQ(d.z, 0.0f);
    }
}

TEST_F(PhysicsObject, NaNFourthComponentTurnsEachPieceAtRandom) {
    tPhysicsObject* rock = this->rock();
    Spawn turned = still(0, 0, 0, 4);
    turned.mMatrix = Vx::Matrix::fromEulerDegrees({0.0f, 90.0f, 0.0f});
    std::vector<Piece*> out;
    Piece::createRigidbody(rock, turned, &out);
    const Vx::Matrix expected = Vx::toMatrix(out[0]->mpBody->getWorldTransform());
    EXPECT_NEAR(expected.r0.z, turned.mMatrix.r0.z, 1e-6f);
    for (const Piece* p : out) EXPECT_EQ(Vx::toMatrix(p->mpBody->getWorldTransform()), expected);

    turned.mMatrix.r3.w = kNaN;
    out.clear();
    Piece::createRigidbody(rock, turned, &out);
    const btMatrix3x3 a = out[0]->mpBody->getWorldTransform().getBasis();
    const btMatrix3x3 b = out[1]->mpBody->getWorldTransform().getBasis();
    EXPECT_NE(a[0], b[0]);
    for (const Piece* p : out) {
        const btMatrix3x3 m = p->mpBody->getWorldTransform().getBasis();
        // A determinant of 1 shows a rotation without scaling or mirroring. The origin check makes
        // sure the NaN marker does not reach the position.
        EXPECT_NEAR(m.determinant(), 1.0f, 1e-4f);
        EXPECT_EQ(p->mpBody->getWorldTransform().getOrigin(), btVector3(0, 0, 0));
    }
}

TEST_F(PhysicsObject, ImpulseKicksAndFromAge15PiecesMeetEachOther) {
    tPhysicsObject* rock = this->rock();
    Spawn kicked = still(0, 0, 0);
    kicked.mImpulse.set(100.0f, 100.0f);
    kicked.mSpin.set(2.0f, 2.0f);
    kicked.mMass = 2.0f;
    Piece* piece = spawnOne(rock, kicked);
    // The impulse over the mass; the spin turns it.
    EXPECT_NEAR(piece->mpBody->getLinearVelocity().length(), 50.0f, 1e-3f);
    EXPECT_GT(piece->mpBody->getAngularVelocity().length(), 0.0f);

    // The proxy is fetched once and read after both updates, so the mask has to change in place;
    // removing the body from the world and adding it again would destroy this proxy.
    btBroadphaseProxy* proxy = piece->mpBody->getBroadphaseHandle();
    // Age 14 plus a step of 0.5 stays below 15 and keeps mask 3. Starting from 15, the update adds
    // bit 8, making 11, and leaves the age at 15.5.
    piece->mAge = 14.0f;
    ASSERT_TRUE(piece->update(0.5f));
    EXPECT_EQ(proxy->m_collisionFilterMask, 3);
    piece->mAge = 15.0f;
    ASSERT_TRUE(piece->update(0.5f));
    EXPECT_EQ(proxy->m_collisionFilterMask, 3 | 8);
    EXPECT_EQ(piece->mAge, 15.5f);
}

// ---- fading and removal -----------------------------------------------------------------

class PhysicsObjectView : public PhysicsObject {
protected:
    void SetUp() override {
        PhysicsObject::SetUp();
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = {0.0f, 0.0f, -500.0f};
        mCamera->mTarget = {0.0f, 0.0f, 0.0f};
        mCamera->updateMatrices();
        mRock = rock();
    }
    void TearDown() override {
        mCamera.reset();
        mCameras.reset();
        PhysicsObject::TearDown();
    }

    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    tPhysicsObject* mRock = nullptr;
};

// The rules use the age as it stood before the step, and the step is added afterwards: age 120
// still gives alpha 1, and 599 is kept although it ends at 600. A piece goes when it has faded
// out, when it is out of view after being seen or after the fade start, or when it is still unseen
// and outside at age 600.
TEST_F(PhysicsObjectView, FadeAndRemovalTable) {
    const Vec3 inside{0, 0, 0};
    const Vec3 left{-5000, 0, 0};
    const Vec3 above{0, 5000, 0};
    struct Case {
        const char* name;
        Vec3 position;
        uint16_t fadeStart;
        uint8_t fadeDuration;
        uint8_t flat;
        uint8_t seen;
        float age;
        bool kept;
        // Checked for removed pieces too, as it tells the reasons apart: a fade leaves 0, while
        // leaving the view without a fade leaves 1.
        float alpha;
    };
    // With start 120 and duration 60, age 150 gives 1 - 30 / 60 = 0.5, and age 180 gives 0, which
    // removes the piece. A start of 0 switches fading off.
    const Case cases[] = {
        {"before the fade", inside, 120, 60, 0, 1, 100, true, 1.0f},
        {"at the fade start", inside, 120, 60, 0, 1, 120, true, 1.0f},
        {"half way", inside, 120, 60, 0, 1, 150, true, 0.5f},
        {"faded out", inside, 120, 60, 0, 1, 180, false, 0.0f},
        {"outside after the start", left, 120, 60, 0, 0, 121, false, 0.0f},
        {"outside before the start", left, 120, 60, 0, 0, 119, true, 1.0f},
        {"no fade duration", inside, 120, 0, 0, 1, 121, false, 0.0f},
        {"no fade start", inside, 0, 60, 0, 1, 5000, true, 1.0f},
        {"never seen, young", left, 0, 0, 0, 0, 599, true, 1.0f},
        {"never seen, old", left, 0, 0, 0, 0, 600, false, 1.0f},
        {"old but inside", inside, 0, 0, 0, 0, 700, true, 1.0f},
        {"seen, then left", left, 0, 0, 0, 1, 10, false, 1.0f},
        {"flat, beside the view", left, 0, 0, 1, 1, 10, true, 1.0f},
        {"flat, above the view", above, 0, 0, 1, 1, 10, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Piece* piece = spawnOne(mRock, still(c.position.x, c.position.y, c.position.z));
        piece->mFadeStart = c.fadeStart;
        piece->mFadeDuration = c.fadeDuration;
        piece->mbFlat = c.flat;
        piece->mbSeen = c.seen;
        piece->mAge = c.age;
        const uint32_t id = piece->mBodyId;
        EXPECT_EQ(piece->update(1.0f), c.kept);
        EXPECT_FLOAT_EQ(piece->mAlpha, c.alpha);
        if (c.kept) {
            EXPECT_EQ(piece->mAge, c.age + 1.0f);
            EXPECT_EQ(piece->mBodyId, id);
        } else {
            // The piece itself still exists after update returns false; it has merely let go of
            // its body. Deleting it is left to the object's updateA.
            EXPECT_EQ(piece->mBodyId, 0u);
            EXPECT_EQ(piece->mpBody, nullptr);
        }
    }
}

TEST_F(PhysicsObjectView, UpdateDeletesRemovedPiecesAndTheWorldLetsTheirBodiesGo) {
    Piece::createRigidbody(mRock, still(0, 0, 0, 2));
    Piece::createRigidbody(mRock, still(-5000, 0, 0, 3));
    for (Piece* p : mRock->getPieces()) p->mbSeen = 1;
    mRock->updateA();
    EXPECT_EQ(mRock->getPieceCount(), 2u);
    // The three pieces are deleted but their bodies are still in the world, since removal is
    // queued until the physics update, which takes the count from 5 to 2.
    EXPECT_EQ(bodyCount(), 5);
    step();
    mPhysics->update();
    EXPECT_EQ(bodyCount(), 2);
    EXPECT_EQ(mPhysics->getDebris().size(), 2u);
}

TEST_F(PhysicsObject, WithoutACameraAPieceIsInsideTheView) {
    tPhysicsObject* rock = this->rock();
    Piece* piece = spawnOne(rock, still(-1e6f, 0, 0));
    // Age 700 would remove an unseen piece outside the view, so surviving here proves that having
    // no camera counts as being in view.
    piece->mAge = 700.0f;
    EXPECT_TRUE(piece->update(1.0f));
    EXPECT_EQ(piece->mbOutside, 0);
    EXPECT_EQ(piece->mbSeen, 1);
}

// ---- drawing ----------------------------------------------------------------------------

class PhysicsObjectDraw : public PhysicsObject {
protected:
    Vx::sRenderer mRenderer;
};

TEST_F(PhysicsObjectDraw, OpaquePiecesDrawInstancedAndFadingOnesOneByOne) {
    tPhysicsObject* rock = this->rock();
    auto models = record(rock);
    std::vector<Piece*> out;
    Spawn request = still(0, 0, 0, 5);
    request.mScale.set(2.0f, 2.0f);
    Piece::createRigidbody(rock, request, &out);
    out[2]->mAlpha = 0.5f;  // model 0, fading
    for (Piece* p : out) p->mbOutside = 0;
    // The step fills the matrix lists: model 0 receives pieces 0 and 4 but not the fading piece 2,
    // and model 1 receives 1 and 3.
    step();
    // Model 0 has pieces 0, 2 and 4, model 1 pieces 1 and 3.
    ASSERT_EQ(rock->mModels[0].mMatrices.size(), 2u);
    ASSERT_EQ(rock->mModels[1].mMatrices.size(), 2u);
    // The body's frame, scaled.
    const Vx::Matrix body = Vx::toMatrix(out[0]->mpBody->getWorldTransform());
    EXPECT_EQ(rock->mModels[0].mMatrices[0].r1.y, body.r1.y * 2.0f);
    EXPECT_EQ(rock->mModels[0].mMatrices[0].r3, body.r3);

    rock->draw();
    // Three layers get one entry, the others none. The count is asserted before the entry is read,
    // and the callback is then run by hand, which produces the recorded draws.
    for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer) {
        const Vx::cDrawList& list = mRenderer.getDrawList(layer);
        const bool expected = layer == 2 || layer == 3 || layer == 9;
        ASSERT_EQ(list.getCount(), expected ? 1 : 0) << int(layer);
        if (!expected) continue;
        const Vx::cDrawList::ENTRY_T& entry = list.getEntry(0);
        EXPECT_EQ(entry.mKey >> 11, tPhysicsObject::kDrawPriority);
        EXPECT_EQ(entry.mpObject, rock);
        EXPECT_EQ(entry.mCameraMask, 1u);
        entry.mpCallback(entry.mpObject);
    }
    // Per layer: model 0 instanced, then the fading piece alone.
    ASSERT_EQ(models[0]->mDraws.size(), 6u);
    ASSERT_EQ(models[1]->mDraws.size(), 3u);
    // Here layer numbers the three drawn layers in order, not the renderer's own indexes. Model 0
    // recorded two draws per layer, so its instanced draw sits at layer * 2 and the fading one
    // right after.
    for (int layer = 0; layer < 3; ++layer) {
        const auto& instanced = models[0]->mDraws[layer * 2];
        EXPECT_EQ(instanced.mCount, 2u);
        EXPECT_EQ(instanced.mColorScale, Vec3(1, 1, 1));
        const auto& fading = models[0]->mDraws[layer * 2 + 1];
        EXPECT_EQ(fading.mCount, 1u);
        EXPECT_EQ(fading.mColorScale, Vec3(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(fading.mMatrices[0], out[2]->mMatrix);
        EXPECT_EQ(models[1]->mDraws[layer].mCount, 2u);
    }
    // The alpha goes in through the model's colour scale, which has to be back at 1 afterwards or
    // later draws of that model would be dimmed too.
    EXPECT_EQ(models[0]->mColorScale, Vec3(1, 1, 1));
}

// updateA clears the lists when the next step will refill them. While the world is paused or its
// clock stopped they must stay, otherwise the object would have nothing to draw.
TEST_F(PhysicsObjectDraw, MatrixListsAreKeptWhileTheWorldStandsStill) {
    Vx::sPause pause;
    tPhysicsObject* rock = this->rock();
    Piece::createRigidbody(rock, still(0, 0, 0, 2));
    struct Case {
        const char* name;
        uint32_t pauseFlags;
        float stepTime;
        bool kept;
    };
    const Case cases[] = {
        {"running", 0, 1.0f, false},
        {"paused", Vx::sPause::FLAG_PAUSED, 1.0f, true},
        {"paused but stepping a frame", Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP, 1.0f, false},
        {"stopped clock", 0, 0.000009f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pause.setFlags(c.pauseFlags);
        mPhysics->mTimeScale = c.stepTime;
        for (Piece* p : rock->getPieces()) p->mbOutside = 0;
        step();
        ASSERT_EQ(rock->mModels[0].mMatrices.size(), 1u);
        rock->updateA();
        EXPECT_EQ(rock->mModels[0].mMatrices.size(), c.kept ? 1u : 0u);
        // A kept list would still hold its matrix when the next case steps, giving 2 instead of 1.
        for (auto& model : rock->mModels) model.mMatrices.clear();
    }
}

TEST_F(PhysicsObject, DeltaTimeTakesTheGameClock) {
    tPhysicsObject* rock = this->rock();
    EXPECT_EQ(rock->getDeltaTime(), 1.0f);
    sAction game;
    // A negative stop time means no hit stop; 10 freezes the object and 40 lets it run at a tenth.
    const struct {
        float stopTime;
        float factor;
    } cases[] = {{-1.0f, 1.0f}, {10.0f, 0.0f}, {40.0f, 0.1f}};
    for (const auto& c : cases) {
        game.mTime.mStopTime = c.stopTime;
        EXPECT_FLOAT_EQ(rock->getDeltaTime(), c.factor) << c.stopTime;
        EXPECT_EQ(rock->getDeltaTime(), hitStop_getTimeScale(game.mTime));
    }
    // Hit stop scale 0.5 times task time scale 2 gives 1. Either factor alone would give 0.5 or 2,
    // so the result shows that both are applied.
    game.mTime.mStopTime = -1.0f;
    game.mTime.mHitStopScale = 0.5f;
    mTasks->setTimeScale(2.0f);
    EXPECT_FLOAT_EQ(rock->getDeltaTime(), 1.0f);
}

}  // namespace
