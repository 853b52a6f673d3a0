// The event attack component: its JSON, the speed rule that switches it, and the stage's hit
// pass against characters and other stage objects.
#include "event/cEvComAttack.h"

#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CrashTestSupport.h"
#include "attack/AttackFileWriter.h"
#include "combat/cResourceAttack.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "event/cEventAttackCollisionCapsule.h"
#include "event/cEventAttackCollisionSphere.h"
#include "event/sEvent.h"
#include "file/cPath.h"
#include "flow/iGame.h"
#include "flow/tPhysics.h"
#include "graphics/iModelShader.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "model/cModel.h"
#include "render/sShader.h"
#include "stage/cBoPhysics.h"
#include "support/ModelFixtures.h"
#include "support/OffscreenDevice.h"
#include "system/JsonWriter.h"
#include "system/sConfig.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

// Drives event attack components on a test stage and checks in which frames they register for the
// hit pass and whom they then hit. A hazard is a stage object that owns a rigid body and an event
// object, which in turn owns the attack component. Most tests step that component by hand, while
// the last two run a whole frame loop with physics, tasks and camera and also break a rock through
// its crash component. The final fixture puts an offscreen device under the same stage and judges
// the pixels that were drawn. The attack table has to be on the stage before a frame looks up a
// name, and is taken off again before the stage is torn down.
class EvComAttackTest : public CrashStageFixture {
protected:
    void SetUp() override {
        CrashStageFixture::SetUp();
        const std::string text = tools::writeAttackFile({{"Spike", {{"mLevel", "1"}, {"mPower", "100"}}},
                                                         {"Fast", {{"mLevel", "2"}, {"mPower", "100"}}}});
        mAttacks = std::make_unique<cResourceAttack>(reinterpret_cast<const uint8_t*>(text.data()),
                                                     text.size(), Vx::cPath("Param/Bg/Attack.atk"));
        mStages->setStageAttack(mAttacks.get());
    }
    void TearDown() override {
        // The stage was given a bare pointer to a table this fixture owns, so the pointer is
        // cleared while the stage still exists.
        if (mStages) mStages->setStageAttack(nullptr);
        CrashStageFixture::TearDown();
    }

    // A box stage object with a rigid body of mass 1 whose event carries an attack read from
    // the keys.
    cEvComAttack& hazard(const std::string& keys, const Vx::Vec3& position = {}) {
        // The order matters here: the position goes into the matrix before the body is created
        // from the object, the mass is set before createRigidBody, and the body waits in a pending
        // list until addPendingBodies puts it into the world.
        std::unique_ptr<iBgObject> made = iBgObject::create(*mStage, iBgObject::KIND_BOX);
        made->mPosition = position;
        made->updateTransform();
        // The stage takes ownership of the object, so from here on it is reached through the
        // reference that addObject returns.
        iBgObject& object = *mStage->addObject(std::move(made));
        object.setState(iBgObject::STATE_ACTIVE);
        object.mpPhysics = std::make_unique<cBoPhysics>(&object);
        object.mpPhysics->mMass = 1.0f;
        object.mpPhysics->createRigidBody();
        mPhysics->addPendingBodies();
        object.mpEventObject = std::make_unique<cEventObject>(&object, cEventObject::OWNER_BG);
        object.mpEventObject->bindToMatrix(&object.mMatrix);
        std::unique_ptr<iEventComponent> made2 =
            iEventComponent::createComponent(object.mpEventObject.get(), iEventComponent::TYPE_ATTACK);
        // The caller passes bare JSON members without braces, so an empty string still gives a
        // valid, empty object.
        made2->readInternalChild(parse("{" + keys + "}"));
        // The reference is taken before the component is moved into the event object. It stays
        // good because the move hands over the pointer and not the component itself.
        auto& attack = static_cast<cEvComAttack&>(*made2);
        object.mpEventObject->addComponent(std::move(made2));
        return attack;
    }
    static iBgObject& ownerOf(const cEvComAttack& attack) { return *attack.getObject()->getBgObject(); }
    static void setSpeed(cEvComAttack& attack, float speed) {
        // The hand-stepped frame below never steps the physics, so the speed set here is exactly
        // the one the component finds.
        ownerOf(attack).mpPhysics->mpBody->setLinearVelocity(btVector3(speed, 0.0f, 0.0f));
    }
    // One frame of the component: its pre-update and update, then the stage's hit pass when
    // it registered. Answers whether it registered.
    bool frame(cEvComAttack& attack) {
        // This helper never empties the queue, so registering shows as growth in its size and not
        // as a size above zero.
        const size_t before = mStage->getAttackQueueSize();
        attack.preUpdate();
        attack.update(1.0f);
        const bool queued = mStage->getAttackQueueSize() > before;
        if (queued) attack.hitPass();
        return queued;
    }

