// The model component: its transform, the bounce on a flat stage floor, the path, the
// chopsticks fitting, following a character, drawing, a missing model and copies.
#include "event/cEvComModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioPool.h"
#include "collision/cCollisionGridWriter.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "event/cEvComMove.h"
#include "event/cEvComPointLight.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/CharacterWorld.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sPrim.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "render/sShader.h"
#include "stage/cBgArea.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "support/ModelFixtures.h"
#include "support/OffscreenDevice.h"
#include "system/sConfig.h"
#include "table/cDinnerJsonWriter.h"
#include "village/cDinner.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// The paths double as lookup keys: addModel stores a built model under one of them, and a
// component made with the same string loads it from there.
constexpr const char* kBall = "Model/Event/Ball.zkmdl";
constexpr const char* kHashi = "Model/Event/Hashi.zkmdl";
constexpr const char* kHand = "Model/Event/Hand.zkmdl";

// Absolute tolerance per axis, for positions that went through a rotation or a joint. Where the
// expected value comes from the same arithmetic, the tests compare exactly instead.
void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
// Drops w so that a matrix row can be used as a direction. Row 0 is where the model's x axis
// points, so row(m.r0) * 10 is a step of ten along it.
Vec3 row(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}

// The character world with a current stage whose static grid is a floor at y = 0, a ball
// model (bounding sphere of radius 10 about its origin), chopsticks with two posable joints,
// a hand model, the dinner placement data and an event object without an owner.
class EvComModelTest : public CharacterWorld {
protected:
    void SetUp() override {
        // The base world has to be up first, because addModel below writes and reads its files
        // through mFile.
        CharacterWorld::SetUp();
        tools::MDL_DESC_T ball = meshModel({});
        // The radius decides where the ball rests: with no contact radius given, the bounce keeps
        // the centre 10 above the floor.
        ball.boundingSphere = {0.0f, 0.0f, 0.0f, 10.0f};
        // Tip hangs 5 above the root, so a ball placed at (0, 0, 40) has its Tip at (0, 5, 40). An
        // attachment that falls back to the root is told apart by those 5 units.
        ball.joints.push_back(joint("Tip", 0));
        ball.joints.back().translation = {0.0f, 5.0f, 0.0f};
        addModel(kBall, ball);
        tools::MDL_DESC_T hashi = meshModel({});
        hashi.joints.push_back(joint("Hashi_A", 0));
        hashi.joints.push_back(joint("Hashi_B", 0));
        addModel(kHashi, hashi);
        tools::MDL_DESC_T hand = meshModel({});
        hand.joints.push_back(joint("R_Hand", 0));
        // The hand is well away from the character's root, so chopsticks fitted to it cannot be
        // mistaken for ones left at the origin.
        hand.joints.back().translation = {10.0f, 100.0f, 0.0f};
        addModel(kHand, hand);
        picojson::value dinner;
        picojson::parse(dinner, tools::cDinnerJsonWriter::table().write());
        nDinner::readDinnerData(dinner, nDinner::kDataPath);

        tools::CollisionOwnerDesc floor;
        floor.vertices = {{-2000, 0, -2000}, {-2000, 0, 2000}, {2000, 0, -2000}, {2000, 0, 2000}};
        // Two triangles share the edge between vertices 1 and 2. Both are wound so that the cross
        // product of their edges points to +y; swapping two indices would turn that half of the
        // floor to face down.
        floor.triangles = {0, 1, 2, 2, 1, 3};
        const auto built = tools::buildCollisionGrid(
            tools::headerAround({floor}, 250.0f, Vx::cResourceCollisionGrid::PLANE_XZ), {floor});
        const std::vector<uint8_t> bytes = tools::writeCollisionGrid(*built);
        mGrid = std::make_unique<Vx::cResourceCollisionGrid>(bytes.data(), bytes.size(),
                                                             "CollisionFieldStatic.col");
        mStages = std::make_unique<sBg>();
        auto database = makeStageDatabase("Field");
        // The reference is taken before the pointer is moved into mStages. Moving a unique_ptr
        // leaves the object where it is, so the stage can still be built on it afterwards.
        cBgDatabase& stored = *database;
        mStages->addDatabase(std::move(database));
        // The fixture keeps a plain pointer for its helpers and does not delete the stage itself;
        // the stage is handed to mStages by addTask.
        mStage = new tBg(stored);
        mStage->setStaticGrid(mGrid.get());
        mStages->addTask(mStage);
    }
    void TearDown() override {
        // The components go first, while the effects, audio and models of the base world still
        // exist, since a component's end kills its recorded effects and stops its recorded sounds.
        // The stages follow, ahead of mGrid, whose address the stage holds.
        mEvent.mComponents.clear();
        mStages.reset();
        nDinner::resetDinnerData();
        CharacterWorld::TearDown();
    }
    // Builds the model file in memory, writes it under the path and reads it back at once, so a
    // component created later finds it. The ASSERT leaves this helper and not the calling test; a
    // failed load is reported here and the caller carries on.
    void addModel(const std::string& path, const tools::MDL_DESC_T& desc) {
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        writeData(path, std::string(bytes.begin(), bytes.end()));
        ASSERT_GE(mFile->read(path.c_str(), sync()), 0) << path;
    }
    // Adds a component to mEvent and returns a reference to it. The event owns it through a
    // unique_ptr, so adding further components does not move it; the reference ends with TearDown
    // or when a test pops the component off mComponents. An empty path gives a component without a
    // model.
    cEvComModel& model(const std::string& path = {}) {
        auto made = std::make_unique<cEvComModel>(&mEvent, path);
        cEvComModel& component = *made;
        mEvent.addComponent(std::move(made));
        return component;
    }
    // The grid moving objects write their collision into.
    void addDynamicGrid() {
        // The bounds reach 3000 each way, beyond the floor's 2000, so the platforms of the frame
        // loop tests stay inside the grid along their whole swing.
        mStage->getArea()->setGrid(
            cBgArea::GRID_DYNAMIC,
            new Vx::cResourceCollisionGrid(Vx::cResourceCollisionGrid::HEADER_T::compute(
                {-3000, -3000, -3000}, {3000, 3000, 3000}, true)),
            true);
    }
    // A box stage object read from the JSON members, added to the stage.
    iBgObject& addStageObject(const std::string& members) {
        // The caller passes the inside of a JSON object without its braces. The transform is
        // updated before the object joins the stage, so mMatrix already agrees with mPos ahead of
        // the first frame. The stage owns the object from then on.
        auto made = iBgObject::create(*mStage, iBgObject::KIND_BOX);
        made->readJson(parseObject("{" + members + "}"), {}, "test");
        made->updateTransform();
        return *mStage->addObject(std::move(made));
    }

