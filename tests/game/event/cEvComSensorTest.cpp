/*
 * Checks what an area attached to an event does to the characters in it: the calls it receives,
 * the shape it tests, the buffs it gives and takes back, and the JSON it is stored as. Where
 * contact matters, a test moves a character's mCenter and runs updateSensorContacts, which keeps
 * the ids in mRideEvents and calls enter, stay and leave on the sensor's data. Where only the
 * numbers matter, the data is called directly, enter first and leave last. The results are read
 * from named containers in the character's mAbility, whose absence after a leave shows that the
 * area let go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SensorAreaWorld.h"
#include "event/cEvComSG_Polygon.h"
#include "event/iEvComSensorData.h"
#include "stage/iBgObject.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {

using Vx::Vec2;
using Vx::Vec3;
using C = tCharacter;

// Records the calls of a sensor's data: 'e' enter, 's' stay, 'l' leave.
struct SensorCallLog : iEvComSensorData {
    // The string is held by reference, so it must outlive the sensor: a sensor destroyed with a
    // character still inside appends one last 'l' to it.
    explicit SensorCallLog(std::string& calls) : mCalls(calls) {}
    std::unique_ptr<iEvComSensorData> clone() const override {
        // A clone writes to the same string as its source, so calls on either would show up in one
        // log.
        return std::make_unique<SensorCallLog>(mCalls);
    }
    uint8_t getKind() const override { return KIND_BUFF; }
    void enter(cEvComSensor&, tCharacter&) override { mCalls += 'e'; }
    void stay(cEvComSensor&, tCharacter&) override { mCalls += 's'; }
    void leave(cEvComSensor&, tCharacter&) override { mCalls += 'l'; }
    std::string& mCalls;
};

class SensorAreaTest : public yoha::test::SensorAreaWorld {
protected:
    cChrAbilityContents* contents(tCharacter& c, const char* name) {
        return findNamed(c, Vx::hashString(name));
    }
    // A missing container and a missing buff both give NAN. NAN equals nothing, so a float
    // comparison on an absent buff fails instead of passing by chance, and isnan can be used to
    // check that a buff was left out.
    static float buff(const cChrAbilityContents* contents, uint8_t id) {
        if (!contents) return NAN;
        for (const auto& b : contents->mBuffs)
            if (b->mId == id) return b->getFloat();
        return NAN;
    }
};

// --- Protocol ----------------------------------------------------------------------------------

TEST_F(SensorAreaTest, ProtocolEnterStayLeaveAndRecentLists) {
    std::string calls;
    cEvComSensor& sensor = sphereSensor(Vec3(), 50.0f, std::make_unique<SensorCallLog>(calls));
    const uint32_t id = sensor.getEventId();
    ASSERT_EQ(mEvents->getSensorIds(), std::vector<uint32_t>{id}) << "the factory lists the sensor";
    tCharacter& walker = enemy(nullptr, Vec3());
    walker.updateSensorContacts();
    EXPECT_EQ(calls, "es") << "the entering frame gets enter, then stay";
    walker.updateSensorContacts();
    EXPECT_EQ(calls, "ess");
    walker.mCenter = Vec3(500, 0, 0);
    walker.updateSensorContacts();
    EXPECT_EQ(calls, "essl");
    ASSERT_EQ(walker.mSensorLeft.size(), 1u);
    // Entered two frames before the exit: the entry ages out 8 frames later, the exit 10.
    for (int frame = 1; frame < 8; ++frame) walker.updateSensorContacts();
    // Counting updates from the start, the entry came at 1 and the exit at 3, and the loop has
    // just run 4 to 10. Update 11 drops the entry and update 13 the exit, so both are kept for ten
    // updates.
    EXPECT_EQ(walker.mSensorEntered.size(), 1u);
    walker.updateSensorContacts();
    EXPECT_TRUE(walker.mSensorEntered.empty());
    walker.updateSensorContacts();
    EXPECT_EQ(walker.mSensorLeft.size(), 1u);
    walker.updateSensorContacts();
    EXPECT_TRUE(walker.mSensorLeft.empty());

    // Sensing off: the lists age, nothing is called, the inside list stays as it was.
    walker.mCenter = Vec3();
    // The walker is already back at the centre of the area, so this flag is all that holds the
    // calls back. Once it is cleared, the next update treats him as newly arrived and gives both
    // enter and stay.
    walker.setFlag(2, C::STATE_FLAG_FAR);
    walker.updateSensorContacts();
    EXPECT_EQ(calls, "essl");
    EXPECT_TRUE(walker.mRideEvents.empty());
    walker.clearFlag(2, C::STATE_FLAG_FAR);
    walker.updateSensorContacts();
    EXPECT_EQ(calls, "essles");
    // Going away, the sensor sends its leave to the character still inside.
    mSensors.clear();
    EXPECT_EQ(calls, "esslesl");
    EXPECT_TRUE(walker.mRideEvents.empty());
}

TEST_F(SensorAreaTest, ProtocolWithoutDataOnlyFillsTheInsideList) {
    // Null data is a valid state for a sensor: contact is still tracked by id in mRideEvents, but
    // the entered and left lists stay empty, even across an exit.
    cEvComSensor& sensor = sphereSensor(Vec3(), 50.0f, nullptr);
    tCharacter& walker = enemy(nullptr, Vec3());
    walker.updateSensorContacts();
    EXPECT_EQ(walker.mRideEvents, std::vector<uint32_t>{sensor.getEventId()});
    walker.mCenter = Vec3(500, 0, 0);
    walker.updateSensorContacts();
    EXPECT_TRUE(walker.mRideEvents.empty());
    EXPECT_TRUE(walker.mSensorEntered.empty());
    EXPECT_TRUE(walker.mSensorLeft.empty());
}

TEST_F(SensorAreaTest, ProtocolSensesWithTheEventVolumeWithoutGeometry) {
    // The rows hold functions that build the event, since a unique_ptr could not be moved out of a
    // const table. Each row pairs a point just within the volume with one just beyond it, such as
    // y 90 and y 110 for the sphere of radius 100.
    const struct {
        const char* mName;
        std::unique_ptr<cEventObject> (*mMake)();
        Vec3 mInside;
        Vec3 mOutside;
    } cases[] = {
        {"sphere", [] { return std::unique_ptr<cEventObject>(new cEventSphere(nullptr, 0, 100.0f)); },
         Vec3(0, 90, 0), Vec3(0, 110, 0)},
        {"box", [] { return std::unique_ptr<cEventObject>(new cEventBox(nullptr, 0, Vec3(100, 50, 100))); },
         Vec3(90, 40, 0), Vec3(0, 60, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        std::unique_ptr<cEventObject> object = c.mMake();
        // The volume's own answers are checked first, so a later mismatch must come from the
        // sensor. This has to happen before the move below, after which the object belongs to the
        // fixture.
        ASSERT_EQ(object->contains(c.mInside), true);
        ASSERT_EQ(object->contains(c.mOutside), false);
        cEvComSensor& sensor = addSensor(std::move(object), nullptr);
        EXPECT_TRUE(sensor.contains(c.mInside));
        EXPECT_FALSE(sensor.contains(c.mOutside));
        // A geometry takes over from the volume.
        auto polygon = std::make_unique<cEvComSG_Polygon>();
        polygon->mVertices = {{0, Vec2(1000, 1000)}, {1, Vec2(1100, 1000)}, {2, Vec2(1000, 1100)}};
        // The triangle lies far from the volume, so the two shapes cannot agree by accident: the
        // point that was inside must now be outside, which also rules out a union of both. The
        // point (1010, 1010) is inside because its offsets from the corner, 10 and 10, add up to
        // less than the legs' 100.
        sensor.mGeometry = std::move(polygon);
        EXPECT_FALSE(sensor.contains(c.mInside));
        EXPECT_TRUE(sensor.contains(Vec3(1010, 1010, 0)));
    }
}

// --- Polygon -----------------------------------------------------------------------------------

std::vector<cEvComSG_Polygon::VERTEX_T> outline(std::initializer_list<Vec2> points) {
    // The order of the points is the order of the edges, and ids just count up from 0. The square
    // and the bowtie below use the same four corners and differ in order alone.
    std::vector<cEvComSG_Polygon::VERTEX_T> vertices;
    uint16_t id = 0;
    for (const Vec2& p : points) vertices.push_back({id++, p});
    return vertices;
}

TEST(SensorPolygonTest, WindingWithHalfOpenEdges) {
    cEvComSG_Polygon square;
    square.mVertices = outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    cEvComSG_Polygon bowtie;  // crosses itself: both lobes wind once
    // Counting crossings to the right, with upward as +1, the point (10, 50) meets both diagonals
    // going up and the right side going down, for +1. From (90, 50) only the right side is met,
    // for -1. So the inside test has to be "not zero" rather than "positive". At (50, 10) the
    // right side and one diagonal cancel to 0.
    bowtie.mVertices = outline({{0, 0}, {100, 100}, {100, 0}, {0, 100}});
    cEvComSG_Polygon doubled;  // the square walked twice: winding 2 is still inside
    // From the centre, a line to the right meets the right side twice in the same direction. An
    // even-odd rule would call that outside; a winding count of 2 does not.
    doubled.mVertices =
        outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 100}, {0, 100}});
    cEvComSG_Polygon line;
    // Two points make one edge there and the same edge back, which cancel out. Even (50, 50),
    // which lies on the line, has to count as outside.
    line.mVertices = outline({{0, 0}, {100, 100}});
    const struct {
        const cEvComSG_Polygon* mPolygon;
        Vec2 mPoint;
        bool mInside;
    } cases[] = {
        {&square, {50, 50}, true},
        {&square, {150, 50}, false},
        {&square, {-1, 50}, false},
        // The bottom edge's y counts (both side edges start there), the top's does not.
        {&square, {50, 0}, true},
        {&square, {50, 100}, false},
        {&bowtie, {10, 50}, true},
        {&bowtie, {90, 50}, true},
        {&bowtie, {50, 10}, false},
        {&doubled, {50, 50}, true},
        {&line, {50, 50}, false},
        {&line, {10, 90}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mPoint.x << "," << c.mPoint.y);
        EXPECT_EQ(c.mPolygon->contains(c.mPoint), c.mInside);
    }
}

class SensorPolygonStageTest : public testing::Test {
protected:
    iBgObject& add(const std::string& name, const Vec2& at, uint32_t state = 0) {
        auto object = std::make_unique<iBgObject>(name);
        // Indices start at 10 so that a vertex's mObjectId cannot be confused with a position in
        // mObjects. The first object added gets 10 and the seventh gets 16, the numbers used in
        // the expected order below.
        object->mIndex = static_cast<int16_t>(mObjects.size() + 10);
        object->mPosition = Vec3(at.x, at.y, 0);
        object->setState(state);
        mObjects.push_back(std::move(object));
        // The reference stays valid while more objects are added, because the vector holds
        // pointers and growing it does not move the objects themselves.
        return *mObjects.back();
    }
    std::vector<std::unique_ptr<iBgObject>> mObjects;
};

TEST_F(SensorPolygonStageTest, BuiltFromNamedObjectsByAngle) {
    add("Kekkai_A", {100, 0});
    add("Kekkai_B", {0, 100});  // y up is -angle: last
    add("Rock", {50, 50});
    add("Kekkai_Hidden", {500, 500}, iBgObject::STATE_HIDDEN);
    add("Kekkai_Off", {500, 500}, iBgObject::STATE_FORCED_OFF);
    add("Kekkai_C", {-100, 0});
    add("Kekkai_D", {0, -100});
    cEvComSG_Polygon polygon;
    polygon.mOwnerName = "Kekkai";
    // Four of the seven objects become vertices: Rock has another name, and the hidden and
    // forced-off markers do not count. If either of those two at (500, 500) slipped in, the centre
    // checked below would move away from 0.
    polygon.rebuild(mObjects);
    ASSERT_EQ(polygon.mVertices.size(), 4u);
    EXPECT_FLOAT_EQ(polygon.mCenter.x, 0.0f);
    EXPECT_FLOAT_EQ(polygon.mCenter.y, 0.0f);
    // atan2(-dy, dx) from 0 to 2 pi: +x, -y, -x, +y.
    const uint16_t order[] = {10, 16, 15, 11};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(polygon.mVertices[i].mObjectId, order[i]) << i;
    EXPECT_TRUE(polygon.contains(Vec2(10, 10)));

    // Nothing moved: the outline is left alone (its storage too).
    const auto* storage = polygon.mVertices.data();
    polygon.rebuild(mObjects);
    EXPECT_EQ(polygon.mVertices.data(), storage);
    // One marker moves: rebuilt at once.
    mObjects[0]->mPosition.x = 300.0f;
    polygon.rebuild(mObjects);
    // The point is outside the old outline, which reached only x 100 on this side, and inside the
    // new one, which reaches 300. A stale outline would therefore fail here.
    EXPECT_TRUE(polygon.contains(Vec2(200, 0)));
    // Hidden markers drop out; fewer than three sense nothing.
    for (size_t i : {0u, 1u}) mObjects[i]->setState(iBgObject::STATE_HIDDEN);
    polygon.rebuild(mObjects);
    // Kekkai_C and Kekkai_D are still listed, so a short outline is not emptied by the rebuild. It
    // is contains that has to answer no for it.
    EXPECT_EQ(polygon.mVertices.size(), 2u);
    EXPECT_FALSE(polygon.contains(Vec2(0, 0)));
    // A copy keeps the owner and style only.
    polygon.mDrawType = cEvComSG_Polygon::DRAW_KEKKAI;
    auto copy = polygon.clone();
    auto& copied = static_cast<cEvComSG_Polygon&>(*copy);
    EXPECT_EQ(copied.mOwnerName, "Kekkai");
    EXPECT_EQ(copied.mDrawType, cEvComSG_Polygon::DRAW_KEKKAI);
    // With no vertices, the copy senses nothing until it has been rebuilt from stage objects.
    EXPECT_TRUE(copied.mVertices.empty());
}

TEST_F(SensorPolygonStageTest, ThreeHundredMarkersOnACircle) {
    // More edges than an 8-bit count holds: the winding must still come out right.
    for (int i = 0; i < 300; ++i) {
        // The markers are 1.2 degrees apart, so the straight edges between them come no nearer the
        // centre than 1000 * cos(0.6 degrees), about 999.9. Points at 990 and 1010 are therefore
        // clearly inside and outside despite the corners. A count of 300 kept in eight bits would
        // wrap to 44 and leave most edges out.
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / 300.0f;
        add("Ring" + std::to_string(i), {1000.0f * std::cos(a), 1000.0f * std::sin(a)});
    }
    cEvComSG_Polygon polygon;
    polygon.mOwnerName = "Ring";
    polygon.rebuild(mObjects);
    ASSERT_EQ(polygon.mVertices.size(), 300u);
    EXPECT_TRUE(polygon.contains(Vec2(0, 0)));
    EXPECT_TRUE(polygon.contains(Vec2(-990, 0.5f)));
    EXPECT_FALSE(polygon.contains(Vec2(1010, 0)));
    EXPECT_FALSE(polygon.contains(Vec2(0, -1010)));
}

// --- Data kinds --------------------------------------------------------------------------------

TEST_F(SensorAreaTest, BuffTargetsAndOwnContainer) {
    auto make = [](uint8_t flags) {
        auto data = std::make_unique<cEvComSD_Buff>();
        data->mFlags = flags;
        data->mValues[1] = -2.0f;  // HpSub
        data->mValues[4] = 1.5f;   // SpeedRate
        return data;
    };
    const struct {
        uint8_t mFlags;
        bool mPlayer;
        bool mActs;
    } cases[] = {
        {iEvComSensorData::FLAG_TARGET_PLAYER, true, true},
        {iEvComSensorData::FLAG_TARGET_PLAYER, false, false},
        {iEvComSensorData::FLAG_TARGET_ENEMY, true, false},
        {iEvComSensorData::FLAG_TARGET_ENEMY, false, true},
        {0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mFlags) << " " << c.mPlayer);
        cEvComSensor& sensor = sphereSensor(Vec3(), 50.0f, make(c.mFlags));
        tCharacter& target = c.mPlayer ? static_cast<tCharacter&>(heroine()) : enemy();
        // The data is called directly, without a contact update. The sensors of earlier rows still
        // sit at the same place, and an update would let them act on this target too.
        sensor.mData->enter(sensor, target);
        // The key adds the event id to the hashed name, so two buff areas keep separate containers
        // on one character. Water balls, by contrast, share a single one.
        const uint32_t key = Vx::hashString("cEvComSD_Buff") + sensor.getEventId();
        cChrAbilityContents* own = findNamed(target, key);
        ASSERT_EQ(own != nullptr, c.mActs);
        if (own) {
            EXPECT_EQ(own->mName, "cEvComSD_Buff");
            EXPECT_EQ(own->mFlagsA & 1u, 1u);
            EXPECT_FLOAT_EQ(buff(own, 1), -2.0f);
            // The slots of mValues are not buff ids: slot 1 is written as buff 1, but slot 4
            // arrives as buff 6.
            EXPECT_FLOAT_EQ(buff(own, 6), 1.5f);
            EXPECT_TRUE(std::isnan(buff(own, 4))) << "neutral values are not written";
            target.mVelocity1.mSpeed = -10.0f;
            target.mVelocity1.mAcceleration = -1.0f;
            // As it removes the container, leave multiplies its rate into the speed itself: -10 *
            // 1.5 = -15. Without that step, a falling character would change speed abruptly at the
            // edge of the area.
            sensor.mData->leave(sensor, target);
            EXPECT_EQ(findNamed(target, key), nullptr);
            EXPECT_FLOAT_EQ(target.mVelocity1.mSpeed, -15.0f) << "the fall keeps the area's rate";
        }
    }
}

TEST_F(SensorAreaTest, WaterBallRates) {
    enchant("Mermaid", 1);
    tPlayer& mermaid = heroine();
    tCharacter& boar = enemy("Boar");
    tCharacter& kappa = enemy("Kappa");
    cEvComSensor& ball = sphereSensor(Vec3(), 100.0f, std::make_unique<cEvComSD_WaterBall>());
    const struct {
        const char* mName;
        tCharacter* mWho;
        bool mJumping;
        float mSpeed;
        float mAttack;
        float mDamage;
    } cases[] = {
        {"walking", &boar, false, 0.36f, 1.0f, 1.0f},
        {"jumping", &boar, true, 0.72f, 1.0f, 1.0f},
        {"WaterPowerUp", &kappa, false, 1.0f, 1.3f, 0.7f},
        {"Mermaid", &mermaid, false, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& who = *c.mWho;
        if (c.mJumping) who.setFlag(1, C::ACT_FLAG_JUMP);
        ball.mData->enter(ball, who);
        // Enter is followed by stay at once, just as in the frame in which a character arrives. A
        // jumping boar ends up at 0.72, twice the walking rate, while the kappa and the mermaid
        // are not slowed at all.
        ball.mData->stay(ball, who);
        cChrAbilityContents* water = contents(who, "WaterBall");
        ASSERT_NE(water, nullptr);
        EXPECT_EQ(water->mUser[0], 1u);
        EXPECT_EQ(water->mFlagsB, 0x100000u);
        EXPECT_FLOAT_EQ(speedRate(who), c.mSpeed);
        EXPECT_FLOAT_EQ(who.mAbility->getBuffValue(4), c.mAttack);
        EXPECT_FLOAT_EQ(who.mAbility->getBuffValue(5), c.mDamage);
        ball.mData->leave(ball, who);
        EXPECT_EQ(contents(who, "WaterBall"), nullptr);
        // The characters live on from row to row, and the boar serves two of them, so a flag left
        // set would carry over into later use.
        who.clearFlag(1, C::ACT_FLAG_JUMP);
    }
}

TEST_F(SensorAreaTest, TwoOverlappingWaterBallsShareOneContainer) {
    cEvComSensor& a = sphereSensor(Vec3(), 100.0f, std::make_unique<cEvComSD_WaterBall>());
    cEvComSensor& b = sphereSensor(Vec3(50, 0, 0), 100.0f, std::make_unique<cEvComSD_WaterBall>());
    // The balls have radius 100 and their centres at x 0 and 50. At -60 the distances are 60 and
    // 110, so only the first holds the boar; at 20 they are 20 and 30, so both do; at 120 they are
    // 120 and 70, so only the second is left.
    tCharacter& boar = enemy("Boar", Vec3(-60, 0, 0));
    boar.updateSensorContacts();  // in a only
    boar.mCenter = Vec3(20, 0, 0);
    boar.updateSensorContacts();  // in both
    ASSERT_EQ(boar.mRideEvents.size(), 2u);
    ASSERT_EQ(boar.mAbility->mNamed.size(), 1u);
    // The first entry of mUser counts the balls the boar is in. The container has to last until
    // that count runs out, or leaving one ball would end the slowdown while the other still holds
    // the boar.
    EXPECT_EQ(contents(boar, "WaterBall")->mUser[0], 2u);
    boar.mCenter = Vec3(120, 0, 0);  // out of a only
    boar.updateSensorContacts();
    EXPECT_EQ(contents(boar, "WaterBall")->mUser[0], 1u);
    EXPECT_FLOAT_EQ(speedRate(boar), 0.36f);
    boar.mVelocity1.mSpeed = -10.0f;
    boar.mVelocity1.mAcceleration = -0.5f;
    boar.mCenter = Vec3(500, 0, 0);
    boar.updateSensorContacts();
    EXPECT_EQ(contents(boar, "WaterBall"), nullptr);
    EXPECT_FLOAT_EQ(speedRate(boar), 1.0f);
    // Only the last leave carries the rate over into the speed: -10 * 0.36 = -3.6. The speed was
    // set after the boar left the first ball, so this result comes from the second alone.
    EXPECT_FLOAT_EQ(boar.mVelocity1.mSpeed, -3.6f);
    (void)a;
    (void)b;
}

TEST_F(SensorAreaTest, WaterBallSplashesOnceWithinTenFrames) {
    cEvComSensor& ball = sphereSensor(Vec3(), 100.0f, std::make_unique<cEvComSD_WaterBall>());
    tCharacter& boar = enemy("Boar", Vec3(-150, 0, 0));
    boar.mPosDelta = Vec3(10, 0, 0);
    const size_t groups = mEffects->getGroupCount();
    // One call stands for one frame of contact, so the ten-frame window below is counted in calls.
    // Contact follows mCenter, which is why it is set along with the position.
    auto step = [&](float x) {
        boar.setPosition(Vec3(x, 0, 0));
        boar.mCenter = Vec3(x, 0, 0);
        boar.updateSensorContacts();
    };
    step(-50);
    EXPECT_EQ(soundCount(529), 1u);
    EXPECT_EQ(mEffects->getGroupCount(), groups + 1);
    // On the sphere toward her, facing against her motion.
    const std::vector<Vx::cEftGroup*> spawned = mEffects->getGroups();
    EXPECT_NEAR(spawned.back()->mAttachment.getPosition().x, -100.0f, 1e-3f);
    // Taking the hits also empties the receiver, so each later call reports just what arrived
    // since the one before.
    const std::vector<RECEIVED_HIT_T> hits = mReceiver->takeHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].mKind, 2u);
    EXPECT_FLOAT_EQ(hits[0].mStrength, 15.0f);
    // Out and in again within 10 frames: the slowdown follows, the splash does not.
    step(-150);
    EXPECT_EQ(soundCount(530), 1u);
    step(-50);
    step(-150);
    EXPECT_EQ(soundCount(529), 1u);
    EXPECT_EQ(soundCount(530), 1u);
    EXPECT_EQ(mReceiver->takeHits().size(), 1u) << "the first exit only";
    step(-50);
    EXPECT_FLOAT_EQ(speedRate(boar), 0.36f);
    // The first of these ten steps is itself an exit, and it comes too soon after the last
    // crossing to splash. The entry that follows is ten updates after that exit, when the window
    // has run out.
    for (int i = 0; i < 10; ++i) step(-150);
    EXPECT_TRUE(mReceiver->takeHits().empty());
    const size_t before = mEffects->getGroupCount();
    step(-50);
    EXPECT_EQ(mReceiver->takeHits().size(), 1u) << "ten frames on, a new entry splashes";
    EXPECT_EQ(mEffects->getGroupCount(), before + 1);
    (void)ball;
}

TEST_F(SensorAreaTest, WhirlpoolPullsAndLetsGo) {
    cEvComSensor& pool = sphereSensor(Vec3(), 100.0f, std::make_unique<cEvComSD_Uzushio>());
    tCharacter& boar = enemy("Boar", Vec3());
    boar.setFrameDelta(2.0f);
    boar.updateSensorContacts();
    EXPECT_FLOAT_EQ(boar.mAbility->getBuffValue(cChrAbility::kBuffHorizonMoveRate), 0.5f);
    EXPECT_FLOAT_EQ(boar.mVelocity1.mSpeed, -0.8f);
    ASSERT_EQ(boar.mEffects.size(), 1u);
    EXPECT_EQ(boar.mEffects[0].mNameHash, Vx::hashString("Uzushio"));
    // The flags are tried one at a time, and the speed must stay at the -0.8 of the first update:
    // a floating or stepping character stays in the pool but gets no further pull.
    for (uint32_t bit : {C::ACT_FLAG_FLOAT, C::ACT_FLAG_STEP}) {
        boar.setFlag(1, bit);
        boar.updateSensorContacts();
        EXPECT_FLOAT_EQ(boar.mVelocity1.mSpeed, -0.8f) << bit;
        boar.clearFlag(1, bit);
    }
    boar.mCenter = Vec3(500, 0, 0);
    boar.updateSensorContacts();
    EXPECT_EQ(contents(boar, "Uzushio"), nullptr);
    // Leaving only marks the effect for pruning. It is still in mEffects at this point, so reading
    // index 0 is valid.
    EXPECT_NE(boar.mEffects[0].mFlags & tCharacter::EFFECT_T::FLAG_PRUNE, 0u) << "its effect stopped";

    // Water creatures and a mermaid are not pulled.
    enchant("Mermaid", 1);
    // The cast gives both list elements the same pointer type, without which the loop could not
    // deduce its list.
    for (tCharacter* immune : {&enemy("Kappa", Vec3()), static_cast<tCharacter*>(&heroine(Vec3()))}) {
        immune->updateSensorContacts();
        EXPECT_EQ(contents(*immune, "Uzushio"), nullptr);
        EXPECT_TRUE(immune->mEffects.empty());
    }
    (void)pool;
}

TEST_F(SensorAreaTest, PoisonSmokeRamp) {
    cEvComSensor& smoke = sphereSensor(Vec3(), 100.0f, std::make_unique<cEvComSD_PoisonSmoke>());
    // HP max 7200 over 720: 10 a frame at the full rate.
    const struct {
        const char* mName;
        int32_t mResist;  // the heroine's; -1 an enemy
        bool mEasy;
        float mElapsed;
        float mDrain;
    } cases[] = {
        {"enemy at the start", -1, false, 0.0f, 0.0f},
        {"enemy halfway", -1, false, 150.0f, -5.0f},
        {"enemy past the ramp", -1, true, 600.0f, -10.0f},
        {"heroine easy", 0, true, 300.0f, -3.3f},
        {"half resistance halfway (12.5 s ramp)", 50, false, 375.0f, -2.5f},
        {"half resistance ramped", 50, false, 750.0f, -5.0f},
        {"full resistance", 100, false, 5000.0f, 0.0f},
    };
    // The rate climbs over 300 frames, so 150 gives half of 10, and 600 still gives 10 because the
    // ramp is capped. Easy mode cuts the heroine's drain to 3.3 but leaves an enemy's alone. A
    // resistance of 50 halves the drain and stretches the ramp to 750 frames, so at 375 the result
    // is 10 * 0.5 * 0.5 = 2.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        setEasy(c.mEasy);
        // The enchants belong to the shared spec rather than to the heroine made for a row, so one
        // row's resistance would otherwise weaken the next row's drain.
        spec().mActiveEnchants.clear();
        if (c.mResist > 0) enchant("ElementRegist_Poison", c.mResist);
        tCharacter& who = c.mResist < 0 ? enemy("Boar") : static_cast<tCharacter&>(heroine());
        smoke.mData->enter(smoke, who);
        cChrAbilityContents* gas = contents(who, "PoisonSmoke");
        ASSERT_NE(gas, nullptr);
        EXPECT_EQ(gas->mFlagsA, 0x41u);
        // Setting the elapsed time by hand skips to a point on the ramp without running hundreds
        // of frames. Enter must come first because it creates the container, and stay afterwards,
        // because it works out the drain from this time.
        gas->mElapsed = c.mElapsed;
        smoke.mData->stay(smoke, who);
        EXPECT_NEAR(buff(gas, 1), c.mDrain, 1e-4f);
        smoke.mData->leave(smoke, who);
        EXPECT_EQ(contents(who, "PoisonSmoke"), nullptr);
    }
}

TEST_F(SensorAreaTest, MarshAndHotWater) {
    // HP max 7200 over 1800: 4 a frame at the full rate.
    const struct {
        const char* mName;
        uint8_t mKind;
        const char* mEnchant;
        int32_t mLevel;
        bool mEasy;
        float mDrain;
        float mSpeed;
    } cases[] = {
        {"marsh", iEvComSensorData::KIND_POISON_MARSH, nullptr, 0, false, -4.0f, 0.6666f},
        {"marsh easy", iEvComSensorData::KIND_POISON_MARSH, nullptr, 0, true, -2.0f, 0.6666f},
        {"marsh mermaid", iEvComSensorData::KIND_POISON_MARSH, "Mermaid", 1, false, -2.0f, 1.0f},
        {"marsh resisted", iEvComSensorData::KIND_POISON_MARSH, "ElementRegist_Poison", 25, false, -3.0f,
         0.6666f},
        {"hot water ignores poison resistance", iEvComSensorData::KIND_HOT_WATER, "ElementRegist_Poison", 25,
         false, -4.0f, 0.6666f},
        {"hot water resisted", iEvComSensorData::KIND_HOT_WATER, "ElementRegist_Fire", 100, false, 0.0f,
         0.6666f},
    };
    // Unlike the smoke, these areas drain at their full rate from enter on, with no ramp. Easy
    // mode and a mermaid each halve the 4 to 2, and a resistance of 25 leaves 4 * 0.75 = 3.
    // Resistance does nothing against the slowdown: at 100 the hot water no longer drains but
    // still slows her to 0.6666.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        setEasy(c.mEasy);
        spec().mActiveEnchants.clear();
        if (c.mEnchant) enchant(c.mEnchant, c.mLevel);
        cEvComSensor& area = sphereSensor(Vec3(), 100.0f, iEvComSensorData::create(c.mKind));
        tPlayer& her = heroine();
        area.mData->enter(area, her);
        // The container carries the kind's own name, looked up by its number, so one check serves
        // both kinds of area.
        const char* name = iEvComSensorData::kKindNames[c.mKind];
        EXPECT_NEAR(buff(contents(her, name), 1), c.mDrain, 1e-4f);
        EXPECT_FLOAT_EQ(speedRate(her), c.mSpeed);
        area.mData->leave(area, her);
        EXPECT_EQ(contents(her, name), nullptr);
    }
}

TEST_F(SensorAreaTest, PoisonGateByBody) {
    const uint8_t kinds[] = {iEvComSensorData::KIND_POISON_SMOKE, iEvComSensorData::KIND_POISON_MARSH,
                             iEvComSensorData::KIND_HOT_WATER};
    const struct {
        uint8_t mBody;
        bool mActs;
    } cases[] = {{0x00, false}, {0x31, true}, {0x02, true}};  // stone, flesh (low bits), past the list
    for (uint8_t kind : kinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << int(kind) << " body " << int(c.mBody));
            cEvComSensor& area = sphereSensor(Vec3(), 100.0f, iEvComSensorData::create(kind));
            tCharacter& golem = enemy("Golem");
            golem.mBody = c.mBody;
            area.mData->enter(area, golem);
            // No leave is called between rows, so the count is right only because every row gets a
            // new golem. A count of 0 means that enter made no container at all, not one with a
            // zero drain.
            EXPECT_EQ(golem.mAbility->mNamed.size(), c.mActs ? 1u : 0u);
        }
    }
}

// --- Lifecycle ---------------------------------------------------------------------------------

TEST_F(SensorAreaTest, DestroyedWithTheHeroineInsideLeavesWithoutSplash) {
    cEvComSensor& ball = sphereSensor(Vec3(), 100.0f, std::make_unique<cEvComSD_WaterBall>());
    tPlayer& her = heroine(Vec3());
    her.updateSensorContacts();
    ASSERT_FLOAT_EQ(speedRate(her), 0.36f);
    // Let the entry age out so that only the destruction could hold back a splash.
    her.mCenter = Vec3(0, 200, 0);
    her.mSensorEntered.clear();
    her.mCenter = Vec3();
    const size_t groups = mEffects->getGroupCount();
    // Her entry made a splash of its own. Emptying the receiver here, and counting the effect
    // groups just above, makes sure that whatever turns up later was caused by the destruction.
    mReceiver->takeHits();
    // The id is copied now because the reference to the sensor is no longer valid once the list is
    // cleared.
    const uint32_t id = ball.getEventId();
    mSensors.clear();
    EXPECT_FLOAT_EQ(speedRate(her), 1.0f);
    EXPECT_EQ(contents(her, "WaterBall"), nullptr);
    EXPECT_TRUE(her.mRideEvents.empty());
    EXPECT_EQ(soundCount(530), 0u);
    EXPECT_EQ(mEffects->getGroupCount(), groups);
    EXPECT_TRUE(mReceiver->takeHits().empty());
    mEvents->updateNearest();  // prunes the ids of gone events
    EXPECT_TRUE(mEvents->getSensorIds().empty()) << id;
}

TEST_F(SensorAreaTest, CopiesCloneBothPartsAndAreListed) {
    cEvComSensor& sensor = sphereSensor(Vec3(), 100.0f, std::make_unique<cEvComSD_PoisonSmoke>());
    auto polygon = std::make_unique<cEvComSG_Polygon>();
    polygon->mOwnerName = "Fence";
    sensor.mGeometry = std::move(polygon);
    std::unique_ptr<cEventObject> copy = mSensors.back()->clone();
    auto* copied = dynamic_cast<cEvComSensor*>(copy->findComponent(iEventComponent::TYPE_SENSOR));
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->mData, nullptr);
    EXPECT_EQ(copied->mData->getKind(), iEvComSensorData::KIND_POISON_SMOKE);
    // The copy must own its data: with two separate objects, changing the flags or values of one
    // area leaves the other as it was.
    EXPECT_NE(copied->mData.get(), sensor.mData.get());
    ASSERT_NE(copied->mGeometry, nullptr);
    EXPECT_EQ(static_cast<cEvComSG_Polygon&>(*copied->mGeometry).mOwnerName, "Fence");
    const std::vector<uint32_t> ids = mEvents->getSensorIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), copy->mUid), ids.end());
}

// --- JSON --------------------------------------------------------------------------------------

picojson::object parseObject(const std::string& text) {
    picojson::value value;
    // Bad text fails the test but does not stop it, as gtest's fatal checks cannot be used in a
    // function that returns a value. The caller then gets an empty object, and the type is tested
    // before get, which must not be called for another type.
    const std::string error = picojson::parse(value, text);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

TEST_F(SensorAreaTest, JsonGolden) {
    cEventObject object;
    cEvComSensor sensor(&object);
    auto data = std::make_unique<cEvComSD_Buff>();
    data->mFlags = iEvComSensorData::FLAG_TARGET_PLAYER | iEvComSensorData::FLAG_TARGET_ENEMY;
    data->mValues[0] = 0.5f;
    data->mValues[3] = 1.000001f;  // within 1e-5 of neutral: not written
    sensor.mData = std::move(data);
    auto polygon = std::make_unique<cEvComSG_Polygon>();
    polygon->mDrawType = cEvComSG_Polygon::DRAW_POISON_SMOKE;
    polygon->mOwnerName = "Smoke";
    sensor.mGeometry = std::move(polygon);
    std::string out;
    sensor.writeInternal(out, 1);
    EXPECT_EQ(out,
              "\t\"Data\":[{\n"
              "\t\t\"Buffs\":[{\n"
              "\t\t\t\"HpAdd\"\t: \"0.5\",\n"
              "\t\t\t\"_e\":0\n"
              "\t\t}],\n"
              "\t\t\"Flag\"\t: \"TargetPlayer,TargetEnemy,\",\n"
              "\t\t\"Type\"\t: \"Buff\"\n"
              "\t}],\n"
              "\t\"Geometry\":[{\n"
              "\t\t\"DrawType\"\t: \"PoisonSmoke\",\n"
              "\t\t\"mOwnerName\"\t: \"Smoke\",\n"
              "\t\t\"Type\"\t: \"Polygon\"\n"
              "\t}],\n");

    // Read back into a fresh sensor and written again: the same text.
    cEvComSensor again(&object);
    // The written text is a run of members ending in a comma, without braces. The added brace and
    // the closing "_e" member turn it into a valid object for the parser.
    again.readInternalChild(parseObject("{" + out + "\"_e\":0}"));
    std::string second;
    again.writeInternal(second, 1);
    // Slot 3 was left out of the text, so it reads back as exactly 1, which is neutral and left
    // out again. That is why the two texts match although the values differ slightly.
    EXPECT_EQ(second, out);
}

TEST_F(SensorAreaTest, JsonReadKeepsTheOldPartOnBadInput) {
    cEventObject object;
    cEvComSensor sensor(&object);
    // Unknown words inside a known part do not reject it: the flag list keeps TargetEnemy and
    // drops the other name, and the polygon is still made, with its style marked as unknown.
    sensor.readInternalChild(parseObject(
        R"({"Data":[{"Type":"WaterBall","Flag":"TargetEnemy,Nonsense,"}],"Geometry":[{"Type":"Polygon","DrawType":"Fancy","mOwnerName":"P"}]})"));
    ASSERT_NE(sensor.mData, nullptr);
    EXPECT_EQ(sensor.mData->getKind(), iEvComSensorData::KIND_WATER_BALL);
    EXPECT_EQ(sensor.mData->mFlags, iEvComSensorData::FLAG_TARGET_ENEMY);
    auto& polygon = static_cast<cEvComSG_Polygon&>(*sensor.mGeometry);
    EXPECT_EQ(polygon.mDrawType, cEvComSG_Polygon::kDrawUnknown);
    std::string out;
    polygon.writeJson(out, 0);
    EXPECT_NE(out.find("\"DrawType\"\t: \"\","), std::string::npos) << "unknown styles stay unknown";

    // The addresses are kept to show that the parts were not replaced. Comparing kinds would miss
    // a part that was thrown away and made anew with the same type.
    const iEvComSensorData* data = sensor.mData.get();
    const iEvComSensorGeometry* geometry = sensor.mGeometry.get();
    const struct {
        const char* mJson;
        uint32_t mErrors;
    } cases[] = {
        {R"({"Data":[{"Type":"Lava"}],"Geometry":[{"Type":"Circle"}]})", 2},
        {R"({"Data":[],"Geometry":[]})", 0},
        {R"({"Data":{"Type":"Buff"},"Geometry":"Polygon"})", 2},
        {R"({"Data":[7],"Geometry":[[]]})", 2},
    };
    // Each part reports its own error, hence 2 where both are wrong: an unknown type, something
    // other than an array, or an array whose element is not an object. An empty array is accepted
    // silently, yet it does not remove the part either.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mJson);
        // Only a run's first error lines are written: count the reports instead.
        const uint32_t errors = Vx::sLogger::get()->getErrorCount();
        sensor.readInternalChild(parseObject(c.mJson));
        EXPECT_EQ(sensor.mData.get(), data);
        EXPECT_EQ(sensor.mGeometry.get(), geometry);
        EXPECT_EQ(Vx::sLogger::get()->getErrorCount() - errors, c.mErrors);
    }

    // Buffs: missing keys read as neutral; an empty or mistyped "Buffs" keeps the values.
    cEvComSD_Buff buffs;
    buffs.readJson(parseObject(R"({"Buffs":[{"SpeedRate":"0.5","AttackRate":"2"}]})"));
    EXPECT_FLOAT_EQ(buffs.mValues[4], 0.5f);
    EXPECT_FLOAT_EQ(buffs.mValues[2], 2.0f);
    buffs.readJson(parseObject(R"({"Buffs":[{"SpeedRate":"0.25"}]})"));
    // The second text has no AttackRate, so slot 2 goes from 2 back to its neutral 1. A readable
    // "Buffs" entry thus replaces the whole set of values instead of being merged into it.
    EXPECT_FLOAT_EQ(buffs.mValues[2], 1.0f);
    for (const char* keep : {R"({"Buffs":[]})", R"({"Buffs":"x"})", R"({"Buffs":["x"]})"}) {
        buffs.readJson(parseObject(keep));
        EXPECT_FLOAT_EQ(buffs.mValues[4], 0.25f) << keep;
    }
}

}  // namespace