    std::unique_ptr<cResourceAttack> mAttacks;
};

TEST_F(EvComAttackTest, CollisionsAndKeysRoundTrip) {
    // Five elements go in and three come out: \"Cone\" is no known type and the fourth element has
    // none. The box was fifth in the text but gets index 2, so indices count the kept shapes and
    // not the JSON positions.
    cEvComAttack& attack = hazard(
        "\"Collisions\":[{\"mRadius\":\"49.6\",\"Type\":\"Sphere\"},"
        "{\"mRootOffset\":\"0,10.2,0\",\"mTopOffset\":\"0,100.4,0\",\"mWidth\":\"20\",\"Type\":\"Capsule\"},"
        "{\"Type\":\"Cone\"},{\"mOffset\":\"1,2,3\"},{\"mOffset\":\"0,0,5\",\"Type\":\"OBB\"}],"
        "\"Flag\":\"CollisionBg,ColBgDirectionUp,\",\"mAttackDataName[0]\":\"Spike\",\"mRequireSpeed\":"
        "\"200\"");
    ASSERT_EQ(attack.getCollisions().size(), 3u) << "an unknown or missing Type is skipped";
    EXPECT_EQ(attack.getCollisions()[2]->mIndex, 2);
    // Reading adds the enabled and restart bits to the two flags named in the text. The state bits
    // share the word with the stored flags, yet the text written below names the stored ones
    // alone.
    EXPECT_EQ(attack.mAttackFlags, cEvComAttack::FLAG_COLLISION_BG | cEvComAttack::FLAG_DIRECTION_UP |
                                       cEvComAttack::STATE_ENABLED | cEvComAttack::STATE_RESTART);
    std::string out;
    attack.writeInternal(out, 0);
    // Numbers come out rounded, 10.2 as 10 and 100.4 as 100. The sphere's radius is left out
    // although the field holds 50, while the box's bounds are written although the input gave
    // none.
    EXPECT_EQ(out,
              "\"Collisions\":[\n"
              "\t{\n"
              "\t\t\"Type\"\t: \"Sphere\"\n"
              "\t},\n"
              "\t{\n"
              "\t\t\"mRootOffset\"\t: \"0,10,0\",\n"
              "\t\t\"mTopOffset\"\t: \"0,100,0\",\n"
              "\t\t\"mWidth\"\t: \"20\",\n"
              "\t\t\"Type\"\t: \"Capsule\"\n"
              "\t},\n"
              "\t{\n"
              "\t\t\"mOffset\"\t: \"0,0,5\",\n"
              "\t\t\"mMinPoint\"\t: \"-50,-50,-50\",\n"
              "\t\t\"mMaxPoint\"\t: \"50,50,50\",\n"
              "\t\t\"Type\"\t: \"OBB\"\n"
              "\t}\n"
              "],\n"
              "\"Flag\"\t: \"CollisionBg,ColBgDirectionUp,\",\n"
              "\"mAttackDataName[0]\"\t: \"Spike\",\n"
              "\"mRequireSpeed\"\t: \"200\",\n");
    EXPECT_FLOAT_EQ(static_cast<const cEventAttackCollisionSphere&>(*attack.getCollisions()[0]).mRadius,
                    50.0f)
        << "the rounded value is kept";

    // A copy keeps the stored flags and shapes, starts enabled and restarting, hits no one.
    attack.mAttackFlags |= cEvComAttack::STATE_FINISHED;
    // The original is given a finished bit and a hit victim first, so that a clone which took over
    // run-time state would fail the checks below.
    attack.mHitOnce.insert(5);
    const std::unique_ptr<iEventComponent> copied = attack.clone();
    const auto& copy = static_cast<const cEvComAttack&>(*copied);
    EXPECT_EQ(copy.mAttackFlags, cEvComAttack::FLAG_COLLISION_BG | cEvComAttack::FLAG_DIRECTION_UP |
                                     cEvComAttack::STATE_ENABLED | cEvComAttack::STATE_RESTART);
    EXPECT_EQ(copy.getCollisions().size(), 3u);
    EXPECT_TRUE(copy.mHitOnce.empty());
    // The clone has not been added to an event object, yet its attack already carries the id of
    // the original's owner.
    EXPECT_EQ(copy.mAttack.getOwnerId(), attack.getObject()->mUid);
}

