// The move component on a stage box: its straight and roll controllers, the collision entry
// that follows only a moving object, the movement riders read, copies and the JSON.
#include "event/cEvComMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EventTestSupport.h"
#include "event/cEvComMC_Roll.h"
#include "event/cEvComMC_Straight.h"
#include "event/cEventObject.h"
#include "game/stage/ObjectStageFixture.h"
#include "stage/iBgObject.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// Tests the move component by placing boxes on a stage and stepping them frame by frame. A test
// builds a box with the mover helper, which reads the controller from JSON text, and then steps it
// through frame, which moves the object and afterwards rebuilds its matrix. Results are read from
// the owner's position, the controller's mMovement, the collision state flag and a downward ray
// into the stage. The last tests cover cloning and the JSON, which is written, compared as exact
// text and read back.
class EvComMoveTest : public ObjectStageFixture {
protected:
    // A dynamic-collision box at the position whose event carries a move component read from
    // the "MovePosition" object's members (no member at all for empty text).
    cEvComMove& mover(const Vec3& position, const std::string& members) {
        // std::to_string prints six decimals, so a position with finer fractions would reach the
        // object rounded; the tests pass whole numbers and can compare positions exactly.
        iBgObject& object = this->object(iBgObject::KIND_BOX,
                                         "\"mCollisionType\":\"1\",\"mPos\":\"" + std::to_string(position.x) + "," +
                                             std::to_string(position.y) + "," + std::to_string(position.z) + "\"");
        object.mpEventObject = std::make_unique<cEventObject>(&object, cEventObject::OWNER_BG);
        auto made = iEventComponent::createComponent(object.mpEventObject.get(), iEventComponent::TYPE_MOVE);
        EXPECT_NE(made, nullptr);
        // The members are wrapped as the single element of a MovePosition array, the shape
        // readInternalChild looks for. With empty text nothing is read at all, which leaves the
        // component without a controller.
        if (!members.empty()) made->readInternalChild(parseObject("{\"MovePosition\":[{" + members + "}]}"));
        // The reference is taken before the pointer is moved away on the next line, since made is
        // null afterwards. From then on the event object owns the component, so callers must not
        // outlive the stage object with it.
        auto& component = static_cast<cEvComMove&>(*made);
        object.mpEventObject->addComponent(std::move(made));
        return component;
    }
    static iBgObject& owner(cEvComMove& component) { return *component.getObject()->getBgObject(); }
    // One frame: the component moves the object, then the object rebuilds its matrix.
    static void frame(cEvComMove& component, float dt = 1.0f) {
        component.update(dt);
        owner(component).updateTransform();
    }
    static bool hasEntry(cEvComMove& component) {
        return owner(component).hasState(iBgObject::STATE_HAS_COLLISION);
    }
    bool floorHit(const Vec3& at) const {
        tBg::RAY_QUERY_T query;
        // The ray starts 1000 above the point and runs 5000 down, so for a point at height 0 it
        // covers heights 1000 to -4000. In effect only x and z of the argument decide whether it
        // hits.
        query.mOrigin = at + Vec3(0, 1000, 0);
        query.mDirection = Vec3(0, -1, 0);
        query.mLength = 5000.0f;
        tBg::RAY_RESULT_T result;
        return mStage->castRay(query, result);
    }
    static std::string written(const cEvComMove& component) {
        std::string out;
        component.writeInternal(out, 0);
        return out;
    }
};

