/*
 * Exercises iShot from creation to release: owner records, placement and aiming, initialize with
 * its sounds, effects and script, the frame time factor, the follow effect's element callback and
 * the ways a shot ends. ShotFixture builds the managers, which shots reach without being handed
 * them. A test describes shots as text, load parses them, make wraps one element in a TestShot,
 * and setTransform comes before initialize wherever position matters, because the collision
 * segments are derived from the matrix. A local sAction is created just where game state counts,
 * since its presence alone changes the clock and the random generator that shots use.
 */
#include "combat/iShot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioXA2.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/cCollisionObb.h"
#include "collision/sCollision.h"
#include "combat/sShot.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "file/GameReadCallbacks.h"
#include "flow/sAction.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/effect/EffectTestSupport.h"
#include "framework/file/FileTestSupport.h"
#include "game/combat/ShotTestSupport.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

using Vx::Vec3;
using yoha::test::makeShot;
using yoha::test::shotBlock;
using yoha::test::ShotKeys;
using yoha::tools::writeShotFile;

// Absolute tolerance per component. It absorbs the rounding of normalising, projecting and
// rotating at the coordinate sizes used here, which stay around 100 or less.
constexpr float kEps = 1e-4f;

void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// Reads the third matrix row, since with row vectors a local offset of (0, 0, 1) is carried along
// r2. This is why a collision offset on z ends up ahead of the shot in later tests.
Vec3 forwardOf(const iShot& shot) {
    return {shot.mMatrix.r2.x, shot.mMatrix.r2.y, shot.mMatrix.r2.z};
}

// v turned by the quaternion's matrix (rows for row vectors).
Vec3 turn(const Vec3& v, const Vec3& axis, float degrees) {
    // fromAxisAngle takes radians, so the degrees are scaled by pi / 180.
    const Vx::Matrix m =
        Vx::Quaternion::toMatrix(Vx::Quaternion::fromAxisAngle(axis, degrees * 0.017453292f));
    // Row vector times the upper 3x3 part, with no translation, because a direction is turned and
    // not a point. For v = (1, 0, 0) the result is simply r0.
    return {v.x * m.r0.x + v.y * m.r1.x + v.z * m.r2.x, v.x * m.r0.y + v.y * m.r1.y + v.z * m.r2.y,
            v.x * m.r0.z + v.y * m.r1.z + v.z * m.r2.z};
}

// Gives iShot a concrete type number so it can be instantiated. The number is 0 even for shots
// whose Basic block says Missile, so the missile results checked below come from the shot's data
// and not from this override.
class TestShot : public iShot {
public:
    using iShot::iShot;
    uint8_t getType() const override { return 0; }
};

struct TestCharacter : tCharacter {};

// A stage-side world for shots: a working folder with a logger and the file manager, a
// scheduler without job threads, the side-view collision plane with a camera on -z looking at
// the origin, the shot manager, both effect managers without GPU objects, and the sound engine
// on the null output with the game's pool 0 holding: 0 a plain sound (hash 101), 1 a looping
// one (hash 102), 2 a plain one (hash 103).
class ShotFixture : public yoha::test::FileFixture {
protected:
    // Resource id of the ring effect. The tests paste it into shot keys as decimal text, so 0x5000
    // appears there as "20480,101,0". The id after it holds the slash trail.
    static constexpr uint32_t kRingEffect = 0x5000;

    void SetUp() override {
        FileFixture::SetUp();
        // The setup structure is global to the process, so its old value is kept here and put back
        // in TearDown for the tests that follow.
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mTasks = std::make_unique<Vx::sTask>(1);
        mCollision = std::make_unique<Vx::sCollision>();
        // Normal (0, 0, -1) with distance 0 is the plane z = 0. With the eye at z = -10, a point
        // already on that plane projects onto itself, which lets most tests use z = 0 and ignore
        // projection.
        mCollision->mPlane = Vx::Vec4(0, 0, -1, 0);
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0, 0, -10);
        mCamera->mTarget = Vec3(0, 0, 0);
        // Position and target are plain fields, so the matrices must be rebuilt after setting
        // them. Projection, angle offsets and the off-screen check all depend on this camera.
        mCamera->updateMatrices();
        mShots = std::make_unique<sShot>();
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGameEffect = std::make_unique<::sEffect>();
        mGameEffect->addResource(kRingEffect, yoha::test::makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
        // A second effect of another kind, under the next id. The follow effect table needs it
        // because this kind fades when its shot finishes, where the ring is ended at once.
        mGameEffect->addResource(kRingEffect + 1,
                                 yoha::test::makeEffect({{Vx::EFT_KIND_ZANPLU, 0, 2, 20, 2}}));
        mEngine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        mFront = std::make_unique<::sAudio>();
        const std::pair<uint32_t, bool> sounds[] = {{101, false}, {102, true}, {103, false}};
        for (const auto& [hash, loop] : sounds) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mNameHash = hash;
            entry->mbLoop = loop;
            // The entry is moved into the pool, so its hash and loop flag have to be set
            // beforehand. The ids come out in insertion order, 0, 1 and 2, and tests compare
            // channels against them.
            const uint16_t id = mFront->getPool(0).addEntry(std::move(entry));
            mFront->getPool(0).setDecoder(id, std::make_unique<yoha::test::PcmDecoder>(1, 4800));
        }
    }
    void TearDown() override {
        // Shots go first, while the managers that hold their list entries, effect groups and
        // channels still exist. The rest is not the plain reverse of SetUp: the scheduler is
        // released ahead of the effect manager, the shot manager and the cameras.
        mOwned.clear();
        mFront.reset();
        mEngine.reset();
        mGameEffect.reset();
        mTasks.reset();
        mEffects.reset();
        mShots.reset();
        mCamera.reset();
        mCameras.reset();
        mCollision.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        FileFixture::TearDown();
    }

    // The shots of the text; kept for the test's length.
    const cResourceShot& load(const std::vector<yoha::tools::ShotFileEntry>& shots) {
        // Each resource sits behind its own pointer, so a reference returned earlier stays valid
        // when a later load makes the vector grow. TearDown leaves these alone, so the elements
        // outlive the shots that point to them.
        mResources.push_back(yoha::test::buildShots(writeShotFile(shots)));
        return *mResources.back();
    }
    // Shorthand for tests that need one element: the keys are wrapped in a shot named "S", written
    // out as file text, parsed and looked up again, so the result has been through the real
    // parser.
    const cResourceShotElem& element(const ShotKeys& basic, const ShotKeys& move = {},
                                     std::vector<yoha::tools::ShotFileBlock> more = {}) {
        const cResourceShotElem* e = load({makeShot("S", basic, move, std::move(more))}).findShot("S");
        EXPECT_NE(e, nullptr);
        return *e;
    }
    // A shot made as the manager makes one: a new id, on the live list.
    TestShot& make(const cResourceShotElem& e) {
        // The live list receives a raw pointer, so the shot needs an address that does not move
        // when mOwned grows. A vector of shots held by value would not give that.
        mOwned.push_back(std::make_unique<TestShot>(mShots->newId(), &e));
        mShots->addShot(mOwned.back().get());
        return *mOwned.back();
    }
    // Each frame's effect housekeeping and task phases.
    void frame() {
        mEffects->updateGroups(false);
        mTasks->updateFrame();
    }

    bool mToolMode = false;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sCollision> mCollision;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<sShot> mShots;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGameEffect;
    std::unique_ptr<Vx::sAudio> mEngine;
    std::unique_ptr<::sAudio> mFront;
    std::vector<std::unique_ptr<cResourceShot>> mResources;
    std::vector<std::unique_ptr<TestShot>> mOwned;
};