TEST_F(EvComAttackTest, TheOwnersSpeedSwitchesTheAttack) {
    cEvComAttack& always = hazard("\"Collisions\":[{\"Type\":\"Sphere\"}],\"mAttackDataName[0]\":\"Spike\"");
    EXPECT_TRUE(frame(always)) << "a negative required speed hits at rest";
    EXPECT_EQ(always.mAttack.getCollisions().size(), 1u);

    cEvComAttack& log = hazard(
        "\"Collisions\":[{\"Type\":\"Sphere\"}],\"Flag\":\"RequireStopEnd,\",\"mAttackDataName[0]\":"
        "\"Spike\","
        "\"mRequireSpeed\":\"200\"",
        Vx::Vec3(1000.0f, 0.0f, 0.0f));
    // The rows are one sequence on one component and can't be reordered. With 200 required, 150 is
    // too slow and exactly 200 is enough. The first 0 does not end the attack, since it has not
    // yet run, but the 0.4 after it ran does, so 300 no longer switches it on.
    const struct {
        float mSpeed;
        bool mOn;
    } frames[] = {{0.0f, false},   {150.0f, false}, {200.0f, true},
                  {120.0f, false}, {0.4f, false},   {300.0f, false}};
    for (const auto& f : frames) {
        setSpeed(log, f.mSpeed);
        EXPECT_EQ(frame(log), f.mOn) << "speed " << f.mSpeed;
    }
    EXPECT_TRUE(log.mAttackFlags & cEvComAttack::STATE_FINISHED) << "ended for good below 0.5";
}

TEST_F(EvComAttackTest, NamesTheStageDoesNotHoldLeaveNoHits) {
    cEvComAttack& attack =
        hazard("\"Collisions\":[{\"Type\":\"Sphere\"}],\"mAttackDataName[0]\":\"Nothing\"");
    // The character stands in the middle of the volume, so the missing attack data is what
    // prevents a hit and not the distance.
    character(2, Vx::Vec3());
    EXPECT_FALSE(frame(attack));
    EXPECT_EQ(attack.mAttackData[0], nullptr);
    // The helper skipped the hit pass because nothing registered, so it is called directly here to
    // show that it gets by with a null data entry.
    attack.hitPass();
    EXPECT_EQ(attack.mAttack.getTotalHits(), 0);
}

TEST_F(EvComAttackTest, CharactersInTheVolumesAreHitWithTheDataOfTheirSpeed) {
    cEvComAttack& attack = hazard("\"Collisions\":[{\"mRadius\":\"30\"}],\"mAttackDataName[0]\":\"Spike\"");
    ASSERT_EQ(attack.getCollisions().size(), 0u) << "elements without a Type are skipped";
    // The volume is added in code because the JSON element was skipped. Without it the attack
    // would have no shape to hit with.
    attack.addCollision(std::make_unique<cEventAttackCollisionSphere>(0));
    HitCharacter& walker = character(2, Vx::Vec3(20.0f, 0.0f, 0.0f));
    HitCharacter& far = character(2, Vx::Vec3(500.0f, 0.0f, 0.0f));
    ASSERT_TRUE(frame(attack));
    EXPECT_EQ(attack.mLastDataIndex, 0);
    EXPECT_EQ(attack.mAttack.getTotalHits(), 1);
    // canHit turns false for a victim once its hit is registered, and the tests use it to tell who
    // was struck and not just how many.
    EXPECT_FALSE(attack.mAttack.canHit(&walker));
    EXPECT_TRUE(attack.mAttack.canHit(&far));

    // Fast characters need the second name; with it empty they are not hit.
    cEvComAttack& fastOnly = hazard("\"mAttackDataName[0]\":\"Spike\"", Vx::Vec3(2000.0f, 0.0f, 0.0f));
    fastOnly.addCollision(std::make_unique<cEventAttackCollisionSphere>(0));
    HitCharacter& runner = character(2, Vx::Vec3(2010.0f, 0.0f, 0.0f));
    // A movement of 25 in the frame makes this character a fast one, which selects name slot 1 in
    // place of slot 0.
    runner.mPosDelta = Vx::Vec3(25.0f, 0.0f, 0.0f);
    ASSERT_TRUE(frame(fastOnly));
    // The attack did register, so the zero comes from the choice of data within the hit pass.
    EXPECT_EQ(fastOnly.mAttack.getTotalHits(), 0);
    fastOnly.mAttackDataName[1] = "Fast";
    // The name is changed as plain text, so the restart bit is raised with it to make the next
    // frame begin the attack afresh.
    fastOnly.mAttackFlags |= cEvComAttack::STATE_RESTART;
    ASSERT_TRUE(frame(fastOnly));
    EXPECT_EQ(fastOnly.mAttack.getTotalHits(), 1);
    EXPECT_EQ(fastOnly.mLastDataIndex, 1);
    // The pass used slot 1 for the runner and then went back to slot 0, so one fast victim does
    // not change the data for those that follow.
    EXPECT_EQ(fastOnly.mAttack.getData(), fastOnly.mAttackData[0]) << "the current data is restored";
}