    // Owned here because the stage is given only the raw pointer. It is declared before mStages,
    // so even without the explicit reset it would be destroyed after it.
    std::unique_ptr<Vx::cResourceCollisionGrid> mGrid;
    std::unique_ptr<sBg> mStages;
    tBg* mStage = nullptr;
    cEventObject mEvent;
};

// Sets one input at a time and puts it back to neutral before the next, so each expectation
// depends on a single part of computeTransform.
TEST_F(EvComModelTest, TransformOfRotationSpinScaleOffsetsAndParent) {
    cEvComModel& component = model();
    // The component takes degrees and the quaternion radians, hence the factor: 90 * 0.017453292
    // is a quarter turn. Building the reference with the library's own quaternion code lets the
    // rows be compared exactly.
    const Vx::Matrix turned =
        Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(Vec3(0, 90 * 0.017453292f, 0)));
    component.mRotation.setValue(Vec3(0, 90, 0));
    component.mPosition.setValue(Vec3(5, 6, 7));
    Vx::Matrix m = component.computeTransform();
    EXPECT_EQ(m.r0, turned.r0) << "scale (1, 1, 1) leaves the rotation as it is";
    EXPECT_EQ(m.r1, turned.r1);
    EXPECT_EQ(m.r2, turned.r2);
    EXPECT_EQ(m.getTranslation(), Vec3(5, 6, 7));

    // Scaling x doubles row 0 alone, which shows that the scale is applied in the model's axes
    // before the rotation. Applied after it, a quarter turn about y would have stretched row 2,
    // which then lies along world x.
    component.mScale.setValue(Vec3(2, 1, 1));
    m = component.computeTransform();
    EXPECT_EQ(m.r0, turned.r0 * 2.0f) << "the scale multiplies the rows";
    EXPECT_EQ(m.r1, turned.r1);
    component.mScale.setValue(Vec3(1, 1, 1));

    // A local x offset goes along the model's own x axis (row 0), a world one along world x.
    component.getOffsetEasing(0)->setValue(10.0f);
    expectNear(component.computeTransform().getTranslation(), Vec3(5, 6, 7) + row(turned.r0) * 10.0f,
               "local");
    // After the quarter turn the model's x axis lies along world z, so the two modes give clearly
    // different places: the world offset moves x from 5 to 15 and leaves z at 7.
    component.mFlags = cEvComModel::FLAG_WORLD_OFFSET_X;
    expectNear(component.computeTransform().getTranslation(), Vec3(15, 6, 7), "world");
    // Offsets exist for the indices 0 to 2, one per axis; an index past them gives null rather
    // than an easing.
    EXPECT_EQ(component.getOffsetEasing(3), nullptr);
    // Cleared so that the offset does not shift the translations checked further down.
    component.getOffsetEasing(0)->setValue(0.0f);

    // The spin turns about the axis the code picks from the rotated frame.
    component.mRotation.setValue(Vec3(0, 0, 0));
    // With the rotation at zero the model's axes match the world's, so the chosen axis must keep
    // its own row while x moves onto another axis. The absolute value leaves the sense of the turn
    // open.
    component.mSpin.setValue(90.0f);
    component.mSpinAxis = Vx::AxisY;
    m = component.computeTransform();
    expectNear(row(m.r1), Vec3(0, 1, 0), "the spin axis stays");
    EXPECT_NEAR(std::fabs(m.r0.z), 1.0f, 1e-5f) << "x turns into z";
    component.mSpinAxis = Vx::AxisZ;
    m = component.computeTransform();
    expectNear(row(m.r2), Vec3(0, 0, 1), "about z");
    EXPECT_NEAR(std::fabs(m.r0.y), 1.0f, 1e-5f);
    component.mSpin.setValue(0.0f);

    // The parent's frame comes last.
    Vx::Matrix parent = turned;
    // The child's position is turned by the parent before the parent's own translation is added:
    // (10, 0, 0) becomes 10 along the turned x axis from (100, 0, 0), not (110, 0, 0).
    parent.r3 = Vx::Vec4(100, 0, 0, 1);
    // The attachment refers to the local matrix by address, so it is replaced below before parent
    // goes out of scope.
    component.mParent = Vx::cAttachment(&parent, Vec3());
    component.mPosition.setValue(Vec3(10, 0, 0));
    expectNear(component.computeTransform().getTranslation(), Vec3(100, 0, 0) + row(turned.r0) * 10.0f,
               "parent");

    // The upright frame keeps the yaw only.
    component.mParent = Vx::cAttachment();
    // Pitch 45 and roll 30 must vanish: row 1 is exactly straight up, and row 0 equals that of the
    // plain 90 degree yaw.
    component.mRotation.setValue(Vec3(45, 90, 30));
    component.updateUprightFrame();
    ASSERT_NE(component.mpUprightFrame, nullptr);
    EXPECT_EQ(component.mpUprightFrame->r1, Vx::Vec4(0, 1, 0, 0));
    EXPECT_EQ(component.mpUprightFrame->r0, turned.r0);
}