TEST_F(ShotFixture, OwnersGiveIdsTeamTargetAndKey) {
    TestCharacter lockOn;
    // Two points with different values, so that the check on mpTarget can tell the first from the
    // second.
    lockOn.mTargetPoints = {{Vec3(1, 2, 3)}, {Vec3(4, 5, 6)}};
    TestCharacter owner;
    owner.mId = 7;
    owner.mAction = 12;
    owner.mNameHash = 0xABC;
    owner.mColor = 0x35;
    owner.mpLockOnCharacter = &lockOn;
    sCharacter characters;
    // Joining the team sets owner.mTeam, and the shot takes its team from the owner, so this must
    // come before setOwnerCharacter.
    characters.getTeam(1).add(&owner);
    EXPECT_EQ(owner.mTeam, &characters.getTeam(1));

    const cResourceShotElem& e = element({{"Type", "Vulcan"}});
    TestShot& shot = make(e);
    EXPECT_EQ(shot.getId(), 1u);
    EXPECT_EQ(shot.getState(), Vx::Task::STATE_NEW);
    // A shot is driven by the shot manager's live list and sits in no scheduler list after
    // construction.
    EXPECT_EQ(shot.getList(), Vx::Task::kNoList);
    EXPECT_EQ(shot.mAttack.getOwnerKind(), cAttack::OWNER_SHOT);
    EXPECT_EQ(shot.mAttack.getOwnerId(), 1u);
    // The ground height starts as NaN, which marks it as not yet known. It has to be tested with
    // isnan, because NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(shot.mGroundHeight));
    EXPECT_EQ(shot.mDestroyer.mKind, iShot::DESTROYER_NONE);
    shot.setOwnerCharacter(owner);
    const auto* record = dynamic_cast<const cShotOwnerCharacter*>(shot.getOwner());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mCharacterId, 7u);
    // No part was passed to setOwnerCharacter, and 255 is what the record then holds.
    EXPECT_EQ(record->mPart, 255);
    EXPECT_EQ(record->mAction, 12);
    EXPECT_EQ(record->getKind(), iShotOwner::KIND_CHARACTER);
    EXPECT_TRUE(record->hasTeam());
    EXPECT_FALSE(record->isStage());
    EXPECT_EQ(shot.mpTeam, &characters.getTeam(1));
    EXPECT_EQ(shot.mTarget.mKind, cAttackTarget::KIND_CHARACTER);
    // Compares addresses: the shot keeps a pointer into the character's point list and not a copy
    // of the position, so the list must stay in place while the shot aims.
    EXPECT_EQ(shot.mTarget.mpTarget, &lockOn.mTargetPoints[0]) << "the lock-on character's first point";
    EXPECT_EQ(shot.mOwnerKey, 0xABCu);
    // The variant comes from the owner's colour 0x35, of which just the low part arrives: 5,
    // without the 3 of the upper digit.
    EXPECT_EQ(shot.mOwnerVariant, 5);

    TestShot& child = make(e);
    EXPECT_EQ(child.getId(), 2u);
    // A nonzero parent id marks a spread child. Setting the owner then still creates the record
    // but leaves key and variant alone, so the key stays 9 and the variant 0 although the owner
    // would give 0xABC and 5.
    child.mParentId = 1;
    child.mOwnerKey = 9;
    child.setOwnerCharacter(owner);
    EXPECT_EQ(child.mOwnerKey, 9u) << "a spread child keeps its parent's key";
    EXPECT_EQ(child.mOwnerVariant, 0);
    EXPECT_NE(child.getOwner(), nullptr);

    sBg stages;
    const std::unique_ptr<cBgDatabase> database = yoha::test::makeStageDatabase("Stage01");
    tBg* stage = new tBg(*database);
    stages.addTask(stage);
    // Added first so that the object under test gets index 1. With index 0, a record that was
    // never filled in could pass for a correct one.
    stage->addObject(std::make_unique<iBgObject>("Rock0"));
    iBgObject* rock = stage->addObject(std::make_unique<iBgObject>("Rock1"));
    EXPECT_EQ(rock->mIndex, 1);
    EXPECT_EQ(rock->mpStage, stage);
    TestShot& fromStage = make(e);
    fromStage.setOwnerBg(*rock);
    const auto* bg = dynamic_cast<const cShotOwnerBg*>(fromStage.getOwner());
    ASSERT_NE(bg, nullptr);
    // The record identifies the stage by the hash of its name and the object by its index, so it
    // holds no pointer to either of them.
    EXPECT_EQ(bg->mStageId, Vx::hashString("Stage01"));
    EXPECT_EQ(bg->mObjectIndex, 1);
    EXPECT_TRUE(bg->isStage());
    EXPECT_FALSE(bg->hasTeam());
    EXPECT_EQ(fromStage.mpTeam, nullptr);
    // Locals are destroyed in reverse order, so the database would go before the stage manager.
    // Ending the stage here happens while the database it was built from still exists.
    stages.killTasks();
}