TEST_F(EvComAttackTest, ContactHitsCountOnlyFromTheFlaggedSide) {
    // Earlier hazards and characters stay on the stage through the loop, so each case gets its own
    // place, 3000 units from the next.
    const struct {
        const char* mFlag;
        float mX;
        int mHits;
    } cases[] = {
        {"CollisionBg,ColBgDirectionSide,", 0.0f, 0},
        {"CollisionBg,ColBgDirectionUp,", 3000.0f, 1},
        {"ColBgDirectionUp,", 6000.0f, 0},  // no contact route without CollisionBg
    };
    for (const auto& c : cases) {
        // A volume far above the object: only the contact route can hit.
        cEvComAttack& attack =
            hazard(std::string("\"Flag\":\"") + c.mFlag + "\",\"mAttackDataName[0]\":\"Spike\"",
                   Vx::Vec3(c.mX, 0.0f, 0.0f));
        auto high = std::make_unique<cEventAttackCollisionSphere>(0);
        high->mOffset = Vx::Vec3(0.0f, 5000.0f, 0.0f);
        attack.addCollision(std::move(high));
        HitCharacter& stander = character(2, Vx::Vec3(c.mX, 100.0f, 0.0f));
        // Contact is given by hand: the character names the hazard's object as its ground, with a
        // ground point 100 units above that object's origin. That counts as a touch from above, so
        // the Up flag hits and the Side flag does not.
        stander.mGroundBgObject = &ownerOf(attack);
        stander.mGroundPos = Vx::Vec3(c.mX, 100.0f, 0.0f);
        // The attack registers in all three cases, so a count of zero is a decision of the hit
        // pass and not an attack that never ran.
        ASSERT_TRUE(frame(attack)) << c.mFlag;
        EXPECT_EQ(attack.mAttack.getTotalHits(), c.mHits) << c.mFlag;
    }
}

TEST_F(EvComAttackTest, OtherHittableObjectsAreStruckThroughTheirEvents) {
    cEvComAttack& attack = hazard("\"mAttackDataName[0]\":\"Spike\"");
    attack.addCollision(std::make_unique<cEventAttackCollisionSphere>(0));
    HitStageObject& target = object(Vx::Vec3(10.0f, 0.0f, 0.0f));
    // Both objects report an event hit and lie close together, so the depth decides: 2 is
    // registered and 0 falls under the limit.
    target.mbEventHit = 1;
    target.mEventHitDepth = 2.0f;
    HitStageObject& grazed = object(Vx::Vec3(20.0f, 0.0f, 0.0f));
    grazed.mbEventHit = 1;
    grazed.mEventHitDepth = 0.0f;
    mStage->registerObject(3, &target);
    mStage->registerObject(3, &grazed);
    // The attack's own object goes into the same list, so the pass meets its owner among the
    // possible targets.
    mStage->registerObject(3, &ownerOf(attack));
    ASSERT_TRUE(frame(attack));
    EXPECT_EQ(target.mEventTestCount, 1u);
    // The grazed object was tested as well, so it is left out by its depth and not because the
    // pass missed it.
    EXPECT_EQ(grazed.mEventTestCount, 1u);
    EXPECT_FALSE(attack.mAttack.canHit(&target));
    EXPECT_TRUE(attack.mAttack.canHit(&grazed)) << "a hit below 0.00001 deep is not registered";
}