// Each case is a single step from a known height and speed, checked against the floor at y = 0. A
// second part slides the ball sideways, and the last runs the bounce through update.
TEST_F(EvComModelTest, BouncesOnTheFloorAndComesToRest) {
    cEvComModel& ball = model(kBall);
    ASSERT_NE(ball.mModel, nullptr);
    struct CASE_T {
        float mHeight;
        float mSpeed;
        float mRestitution;
        // NAN stands for no contact radius, in which case the model's bounding sphere is used.
        float mRadius;
        float mY;       // after the step
        float mSpeedY;  // after the step
    };
    // A sphere of radius 10 rests with its centre at 10; a contact radius of 5 at 5.
    for (const CASE_T& c :
         {CASE_T{10.5f, -3.0f, 0.5f, NAN, 10.0f, 1.5f}, CASE_T{10.5f, -1.5f, 0.5f, NAN, 10.0f, 0.0f},
          CASE_T{6.0f, -3.0f, 0.5f, 5.0f, 5.0f, 1.5f}, CASE_T{100.0f, -3.0f, 0.5f, NAN, 97.0f, -3.0f},
          CASE_T{5.0f, 2.0f, 0.5f, NAN, 7.0f, 2.0f}}) {
        // Height times 1000 plus speed gives each case its own number in a failure message, such
        // as 10497 for the first.
        SCOPED_TRACE(c.mHeight * 1000 + c.mSpeed);
        ball.mPosition.setValue(Vec3(0, c.mHeight, 0));
        // Dropping the bounce makes getBounce build a fresh one, so the speeds and gravity zeroed
        // by a case that came to rest do not carry over into the next.
        ball.mpBounce.reset();
        cEvComModel::BOUNCE_T& bounce = ball.getBounce();
        bounce.mVerticalSpeed = c.mSpeed;
        bounce.mRestitution = c.mRestitution;
        bounce.mContactRadius = c.mRadius;
        bounce.mFriction = 0.5f;
        bounce.mSpeed = 4.0f;
        bounce.mGravity = -0.25f;
        ball.stepBounce(1.0f);
        EXPECT_FLOAT_EQ(ball.mPosition.mCurrent.y, c.mY);
        // The step leaves the position as a settled value, with no easing still playing that could
        // overwrite it later.
        EXPECT_FALSE(ball.mPosition.isActive());
        if (c.mSpeedY == 0.0f) {
            // Coming to rest clears gravity and the slide along with the vertical speed; otherwise
            // gravity would press the ball into the floor again on the next step.
            EXPECT_EQ(bounce.mVerticalSpeed, 0.0f) << "at rest";
            EXPECT_EQ(bounce.mGravity, 0.0f);
            EXPECT_EQ(bounce.mSpeed, 0.0f);
        } else {
            // Contact is recognised by the height differing from free motion: 10 instead of 10.5 -
            // 3 = 7.5. In the airborne cases the sums are exact in float, so comparing with != is
            // reliable.
            const bool landed = c.mY != c.mHeight + c.mSpeed;
            EXPECT_FLOAT_EQ(bounce.mVerticalSpeed, c.mSpeedY - 0.25f) << "then gravity";
            EXPECT_FLOAT_EQ(bounce.mSpeed, landed ? 2.0f : 4.0f) << "friction on contact";
        }
    }

    // The horizontal speed runs out at a change of sign.
    ball.mpBounce.reset();
    // High enough to keep the floor out of the two steps that follow.
    ball.mPosition.setValue(Vec3(0, 50, 0));
    cEvComModel::BOUNCE_T& sliding = ball.getBounce();
    // A quarter turn points the slide along +x. Each step moves by the present speed first and
    // accelerates afterwards: x goes 0 to 2 while the speed drops to 2 - 1.5 = 0.5, then 2 to 2.5.
    // The next speed would be -1, so it is set to zero together with the acceleration and the ball
    // does not slide back.
    sliding.mAngle = 1.5707964f;
    sliding.mSpeed = 2.0f;
    sliding.mAcceleration = -1.5f;
    ball.stepBounce(1.0f);
    EXPECT_FLOAT_EQ(ball.mPosition.mCurrent.x, 2.0f);
    EXPECT_FLOAT_EQ(sliding.mSpeed, 0.5f);
    ball.stepBounce(1.0f);
    EXPECT_FLOAT_EQ(ball.mPosition.mCurrent.x, 2.5f);
    EXPECT_EQ(sliding.mSpeed, 0.0f) << "0.5 - 1.5 changes sign";
    EXPECT_EQ(sliding.mAcceleration, 0.0f);

    // The bounce keeps the owner's time: a time scale of 0 stops the path, not the bounce.
    ball.mTimeScale = 0.0f;
    // Rising at 3 from height 50, the ball can end above 50 only if the bounce gets the unscaled
    // time.
    sliding.mVerticalSpeed = 3.0f;
    ball.update(1.0f);
    EXPECT_GT(ball.mPosition.mCurrent.y, 50.0f);
}

TEST_F(EvComModelTest, PathRunsFromTheSecondPointToTheLastThenEnds) {
    cEvComModel& component = model();
    // A place off the curve, so that any write by the path would show.
    component.mPosition.setValue(Vec3(-1, -1, -1));
    cEvComModel::PATH_T& path = component.getPath();
    path.mPoints = {{Vec3(0, 0, 0), 1.0f}, {Vec3(10, 0, 0), 1.0f}, {Vec3(20, 0, 0), 1.0f}};
    component.update(1.0f);
    EXPECT_EQ(component.mPosition.mCurrent, Vec3(-1, -1, -1)) << "fewer than four points do nothing";
    EXPECT_EQ(path.mPoints.size(), 3u);

    path.mPoints.push_back({Vec3(30, 0, 0), 1.0f});
    // The path runs over a parameter t from 0 at the second point to 2 at the fourth. Half a frame
    // at half speed advances it by 0.25. The position is written before t moves on, so the first
    // update gives x = 10 at t = 0 and the ninth gives 30 at t = 2.
    component.mTimeScale = 0.5f;  // steps of 0.25 along the curve
    std::vector<float> xs;
    // The bound of 20 ends the loop even if the path should fail to empty its points.
    for (int i = 0; i < 20 && !path.mPoints.empty(); ++i) {
        component.update(0.5f);
        xs.push_back(component.mPosition.mCurrent.x);
    }
    ASSERT_GE(xs.size(), 2u);
    EXPECT_FLOAT_EQ(xs.front(), 10.0f) << "starts at the second point";
    EXPECT_FLOAT_EQ(xs.back(), 30.0f) << "ends at the last";
    EXPECT_EQ(xs.size(), 9u) << "t reaches 2 in eight steps; the ninth sits at the end and ends the path";
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i], xs[i - 1]);
    EXPECT_TRUE(path.mPoints.empty());
    // The parameter and speed go back to their starting values, so a path filled in later begins
    // at its own second point.
    EXPECT_EQ(path.mParam, 0.0f);
    EXPECT_EQ(path.mSpeed, 1.0f);
}