TEST_F(EvComMoveTest, StraightDefaultsSwingForEverBetweenStartAndEnd) {
    cEvComMove& component = mover(Vec3(100, 0, 0), "\"mEnd\":\"600,0,0\",\"Type\":\"Straight\"");
    auto& straight = static_cast<cEvComMC_Straight&>(*component.mpController);
    EXPECT_EQ(straight.mEasing.mMode, Vx::iEasing::Loop);
    EXPECT_EQ(straight.mEasing.mDuration, 60.0f);
    EXPECT_EQ(straight.mEasing.mKind, Vx::iEasing::Parabolic);
    EXPECT_FALSE(component.mpController->mMovement) << "no movement before the first update";

    int atStart = 0, atEnd = 0;
    // 250 frames of one time unit cover the 60 unit duration four times with 10 left over, enough
    // to see both ends more than once.
    for (int i = 0; i < 250; ++i) {
        frame(component);
        const float x = owner(component).mPosition.x;
        // The path is relative to the place where the object stood: with base 100, the default
        // start of 0 and an end of 600 give the range 100 to 700.
        EXPECT_GE(x, 100.0f);
        EXPECT_LE(x, 700.0f);
        // The comparison adds 1 for a hit. It is exact on purpose: the easing has to land on its
        // end values themselves, not merely near them.
        atStart += x == 100.0f;
        atEnd += x == 700.0f;
    }
    EXPECT_EQ(component.mBasePosition, Vec3(100, 0, 0));
    EXPECT_GE(atEnd, 2) << "reaches the end every other pass";
    EXPECT_GE(atStart, 4) << "and comes back";
    EXPECT_NE(component.mpController->mMovement->x, 0.0f) << "still moving";
}

TEST_F(EvComMoveTest, NormalStopsAtTheEndAndTheCollisionFollowsOnlyAMovingObject) {
    cEvComMove& component = mover(Vec3(0, 0, 0),
                                  "\"mEnd\":\"600,0,0\",\"Mode\":\"Normal\",\"Time\":\"10\",\"Curve\":\"Linear\","
                                  "\"Type\":\"Straight\"");
    EXPECT_FALSE(hasEntry(component));
    EXPECT_FALSE(floorHit(Vec3(0, 0, 0))) << "a box of the dynamic grid has no entry before it moves";
    Vec3 previous = owner(component).mPosition;
    // Twice the Time of 10, so the later frames run with the easing finished and show that the
    // object stays put and its movement drops to zero.
    for (int i = 0; i < 20; ++i) {
        frame(component);
        const Vec3 now = owner(component).mPosition;
        // mMovement must be the exact difference between two successive positions. Were it to keep
        // its last value after the stop, a rider adding it each frame would slide on while the
        // platform rests.
        EXPECT_EQ(*component.mpController->mMovement, now - previous) << "frame " << i;
        previous = now;
        if (i == 1) {
            EXPECT_TRUE(hasEntry(component)) << "the entry comes with the first movement";
        }
    }
    EXPECT_EQ(owner(component).mPosition, Vec3(600, 0, 0));
    EXPECT_EQ(*component.mpController->mMovement, Vec3(0, 0, 0));
    // The box is centred at 600, so a hit at 540 shows that it reaches at least 60 to the side.
    // The miss at -60 then rules out an entry left behind at the origin.
    EXPECT_TRUE(floorHit(Vec3(540, 0, 0))) << "the entry has followed the object";
    EXPECT_FALSE(floorHit(Vec3(-60, 0, 0)));
}

// A platform read from the stage file runs through its object's own frame step and carries
// its collision back and forth.
TEST_F(EvComMoveTest, APlatformFromTheStageFileSwingsThroughItsObjectsUpdate) {
    iBgObject& lift = object(iBgObject::KIND_BOX,
                             R"("mCollisionType":"1","mPos":"0,0,0","Event":[{"EvCom_Move":[{"MovePosition":[{)"
                             R"("mEnd":"400,0,0","Time":"20","Curve":"Linear","Type":"Straight"}]}]}])");
    ASSERT_NE(lift.mpEventObject, nullptr);
    const auto* mover = dynamic_cast<const cEvComMove*>(lift.mpEventObject->findComponent(iEventComponent::TYPE_MOVE));
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(mover->mpController, nullptr);
    float farthest = 0.0f;
    bool cameBack = false;
    for (int i = 0; i < 45; ++i) {
        lift.update();
        farthest = std::max(farthest, lift.mPosition.x);
        // The far end must have been seen first; without that condition a position of 0 before the
        // lift has gone anywhere would already count as a return.
        cameBack = cameBack || (farthest == 400.0f && lift.mPosition.x == 0.0f);
        if (i == 21) {
            lift.update();  // the matrix catches up with the position, the entry with the matrix
            // The ray is aimed at the translation in the matrix, not at mPosition, because the
            // collision entry is built from the matrix and the position may already be a step
            // ahead.
            EXPECT_TRUE(floorHit(Vec3(lift.mMatrix.r3.x, 0, 0)));
            // A box still at 0 would cover -50, as this kind of box reaches at least 60 from its
            // centre.
            EXPECT_FALSE(floorHit(Vec3(-50, 0, 0))) << "nothing left where it started";
        }
    }
    EXPECT_EQ(farthest, 400.0f);
    EXPECT_TRUE(cameBack);
}