TEST_F(EvComAttackTest, TheOnceHitSetIsPrunedEveryEighthFrame) {
    cEvComAttack& attack = hazard("\"mAttackDataName[0]\":\"Spike\"");
    HitCharacter& kept = character(2, Vx::Vec3(9000.0f, 0.0f, 0.0f));
    Vx::sTimer timer;
    // The prune frame depends on the owner's id, which spreads the work of many hazards over
    // different frames. An id of 13 has low bits 5 and prunes in frame 5, as 13 ^ 5 is 8 and its
    // low three bits are zero.
    const uint32_t uid = attack.getObject()->mUid;
    for (uint32_t frameNo = 0; frameNo < 8; ++frameNo) {
        // The set is filled again each round because a prune takes 4242 out, while the id of the
        // existing character must survive every frame.
        attack.mHitOnce = {kept.getId(), 4242u};
        timer.mFrameCount = frameNo;
        attack.update(1.0f);
        const bool pruned = ((uid ^ frameNo) & 7u) == 0;
        EXPECT_EQ(attack.mHitOnce.count(4242u), pruned ? 0u : 1u) << frameNo;
        EXPECT_EQ(attack.mHitOnce.count(kept.getId()), 1u);
    }
}

// Under the frame loop: a rock struck by a character's blow breaks into sixteen pieces that
// tumble, are queued for drawing and go once the camera turns away, leaving the rock off; a
// rising spike's volume goes up with it and hits a character walking into it there.
TEST_F(EvComAttackTest, ARockBreaksAndASpikeHitsAWalkerUnderTheFrameLoop) {
    // With a stopped clock and a fixed delta the loop does not depend on how fast the machine
    // runs.
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    timer.mFixedDelta = 1.0f;
    auto game = std::make_unique<iGame>();
    // Nothing in the test calls this manager. It is held so that it exists while the frames run,
    // and like the other locals it goes before TearDown.
    auto events = std::make_unique<sEvent>();
    auto renderer = std::make_unique<Vx::sRenderer>();
    ASSERT_TRUE(mTasks->add(new tPhysics(), tPhysics::kTaskList));
    mStage->mCameraIndex = 0;
    // This local name hides the fixture's frame(attack), so hits now come from the loop itself.
    // Pending bodies are added after the physics update, so a body created during the tasks joins
    // the world in the next frame.
    const auto frame = [&] {
        ++timer.mFrameCount;
        game->update();
        mPhysics->update();
        mPhysics->addPendingBodies();
        mTasks->updateFrame();
        game->drawActive();
    };

    loadRecords(
        "{\"Type\":\"Rock\",\"Objects\":[{\"mSize\":\"6,6,6\",\"mMass\":\"3\",\"mRadius\":\"5,10\","
        "\"mForce\":\"300,400\",\"mTorqueScale\":\"0.5\"}]}");
    iBgObject& rock = breakable("\"CrashType\":\"Rock\"", Vx::Vec3(-300.0f, 0.0f, 0.0f));
    cEvComCrash& crash = crashOf(rock);
    // The attack is started with a pointer to this block, so the block is declared first and
    // outlives the blow.
    cAttackData block;
    block.mLevel = 5;
    cAttack blow(cAttack::OWNER_CHARACTER, 900);
    blow.start(&block, 0, 0.0f);
    ASSERT_TRUE(crash.acceptsHit(blow));
    iBgObject::EVENT_HIT_T record;
    record.mpObject = &rock;
    record.mDepth = 1.0f;
    crash.onHit(blow, record);
    ASSERT_TRUE(crash.mbBroken) << "no life: the first hit breaks it";
    ASSERT_EQ(crash.mCrashObjects.size(), 1u);
    // This refers to an object held by the crash component's list, so it must not be used after
    // the camera turns away and that list empties.
    const iCrashObject& pieces = *crash.mCrashObjects[0];
    ASSERT_EQ(pieces.getPieces().size(), 16u);

    // The orientations are copied, so the first snapshot stays as it was while the bodies turn on.
    const auto turns = [&] {
        std::vector<btQuaternion> out;
        for (const auto& piece : pieces.getPieces()) out.push_back(piece->mpBody->getOrientation());
        return out;
    };
    for (int i = 0; i < 2; ++i) frame();
    const std::vector<btQuaternion> early = turns();
    const int queued = renderer->getDrawList(2).getCount();
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_EQ(crash.mCrashObjects.size(), 1u) << "in view the pieces stay";
    EXPECT_EQ(pieces.getInstances(0).size(), 16u) << "every piece in the instance list";
    // The renderer is never told to render in this test, so its list keeps growing, and a higher
    // count means the pieces were queued again.
    EXPECT_GT(renderer->getDrawList(2).getCount(), queued) << "queued again every frame";
    const std::vector<btQuaternion> later = turns();
    int tumbling = 0;
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so 0.99999 asks for a turn of about
    // half a degree.
    for (size_t i = 0; i < later.size(); ++i) tumbling += std::fabs(early[i].dot(later[i])) < 0.99999f;
    EXPECT_EQ(tumbling, 16) << "every piece turns as it flies";
    for (const auto& piece : pieces.getPieces()) EXPECT_TRUE(piece->mbSeen);

    lookFrom(Vx::Vec3(0.0f, 0.0f, 2000.0f));
    // The camera sits at z 2000 and looks on to 4000, which leaves the rock at z 0 behind it. The
    // target is set by hand after lookFrom, so the matrices are rebuilt.
    mCamera->mTarget = Vx::Vec3(0.0f, 0.0f, 4000.0f);
    mCamera->updateMatrices();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(crash.mCrashObjects.empty());
    EXPECT_TRUE(rock.isForcedOff());
    EXPECT_TRUE(mPhysics->getDebris().empty());
    lookFrom(Vx::Vec3(0.0f, 0.0f, -2000.0f));

    // The spike rises 60 units, then a character walks into it along x at that height.
    cEvComAttack& spike =
        hazard("\"Collisions\":[{\"Type\":\"Sphere\",\"mRadius\":\"30\"}],\"mAttackDataName[0]\":\"Spike\"",
               Vx::Vec3(300.0f, 0.0f, 0.0f));
    ASSERT_EQ(spike.getCollisions().size(), 1u);
    // Bullet gives a body the world's gravity when it is added to the world, so this has to come
    // after hazard() has added it. Otherwise the spike would slow down and fall back.
    ownerOf(spike).mpPhysics->mpBody->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    ownerOf(spike).mpPhysics->mpBody->setLinearVelocity(btVector3(0.0f, 120.0f, 0.0f));
    // At a speed of 120 the 30 frames are to give 60 units, so each frame advances 2. The frame
    // after the stop lets the object and its volume settle before the height is read.
    for (int i = 0; i < 30; ++i) frame();
    ownerOf(spike).mpPhysics->mpBody->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    frame();
    const float height = ownerOf(spike).mPosition.y;
    EXPECT_NEAR(height, 60.0f, 3.0f);
    EXPECT_EQ(spike.mAttack.getTotalHits(), 0);

    HitCharacter& walker = character(2, Vx::Vec3(450.0f, height, 0.0f));
    // One at the spike's starting height, beside its old place: the volume has left it.
    HitCharacter& below = character(2, Vx::Vec3(300.0f, -30.0f, 0.0f));
    // The position, centre, hit sphere and target point are moved together, so that the hit test
    // and the character agree on where it is. The sphere is built anew because its attachment is
    // made from the point.
    const auto place = [](HitCharacter& c, const Vx::Vec3& at) {
        c.setPosition(at);
        c.mCenter = at;
        c.mHitList[0] = std::make_unique<cChrCollisionSphere>(Vx::cAttachment(at), 10.0f);
        c.mTargetPoints[0].mPosition = at;
    };
    int hitAt = -1;
    // The walker starts 150 units away and comes 5 closer each frame, so 30 frames would take it
    // to the spike's centre. The loop stops at the first registered hit to keep the position where
    // it happened.
    for (int i = 0; i < 30 && hitAt < 0; ++i) {
        place(walker, walker.getPosition() - Vx::Vec3(5.0f, 0.0f, 0.0f));
        frame();
        if (!spike.mAttack.canHit(&walker)) hitAt = i;
    }
    ASSERT_GE(hitAt, 0) << "the walker was hit";
    // Both are at the same height, so the gap along x is the full distance. The radii of 30 and 10
    // touch at 40, and with steps of 5 the hit falls at 40 or 35, which both lie within the
    // limits.
    const float gap = walker.getPosition().x - 300.0f;
    EXPECT_LT(gap, 40.5f) << "hit on touching the volume";
    EXPECT_GT(gap, 30.0f) << "and not before";
    // This character is 30 units from where the spike's centre began but 90 from where it is now,
    // so a volume left behind would have reached it.
    EXPECT_TRUE(spike.mAttack.canHit(&below)) << "nothing hits where the volume was";
}