TEST_F(EvComModelTest, ChopsticksFitTheDinerOfTheIndex) {
    tCharacter* diner = player("Yorune");
    ASSERT_NE(diner, nullptr);
    ASSERT_TRUE(diner->loadModel(kHand));
    // The order matters: the position goes into the character's matrix, and the model update then
    // derives the joint matrices from it. Without both steps R_Hand would not be where the
    // expectation below reads it.
    diner->setPosition(Vec3(300, 0, 0));
    diner->updateMatrix();
    diner->mModel->update(diner->mMatrix, 0.0f);

    // Index 0 finds the loaded diner. Index 6 has none, and the chopsticks are then expected at
    // the origin.
    for (const uint8_t index : {uint8_t(0), uint8_t(6)}) {
        SCOPED_TRACE(int(index));
        cEvComModel& hashi = model(kHashi);
        ASSERT_NE(hashi.mModel, nullptr);
        // A position that would appear in the model's matrix if the ordinary transform were still
        // applied.
        hashi.mPosition.setValue(Vec3(1, 2, 3));
        hashi.mPlacementHash = cEvComModel::kChopsticksPlacement;
        hashi.mCharacterIndex = index;
        hashi.update(1.0f);
        EXPECT_EQ(hashi.mModel->getMatrix(), Vx::Matrix::identity)
            << "the placement leaves the transform out";
        const Zarnik::JOINT_INSTANCE_T& a = hashi.mModel->getJoint(hashi.mModel->findJointIndex("Hashi_A"));
        // The fitted joint sits one unit along the hand's own x axis, carried into the world by
        // the joint matrix. Elements 8 to 10 of the joint's local values hold the resulting
        // position.
        const Vec3 expected =
            index == 0 ? Vec3::transform(Vec3(1, 0, 0), diner->getJointMatrix("R_Hand")) : Vec3(0, 0, 0);
        EXPECT_NEAR(a.local[8], expected.x, 1e-3f);
        EXPECT_NEAR(a.local[9], expected.y, 1e-3f);
        EXPECT_NEAR(a.local[10], expected.z, 1e-3f);
    }
}

TEST_F(EvComModelTest, AFollowedCharacterThatGoesFreezesTheAttachment) {
    tCharacter* carrier = player("Yorune");
    ASSERT_NE(carrier, nullptr);
    carrier->setPosition(Vec3(0, 0, 80));
    carrier->updateMatrix();
    cEvComModel& component = model(kBall);
    // The attachment points at the character's matrix itself, while mFollowId names the character
    // so that each update can find out whether it is still there.
    component.mParent = Vx::cAttachment(&carrier->mMatrix, Vec3(0, 20, 0));
    component.mFollowId = carrier->mId;
    component.update(1.0f);
    EXPECT_EQ(component.mFollowId, carrier->mId);
    expectNear(component.mModel->getMatrix().getTranslation(), Vec3(0, 20, 80), "on the carrier");

    // Marked for removal, the character counts as gone. The update fixes the parent at its present
    // frame and forgets both the target and the id, so nothing refers to the matrix after the
    // character is freed.
    carrier->mRemove = 1;
    component.update(1.0f);
    EXPECT_EQ(component.mFollowId, 0u);
    EXPECT_FALSE(component.mParent.hasTarget());
    // The character is brought back and moved to show that following does not resume: the ball
    // stays at z = 80 instead of jumping to x = 500.
    carrier->mRemove = 0;
    carrier->setPosition(Vec3(500, 0, 0));
    carrier->updateMatrix();
    component.update(1.0f);
    expectNear(component.mModel->getMatrix().getTranslation(), Vec3(0, 20, 80), "left where it was");

    cEvComModel& lost = model(kBall);
    lost.mParent = Vx::cAttachment(&carrier->mMatrix, Vec3());
    // An id that matches nobody is handled the same way, already on the first update. The matrix
    // is read once before it is let go, so the ball lands at the carrier's present (500, 0, 0).
    lost.mFollowId = 0xBADu;  // no such character
    lost.update(1.0f);
    EXPECT_EQ(lost.mFollowId, 0u);
    expectNear(lost.mModel->getMatrix().getTranslation(), Vec3(500, 0, 0), "frozen on the first frame");
}

TEST_F(EvComModelTest, DrawsAtItsPriorityUnlessHiddenOrWithoutAModel) {
    addCamera(Vec3(0, 0, -500));
    // Counts what is queued in draw list 2, where the model's entry is expected. Reading it after
    // each draw shows which call added something.
    const auto opaque = [this] { return mRenderer->getDrawList(2).getCount(); };
    cEvComModel& shown = model(kBall);
    cEvComModel& none = model();
    none.draw();
    EXPECT_EQ(opaque(), 0);
    shown.mFlags = cEvComModel::FLAG_HIDDEN;
    shown.draw();
    EXPECT_EQ(opaque(), 0);
    shown.mFlags = 0;
    shown.draw();
    ASSERT_EQ(opaque(), 1);
    const Vx::cDrawList::ENTRY_T& entry = mRenderer->getDrawList(2).getEntry(0);
    // The priority sits in the sort key above its low 11 bits, so shifting those out leaves the
    // value to compare.
    EXPECT_EQ(entry.mKey >> 11, cEvComModel::kDrawPriority);
    EXPECT_EQ(entry.mpObject, &shown.mModel->mDrawObject);
    EXPECT_EQ(mRenderer->getDrawList(9).getCount(), 1) << "and casts a shadow";
}

TEST_F(EvComModelTest, AMissingModelIsLoggedAndTheComponentRunsOnItsOwnMatrix) {
    // Marks the log before the component is made, because the failure is reported during
    // construction.
    mark();
    cEvComModel& component = model("Model/Event/Gone.zkmdl");
    EXPECT_EQ(component.mModel, nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "cEvComModel: モデル生成失敗")) << logSinceMark();
    ASSERT_NE(component.mpOwnMatrix, nullptr);
    // Taken before the component is moved. There is no model to search for Tip, so the attachment
    // falls back to the own matrix and must show the new place after the update: (7, 8, 9) + (0,
    // 1, 0) = (7, 9, 9).
    const Vx::cAttachment attached = component.makeJointAttachment("Tip", Vec3(0, 1, 0));
    component.mPosition.setValue(Vec3(7, 8, 9));
    component.update(1.0f);
    EXPECT_EQ(component.mpOwnMatrix->getTranslation(), Vec3(7, 8, 9));
    EXPECT_EQ(attached.getPosition(), Vec3(7, 9, 9)) << "attachments follow the own matrix";

    cEvComModel& ball = model(kBall);
    EXPECT_EQ(ball.mpOwnMatrix, nullptr);
    ball.mPosition.setValue(Vec3(0, 0, 40));
    ball.update(1.0f);
    expectNear(ball.makeJointAttachment("Tip", Vec3()).getPosition(), Vec3(0, 5, 40), "on the joint");
    // A joint name the model lacks attaches to the root with the offset kept, so the 5 units of
    // Tip are absent.
    expectNear(ball.makeJointAttachment("Nowhere", Vec3(1, 0, 0)).getPosition(), Vec3(1, 0, 40),
               "on the root");
}