TEST_F(EvComMoveTest, StartEqualToEndNeverMovesNorRefreshesTheCollision) {
    cEvComMove& component = mover(Vec3(50, 0, 0), "\"mStart\":\"200,0,0\",\"mEnd\":\"200,0,0\",\"Type\":\"Straight\"");
    // 90 frames run past the default duration of 60, so the end of a pass is covered as well.
    for (int i = 0; i < 90; ++i) frame(component);
    // Applying the start offset would put the object at 250. With equal ends the controller
    // reports a zero movement and leaves the position alone.
    EXPECT_EQ(owner(component).mPosition, Vec3(50, 0, 0)) << "not even to base + mStart";
    EXPECT_FALSE(hasEntry(component));
    EXPECT_EQ(*component.mpController->mMovement, Vec3(0, 0, 0));

    cEvComMove& bare = mover(Vec3(0, 0, 0), "");
    frame(bare);
    EXPECT_EQ(bare.mpController, nullptr);
    EXPECT_EQ(bare.mBasePosition, Vec3(0, 0, 0)) << "the base is taken even without a controller";
}

TEST_F(EvComMoveTest, RollGoesAroundTheBaseFromItsBeginAngle) {
    cEvComMove& quarter = mover(Vec3(0, 100, 0), "\"mTime\":\"180\",\"mBeginAngle\":\"90\",\"Type\":\"Roll\"");
    // The begin angle is turned into elapsed time as a share of a full turn: 90 / 360 * 180 = 45.
    EXPECT_EQ(static_cast<cEvComMC_Roll&>(*quarter.mpController).mElapsed, 45.0f);
    frame(quarter);
    // One frame takes the elapsed time from 45 to 46, which is 92 degrees. Angle zero points along
    // +y and the turn goes towards +x, so with the default radius of 100 the object ends near x
    // 99.94, y 96.51.
    const float angle = 46.0f / 180.0f * 6.2831855f;
    EXPECT_FLOAT_EQ(owner(quarter).mPosition.x, std::sin(angle) * 100.0f);
    EXPECT_FLOAT_EQ(owner(quarter).mPosition.y, 100.0f + std::cos(angle) * 100.0f);
    EXPECT_TRUE(hasEntry(quarter));

    cEvComMove& flat = mover(Vec3(0, 0, 0), "\"mTime\":\"40\",\"mRadius\":\"50\",\"mOval\":\"1,0\",\"Type\":\"Roll\"");
    float least = 0.0f, most = 0.0f;
    // One full turn of 40 frames: the tenth stands at 90 degrees and gives x = 50, the thirtieth
    // at 270 degrees gives -50. The zero in mOval removes the y part, so y stays exactly 0.
    for (int i = 0; i < 40; ++i) {
        frame(flat);
        EXPECT_EQ(owner(flat).mPosition.y, 0.0f);
        least = std::min(least, owner(flat).mPosition.x);
        most = std::max(most, owner(flat).mPosition.x);
    }
    EXPECT_FLOAT_EQ(most, 50.0f) << "an oval of (1, 0) goes back and forth along x";
    EXPECT_FLOAT_EQ(least, -50.0f);
}