// The frame loop of the test above on Mesa offscreen: the graphics managers, the shader
// registry and the renderer's scene target, read back after each frame the renderer draws.
class EvComAttackFrameGpu : public EvComAttackTest {
protected:
    static constexpr int kSize = 64;
    // The file written, the model loaded and the record's mModelPath all use this one path. They
    // must match for the pieces to find the model.
    static constexpr const char* kPiece = "Model/Bg/RockPiece.zkmdl";

    // The graphics managers come before the stage fixture, so that they exist when the stage is
    // built, and the renderer comes last.
    void SetUp() override {
        ASSERT_TRUE(yoha::test::openOffscreenDevice(kSize, "crash frame test"));
        // Set only after the device has opened, because googletest calls TearDown even when SetUp
        // fails and must then find nothing to undo.
        mbDevice = true;
        // A config that already exists is left in use, in which case mConfig stays null and its
        // reset in TearDown does nothing.
        if (!Vx::sConfig::get()) mConfig = std::make_unique<Vx::sConfig>();
        mGraphics = std::make_unique<Vx::sGraphics>(kSize, kSize);
        mTexture = std::make_unique<Vx::sTexture>();
        mRegistry = std::make_unique<Vx::sShader>();
        mRegistry->reset();
        mShaders = std::make_unique<::sShader>();
        // The binder captures this fixture and uses mShaders when called, so mShaders is created
        // first and nothing may be drawn after it has been reset.
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mShaders->setupScene(scene); });
        EvComAttackTest::SetUp();
        mRenderer = std::make_unique<Vx::sRenderer>();
        mRenderer->mClearColor = 0xFF000000u;
    }
    void TearDown() override {
        if (!mbDevice) return;
        EvComAttackTest::TearDown();
        mRenderer.reset();
        // The models' fixed shaders are static and would outlive the test, so they are dropped
        // while the shader registry is still there.
        Vx::cModel::clearFixedShaders();
        mShaders.reset();
        mRegistry.reset();
        mTexture.reset();
        mGraphics.reset();
        mConfig.reset();
        // The device closes after everything built on it. The pointers are reset by hand because
        // the members' own destructors would run only after this call.
        Zarnik::shutdown();
    }

    // A green cube of half size 30 about its origin, drawn by the unlit shader: the piece model
    // of the rock record, loaded so the pieces find it.
    void writePieceModel() {
        tools::MDL_MESH_T cube;
        cube.name = "Cube";
        cube.format = kColorFormat;
        std::vector<std::vector<float>> corners;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the signs of x, y and z, so corner 5 is at 30, -30,
            // 30. The last four values are the colour, full green.
            corners.push_back({i & 1 ? 30.0f : -30.0f, i & 2 ? 30.0f : -30.0f, i & 4 ? 30.0f : -30.0f, 0.0f,
                               255.0f, 0.0f, 255.0f});
        }
        cube.vertices = tools::packVertices(kColorFormat, corners);
        cube.vertexCount = 8;
        cube.flags = 4;
        // Two triangles make each face, 36 indices in all. The faces are all wound in the same
        // sense, so culling treats them alike, and a new face has to keep to that.
        cube.indices = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6,
                        1, 5, 3, 3, 5, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7};
        tools::MDL_DESC_T desc = meshModel({cube});
        // The distance from the centre to a corner is 30 times the root of 3, about 51.96, so 52
        // just encloses the cube.
        desc.boundingSphere = {0.0f, 0.0f, 0.0f, 52.0f};
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        writeData(kPiece, std::string(bytes.begin(), bytes.end()));
        ASSERT_GE(mFile->read(kPiece, sync()), 0);
        // Every instance made from the file starts with the built-in unlit shader.
        const std::shared_ptr<Vx::cModel> loaded = Vx::cModel::createFromFile(kPiece);
        ASSERT_NE(loaded, nullptr);
        loaded->getModelData()->setShader(0, mRegistry->getShader(mRegistry->find("Constant")));
    }
    std::vector<uint8_t> readFrame() const {
        auto rgba8 = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), kSize, kSize, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        // EXPECT and not ASSERT, because a fatal googletest assertion can't be used in a function
        // that returns a value.
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }
    // Pixels where the pieces' green stands out of the black clear colour (the scene target
    // holds it well below full strength).
    static std::vector<bool> greenPixels(const std::vector<uint8_t>& bytes) {
        std::vector<bool> green;
        for (size_t at = 0; at + 3 < bytes.size(); at += 4)
            green.push_back(bytes[at + 1] > bytes[at] + 12 && bytes[at + 1] > bytes[at + 2] + 12);
        return green;
    }

    bool mbDevice = false;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sTexture> mTexture;
    std::unique_ptr<Vx::sShader> mRegistry;
    std::unique_ptr<::sShader> mShaders;
    std::unique_ptr<Vx::sRenderer> mRenderer;
};