TEST_F(EvComModelTest, ACopyTakesWhereTheSourceIsNowWithANewInstance) {
    cEvComModel& source = model(kBall);
    source.mFlags = cEvComModel::FLAG_HIDDEN;
    source.mSpinAxis = Vx::AxisX;
    source.mTimeScale = 3.0f;
    // The position and the endless spin are both given as running animations, and two updates let
    // them get under way. The copy must take their present values as fixed ones.
    source.mPosition.play(Vx::iEasing::Normal, 10.0f, Vx::iEasing::Linear, 0.0f, Vec3(0, 0, 0),
                          Vec3(100, 0, 0), false);
    source.mSpin.play(Vx::iEasing::Loop, 30.0f, Vx::iEasing::Linear, 0.0f, 0.0f, 360.0f, false);
    source.getBounce().mVerticalSpeed = -2.0f;
    source.getOffsetEasing(1)->setValue(4.0f);
    source.update(1.0f);
    source.update(1.0f);

    const std::unique_ptr<iEventComponent> made = source.clone();
    // The cast is valid because the clone of a cEvComModel is again a cEvComModel; clone just
    // returns it through the base type.
    const auto& copy = static_cast<const cEvComModel&>(*made);
    ASSERT_NE(copy.mModel, nullptr);
    EXPECT_NE(copy.mModel, source.mModel) << "an instance of its own";
    EXPECT_EQ(copy.mModel->getPathText(), source.mModel->getPathText());
    EXPECT_EQ(copy.mFlags, cEvComModel::FLAG_HIDDEN);
    EXPECT_EQ(copy.mSpinAxis, Vx::AxisX);
    // The time scale starts over at 1 instead of taking the source's 3. The bounce, the offset and
    // the followed character are likewise left behind, so the copy stands still until it is given
    // motion of its own.
    EXPECT_EQ(copy.mTimeScale, 1.0f);
    EXPECT_EQ(copy.mPosition.mCurrent, source.mPosition.mCurrent);
    EXPECT_FALSE(copy.mPosition.isActive());
    EXPECT_EQ(copy.mSpin.mCurrent, source.mSpin.mCurrent);
    EXPECT_FALSE(copy.mSpin.isActive());
    EXPECT_EQ(copy.mpBounce, nullptr);
    EXPECT_EQ(copy.mpOffsets[1], nullptr);
    EXPECT_EQ(copy.mFollowId, 0u);
}

// The colour fade steps with the component's scaled time and writes the model's materials;
// without a model the fade is left as it is.
TEST_F(EvComModelTest, AColourFadeStepsWithTheScaledTime) {
    cEvComModel& ball = model(kBall);
    ASSERT_NE(ball.mModel, nullptr);
    ball.mTimeScale = 2.0f;
    ball.mpColorFade = std::make_unique<cModelColorFade>(&ball);
    ball.mpColorFade->setup(*ball.mModel);
    cModelColorFadeData red;
    // Begin and end are the same red, so the only change over time is the blend from the
    // material's own colour into it.
    red.mBegin.mMaterial = Vx::ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    red.mEnd.mMaterial = red.mBegin.mMaterial;
    red.mFadeTime = 4.0f;
    ASSERT_TRUE(ball.mpColorFade->start(&red));
    // Points into the materials of this model instance, so it shows each update's result without
    // being fetched again.
    const float* colour = ball.mModel->mMaterials[0].mColor;

    // One frame at time scale 2 adds 2 to the fade. The colour is written for the time before it
    // is advanced, so the second update shows 2 of 4, with green at 0.5, and the third shows the
    // end and switches the fade off.
    ball.update(1.0f);
    EXPECT_EQ(ball.mpColorFade->mTime, 2.0f) << "dt x time scale";
    ball.update(1.0f);  // half way: 2 of 4 frames
    EXPECT_NEAR(colour[0], 1.0f, 1e-5f);
    EXPECT_NEAR(colour[1], 0.5f, 1e-5f);
    EXPECT_NEAR(colour[2], 0.5f, 1e-5f);
    ball.update(1.0f);
    EXPECT_NEAR(colour[1], 0.0f, 1e-5f) << "the fade's colour at its end";
    EXPECT_EQ(ball.mpColorFade->mbActive, 0);

    cEvComModel& bare = model("Model/Event/Missing.zkmdl");
    ASSERT_EQ(bare.mModel, nullptr);
    // The fade is started without setup, as there is no model to give it; the update must not
    // touch it.
    bare.mpColorFade = std::make_unique<cModelColorFade>(&bare);
    bare.mpColorFade->start(&red);
    bare.update(1.0f);
    EXPECT_EQ(bare.mpColorFade->mTime, 0.0f) << "no model, no step";
}

// killEffects ends every recorded live group and keeps the list; ids of no group are passed
// over; the component's end kills what it still records.
TEST_F(EvComModelTest, KillEffectsEndsTheRecordedGroups) {
    const auto chain = makeEffect({{}});
    // A lambda that returns a value cannot use ASSERT, so a failed spawn is only noted here, and
    // the ASSERT after the three calls stops the test before a null group is used.
    const auto spawn = [&] {
        Vx::cEftGroup* group = mEffects->spawn(chain.get(), Vx::cAttachmentRot());
        EXPECT_NE(group, nullptr);
        return group;
    };
    Vx::cEftGroup* first = spawn();
    Vx::cEftGroup* second = spawn();
    Vx::cEftGroup* unrecorded = spawn();
    ASSERT_TRUE(first && second && unrecorded);
    cEvComModel& ball = model(kBall);
    // Two live ids with 0 and 9999 between them: an id of no group must not stop the loop before
    // it reaches the second group.
    ball.mEffectIds = {first->mId, 0, 9999, second->mId};
    ball.killEffects();
    EXPECT_TRUE(first->isKilled());
    EXPECT_TRUE(second->isKilled());
    EXPECT_FALSE(unrecorded->isKilled());
    EXPECT_EQ(ball.mEffectIds.size(), 4u) << "the list stays";

    // The new component records the third group and is the last in the list, so pop_back destroys
    // exactly that one and its end kills the group.
    model(kBall).mEffectIds = {unrecorded->mId};
    mEvent.mComponents.pop_back();
    EXPECT_TRUE(unrecorded->isKilled()) << "ended with the component";
}