TEST_F(ShotFixture, PlacementInTheSideViewPlane) {
    const cResourceShot& shots =
        load({makeShot("Flat", {{"Type", "Vulcan"}}, {{"mSpeed", "5"}}),
              makeShot("Rise", {{"Type", "Vulcan"}}, {{"mSpeed", "5"}, {"mRise", "3"}}),
              makeShot("Free", {{"Type", "Vulcan"}, {"Flag", "Move3D,MovedMatrix"}}, {{"mSpeed", "2"}})});
    TestShot& flat = make(*shots.findShot("Flat"));
    EXPECT_FALSE(flat.is3D());
    // The eye is at (0, 0, -10), so the line to (1, 2, 30) runs along (1, 2, 40) and meets z = 0
    // after 10 / 40 = 0.25 of its length, at (0.25, 0.5, 0). Dropping z would give (1, 2, 0)
    // instead.
    flat.setTransform(Vec3(1, 2, 30), Vec3(-1, 0, 0), 0.0f);
    expectNear(flat.mVelocity, Vec3(-5, 0, 0), "along -x");
    expectNear(forwardOf(flat), Vec3(-1, 0, 0), "the forward axis is the direction");
    expectNear(flat.mPrevPosition, Vec3(0.25f, 0.5f, 0), "projected along the line from the eye");
    expectNear(flat.mMatrix.getTranslation(), Vec3(0.25f, 0.5f, 0), "");

    TestShot& rolled = make(*shots.findShot("Flat"));
    rolled.setTransform(Vec3(), Vec3(-1, 0, 0), 10.0f);
    EXPECT_NEAR(rolled.mVelocity.z, 0.0f, kEps) << "turned within z = 0";
    EXPECT_NEAR(Vec3::length(rolled.mVelocity), 5.0f, kEps);
    // Recovers the turn from the velocity: -x / 5 is the cosine of the angle to the original -x
    // direction, about 0.985 for 10 degrees. A cosine has no sign, so the check leaves open which
    // way the shot turned.
    EXPECT_NEAR(std::acos(-rolled.mVelocity.x / 5.0f) * 57.295776f, 10.0f, 1e-2f);

    TestShot& rise = make(*shots.findShot("Rise"));
    // The rise is added after the direction has been scaled by the speed: (1, 0, 0) * 5 plus 3 on
    // y gives (5, 3, 0). The total speed is therefore larger than mSpeed.
    rise.setTransform(Vec3(), Vec3(1, 0, 0), 0.0f);
    expectNear(rise.mVelocity, Vec3(5, 3, 0), "mRise adds to y");

    TestShot& free = make(*shots.findShot("Free"));
    EXPECT_TRUE(free.is3D());
    ASSERT_NE(free.getMovedMatrix(), nullptr);
    // The direction has length 2 on purpose. It is normalised before the speed is applied, so the
    // velocity is (0, 0, 2) and not (0, 0, 4).
    free.setTransform(Vec3(1, 2, 30), Vec3(0, 0, 2), 0.0f);
    expectNear(free.mMatrix.getTranslation(), Vec3(1, 2, 30), "a 3D shot is not projected");
    expectNear(free.mVelocity, Vec3(0, 0, 2), "");
    // setTransform also fills the moved matrix, so it starts out equal to the shot's own matrix
    // and not as an identity.
    EXPECT_TRUE(*free.getMovedMatrix() == free.mMatrix);

    // The game's view mode 2 makes every shot 3D.
    sAction game;
    game.mPlayMode = 2;
    EXPECT_TRUE(make(*shots.findShot("Flat")).is3D());
}

TEST_F(ShotFixture, AimingAtTheTarget) {
    const cResourceShot& shots =
        load({makeShot("A180", {}, {{"mAimAngle", "180"}}), makeShot("A30", {}, {{"mAimAngle", "30"}}),
              makeShot("A0", {}, {{"mAimAngle", "0"}})});
    // Declared outside the loop because each shot keeps a pointer to it. Its position is rewritten
    // before every setTransform, which is when the aim is computed.
    CHR_TARGET_POINT_T point;
    // mAimAngle is the largest angle between the given direction and the target at which the shot
    // still turns. From +x, (10, 10) is 45 degrees off and beyond 30, while (10, 5) is atan(0.5) =
    // 26.6 degrees off and within it. An accepted target is faced exactly, not just approached by
    // the limit.
    const struct {
        const char* mShot;
        Vec3 mTarget;
        Vec3 mForward;
        const char* mWhat;
    } cases[] = {
        {"A180", Vec3(-10, 0, 0), Vec3(-1, 0, 0), "180 turns to a target behind"},
        {"A30", Vec3(10, 10, 0), Vec3(1, 0, 0), "30 ignores a target 45 degrees off"},
        {"A30", Vec3(10, 5, 0), Vec3(2, 1, 0) * (1.0f / std::sqrt(5.0f)), "30 takes one 26.6 degrees off"},
        {"A0", Vec3(10, 1, 0), Vec3(1, 0, 0), "0 never aims"},
    };
    for (const auto& c : cases) {
        TestShot& shot = make(*shots.findShot(c.mShot));
        point.mPosition = c.mTarget;
        shot.mTarget.mKind = cAttackTarget::KIND_CHARACTER;
        shot.mTarget.mpTarget = &point;
        shot.setTransform(Vec3(), Vec3(1, 0, 0), 0.0f);
        expectNear(forwardOf(shot), c.mForward, c.mWhat);
    }
    // Another shot as the target.
    TestShot& target = make(*shots.findShot("A0"));
    // The target is placed first, since the aimer reads its matrix. The point (0, -10, 0) lies on
    // z = 0, so projection leaves it unchanged and the aimer ends up facing straight down.
    target.setTransform(Vec3(0, -10, 0), Vec3(1, 0, 0), 0.0f);
    TestShot& aimer = make(*shots.findShot("A180"));
    aimer.mTarget.mKind = cAttackTarget::KIND_SHOT;
    aimer.mTarget.mpTarget = &target;
    aimer.setTransform(Vec3(), Vec3(1, 0, 0), 0.0f);
    expectNear(forwardOf(aimer), Vec3(0, -1, 0), "a shot's matrix position");
}