// A rock broken by a blow in the frame loop: its pieces are drawn in the frames that follow,
// moving from frame to frame, and nothing green is drawn before the blow or once they have gone.
TEST_F(EvComAttackFrameGpu, ARocksPiecesAreDrawnAsTheyFly) {
    writePieceModel();
    // An ASSERT that fails in the helper leaves only the helper, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    timer.mFixedDelta = 1.0f;
    auto game = std::make_unique<iGame>();
    auto events = std::make_unique<sEvent>();
    ASSERT_TRUE(mTasks->add(new tPhysics(), tPhysics::kTaskList));
    mStage->mCameraIndex = 0;
    lookFrom(Vx::Vec3(0.0f, 300.0f, -900.0f));
    // Drawing follows the update in the same frame: the tasks draw, the renderer renders, and only
    // then is the scene target read. The mask returned is that of the frame just drawn.
    const auto frame = [&] {
        ++timer.mFrameCount;
        game->update();
        mPhysics->update();
        mPhysics->addPendingBodies();
        mTasks->updateFrame();
        game->drawActive();
        mTasks->draw();
        mRenderer->render();
        return greenPixels(readFrame());
    };
    const auto count = [](const std::vector<bool>& green) {
        return std::count(green.begin(), green.end(), true);
    };

    loadRecords(std::string("{\"Type\":\"Rock\",\"Objects\":[{\"mModelPath\":\"") + kPiece +
                "\",\"mSize\":\"30,30,30\",\"mMass\":\"3\",\"mRadius\":\"5,10\",\"mForce\":\"300,400\"}]}");
    iBgObject& rock = breakable("\"CrashType\":\"Rock\"");
    cEvComCrash& crash = crashOf(rock);
    // This also shows that the unbroken rock brings no green of its own, so the green counted
    // later belongs to the pieces.
    EXPECT_EQ(count(frame()), 0) << "nothing green before the blow";

    cAttackData block;
    block.mLevel = 5;
    cAttack blow(cAttack::OWNER_CHARACTER, 900);
    blow.start(&block, 0, 0.0f);
    iBgObject::EVENT_HIT_T record;
    record.mpObject = &rock;
    record.mDepth = 1.0f;
    crash.onHit(blow, record);
    ASSERT_EQ(crash.mCrashObjects.size(), 1u);
    // Without a model the pieces would fly unseen, and this tells that case apart from a fault in
    // drawing.
    ASSERT_NE(crash.mCrashObjects[0]->getSlotModel(0), nullptr);

    std::vector<bool> early;
    // Each round overwrites the mask, so only that of the third frame is kept for the comparison.
    for (int i = 0; i < 3; ++i) early = frame();
    std::vector<bool> later;
    for (int i = 0; i < 10; ++i) later = frame();
    ASSERT_EQ(crash.mCrashObjects.size(), 1u);
    EXPECT_GT(count(early), 20) << "the pieces drawn: " << count(early);
    EXPECT_GT(count(later), 20) << count(later);
    int moved = 0;
    // Pixels that turned green and pixels that lost it both count, so a shift shows even when the
    // green area keeps its size.
    for (size_t i = 0; i < early.size(); ++i) moved += early[i] != later[i];
    EXPECT_GT(moved, 10) << "where they are drawn changes as they fly: " << moved;

    lookFrom(Vx::Vec3(0.0f, 0.0f, 2000.0f));
    mCamera->mTarget = Vx::Vec3(0.0f, 0.0f, 4000.0f);
    mCamera->updateMatrices();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(crash.mCrashObjects.empty());
    EXPECT_TRUE(rock.isForcedOff());
    // The camera goes back to the view in which the pieces were seen. A frame without green would
    // prove nothing while it still looked away.
    lookFrom(Vx::Vec3(0.0f, 300.0f, -900.0f));
    EXPECT_EQ(count(frame()), 0) << "gone from the frame where they flew";
}

}  // namespace
}  // namespace yoha::test