// stopSounds(N > 0) fades every live recorded channel out over N frames, a paused one
// playing again to do so, and keeps the list; N <= 0 stops them at once and empties it. The
// component's end stops what it still records.
TEST_F(EvComModelTest, StopSoundsFadesOrStopsTheRecordedChannels) {
    Vx::cAudioPool pool;
    // One entry and decoder per channel, so the three sounds used below are independent of each
    // other.
    for (uint16_t id = 0; id < 3; ++id) {
        pool.addEntry(std::make_unique<Vx::cAudioDatabase>());
        pool.setDecoder(id, std::make_unique<PcmDecoder>(1, 48000));
    }
    Vx::cAudioChannel* playing = mAudio->play(&pool, 0);
    Vx::cAudioChannel* paused = mAudio->play(&pool, 1);
    ASSERT_TRUE(playing && paused);
    // One frame of tasks lets the pause take hold. The ASSERT makes sure the channel really is
    // paused, or the later check that the fade set it playing again would prove nothing.
    paused->pause(0);
    mTasks->updateFrame();
    ASSERT_EQ(paused->mChannelState.load(), Vx::cAudioChannel::CH_PAUSED);

    cEvComModel& ball = model(kBall);
    // 424242 belongs to no channel and lies between two live ones; it has to be passed over
    // without ending the loop.
    ball.mSoundKeys = {playing->getSerial(), 424242, paused->getSerial()};
    ball.stopSounds(30);
    for (const Vx::cAudioChannel* channel : {playing, paused}) {
        EXPECT_TRUE(channel->isLiveChannel());
        // A fade over 30 frames is a volume change of -1/30 per frame. Both channels stay live
        // until it has run out.
        EXPECT_FLOAT_EQ(channel->mStopRate.load(), -1.0f / 30.0f);
    }
    EXPECT_EQ(paused->mChannelState.load(), Vx::cAudioChannel::CH_PLAYING);
    EXPECT_EQ(paused->mFlags.load() & Vx::cAudioChannel::FLAG_PAUSE_FADE, 0) << "its pause mark dropped";
    EXPECT_EQ(ball.mSoundKeys.size(), 3u);

    // Works because the fade kept the list: the same recorded keys are used to cut both channels
    // off before their fades finish.
    ball.stopSounds(0);
    EXPECT_FALSE(playing->isLiveChannel());
    EXPECT_FALSE(paused->isLiveChannel());
    EXPECT_TRUE(ball.mSoundKeys.empty());

    Vx::cAudioChannel* last = mAudio->play(&pool, 2);
    ASSERT_NE(last, nullptr);
    model(kBall).mSoundKeys = {last->getSerial()};
    mEvent.mComponents.pop_back();
    EXPECT_FALSE(last->isLiveChannel()) << "stopped with the component";
    // One more audio and task update follows the stops while the local pool the channels were
    // played from is still in scope.
    mAudio->update();
    mTasks->updateFrame();
}

// Under the frame loop the stage task moves a platform whose event also carries a blinking
// light, while a model a script put on another object's event bounces on the floor; the
// game process's draw queues the model.
TEST_F(EvComModelTest, APlatformALightAndABouncingModelUnderTheFrameLoop) {
    addCamera(Vec3(0, 200, -1500), Vec3(0, 200, 0));
    auto events = std::make_unique<sEvent>();
    // The light group has to exist before the platform is created, since the event's point light
    // is placed in a group of this manager.
    Vx::sLight lights;
    lights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
    addDynamicGrid();
    // The platform goes from x 0 to 400 and back, 20 frames each way, at height 300. The light's
    // inner range sweeps between 100 and 300.
    iBgObject& lift = addStageObject(
        R"("mCollisionType":"1","mPos":"0,300,0","Event":[{"EvCom_Move":[{"MovePosition":[{)"
        R"("mEnd":"400,0,0","Time":"20","Curve":"Linear","Type":"Straight"}]}],)"
        R"("EvCom_PointLight":[{"mRangeBegin":"100,300","mRangeEnd":"400,800","mBlinkTime":"30"}]}])");
    ASSERT_NE(lift.mpEventObject, nullptr);
    ASSERT_NE(lift.mpEventObject->findComponent(iEventComponent::TYPE_MOVE), nullptr);
    ASSERT_NE(lift.mpEventObject->findComponent(iEventComponent::TYPE_POINT_LIGHT), nullptr);

    // The script's model: a ball dropped from 200 onto the floor at x -300.
    iBgObject& holder = addStageObject(R"("mPos":"0,0,0")");
    holder.mpEventObject = std::make_unique<cEventObject>(&holder, cEventObject::OWNER_BG);
    // Ties the event to the holder's matrix, so its components are placed relative to the holder,
    // which stands at the origin.
    holder.mpEventObject->bindToMatrix(&holder.mMatrix);
    auto made = std::make_unique<cEvComModel>(holder.mpEventObject.get(), kBall);
    cEvComModel& ball = *made;
    holder.mpEventObject->addComponent(std::move(made));
    ASSERT_NE(ball.mModel, nullptr);
    // Beside the platform's path, so the ball meets nothing but the floor.
    ball.mPosition.setValue(Vec3(-300, 200, 0));
    cEvComModel::BOUNCE_T& bounce = ball.getBounce();
    bounce.mRestitution = 0.5f;
    bounce.mGravity = -0.5f;

    // Casts straight down at x and stops at height 100. The platform at 300 is within reach and
    // the floor at 0 is not, so a hit can come only from the moving collision.
    const auto liftHit = [this](float x) {
        tBg::RAY_QUERY_T query;
        query.mOrigin = Vec3(x, 1000, 0);
        query.mDirection = Vec3(0, -1, 0);
        query.mLength = 900.0f;  // down to 100, above the floor
        tBg::RAY_RESULT_T result;
        return mStage->castRay(query, result);
    };
    // Looks for the ball by the address of its draw object, as the platform's entries may be in
    // the same list.
    const auto ballDrawn = [&] {
        const Vx::cDrawList& list = mRenderer->getDrawList(2);
        for (int i = 0; i < list.getCount(); ++i) {
            if (list.getEntry(i).mpObject == &ball.mModel->mDrawObject) return true;
        }
        return false;
    };

    float farthest = 0.0f;
    bool cameBack = false;
    float lowest = 200.0f;
    int rises = 0;
    float previousY = 200.0f;
    std::vector<float> ranges;
    // Long enough for the platform's 40 frames out and back and for the blink to be at its low end
    // again on the last frame.
    for (int i = 0; i < 62; ++i) {
        // Nothing renders here, so the queue is emptied by hand; an entry left from an earlier
        // frame would make ballDrawn pass without a new draw.
        mRenderer->getDrawList(2).clear();
        mGame->update();
        mTasks->updateFrame();
        mGame->drawActive();
        EXPECT_TRUE(ballDrawn()) << "frame " << i;
        farthest = std::max(farthest, lift.mPosition.x);
        // The platform also starts at x = 0, so a return counts only once 400 has been reached.
        // Exact comparison works because the movement ends on its given end values.
        cameBack = cameBack || (farthest == 400.0f && lift.mPosition.x == 0.0f);
        if (i == 21) {
            EXPECT_TRUE(liftHit(lift.mMatrix.r3.x)) << "the collision is where the platform is";
            // The box is 200 wide, so -50 was covered at the start but is clear with the platform
            // near 400. A hit would mean that old collision was left in the grid.
            EXPECT_FALSE(liftHit(-50.0f)) << "nothing left where it started";
        }
        const float y = ball.mPosition.mCurrent.y;
        lowest = std::min(lowest, y);
        // Adds one for each frame in which the ball is higher than before; after a drop from 200
        // that takes a rebound.
        rises += y > previousY;
        previousY = y;
        ASSERT_EQ(lights.mGroups[0]->mPointLights.size(), 1u);
        ranges.push_back(lights.mGroups[0]->mPointLights[0]->mRangeMin);
        EXPECT_EQ(lights.mGroups[0]->mPointLights[0]->mPos.x, lift.mMatrix.r3.x) << "the light rides along";
    }
    EXPECT_EQ(farthest, 400.0f);
    EXPECT_TRUE(cameBack) << "back and forth";
    EXPECT_NEAR(lowest, 10.0f, 1e-3f) << "the ball's sphere of radius 10 lands on the floor";
    EXPECT_GT(rises, 0) << "and bounces back up";
    EXPECT_EQ(ranges.front(), 100.0f);
    EXPECT_EQ(*std::max_element(ranges.begin(), ranges.end()), 300.0f) << "the blink sweeps the range";
    EXPECT_EQ(ranges.back(), 100.0f);

    // Both events are dropped while the local light and event managers still exist. Left to the
    // stage, they would last until TearDown, after these locals are gone.
    holder.mpEventObject.reset();
    lift.mpEventObject.reset();
}