TEST_F(ShotFixture, AngleOffsetsTurnAboutTheCamera) {
    const cResourceShot& shots = load({makeShot("Zero", {}, {{"mAngleOffset", "0,0"}}),
                                       makeShot("Spread", {}, {{"mAngleOffset", "-5,5"}})});
    TestShot& zero = make(*shots.findShot("Zero"));
    zero.setTransform(Vec3(), Vec3(1, 0, 0), 0.0f);
    expectNear(forwardOf(zero), Vec3(1, 0, 0), "(0, 0) changes nothing");

    // Seeded: the game's generator starts from state 1.
    sAction game;
    // Mode 2 makes the shot 3D. A side-view shot has its direction held in z = 0, which would hide
    // part of the yaw expected here.
    game.mPlayMode = 2;
    Vx::cRandom reference(Vx::cRandom::TYPE_XORSHIFT32);
    reference.setSeed(1);
    // The order of the draws matters: the first is the pitch and the second the yaw. A reference
    // generator with the same seed gives the same pair, as long as nothing else draws from the
    // game's generator before setTransform.
    const float g = reference.rangeFloat(-5.0f, 5.0f);
    const float h = reference.rangeFloat(-5.0f, 5.0f);
    // Two equal draws would let swapped angles go unnoticed.
    ASSERT_NE(g, h);
    TestShot& spread = make(*shots.findShot("Spread"));
    spread.setTransform(Vec3(), Vec3(1, 0, 0), 0.0f);
    // The yaw is applied to the already pitched vector. Rotations do not commute, so the nesting
    // has to match the order used by the shot.
    const Vec3 expected = turn(turn(Vec3(1, 0, 0), mCamera->getRight(), g), mCamera->getUp(), h);
    expectNear(forwardOf(spread), expected, "pitch about the right vector, then yaw about the up");

    // Without an active camera nothing turns.
    mCamera.reset();
    TestShot& blind = make(*shots.findShot("Spread"));
    blind.setTransform(Vec3(), Vec3(1, 0, 0), 0.0f);
    expectNear(forwardOf(blind), Vec3(1, 0, 0), "no camera");
    // With no camera to test against, a shot counts as on screen.
    EXPECT_FALSE(blind.isOffScreen());
}

TEST_F(ShotFixture, InitializeMakesLivesSegmentsAndBounds) {
    // Move is written as raw text because the collision list nests objects, unlike the flat key
    // and value pairs of the other blocks. Just the second sphere has an mRadiusAdd, which is
    // enough to mark the whole shot as growing.
    const std::string spheres =
        "\t\t\t\"mSpeed\"\t: \"0\",\n"
        "\t\t\t\"Collisions\":[{\"mRadius\":\"4\",\"mOffset\":\"0,0,10\"},"
        "{\"mRadius\":\"2\",\"mOffset\":\"0,1,0\",\"mRadiusAdd\":\"0.5\"}],\n\t\t\t\"_e\":0\n";
    const cResourceShot& shots = load({
        makeShot("Fixed", {{"mLife", "30"}, {"mLifeRandom", "0"}}),
        makeShot("Minus", {{"mLife", "30"}, {"mLifeRandom", "-1"}}),
        makeShot("Random", {{"mLife", "30"}, {"mLifeRandom", "90"}}),
        {"Missile",
         {shotBlock("Basic", {{"Type", "Missile"}, {"mHpMax", "2"}}),
          {"Move", spheres},
          shotBlock("Attack")}},
    });
    // Neither 0 nor -1 is taken as an upper limit, so the life stays at exactly mLife. No sAction
    // exists here, so the fixed case works without a game generator.
    for (const char* name : {"Fixed", "Minus"}) {
        TestShot& shot = make(*shots.findShot(name));
        shot.initialize();
        EXPECT_EQ(shot.mLife, 30) << name;
    }
    {
        sAction game;
        Vx::cRandom reference(Vx::cRandom::TYPE_XORSHIFT32);
        reference.setSeed(1);
        for (int i = 0; i < 20; ++i) {
            TestShot& shot = make(*shots.findShot("Random"));
            shot.initialize();
            // mLifeRandom is the upper end of the range and not an amount to add: 30 and 90 give
            // range(30, 90), not values up to 120. Twenty matches in a row also show that each
            // initialize takes exactly one draw from the game's generator.
            EXPECT_EQ(shot.mLife, reference.range(30, 90));
        }
    }

    TestShot& missile = make(*shots.findShot("Missile"));
    missile.setTransform(Vec3(100, 0, 0), Vec3(1, 0, 0), 0.0f);
    missile.initialize();
    EXPECT_EQ(missile.mClashStrength, 2);
    // An exact comparison, so any other state bit set by initialize would fail it as well.
    EXPECT_EQ(missile.mStateWord, iShot::STATE_RADIUS_GROWS | iShot::STATE_MISSILE_CLASH);
    EXPECT_NE(missile.mAttack.getState(), cAttack::STATE_IDLE) << "the block's attack started";
    EXPECT_EQ(missile.mAttack.getData(), &shots.findShot("Missile")->getAttack());
    EXPECT_EQ(missile.mAttack.getOwnerValue(), 0) << "no character owner";
    ASSERT_EQ(missile.mSegments.size(), 2u);
    ASSERT_EQ(missile.mAttack.getCollisions().size(), 2u);
    // The shot stands at (100, 0, 0) and faces +x, so the local offset (0, 0, 10) becomes (110, 0,
    // 0), while (0, 1, 0) keeps its direction and becomes (100, 1, 0).
    const Vec3 points[2] = {Vec3(110, 0, 0), Vec3(100, 1, 0)};  // the offsets in the shot's frame
    const float radii[2] = {4.0f, 2.0f};
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(missile.mSegments[k].mIndex, k);
        // Start and end coincide because the shot has not moved yet. The volumes are capsules, and
        // one with equal ends is a sphere.
        expectNear(missile.mSegments[k].mStart, points[k], "segment start");
        expectNear(missile.mSegments[k].mEnd, points[k], "segment end");
        const Vx::iCollision& volume = missile.mAttack.getCollisions()[k]->getCollision();
        ASSERT_EQ(volume.getType(), Vx::iCollision::TYPE_CAPSULE);
        EXPECT_EQ(static_cast<const Vx::cCollisionCapsule&>(volume).mRadius, radii[k]);
    }
    // Local box: the first sphere spans -4 to 4 on x and y and 6 to 14 on z, the second reaches
    // down to -2 on z. The box grows from the origin, so it would contain that point even if no
    // sphere did.
    expectNear(missile.mBounds.mMin, Vec3(-4, -4, -2), "bounds min from the zero box");
    expectNear(missile.mBounds.mMax, Vec3(4, 4, 14), "bounds max");
    const Vx::cRangeValue<Vec3> world = missile.getBounds();
    // The local z range -2 to 14 lies along world x, which gives 98 to 114. The local x range -4
    // to 4 turns onto world z.
    expectNear(world.mMin, Vec3(98, -4, -4), "world box");
    expectNear(world.mMax, Vec3(114, 4, 4), "");

    // The largest current radius once the volumes grow; a volume of another shape is skipped.
    static_cast<Vx::cCollisionCapsule&>(missile.mAttack.getCollisions()[1]->getCollision()).mRadius = 15.0f;
    EXPECT_EQ(missile.getMaxCollisionRadius(), 15.0f);
    auto* box = new cAttack::cCollision<Vx::cCollisionObb>();
    missile.mAttack.addCollision(box);
    restartLogger();
    EXPECT_EQ(missile.getMaxCollisionRadius(), 15.0f);
    EXPECT_NE(logSinceMark().find("iShot::getMaxCollisionRadius: Collision Type Error 3"), std::string::npos);
    // With the bit cleared the result comes from the shot's data, so the 15 still stored in the
    // second volume no longer counts.
    missile.mStateWord &= ~iShot::STATE_RADIUS_GROWS;
    EXPECT_EQ(missile.getMaxCollisionRadius(), 4.0f) << "without growth the block's largest radius";
    // The first segment alone is moved, while the matrix stays at x = 100, so it is the segment's
    // position that decides. The camera looks along +z from z = -10, which puts z = 50 in front of
    // it and z = -100 behind.
    missile.mSegments[0].mStart = Vec3(0, 0, 50);
    EXPECT_FALSE(missile.isOffScreen());
    missile.mSegments[0].mStart = Vec3(0, 0, -100);
    EXPECT_TRUE(missile.isOffScreen()) << "behind the camera";
}