TEST_F(EvComMoveTest, ARollOfNoLengthStays) {
    // The angle is elapsed time divided by mTime, so a length of zero has no usable angle. The
    // tiny value shows that lengths close to zero are treated alike, and "-0" covers negative
    // zero.
    for (const char* time : {"0", "0.000001", "-0"}) {
        cEvComMove& still = mover(Vec3(10, 20, 30), std::string("\"mTime\":\"") + time + "\",\"Type\":\"Roll\"");
        for (int i = 0; i < 3; ++i) frame(still);
        EXPECT_EQ(owner(still).mPosition, Vec3(10, 20, 30)) << time;
        EXPECT_FALSE(hasEntry(still)) << time;
        // The movement is present and zero, unlike before the first update, when it holds no
        // value.
        EXPECT_EQ(*still.mpController->mMovement, Vec3(0, 0, 0)) << time;
    }
}

TEST_F(EvComMoveTest, CopiesTakeTheirBaseAnewAndARollCopyStartsAtAngleZero) {
    cEvComMove& roll = mover(Vec3(0, 0, 0), "\"mTime\":\"180\",\"mBeginAngle\":\"90\",\"mRadius\":\"70\",\"Type\":\"Roll\"");
    frame(roll);
    const std::unique_ptr<iEventComponent> made = roll.clone();
    auto& copy = static_cast<cEvComMove&>(*made);
    // NaN marks a base not taken yet, and the first update replaces it with the owner's position.
    // It needs isnan, as NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(copy.mBasePosition.x));
    auto& controller = static_cast<cEvComMC_Roll&>(*copy.mpController);
    EXPECT_NE(&controller, roll.mpController.get());
    // The original stands at 46 here, 45 from its begin angle plus one frame. The copy drops both
    // the progress and the begin angle but keeps the radius.
    EXPECT_EQ(controller.mElapsed, 0.0f);
    EXPECT_EQ(controller.mBeginAngle, 0);
    EXPECT_EQ(controller.mRadius, 70.0f);
    owner(roll).mPosition = Vec3(1000, 0, 0);  // where the copy's owner is when it starts
    // The clone still refers to the same owner, so updating it moves that object. Its first step
    // is 1 / 180 of a turn, or 2 degrees, around the new base: x is about 1000 + 2.44.
    copy.update(1.0f);
    EXPECT_EQ(copy.mBasePosition, Vec3(1000, 0, 0));
    const float angle = 1.0f / 180.0f * 6.2831855f;
    EXPECT_FLOAT_EQ(owner(roll).mPosition.x, 1000.0f + std::sin(angle) * 70.0f);

    cEvComMove& straight = mover(Vec3(0, 0, 0), "\"mEnd\":\"0,300,0\",\"Type\":\"Straight\"");
    for (int i = 0; i < 7; ++i) frame(straight);
    const std::unique_ptr<iEventComponent> straightCopy = straight.clone();
    const auto& easing = static_cast<cEvComMC_Straight&>(*static_cast<cEvComMove&>(*straightCopy).mpController).mEasing;
    EXPECT_EQ(easing.mTime, 7.0f) << "a straight copy keeps the easing's state";
    EXPECT_EQ(easing.mCurrent, static_cast<cEvComMC_Straight&>(*straight.mpController).mEasing.mCurrent);
}