// The frame loop above on Mesa offscreen: the graphics managers, the shader registry with the
// game's model shaders (their programs packed beside the tests) and a dark light group; the
// scheduler and the game process queue the frame, the renderer draws it and it is read back.
class EvComModelFrameGpu : public EvComModelTest {
protected:
    static constexpr int kSize = 64;
    static constexpr const char* kLitBall = "Model/Event/LitBall.zkmdl";

    void SetUp() override {
        // A failed ASSERT leaves SetUp with mbDevice still false, and TearDown then skips
        // everything, since nothing after this point was built.
        ASSERT_TRUE(yoha::test::openOffscreenDevice(kSize, "event model frame test"));
        mbDevice = true;
        // The graphics managers come first: the renderer sizes its targets by them.
        if (!Vx::sConfig::get()) mConfig = std::make_unique<Vx::sConfig>();
        mGraphics = std::make_unique<Vx::sGraphics>(kSize, kSize);
        mPrim = std::make_unique<Vx::sPrim>();
        mPrim->createIndexBuffers();
        mTexture = std::make_unique<Vx::sTexture>();
        mShadow = std::make_unique<Vx::sShadow>();
        mFog = std::make_unique<Vx::sFog>();
        mLights = std::make_unique<Vx::sLight>();
        auto group = std::make_unique<Vx::cLightGroup>();
        // Dim but not zero: the ball stays visible against black without the point light, while
        // the point light's share still stands out.
        group->mAmbient.mColor = Vx::ColorF(0.1f, 0.1f, 0.1f, 1.0f);
        mLights->mGroups.push_back(std::move(group));
        mRegistry = std::make_unique<Vx::sShader>();
        mRegistry->reset();
        EvComModelTest::SetUp();
        mShaders = std::make_unique<::sShader>();
        mShaders->setup();
        // Opaque black, so whatever is drawn can only brighten a pixel; the tests rely on that
        // when they expect a positive brightness difference.
        mRenderer->mClearColor = 0xFF000000u;
    }
    void TearDown() override {
        if (!mbDevice) return;
        EvComModelTest::TearDown();
        // The hook and the fixed shaders are static and would outlive the fixture, so they are
        // cleared before the shader managers go.
        Vx::ModelDrawHook = {};
        Vx::cModel::clearFixedShaders();
        // The managers are released in the reverse of their creation, and the device is shut down
        // last, after the objects that hold its resources.
        mShaders.reset();
        mRegistry.reset();
        mLights.reset();
        mFog.reset();
        mShadow.reset();
        mTexture.reset();
        mPrim.reset();
        mGraphics.reset();
        mConfig.reset();
        Zarnik::shutdown();
    }

    // A lit sphere about the origin: outward normals, white.
    static tools::MDL_MESH_T sphere(float radius) {
        constexpr uint32_t kLitFormat = 2 | 4 | 8;
        constexpr int kRings = 12;
        constexpr int kSegments = 16;
        std::vector<std::vector<float>> vertices;
        // Both loops include their end, giving 13 * 17 = 221 vertices. The seam is stored twice so
        // that the texture coordinate can run from 0 to 1 without wrapping back inside a triangle.
        for (int r = 0; r <= kRings; ++r) {
            const float theta = std::numbers::pi_v<float> * float(r) / kRings;
            for (int s = 0; s <= kSegments; ++s) {
                const float phi = 2.0f * std::numbers::pi_v<float> * float(s) / kSegments;
                const float n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta),
                                    std::sin(theta) * std::sin(phi)};
                // Position, normal, four colour values and texture coordinates, in the order
                // packVertices is given them. At the top with radius 20 that is (0, 20, 0) with
                // normal (0, 1, 0).
                vertices.push_back({n[0] * radius, n[1] * radius, n[2] * radius, n[0], n[1], n[2], 255, 255,
                                    255, 255, float(s) / kSegments, float(r) / kRings});
            }
        }
        tools::MDL_MESH_T m;
        m.name = "Sphere";
        m.format = kLitFormat;
        m.vertices = tools::packVertices(kLitFormat, vertices);
        m.vertexCount = static_cast<uint32_t>(vertices.size());
        m.flags = 4;
        for (int r = 0; r < kRings; ++r) {
            for (int s = 0; s < kSegments; ++s) {
                // A ring holds 17 vertices, so at(1, 0) is 17. The highest index is 220, well
                // within 16 bits.
                const auto at = [](int rr, int ss) {
                    return static_cast<uint16_t>(rr * (kSegments + 1) + ss);
                };
                // Two triangles per cell. At the poles one of them has two corners in the same
                // place and covers no area.
                m.indices.insert(m.indices.end(), {at(r, s), at(r + 1, s), at(r, s + 1), at(r, s + 1),
                                                   at(r + 1, s), at(r + 1, s + 1)});
            }
        }
        return m;
    }

    // The game process's and the scheduler's draw, then the renderer's frame, read back.
    std::vector<uint8_t> drawFrame() {
        mGame->drawActive();
        mTasks->draw();
        mRenderer->render();
        // The scene target is copied into a target with four bytes per pixel, which is the layout
        // difference() steps through.
        auto rgba8 = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), kSize, kSize, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }
    // Pixels where two frames differ by more than a rounding step, and the summed brightness
    // of the first frame over them.
    static std::pair<int, int> difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int count = 0;
        int light = 0;
        for (size_t at = 0; at + 3 < a.size(); at += 4) {
            int delta = 0;
            for (int c = 0; c < 3; ++c) delta = std::max(delta, std::abs(int{a[at + c]} - int{b[at + c]}));
            if (delta <= 3) continue;
            ++count;
            light += int{a[at]} + a[at + 1] + a[at + 2] - (int{b[at]} + b[at + 1] + b[at + 2]);
        }
        return {count, light};
    }

    bool mbDevice = false;
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sPrim> mPrim;
    std::unique_ptr<Vx::sTexture> mTexture;
    std::unique_ptr<Vx::sShadow> mShadow;
    std::unique_ptr<Vx::sFog> mFog;
    std::unique_ptr<Vx::sLight> mLights;
    std::unique_ptr<Vx::sShader> mRegistry;
    std::unique_ptr<::sShader> mShaders;
};