TEST_F(ShotFixture, SoundsEffectsForceAndScript) {
    yoha::test::registerScriptCommands();
    // The trace is shared between tests, so it is emptied before the commands run by this shot are
    // counted.
    yoha::test::scriptTrace().clear();
    const auto assembled = yoha::tools::assembleVxs(".script 1 0 4\n 63.1 b2=7\n 0.0\n");
    ASSERT_TRUE(assembled.ok()) << assembled.errorText();
    writeData("Script/shot/Ball.vxs", std::string(assembled.mImage.begin(), assembled.mImage.end()));
    // The script has to be loaded before initialize asks for it. The shot "Far" below names a path
    // that was never read, and its script is not created.
    ASSERT_GE(mFile->read("Script/shot/Ball.vxs", sync()), 0);

    // Receivers 99 and 101 below the shot.
    class Receiver : public iEffectReceiver {
    public:
        // Holds the inverse transform, so a receiver at height y stores -y. For y = -99 the shot
        // at the origin lies 99 above the surface in the receiver's space, and for y = -101 it
        // lies 101 above.
        explicit Receiver(float y) { mInverseWorld.r3 = Vx::Vec4(0, -y, 0, 1); }
        uint32_t getTypeId() const override { return 1; }
        // Wide enough that the sideways position cannot exclude the shot and the distance alone
        // decides.
        Vx::Vec2 getSize() const override { return {1000.0f, 1000.0f}; }
    } near(-99.0f), far(-101.0f);
    mGameEffect->addReceiver(&near);
    mGameEffect->addReceiver(&far);

    const std::string ring = std::to_string(kRingEffect);
    const cResourceShot& shots = load({
        makeShot("Loud",
                 {{"mFxMuzzle", ring + ",101,0"}, {"mFxCoord", ring + ",102,0"}, {"mForceBegin", "3,4"}}, {},
                 {shotBlock("Script", {{"mPath", "Script/shot/Ball.vxs"}})}),
        makeShot("Far", {{"Flag", "CoordSoundDecayX2"}, {"mFxCoord", "0,103,0"}}, {},
                 {shotBlock("Script", {{"mPath", "Script/shot/None.vxs"}})}),
        makeShot("LoopMuzzle", {{"mFxMuzzle", "0,102,0"}}),
    });
    TestShot& loud = make(*shots.findShot("Loud"));
    loud.setTransform(Vec3(), Vec3(1, 0, 0), 0.0f);
    loud.initialize();
    EXPECT_EQ(yoha::test::scriptTrace().size(), 1u) << "the script ran once at once";
    ASSERT_NE(loud.getScript(), nullptr);
    EXPECT_EQ(loud.getScript()->getOwnerObject(), &loud);
    EXPECT_EQ(loud.getScript()->getMessageId(), 2);
    EXPECT_EQ(loud.getScript()->getList(), Vx::Task::kNoList) << "not queued";
    EXPECT_EQ(near.getHitCount(), 1u) << "the begin force within range 100";
    EXPECT_EQ(far.getHitCount(), 0u);
    const std::vector<RECEIVED_HIT_T> hits = near.takeHits();
    EXPECT_EQ(hits[0].mKind, 0u);
    // Of the two values in mForceBegin, "3,4", the second one arrives as the strength.
    EXPECT_FLOAT_EQ(hits[0].mStrength, 4.0f);

    Vx::cEftGroup* follow = mEffects->findGroup(loud.mFollowGroupId);
    ASSERT_NE(follow, nullptr);
    EXPECT_TRUE(follow->isAttachmentBound());
    EXPECT_EQ(mEffects->getGroupCount(), 2u) << "the muzzle effect and the follow effect";
    // The shot stores the channel's serial as an unsigned key, hence the cast. The channel has to
    // be looked up before finish so that its fade can be checked afterwards.
    Vx::cAudioChannel* coord = mEngine->findChannel(static_cast<int32_t>(loud.mFollowSoundKey));
    ASSERT_NE(coord, nullptr);
    EXPECT_EQ(coord->getSoundId(), 1) << "the follow sound may loop";
    ASSERT_NE(coord->getEmitter(), nullptr);
    EXPECT_EQ(coord->getEmitter()->mFullVolumeDistance, 800.0f);
    size_t muzzles = 0;
    for (Vx::cAudioChannel* channel : mEngine->getChannels()) {
        if (channel->getSoundId() != 0) continue;
        ++muzzles;
        ASSERT_NE(channel->getEmitter(), nullptr);
        // Sounds started by the shot itself use a full volume distance of 800. CoordSoundDecayX2
        // doubles it to 1600 for the follow sound, as checked further down.
        EXPECT_EQ(channel->getEmitter()->mFullVolumeDistance, 800.0f);
    }
    EXPECT_EQ(muzzles, 1u);

    restartLogger();
    TestShot& farShot = make(*shots.findShot("Far"));
    farShot.initialize();
    EXPECT_NE(logSinceMark().find("iShot::initialize: Script create failed. (Script/shot/None.vxs)"),
              std::string::npos)
        << logSinceMark();
    // A script that cannot be created is logged and left null, and initialize carries on: the
    // follow sound is still started.
    EXPECT_EQ(farShot.getScript(), nullptr);
    Vx::cAudioChannel* farSound = mEngine->findChannel(static_cast<int32_t>(farShot.mFollowSoundKey));
    ASSERT_NE(farSound, nullptr);
    EXPECT_EQ(farSound->getEmitter()->mFullVolumeDistance, 1600.0f);

    restartLogger();
    const size_t before = mEngine->getChannels().size();
    make(*shots.findShot("LoopMuzzle")).initialize();
    EXPECT_NE(logSinceMark().find("iShot::initialize: Muzzle sound can't loop"), std::string::npos);
    // A muzzle sound is not tied to the shot the way the follow sound is, so a looping one is
    // refused before any channel is opened.
    EXPECT_EQ(mEngine->getChannels().size(), before);

    // finish: the looping follow sound fades over 10 frames, the plain one plays on; the
    // follow effect is let go and fades; owned parts go.
    loud.finish();
    EXPECT_EQ(loud.getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(coord->isFadingOut());
    // The stop rate is the volume change per frame: -1 / 10 = -0.1.
    EXPECT_NEAR(coord->mStopRate.load(), -0.1f, 1e-6f);
    EXPECT_FALSE(follow->isAttachmentBound());
    // The callback works on the shot, so it is removed along with the binding. The group itself
    // remains and plays out its fade without the shot.
    EXPECT_EQ(follow->onElementUpdate, nullptr);
    for (Vx::tEftBase* element : follow->getElements())
        EXPECT_GE(element->getPhase(), Vx::tEftBase::PHASE_FADE);
    EXPECT_EQ(loud.getScript(), nullptr);
    farShot.finish();
    EXPECT_FALSE(farSound->isFadingOut()) << "a sound that does not loop plays on";
    EXPECT_TRUE(farSound->isLiveChannel());
    // The receivers are locals but the effect manager keeps their addresses, so they are marked
    // dead and pruned before they go out of scope.
    near.kill();
    far.kill();
    mGameEffect->pruneReceivers();
}

TEST_F(ShotFixture, SingleReleaseAndOwnedParts) {
    const cResourceShot& shots = load({makeShot("One", {{"Flag", "Single,MovedMatrix"}, {"mLife", "40"}}, {},
                                                {shotBlock("Spread0", {{"mResourceName", "One"}})}),
                                       makeShot("Other", {{"Flag", "Single"}})});
    const cResourceShotElem& one = *shots.findShot("One");
    TestShot& first = make(one);
    first.initialize();
    ASSERT_NE(first.getSpreadTimers(), nullptr);
    EXPECT_EQ((*first.getSpreadTimers())[1].mCount, 0);
    TestShot& other = make(*shots.findShot("Other"));
    other.initialize();
    // Both shots carry the Single flag, but they come from different elements. The rule applies
    // per element, so the first shot is left alone.
    EXPECT_EQ(first.mFinish, iShot::FINISH_LIVE) << "another element";
    TestShot& second = make(one);
    second.initialize();
    // The new shot retires the older one of the same element. Its age is set to its life, 40, so
    // that it is treated as having run out, and it is finishing but not yet dying.
    EXPECT_EQ(first.mFinish, iShot::FINISH_FINISHING);
    EXPECT_EQ(first.mStateWord & iShot::STATE_END_LIFE, iShot::STATE_END_LIFE);
    EXPECT_EQ(first.mAge, 40.0f);
    EXPECT_EQ(second.mFinish, iShot::FINISH_LIVE);
    EXPECT_EQ(other.mFinish, iShot::FINISH_LIVE);

    TestCharacter owner;
    owner.mId = 3;
    second.setOwnerCharacter(owner);
    int endCalls = 0;
    // The hook is called from kill, and the counter makes sure that it runs once and not once per
    // released part.
    second.mEndHook = [&](iShot*) { ++endCalls; };
    ASSERT_NE(second.getMovedMatrix(), nullptr);
    second.kill();
    EXPECT_EQ(endCalls, 1);
    EXPECT_EQ(second.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(second.getOwner(), nullptr);
    EXPECT_EQ(second.getMovedMatrix(), nullptr);
    EXPECT_EQ(second.getSpreadTimers(), nullptr);
    EXPECT_EQ(second.getDrawModel(), nullptr);
    EXPECT_EQ(second.getPhysics(), nullptr);

    // releaseOwner: a bound shot starts finishing; any shot lets its owner record go.
    TestShot& bullet = make(*shots.findShot("Other"));
    bullet.setOwnerCharacter(owner);
    bullet.mLife = 25;
    // Without STATE_BOUND_TO_OWNER the shot goes on living, just without an owner record.
    bullet.releaseOwner();
    EXPECT_EQ(bullet.getOwner(), nullptr);
    EXPECT_EQ(bullet.mFinish, iShot::FINISH_LIVE);
    TestShot& laser = make(*shots.findShot("Other"));
    laser.mStateWord |= iShot::STATE_BOUND_TO_OWNER;
    laser.setOwnerCharacter(owner);
    laser.mLife = 25;
    laser.releaseOwner();
    EXPECT_EQ(laser.mFinish, iShot::FINISH_FINISHING);
    EXPECT_EQ(laser.mStateWord & iShot::STATE_END_LIFE, iShot::STATE_END_LIFE);
    // The age jumps from 0 to the life of 25, the same forced end of life that a replaced Single
    // shot gets.
    EXPECT_EQ(laser.mAge, 25.0f);
    EXPECT_EQ(laser.getOwner(), nullptr);
}

TEST_F(ShotFixture, FrameTimeAsATable) {
    const cResourceShotElem& e = element({});
    TestShot& shot = make(e);
    EXPECT_EQ(shot.getFrameTime(), 1.0f) << "no timer, no game";
    EXPECT_EQ(shot.getDeltaTime(), 1.0f);
    mTasks->setTimeScale(0.5f);
    sAction game;
    // The factors multiply: 0.5 from the scheduler, 0.5 from the hit stop and 3 from the game
    // speed give the 0.75 of the first case.
    game.mTime.mHitStopScale = 0.5f;
    game.mTime.mSpeed.setValue(3.0f);
    const struct {
        float mStopTime;
        bool mSlowed;
        float mExpected;
    } cases[] = {
        {-1.0f, false, 0.75f},  {10.0f, false, 0.0f}, {40.0f, false, 0.075f},
        {-1.0f, true, 0.1875f}, {29.9f, true, 0.0f},  {30.0f, true, 0.01875f},
    };
    for (const auto& c : cases) {
        game.mTime.mStopTime = c.mStopTime;
        shot.mStateWord = c.mSlowed ? iShot::STATE_SLOWED : 0u;
        EXPECT_NEAR(shot.getFrameTime(), c.mExpected, 1e-6f) << c.mStopTime << " " << c.mSlowed;
    }
    game.mTime.mStopTime = -1.0f;
    game.mTime.mFocusMode = 3;
    EXPECT_EQ(shot.getFrameTime(), 0.0f) << "the clock's factor for no particular object";
}

TEST_F(ShotFixture, FollowEffectElementsAsATable) {
    const std::string ring = std::to_string(kRingEffect);
    const std::string trail = std::to_string(kRingEffect + 1);
    const cResourceShot& shots = load({
        makeShot("Ring", {{"mFxCoord", ring + ",0,0"}}),
        makeShot("Trail", {{"mFxCoord", trail + ",0,0"}}),
        makeShot("Fade", {{"mFxCoord", ring + ",0,0"}, {"Flag", "EndEffectFade"}}),
        makeShot("DetachOnly", {{"mFxCoord", ring + ",0,0"}, {"Flag", "EndEffectDetachOnly"}}),
    });
    constexpr uint32_t kNone = 0;
    constexpr uint32_t kSkip = Vx::tEftBase::REQUEST_SKIP_UPDATE;
    constexpr uint32_t kFade = Vx::tEftBase::REQUEST_FADE_OUT;
    constexpr uint32_t kEnd = Vx::tEftBase::REQUEST_END;
    // Freezing and ending are decided separately, so both requests can be set at once. Finishing
    // requests an end, except that slash trails and EndEffectFade ask for a fade,
    // EndEffectDetachOnly asks for nothing, and an element already in its fade is left alone.
    const struct {
        const char* mShot;
        uint8_t mFinish;
        bool mStopped;  // the game clock stands still
        bool mWatch;    // the group's watch bit 7
        bool mLate;     // the element has reached its fade
        uint32_t mRequest;
        const char* mWhat;
    } cases[] = {
        {"Ring", 0, false, false, false, kNone, "live and running"},
        {"Ring", 0, true, false, false, kSkip, "frozen while the clock stands"},
        {"Ring", 0, true, true, false, kNone, "watch bit 7 keeps it running"},
        {"Ring", 1, false, false, false, kEnd, "finishing: ended"},
        {"Ring", 1, true, false, false, kSkip | kEnd, "finishing and frozen"},
        {"Trail", 1, false, false, false, kFade, "a slash trail fades"},
        {"Fade", 1, false, false, false, kFade, "EndEffectFade"},
        {"DetachOnly", 1, false, false, false, kNone, "EndEffectDetachOnly"},
        {"Ring", 1, false, false, true, kNone, "already fading"},
    };
    for (const auto& c : cases) {
        TestShot& shot = make(*shots.findShot(c.mShot));
        shot.initialize();
        Vx::cEftGroup* group = mEffects->findGroup(shot.mFollowGroupId);
        ASSERT_NE(group, nullptr) << c.mWhat;
        ASSERT_NE(group->onElementUpdate, nullptr) << c.mWhat;
        std::vector<Vx::tEftBase*> elements = group->getElements();
        ASSERT_EQ(elements.size(), 1u) << c.mWhat;
        if (c.mWatch) group->mHeader.mWatchF |= 0x80u;
        if (c.mLate) elements[0]->fadeOut();
        std::unique_ptr<sAction> game;
        if (c.mStopped) {
            game = std::make_unique<sAction>();
            // A stop time of 0 already counts as stopped, since just negative values mean no stop.
            // The game is created after initialize, so the shot starts on a running clock.
            game->mTime.mStopTime = 0.0f;
        }
        shot.mFinish = c.mFinish;
        // The callback is called directly and no effect update runs in between, so the requests
        // are still there to be read.
        group->onElementUpdate(elements[0]);
        EXPECT_EQ(elements[0]->getRequest(), c.mRequest) << c.mWhat;
        // Finishing alone never unbinds the group, not even with EndEffectDetachOnly. That happens
        // once the task is dying, as checked below.
        EXPECT_TRUE(group->isAttachmentBound()) << c.mWhat;
    }
    // Once the shot task is dying the element's group is let go.
    for (const char* name : {"Ring", "DetachOnly"}) {
        TestShot& shot = make(*shots.findShot(name));
        shot.initialize();
        Vx::cEftGroup* group = mEffects->findGroup(shot.mFollowGroupId);
        ASSERT_NE(group, nullptr);
        Vx::tEftBase* element = group->getElements().front();
        // The qualified call skips iShot's own kill, which would release the follow effect itself.
        // The shot is dying but its group is still bound, so the callback has to do the letting
        // go.
        shot.Vx::Task::kill();
        shot.onEffectElement(element);
        EXPECT_FALSE(group->isAttachmentBound()) << name;
        // Both groups are unbound, but just the ring's is asked to fade. DetachOnly leaves its
        // effect running to its natural end.
        EXPECT_EQ(group->mRequest & Vx::cEftGroup::REQUEST_FADE_OUT,
                  std::string(name) == "Ring" ? Vx::cEftGroup::REQUEST_FADE_OUT : 0u)
            << name;
    }
}

TEST_F(ShotFixture, APackedShotFileStartsAShotWithItsAttack) {
    // The callbacks turn a read entry into its resource by file kind, so they have to be
    // registered before the archive is read.
    registerGameReadCallbacks(*mFile);
    const std::string text = writeShotFile(
        {makeShot("Ball", {{"Type", "Vulcan"}}, {{"mSpeed", "12"}}, {}),
         {"Rock",
          {shotBlock("Basic", {{"Type", "Missile"}}),
           {"Move", "\t\t\t\"Collisions\":[{\"mRadius\":\"6\"},{\"mOffset\":\"0,0,5\"}],\n\t\t\t\"_e\":0\n"},
           shotBlock("Attack", {{"mPower", "40"}})}}});
    yoha::tools::cArchiveWriter writer;
    writer.add("Script/chr/Enemy/Kappa/Kappa.shot", std::string_view(text));
    const std::vector<uint8_t> bytes = writer.build();
    writeData("Shot.arc", std::string(bytes.begin(), bytes.end()));
    ASSERT_GE(mFile->read("Shot.arc"), 0);
    // The archive's entries can be looked up once the read has finished.
    mFile->waitIdle();
    const Vx::cFileContents* entry = mFile->find("Script/chr/Enemy/Kappa/Kappa.shot");
    ASSERT_NE(entry, nullptr);
    const cResourceShot* shots = entry->getResource<cResourceShot>();
    ASSERT_NE(shots, nullptr);
    EXPECT_EQ(shots->getPath(), "Script/chr/Enemy/Kappa/Kappa.shot");
    ASSERT_NE(shots->findShot("Ball"), nullptr);
    EXPECT_EQ(shots->findShot("Ball")->getMove()->mSpeed, 12.0f);
    const cResourceShotElem* rock = shots->findShot("Rock");
    ASSERT_NE(rock, nullptr);
    // The block's type picks the class of the move data. typeid on the dereferenced pointer gives
    // the dynamic class, so the base class would not pass.
    EXPECT_EQ(typeid(*rock->getMove()), typeid(cShotDataMoveMissile));

    TestShot& shot = make(*rock);
    shot.setTransform(Vec3(0, 50, 0), Vec3(1, 0, 0), 0.0f);
    shot.initialize();
    EXPECT_EQ(shot.mAttack.getData(), &rock->getAttack());
    EXPECT_EQ(shot.mAttack.getData()->mPower, 40);
    ASSERT_EQ(shot.mSegments.size(), 2u);
    ASSERT_EQ(shot.mAttack.getCollisions().size(), 2u);
    // The shot is at (0, 50, 0) and faces +x, so the offset of 5 on local z lands at (5, 50, 0).
    expectNear(shot.mSegments[1].mStart, Vec3(5, 50, 0), "the second sphere ahead of the shot");
    // The first sphere gives a radius of 6 and the second gives none, so the maximum of 10 is the
    // default radius filled in for the second.
    EXPECT_EQ(shot.getMaxCollisionRadius(), 10.0f);
}

}  // namespace

namespace {

TEST_F(ShotFixture, EffectReferencesPlayAtAPoint) {
    // Later counts are compared with this starting value, so the checks do not rely on the manager
    // being empty.
    const size_t groups = mEffects->getGroupCount();
    // The sound hash is the third member here, whereas the text form in a shot's keys has it
    // second, as in "20480,101,0".
    const FX_REF_T ring{kRingEffect, 0, 101};
    const FX_PLAYED_T played = ring.play(Vec3(5, 6, 7), Vec3(1, 0, 0));
    EXPECT_NE(played.mGroupId, 0u);
    EXPECT_EQ(mEffects->getGroupCount(), groups + 1);
    Vx::cAudioChannel* channel = mEngine->findChannel(played.mChannelSerial);
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->getEmitter(), nullptr);
    // A reference played on its own uses 1200, not the 800 of a sound started by a shot.
    EXPECT_EQ(channel->getEmitter()->mFullVolumeDistance, 1200.0f);
    // The pitch is allowed to vary by up to a tenth either way, so a range is checked and not a
    // value.
    EXPECT_GE(channel->mPitch.mCurrent, 0.9f);
    EXPECT_LE(channel->mPitch.mCurrent, 1.1f);

    // An unknown effect and sound start nothing; a known sound still plays without its effect.
    const FX_PLAYED_T none = FX_REF_T{0x77, 0, 999}.play(Vec3(), Vec3(1, 0, 0));
    // Zero stands for nothing started, for the group id and the channel serial alike, so callers
    // can test each one on its own.
    EXPECT_EQ(none.mGroupId, 0u);
    EXPECT_EQ(none.mChannelSerial, 0);
    const FX_PLAYED_T sound = FX_REF_T{0x77, 0, 103}.play(Vec3(), Vec3(1, 0, 0));
    EXPECT_EQ(sound.mGroupId, 0u);
    EXPECT_NE(mEngine->findChannel(sound.mChannelSerial), nullptr);
    EXPECT_EQ(mEffects->getGroupCount(), groups + 1);
}

}  // namespace