TEST_F(EvComMoveTest, JsonOfBothKindsAndItsReadRules) {
    // Curves that take a power write it; Back, Elastic and Bounce write their ease instead.
    cEvComMove& straight = mover(Vec3(0, 0, 0),
                                 "\"mStart\":\"1,2,3\",\"mEnd\":\"4,5,6.5\",\"mBeginTime\":\"12\",\"Mode\":\"Repeat\","
                                 "\"Time\":\"30\",\"Curve\":\"Add\",\"Power\":\"3\",\"Type\":\"Straight\"");
    // mBeginTime sets the easing's clock at reading, so the curve starts 12 units into its 30.
    EXPECT_EQ(static_cast<cEvComMC_Straight&>(*straight.mpController).mEasing.mTime, 12.0f);
    EXPECT_EQ(written(straight),
              "\"MovePosition\":[{\n"
              "\t\"mStart\"\t: \"1,2,3\",\n"
              "\t\"mEnd\"\t: \"4,5,6.5\",\n"
              "\t\"mBeginTime\"\t: \"12\",\n"
              "\t\"Mode\"\t: \"Repeat\",\n"
              "\t\"Time\"\t: \"30\",\n"
              "\t\"Curve\"\t: \"Add\",\n"
              "\t\"Power\"\t: \"3\",\n"
              "\t\"Type\"\t: \"Straight\"\n"
              "}],\n");
    cEvComMove& bouncing =
        mover(Vec3(0, 0, 0), "\"mEnd\":\"0,10,0\",\"Curve\":\"Bounce\",\"Ease\":\"EaseIO\",\"Type\":\"Straight\"");
    const auto& easing = static_cast<cEvComMC_Straight&>(*bouncing.mpController).mEasing;
    EXPECT_EQ(easing.mDirection, Vx::iEasing::EaseIO) << "the ease index is the curve's parameter";
    // Defaults such as mStart, Mode and Time are written out, while mBeginTime, which was not
    // given, is left out. The member order is part of the expected text.
    EXPECT_EQ(written(bouncing),
              "\"MovePosition\":[{\n"
              "\t\"mStart\"\t: \"0,0,0\",\n"
              "\t\"mEnd\"\t: \"0,10,0\",\n"
              "\t\"Mode\"\t: \"Loop\",\n"
              "\t\"Time\"\t: \"60\",\n"
              "\t\"Curve\"\t: \"Bounce\",\n"
              "\t\"Ease\"\t: \"EaseIO\",\n"
              "\t\"Type\"\t: \"Straight\"\n"
              "}],\n");
    cEvComMove& roll = mover(Vec3(0, 0, 0),
                             "\"mTime\":\"90\",\"mBeginAngle\":\"-45\",\"mRadius\":\"12.5\",\"mOval\":\"1,0.5\","
                             "\"Type\":\"Roll\"");
    EXPECT_EQ(written(roll),
              "\"MovePosition\":[{\n"
              "\t\"mTime\"\t: \"90\",\n"
              "\t\"mBeginAngle\"\t: \"-45\",\n"
              "\t\"mRadius\"\t: \"12.5\",\n"
              "\t\"mOval\"\t: \"1,0.5\",\n"
              "\t\"Type\"\t: \"Roll\"\n"
              "}],\n");

    // What is written reads back to the same text.
    for (cEvComMove* source : {&straight, &bouncing, &roll}) {
        std::string text = written(*source);
        // The written text ends in a comma and a newline, ready for a following member. Those two
        // characters are cut and braces added to make a complete object for the parser.
        text = "{" + text.substr(0, text.size() - 2) + "}";
        cEvComMove& back = mover(Vec3(0, 0, 0), "");
        // The target starts without a controller, so the read has to create the right kind from
        // Type alone.
        back.readInternalChild(parseObject(text));
        EXPECT_EQ(written(back), written(*source));
    }

    cEvComMove& none = mover(Vec3(0, 0, 0), "");
    EXPECT_EQ(written(none), "") << "no controller, no member";
    none.readInternalChild(parseObject("{}"));
    EXPECT_EQ(none.mpController, nullptr);

    // Limits logSinceMark to what is logged from here on, so that the message checked below comes
    // from this part of the test.
    mark();
    cEvComMove& kept = mover(Vec3(0, 0, 0), "\"Type\":\"Roll\"");
    iEvComMoveController* before = kept.mpController.get();
    kept.readInternalChild(parseObject("{\"MovePosition\":[{\"Type\":\"Swing\"}]}"));
    EXPECT_EQ(kept.mpController.get(), before) << "an unknown type keeps the controller";
    EXPECT_TRUE(contains(logSinceMark(), "cEvComMove::readInternalChild: Unknown type : Swing")) << logSinceMark();
    kept.readInternalChild(parseObject("{\"MovePosition\":\"Roll\"}"));
    EXPECT_EQ(kept.mpController.get(), before) << "a member of the wrong shape changes nothing";
}

}  // namespace
}  // namespace yoha::test