// A platform swinging along x with a blinking light on its event, and a lit ball a script
// dropped beside it, bouncing on the floor: each shows in the drawn frame. Each is taken out
// of one redraw of the same frame; the pixels that change are its own.
TEST_F(EvComModelFrameGpu, APlatformABlinkingLightAndABouncingBallInOneFrame) {
    tools::MDL_DESC_T lit = meshModel({sphere(20.0f)});
    lit.materials[0].shader = "HalfLambert";
    // Matches the radius of the mesh, so the drawn sphere touches the floor when the bounce stops
    // it at height 20.
    lit.boundingSphere = {0.0f, 0.0f, 0.0f, 20.0f};
    addModel(kLitBall, lit);
    addCamera(Vec3(0, 120, -300), Vec3(0, 40, 0));
    auto events = std::make_unique<sEvent>();
    addDynamicGrid();
    // 60 x 10 x 60, swinging from x -120 to 40 at height 90 in front of the ball.
    iBgObject& lift = addStageObject(
        R"("mCollisionType":"1","mPos":"-120,90,-40","mScale":"0.3,0.05,0.3","Event":[{"EvCom_Move":[{)"
        R"("MovePosition":[{"mEnd":"160,0,0","Time":"20","Curve":"Linear","Type":"Straight"}]}],)"
        R"("EvCom_PointLight":[{"mRangeBegin":"100,300","mRangeEnd":"200,400","mBlinkTime":"30"}]}])");
    ASSERT_NE(lift.mpEventObject, nullptr);
    iBgObject& holder = addStageObject(R"("mPos":"0,0,0")");
    holder.mpEventObject = std::make_unique<cEventObject>(&holder, cEventObject::OWNER_BG);
    holder.mpEventObject->bindToMatrix(&holder.mMatrix);
    auto made = std::make_unique<cEvComModel>(holder.mpEventObject.get(), kLitBall);
    cEvComModel& ball = *made;
    holder.mpEventObject->addComponent(std::move(made));
    ASSERT_NE(ball.mModel, nullptr);
    ball.mPosition.setValue(Vec3(0, 100, 0));
    cEvComModel::BOUNCE_T& bounce = ball.getBounce();
    bounce.mRestitution = 0.6f;
    bounce.mGravity = -0.5f;

    std::vector<float> xs;
    std::vector<float> ranges;
    float lowest = 100.0f;
    for (int i = 0; i < 36; ++i) {
        mGame->update();
        mTasks->updateFrame();
        // The last update is left undrawn here; its picture is taken after the loop as the
        // reference for the comparisons.
        if (i < 35) drawFrame();
        xs.push_back(lift.mPosition.x);
        ASSERT_EQ(mLights->mGroups[0]->mPointLights.size(), 1u);
        ranges.push_back(mLights->mGroups[0]->mPointLights[0]->mRangeMin);
        lowest = std::min(lowest, ball.mPosition.mCurrent.y);
    }
    EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 40.0f) << "the platform swung out";
    // By the 36th update the 20 frames outward are over and the platform is partway through its
    // return.
    EXPECT_LT(xs.back(), 40.0f) << "and is on its way back";
    EXPECT_GT(*std::max_element(ranges.begin(), ranges.end()), ranges.front() + 100.0f) << "the light blinks";
    EXPECT_NEAR(lowest, 20.0f, 1e-3f) << "the ball landed on the floor";

    const std::vector<uint8_t> frame = drawFrame();

    // Hidden for one redraw and shown again before the next comparison, so each difference against
    // the reference frame holds one change.
    ball.mFlags |= cEvComModel::FLAG_HIDDEN;
    const auto [ballPixels, ballLight] = difference(frame, drawFrame());
    ball.mFlags &= ~cEvComModel::FLAG_HIDDEN;
    EXPECT_GT(ballPixels, 40) << "the ball: " << ballPixels;
    EXPECT_GT(ballLight, 0);

    Vx::cPointLight& light = *mLights->mGroups[0]->mPointLights[0];
    const Vx::ColorF colour = light.mColor;
    // Blackening the light takes away its contribution while it stays in the group. The pixels
    // that change are those it lit, and the saved colour is put back at once.
    light.mColor = Vx::ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    const auto [litPixels, litLight] = difference(frame, drawFrame());
    light.mColor = colour;
    EXPECT_GT(litPixels, 40) << "the point light brightens the ball: " << litPixels;
    EXPECT_GT(litLight, 0);

    lift.mAttribute |= iBgObject::ATTR_HIDE;
    const auto [liftPixels, liftLight] = difference(frame, drawFrame());
    lift.mAttribute &= ~iBgObject::ATTR_HIDE;
    EXPECT_GT(liftPixels, 20) << "the platform: " << liftPixels;
    EXPECT_GT(liftLight, 0);

    // The events go while the local event manager and the fixture's lights still exist, ahead of
    // the stage that holds their owners.
    holder.mpEventObject.reset();
    lift.mpEventObject.reset();
}

}  // namespace
}  // namespace yoha::test
