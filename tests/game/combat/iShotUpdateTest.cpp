/*
 * Drives bullets and lasers through their update cycle one step at a time and checks what comes
 * out: velocity, position, travelled length, field contacts, end reasons, effects, spreads and
 * kicks. Tests build a shot element from key and value pairs, fire a shot from it and step it,
 * often overwriting its position or velocity in between to force one situation. The stage tasks,
 * the effect and sound managers and the shot list belong to the fixture, so tests compare counts
 * before and after a step or kill the stage tasks between cases. Whether an iGame object exists
 * matters too: without one the field is the plane y = 0, with one it is the stage's grids. The
 * last test runs the whole chain through the task manager instead, from a shot file to the cleaned
 * up shot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/iShotSpawner.h"
#include "combat/tShotLaser.h"
#include "combat/tShotVulcan.h"
#include "file/GameReadCallbacks.h"
#include "flow/iGame.h"
#include "game/combat/ShotFlightSupport.h"
#include "stage/iBgObject.h"
#include "system/sTimer.h"

namespace {

using Vx::Vec3;
using yoha::test::floorText;
using yoha::test::makeGridFile;
using yoha::test::shotBlock;
using yoha::test::wallText;

// An absolute tolerance, applied to unit vectors and to positions in the hundreds alike. The
// expected values are mostly whole numbers, so it only has to absorb float rounding.
constexpr float kEps = 1e-3f;

// Compares component by component, so a failure shows which axis is off, and adds the label
// because one helper serves many checks.
void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// A bullet that counts the spread and debris calls it is asked for.
class WatchedVulcan : public tShotVulcan {
public:
    using tShotVulcan::tShotVulcan;
    // Replaces the base call without forwarding to it, so nothing is spawned and no spread timer
    // moves. The timer tests depend on that: a spread that is due stays due. The number indexes
    // mSpreads directly and must be 0 or 1.
    void spawnSpread(uint32_t number) override { ++mSpreads[number]; }
    void spawnDebris() override { ++mDebris; }

    // Requests per spread slot, matching the Spread0 and Spread1 blocks of a shot element.
    int mSpreads[2] = {0, 0};
    int mDebris = 0;
};

// Takes every offer within reach at its height.
class Receiver : public iEffectReceiver {
public:
    // The inverse of a translation by y: a point at world height y lands at local height 0, the
    // receiver's own plane. Only the inverse matrix is set here.
    explicit Receiver(float y) { mInverseWorld.r3 = Vx::Vec4(0, -y, 0, 1); }
    uint32_t getTypeId() const override { return 1; }
    // Large enough that no position used with a receiver in these tests falls outside it, which
    // leaves height as the only thing that can decide.
    Vx::Vec2 getSize() const override { return {100000.0f, 100000.0f}; }
};

// Adds nothing to tCharacter. It serves as an owner that is not declared a player, in contrast to
// the next type.
struct Character : tCharacter {};
struct Player : tCharacter {
    bool isPlayer() const override { return true; }
};

using ShotUpdateTest = yoha::test::ShotFlightFixture;

// The straight movement, frame by frame.
TEST_F(ShotUpdateTest, Movement) {
    // One flight along +x. The number of listed velocities is also the number of updates that are
    // run.
    struct Case {
        const char* name;
        yoha::test::ShotKeys basic;
        yoha::test::ShotKeys move;
        Vec3 start;
        // The expected velocity after each update.
        std::vector<Vec3> velocities;
    };
    // In the first case the speed rises by 2 per update from 5 and would be 21 after the eighth,
    // so the limit holds it at 20. In the shift case the first update still adds 1 (5 to 6) and
    // the second already adds -1 (6 to 5).
    const Case cases[] = {
        {"limited speed",
         {{"Type", "Vulcan"}},
         {{"mSpeed", "5"}, {"mAccel", "2"}, {"mLimitSpeed", "0,20"}},
         {},
         {{7, 0, 0},
          {9, 0, 0},
          {11, 0, 0},
          {13, 0, 0},
          {15, 0, 0},
          {17, 0, 0},
          {19, 0, 0},
          {20, 0, 0},
          {20, 0, 0}}},
        {"lower limit raises at once",
         {{"Type", "Vulcan"}},
         {{"mSpeed", "5"}, {"mLimitSpeed", "8,20"}},
         {},
         {{8, 0, 0}, {8, 0, 0}}},
        {"slows through 0 and flies backwards",
         {{"Type", "Vulcan"}},
         {{"mSpeed", "5"}, {"mAccel", "-2"}, {"mLimitSpeed", "-1000,1000"}},
         {},
         {{3, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {-3, 0, 0}, {-5, 0, 0}}},
        {"shift acceleration from its time",
         {{"Type", "Vulcan"}},
         {{"mSpeed", "5"}, {"mAccel", "1"}, {"mShiftAccelTime", "2"}, {"mShiftAccel", "-1"}},
         {},
         {{6, 0, 0}, {5, 0, 0}, {4, 0, 0}}},
        {"gravity",
         {{"Type", "Vulcan"}},
         {{"mSpeed", "5"}, {"mGravity", "-1"}},
         {0, 1000, 0},
         {{5, -1, 0}, {5, -2, 0}, {5, -3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tShotVulcan& shot = fire<tShotVulcan>(element(c.basic, c.move), c.start, Vec3(1, 0, 0));
        for (const Vec3& v : c.velocities) {
            step(shot);
            expectNear(shot.mVelocity, v, "velocity");
        }
        // Neither reaching a speed limit nor passing through speed 0 may end a shot.
        EXPECT_EQ(shot.mFinish, iShot::FINISH_LIVE);
    }

    // Positions integrate before the acceleration and gravity of the update: gravity -1 bends
    // the path down by 1 per time unit squared (second differences of -1).
    tShotVulcan& falling =
        fire<tShotVulcan>(element({{"Type", "Vulcan"}}, {{"mSpeed", "5"}, {"mGravity", "-1"}}),
                          Vec3(0, 1000, 0), Vec3(1, 0, 0));
    // With the old velocity used for each move, the heights run 1000, 999, 997, 994, 990. The
    // first differences are -1, -2, -3, -4, so every second difference is -1.
    std::vector<float> heights;
    for (int i = 0; i < 5; ++i) {
        step(falling);
        heights.push_back(falling.getPosition().y);
    }
    for (size_t i = 2; i < heights.size(); ++i)
        EXPECT_NEAR(heights[i] - 2 * heights[i - 1] + heights[i - 2], -1.0f, kEps);
    // Update k moves with 5 along x and k down, k from 0 to 4, so its path is the square root of
    // 25 + k * k. The sum is about 27.72; using the velocity after gravity would give a larger
    // one.
    float travelled = 0.0f;
    for (int k = 0; k < 5; ++k) travelled += std::sqrt(25.0f + static_cast<float>(k * k));
    EXPECT_NEAR(falling.mLength, travelled, kEps) << "the speed of each update before its acceleration";
}

TEST_F(ShotUpdateTest, DepthAndMovedMatrix) {
    // A 2.5D shot moving in a tilted direction is held in z = 0; a standing one keeps its z.
    tShotVulcan& flat =
        fire<tShotVulcan>(element({{"Type", "Vulcan"}}, {{"mSpeed", "5"}}), Vec3(), Vec3(1, 0, 0));
    // Written after firing, because the fired direction has no depth part. In three updates x must
    // reach 3 * 3 = 9, so dropping the z part must not stretch the x part to the full speed of 5.
    flat.mVelocity = Vec3(3, 0, 4);
    step(flat, 3);
    EXPECT_NEAR(flat.getPosition().z, 0.0f, kEps);
    EXPECT_NEAR(flat.getPosition().x, 9.0f, kEps);
    tShotVulcan& standing =
        fire<tShotVulcan>(element({{"Type", "Vulcan"}}, {{"mSpeed", "0"}}), Vec3(), Vec3(1, 0, 0));
    step(standing);
    // The first step is done before the depth is set, so the two later steps show that an ordinary
    // update of a shot with zero velocity leaves z alone.
    standing.mMatrix.r3.z = 7.0f;
    step(standing, 2);
    EXPECT_NEAR(standing.getPosition().z, 7.0f, kEps);
    tShotVulcan& free = fire<tShotVulcan>(
        element({{"Type", "Vulcan"}, {"Flag", "Move3D"}}, {{"mSpeed", "5"}}), Vec3(), Vec3(1, 0, 0));
    // The same tilted velocity as for the flat shot, now with Move3D: two updates at 4 per update
    // give a depth of 8.
    free.mVelocity = Vec3(3, 0, 4);
    step(free, 2);
    EXPECT_NEAR(free.getPosition().z, 8.0f, kEps) << "a 3D shot keeps its depth";

    // The moved matrix points along the movement, the world matrix along the aim.
    tShotVulcan& moved =
        fire<tShotVulcan>(element({{"Type", "Vulcan"}, {"Flag", "MovedMatrix"}}, {{"mSpeed", "0"}}),
                          Vec3(0, 100, 0), Vec3(1, 0, 0));
    // The element's speed is 0, so this velocity alone makes the movement. It is at a right angle
    // to the aim, which keeps the two matrices from agreeing by chance.
    moved.mVelocity = Vec3(0, 2, 0);
    step(moved);
    ASSERT_NE(moved.getMovedMatrix(), nullptr);
    const Vx::Matrix& m = *moved.getMovedMatrix();
    // Row 2 holds the z axis and is expected at unit length: the velocity (0, 2, 0) gives (0, 1,
    // 0), while the position moves by the full 2 to 102.
    expectNear(Vec3(m.r2.x, m.r2.y, m.r2.z), Vec3(0, 1, 0), "moved z axis");
    expectNear(m.getTranslation(), Vec3(0, 102, 0), "moved position");
    expectNear(moved.getForward(), Vec3(1, 0, 0), "world z axis");
}

TEST_F(ShotUpdateTest, MoveGroundFollowsSteps) {
    // Ground at 0 for x < 5 and at the step's height beyond; the shot flies 10 per update.
    struct Case {
        float step;
        bool ends;
    };
    // The two heights lie on either side of what a shot can climb: it follows a step of 10 and
    // ends at one of 20.
    for (const Case c : {Case{10.0f, false}, Case{20.0f, true}}) {
        SCOPED_TRACE(c.step);
        // The stage of the previous round has to go first, or its ground would still be there
        // beside the new one.
        mStages->killTasks();
        const std::string h = std::to_string(c.step);
        // Two flat quads that meet at x = 5. The line with o starts a second object, whose
        // triangles count their vertices from 0 again.
        addStage(makeGridFile(
            "v -500 0 -500\nv -500 0 500\nv 5 0 500\nv 5 0 -500\nt 0 1 2\nt 0 2 3\no\n"
            "v 5 " +
            h + " -500\nv 5 " + h + " 500\nv 500 " + h + " 500\nv 500 " + h + " -500\nt 0 1 2\nt 0 2 3\n"));
        tShotVulcan& shot = fire<tShotVulcan>(element({{"Type", "Vulcan"}, {"Flag", "MoveGround"}},
                                                      {{"mSpeed", "10"}, {"Collisions", "30@0,0,0"}}),
                                              Vec3(0, 0, 0), Vec3(1, 0, 0));
        // One update carries the shot 10 along x, past the edge at 5, yet its height is still
        // expected to be 0. The step shows up only in the next update.
        step(shot);
        EXPECT_NEAR(shot.getPosition().y, 0.0f, kEps);
        step(shot);
        if (c.ends) {
            EXPECT_EQ(shot.mStateWord & iShot::STATE_END_FIELD, iShot::STATE_END_FIELD);
            EXPECT_EQ(shot.mFinish, iShot::FINISH_FINISHING);
        } else {
            EXPECT_NEAR(shot.getPosition().y, 10.0f, kEps);
            EXPECT_EQ(shot.mFinish, iShot::FINISH_LIVE);
        }
    }

    // Past the ground's edge there is nothing below: the shot ends.
    mStages->killTasks();
    // Only the lower quad this time, so the ground stops at x = 5 and the second update finds
    // nothing under the shot.
    addStage(makeGridFile("v -500 0 -500\nv -500 0 500\nv 5 0 500\nv 5 0 -500\nt 0 1 2\nt 0 2 3\n"));
    const cResourceShotElem& e =
        element({{"Type", "Vulcan"}, {"Flag", "MoveGround"}}, {{"mSpeed", "10"}, {"Collisions", "30@0,0,0"}});
    tShotVulcan& off = fire<tShotVulcan>(e, Vec3(0, 0, 0), Vec3(1, 0, 0));
    step(off, 2);
    EXPECT_EQ(off.mStateWord & iShot::STATE_END_FIELD, iShot::STATE_END_FIELD);

    // Without a stage task the ground is at 0.
    mStages->killTasks();
    // The start is 50 above the ground. Unlike the climb of 20, this drop does not end the shot;
    // it comes down to 0 and flies on.
    tShotVulcan& high = fire<tShotVulcan>(e, Vec3(0, 50, 0), Vec3(1, 0, 0));
    step(high, 3);
    EXPECT_NEAR(high.getPosition().y, 0.0f, kEps);
    EXPECT_EQ(high.mFinish, iShot::FINISH_LIVE);
}

TEST_F(ShotUpdateTest, FieldContactCounts) {
    // Without a game process the plane y = 0 is the field. A falling shot touches it in each
    // frame it reaches it; it is lifted back between contacts.
    for (const int limit : {1, 0, 3}) {
        SCOPED_TRACE(limit);
        tShotVulcan& shot = fire<tShotVulcan>(
            element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}, {"mFieldHitCount", std::to_string(limit)}}),
            Vec3(0, 15, 0), Vec3(0, -1, 0));
        int contacts = 0;
        for (int frame = 0; frame < 12 && shot.mFinish == iShot::FINISH_LIVE; ++frame) {
            // Each round starts 5 above the plane at 10 down per update, so the move would end at
            // -5 and has to be stopped at 0. The start height given to fire is overwritten here
            // and plays no part.
            shot.setPosition(Vec3(0, 5, 0));
            shot.mVelocity = Vec3(0, -10, 0);
            step(shot);
            ++contacts;
            EXPECT_NEAR(shot.getPosition().y, 0.0f, kEps) << "stopped at the field";
            // The contact that reaches the limit ends the shot in the same update. Leaving here
            // keeps the lifting step below from running on a shot that is already finishing.
            if (shot.mFinish != iShot::FINISH_LIVE) break;
            // A step far from the field and moving away from it. Without this gap the next touch
            // would continue the same contact time instead of starting a new one.
            shot.setPosition(Vec3(0, 500, 0));
            shot.mVelocity = Vec3(0, 10, 0);
            step(shot);
            EXPECT_EQ(shot.mFieldHitTime, 0.0f) << "the contact time restarts between contacts";
        }
        if (limit == 0) {
            EXPECT_EQ(shot.mFinish, iShot::FINISH_LIVE);
            // One contact per round over twelve rounds: contacts go on being counted when there is
            // no limit.
            EXPECT_EQ(shot.mFieldHitCount, 12);
        } else {
            EXPECT_EQ(contacts, limit);
            EXPECT_EQ(shot.mStateWord & iShot::STATE_END_FIELD, iShot::STATE_END_FIELD);
            EXPECT_EQ(shot.mFinish, iShot::FINISH_FINISHING);
        }
    }
}

TEST_F(ShotUpdateTest, ContactEffectInterval) {
    // A shot resting on the field touches it every frame; with mIntervalField 3 its contact
    // effect shows at the first contact and then whenever 3 time units of contact have passed.
    const std::string ring = std::to_string(kRingEffect);
    // The hit count of 0 keeps the shot alive through eight contacts in a row. The effect entry
    // names both an effect and a sound, so both counts can be watched.
    const cResourceShotElem& e = element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}, {"mFieldHitCount", "0"}},
                                         {}, {{"mFx[2]", ring + ",101,0"}, {"mIntervalField", "3"}});
    tShotVulcan& shot = fire<tShotVulcan>(e, Vec3(0, 5, 0), Vec3(0, -1, 0));
    std::vector<int> shown;
    const size_t sounds = mEngine->getChannels().size();
    for (int frame = 0; frame < 8; ++frame) {
        const size_t before = mEffects->getGroupCount();
        // Set again before each step so that the shot keeps pressing into the field whatever the
        // last contact did to its velocity.
        shot.mVelocity = Vec3(0, -10, 0);
        step(shot);
        if (mEffects->getGroupCount() > before) shown.push_back(frame);
    }
    EXPECT_GT(mEngine->getChannels().size(), sounds) << "the sound plays with it";
    EXPECT_EQ(shown, (std::vector<int>{0, 3, 6}));
    // Holds the contact time of the last show, not the current one: the eighth frame adds contact
    // time but leaves the 6 from frame 6.
    EXPECT_EQ(shot.mFieldFxTime, 6);

    // A bouncing shot that meets the field at 5 or more shows it at every contact.
    for (const float speed : {10.0f, 4.0f}) {
        SCOPED_TRACE(speed);
        tShotVulcan& bouncer =
            fire<tShotVulcan>(element({{"Type", "Vulcan"}},
                                      {{"mSpeed", "10"}, {"mFieldHitCount", "0"}, {"mFieldReflect", "0.5"}},
                                      {}, {{"mFx[2]", ring + ",101,0"}, {"mIntervalField", "3"}}),
                              Vec3(0, 5, 0), Vec3(0, -1, 0));
        int shows = 0;
        for (int frame = 0; frame < 4; ++frame) {
            const size_t before = mEffects->getGroupCount();
            // From height 3 both speeds reach the plane in one update, to -7 and to -1. Position
            // and velocity are reset each frame because the bounce has just turned the shot
            // upward.
            bouncer.setPosition(Vec3(0, 3, 0));
            bouncer.mVelocity = Vec3(0, -speed, 0);
            step(bouncer);
            EXPECT_EQ(bouncer.mFieldHitCount, frame + 1);
            if (mEffects->getGroupCount() > before) ++shows;
        }
        EXPECT_EQ(shows, speed >= 5.0f ? 4 : 2) << "a slow one keeps to the interval (frames 0 and 3)";
    }

    // Without an effect or sound in the shot's own block nothing shows.
    tShotVulcan& quiet = fire<tShotVulcan>(
        element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}, {"mFieldHitCount", "0"}}, {}, {{"mFx[2]", "0"}}),
        Vec3(0, 5, 0), Vec3(0, -1, 0));
    // The contact itself must still be counted, which proves that the shot did reach the field and
    // that only the show is left out.
    const size_t before = mEffects->getGroupCount();
    step(quiet);
    EXPECT_EQ(quiet.mFieldHitCount, 1);
    EXPECT_EQ(mEffects->getGroupCount(), before);
}

// Fires the same bouncing shot at one floor grid and then at two equal ones, and measures the push
// as the height above where a free move would have ended.
TEST_F(ShotUpdateTest, ReflectionSumsBothGrids) {
    // Its existence is what counts here: it makes the shots test against the stage's grids instead
    // of the plane y = 0.
    iGame game;
    const Vec3 start(0, 12, 0);
    float pushes[2] = {};
    for (int grids = 1; grids <= 2; ++grids) {
        SCOPED_TRACE(grids);
        mStages->killTasks();
        // The second argument is the dynamic grid. It is an exact copy of the static floor, so it
        // should add a push of the same size.
        addStage(makeGridFile(floorText(0.0f)), grids == 2 ? makeGridFile(floorText(0.0f)) : nullptr);
        tShotVulcan& shot =
            fire<tShotVulcan>(element({{"Type", "Vulcan"}},
                                      {{"mSpeed", "10"}, {"mFieldReflect", "0.5"}, {"mFieldHitCount", "0"}}),
                              start, Vec3(0, -1, 0));
        step(shot);
        // A free move goes from 12 down by 10 to height 2, so whatever is above 2 came from the
        // contact.
        pushes[grids - 1] = shot.getPosition().y - 2.0f;
        EXPECT_GT(pushes[grids - 1], 0.0f);
        expectNear(shot.mVelocity, Vec3(0, 5, 0), "bounced up at half speed");
        EXPECT_EQ(shot.mFieldHitCount, 1);
        // The travelled length gives back what the push undid: 10 for the move minus the push.
        EXPECT_NEAR(shot.mLength, 10.0f - pushes[grids - 1], kEps);
    }
    EXPECT_NEAR(pushes[1], 2.0f * pushes[0], kEps) << "the dynamic grid's push adds to the static one's";

    // A running game process without a stage task has no field.
    mStages->killTasks();
    tShotVulcan& free =
        fire<tShotVulcan>(element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}, {"mFieldReflect", "0.5"}}),
                          Vec3(0, 5, 0), Vec3(0, -1, 0));
    // With a game process the fallback plane is off, so the shot passes from 5 to -5 in one update
    // without a contact.
    step(free);
    expectNear(free.getPosition(), Vec3(0, -5, 0), "flies through");
    EXPECT_EQ(free.mFieldHitCount, 0);
}

TEST_F(ShotUpdateTest, SticksByFlags) {
    // Without reflection the floor test reads the surface normal, with it the new velocity.
    iGame game;
    // One grid with a floor at height 0 and a wall at x = 100, so each case chooses its surface by
    // start and direction alone.
    addStage(makeGridFile(floorText(0.0f) + "o\n" + wallText(100.0f)));
    // A single shot aimed at the floor or the wall with the flags under test. A reflect value of 0
    // stops it at the surface, any other value bounces it.
    struct Case {
        const char* flags;
        Vec3 start;
        Vec3 direction;
        const char* reflect;
        bool sticks;
    };
    // The wall cases start at x = 95 with speed 10 and so cross the wall at 100 in one update. The
    // bouncing cases start at 12 and leave the floor at 5 upward, so the bounce itself must not
    // hide the floor from FloorFix.
    const Case cases[] = {
        {"FloorFix", {0, 5, 0}, {0, -1, 0}, "0", true},
        {"WallFix", {0, 5, 0}, {0, -1, 0}, "0", false},
        {"FloorFix", {95, 50, 0}, {1, 0, 0}, "0", false},
        {"WallFix", {95, 50, 0}, {1, 0, 0}, "0", true},
        {"FloorFix,WallFix", {95, 50, 0}, {1, 0, 0}, "0", true},
        {"Move3D", {0, 5, 0}, {0, -1, 0}, "0", false},
        // A steep bounce leaves upward: a floor by the new velocity.
        {"FloorFix", {0, 12, 0}, {0, -1, 0}, "0.5", true},
        {"WallFix", {0, 12, 0}, {0, -1, 0}, "0.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " reflect " + c.reflect);
        tShotVulcan& shot = fire<tShotVulcan>(
            element({{"Type", "Vulcan"}, {"Flag", c.flags}},
                    {{"mSpeed", "10"}, {"mFieldReflect", c.reflect}, {"mFieldHitCount", "0"}}),
            c.start, c.direction);
        step(shot);
        // Checked for every case: a shot that missed the surface would otherwise pass as one that
        // correctly did not stick.
        EXPECT_EQ(shot.mFieldHitCount, 1) << "touched the field";
        EXPECT_EQ((shot.mStateWord & iShot::STATE_STUCK) != 0, c.sticks);
        if (!c.sticks) continue;
        expectNear(shot.mVelocity, Vec3(), "stopped");
        const Vec3 at = shot.getPosition();
        // Two more updates would move the shot by 20 if any of its speed were left.
        step(shot, 2);
        expectNear(shot.getPosition(), at, "a stuck shot stays");
    }
}

TEST_F(ShotUpdateTest, LaserStopsAtTheField) {
    iGame game;
    addStage(makeGridFile(wallText(120.0f)));
    tShotLaser& laser =
        fire<tShotLaser>(element({{"Type", "Laser"}}, {{"mSpeed", "200"}}), Vec3(), Vec3(1, 0, 0));
    // The laser grows by its speed of 200 in one update and is cut at the wall, so both its length
    // and the end of its first segment have to read 120.
    step(laser);
    EXPECT_NEAR(laser.mLength, 120.0f, kEps);
    EXPECT_EQ(laser.mFieldHitCount, 1);
    ASSERT_FALSE(laser.mSegments.empty());
    expectNear(laser.mSegments[0].mEnd, Vec3(120, 0, 0), "the segment ends at the wall");
}

TEST_F(ShotUpdateTest, GroundPlaneWithoutGameProcess) {
    tShotLaser& laser =
        fire<tShotLaser>(element({{"Type", "Laser"}}, {{"mSpeed", "200"}}), Vec3(), Vec3(0, -1, 0));
    // Moves the laser's origin up to height 70, aimed straight down. It meets the plane after 70
    // of its 200, which is the expected length.
    laser.attach(Vx::cAttachment(Vec3(0, 70, 0)), Vx::AxisNegY, 0.0f);
    step(laser);
    EXPECT_NEAR(laser.mLength, 70.0f, kEps);
    tShotVulcan& bullet =
        fire<tShotVulcan>(element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}}), Vec3(3, 4, 0), Vec3(0, -1, 0));
    step(bullet);
    expectNear(bullet.getPosition(), Vec3(3, 0, 0), "stopped on the plane");
    // The move of 10 from height 4 would end at -6. The 6 below the plane are taken off again and
    // leave 4.
    EXPECT_NEAR(bullet.mLength, 4.0f, kEps) << "the travelled length loses what lies past the plane";
    tShotVulcan& bouncer =
        fire<tShotVulcan>(element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}, {"mFieldReflect", "0.5"}}),
                          Vec3(0, 4, 0), Vec3(0, -1, 0));
    step(bouncer);
    expectNear(bouncer.getPosition(), Vec3(0, 0, 0), "pushed back onto the plane");
    // Only the part against the plane exists here, so 10 down becomes 10 * 0.5 = 5 up.
    expectNear(bouncer.mVelocity, Vec3(0, 5, 0), "bounced");
}

TEST_F(ShotUpdateTest, LifeAndScreen) {
    // ClipDisable keeps the screen test out, so age is the only thing that can end this shot.
    const cResourceShotElem& lived =
        element({{"Type", "Vulcan"}, {"mLife", "60"}, {"Flag", "ClipDisable"}}, {{"mSpeed", "0"}});
    tShotVulcan& shot = fire<tShotVulcan>(lived, Vec3(), Vec3(1, 0, 0));
    int frames = 0;
    // The bound of 100 keeps a shot that never ends from hanging the test.
    while (shot.mFinish == iShot::FINISH_LIVE && frames < 100) {
        step(shot);
        ++frames;
    }
    // The age after step n is n, so step 61 begins at age 60, which is not past the limit, and
    // step 62 begins at 61.
    EXPECT_EQ(frames, 62) << "ends in the update whose age is past 60";
    EXPECT_EQ(shot.mStateWord & iShot::STATE_END_LIFE, iShot::STATE_END_LIFE);
    // Without a finish time the finishing state lasts a single update.
    step(shot);
    EXPECT_EQ(shot.mFinish, iShot::FINISH_FINISHED);
    tShotVulcan& endless = fire<tShotVulcan>(
        element({{"Type", "Vulcan"}, {"mLife", "-1"}, {"Flag", "ClipDisable"}}, {{"mSpeed", "0"}}), Vec3(),
        Vec3(1, 0, 0));
    // Far beyond the 62 updates of the limited shot: a life of -1 means that age never ends it.
    step(endless, 200);
    EXPECT_EQ(endless.mFinish, iShot::FINISH_LIVE);

    // No camera: every shot is on screen.
    tShotVulcan& far = fire<tShotVulcan>(element({{"Type", "Vulcan"}, {"mLife", "-1"}}, {{"mSpeed", "0"}}),
                                         Vec3(100000, 0, 0), Vec3(1, 0, 0));
    step(far, 40);
    EXPECT_EQ(far.mFinish, iShot::FINISH_LIVE);
    EXPECT_EQ(far.mStateWord & iShot::STATE_SEEN, iShot::STATE_SEEN);

    // From here on the screen test has a camera to work with, so a shot at x = 100000 counts as
    // off screen.
    addCamera();
    // The screen test looks at the frame count, so the clock stands still and the test sets the
    // count by hand. Calling step does not move it.
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    const cResourceShotElem& plain = element({{"Type", "Vulcan"}, {"mLife", "-1"}}, {{"mSpeed", "0"}});
    // Never seen: it ends at its first screen test from age 30 on. Ids 1.. alternate parity.
    tShotVulcan& unseen = fire<tShotVulcan>(plain, Vec3(100000, 0, 0), Vec3(1, 0, 0));
    for (uint64_t frame = 0; unseen.mFinish == iShot::FINISH_LIVE && frame < 100; ++frame) {
        timer.mFrameCount = frame;
        step(unseen);
    }
    EXPECT_EQ(unseen.mStateWord & iShot::STATE_END_OFF_SCREEN, iShot::STATE_END_OFF_SCREEN);
    EXPECT_GE(unseen.mAge, 30.0f);
    // The test runs on every second frame, so the shot ends at age 30 or 31, depending on the
    // parity of its id.
    EXPECT_LT(unseen.mAge, 32.0f);

    // Seen once, it ends at its first test off screen; the test runs on frames whose parity
    // differs from the id's.
    for (int n = 0; n < 2; ++n) {
        tShotVulcan& seen = fire<tShotVulcan>(plain, Vec3(), Vec3(1, 0, 0));
        SCOPED_TRACE(seen.getId());
        // The frame parity opposite to the id's: an odd id gives 0, an even id gives 1. Adding 1
        // gives a frame without a test, adding 2 the next frame with one.
        const uint64_t testFrame = (seen.getId() & 1u) ^ 1u;
        timer.mFrameCount = testFrame;
        step(seen);
        EXPECT_EQ(seen.mStateWord & iShot::STATE_SEEN, iShot::STATE_SEEN);
        // Off screen; the swept segment leaves the screen in the next update.
        seen.setPosition(Vec3(100000, 0, 0));
        timer.mFrameCount = testFrame + 1;
        // Both updates run under the same frame count, so neither tests the screen, and after them
        // the whole swept segment lies off screen.
        step(seen, 2);
        EXPECT_EQ(seen.mFinish, iShot::FINISH_LIVE) << "no test on frames of the id's parity";
        timer.mFrameCount = testFrame + 2;
        step(seen);
        EXPECT_EQ(seen.mFinish, iShot::FINISH_FINISHING);
        EXPECT_EQ(seen.mStateWord & iShot::STATE_END_OFF_SCREEN, iShot::STATE_END_OFF_SCREEN);
        // The age shows that this is the end of a shot already seen, not the rule for unseen shots
        // that starts at age 30.
        EXPECT_LT(seen.mAge, 30.0f);
    }
}

TEST_F(ShotUpdateTest, OwnerEnds) {
    Character owner;
    // Declared after the owner, so it is destroyed first and its team never holds a pointer to a
    // dead character.
    sCharacter characters;
    owner.mId = 5;
    owner.mAction = 3;
    characters.getTeam(1).add(&owner);
    // The speed is 0 and clipping is off, so the owner is the only thing that can end these shots
    // before their life does.
    const cResourceShotElem& e =
        element({{"Type", "Vulcan"}, {"Flag", "EndAnmChange,ClipDisable"}}, {{"mSpeed", "0"}});

    tShotVulcan& bullet = fire<tShotVulcan>(e, Vec3(), Vec3(1, 0, 0));
    bullet.setOwnerCharacter(owner);
    step(bullet, 3);
    EXPECT_EQ(bullet.mFinish, iShot::FINISH_LIVE) << "the same action";
    owner.mAction = 4;
    step(bullet);
    EXPECT_EQ(bullet.mFinish, iShot::FINISH_FINISHING);
    // The mask covers the end reason bits. An end caused by the owner sets none of them, so
    // spreads that wait for a reason have nothing to match.
    EXPECT_EQ(bullet.mStateWord & 0x3Fu, 0u) << "no reason bit";

    tBg& stage = addStage(nullptr);
    iBgObject* rock = stage.addObject(std::make_unique<iBgObject>("Rock"));
    tShotVulcan& fromStage = fire<tShotVulcan>(e, Vec3(), Vec3(1, 0, 0));
    fromStage.setOwnerBg(*rock);
    step(fromStage);
    EXPECT_EQ(fromStage.mFinish, iShot::FINISH_FINISHING) << "a stage owner";
    tShotVulcan& orphan = fire<tShotVulcan>(e, Vec3(), Vec3(1, 0, 0));
    // No team holds a character with id 99, so looking up this owner fails.
    orphan.setOwner(std::make_unique<cShotOwnerCharacter>(99, cShotOwnerCharacter::kNoPart, 0));
    // Phase A runs alone, because phase B has its own handling of a lost owner, which is checked
    // below.
    orphan.updateA();
    EXPECT_EQ(orphan.mFinish, iShot::FINISH_FINISHING) << "a lost character";

    // Losing the owner: a bound shot leaves the list in the same updateB, another shot only
    // lets its owner go.
    tShotLaser& laser = fire<tShotLaser>(element({{"Type", "Laser"}}), Vec3(), Vec3(1, 0, 0));
    laser.setOwner(std::make_unique<cShotOwnerCharacter>(99, cShotOwnerCharacter::kNoPart, 0));
    tShotVulcan& loose = fire<tShotVulcan>(element({{"Type", "Vulcan"}}), Vec3(), Vec3(1, 0, 0));
    loose.setOwner(std::make_unique<cShotOwnerCharacter>(99, cShotOwnerCharacter::kNoPart, 0));
    // Only phase B runs, so what follows comes from its owner check and not from the flag tested
    // above.
    laser.updateB();
    loose.updateB();
    EXPECT_EQ(mShots->findById(laser.getId()), nullptr);
    // The laser has left the shot list and is dying but not yet deleted, so its reference can
    // still be read here.
    EXPECT_EQ(laser.getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(loose.getOwner(), nullptr);
    EXPECT_EQ(loose.mFinish, iShot::FINISH_LIVE);
    EXPECT_EQ(mShots->findById(loose.getId()), &loose);
}

TEST_F(ShotUpdateTest, EndPlayerPlane) {
    addCamera();
    Player player;
    sCharacter characters;
    player.mId = 1;
    characters.getTeam(0).add(&player);
    // Move3D lets the depth count. The shots stand still at the origin, so only the player's
    // position decides between the two cases.
    const cResourceShotElem& e =
        element({{"Type", "Vulcan"}, {"Flag", "EndPlayerPlane,Move3D"}}, {{"mSpeed", "0"}});
    // 100 away in depth only, at the same x and y as the shot.
    player.setPosition(Vec3(0, 0, 100));
    tShotVulcan& apart = fire<tShotVulcan>(e, Vec3(), Vec3(1, 0, 0));
    step(apart, 2);
    EXPECT_EQ(apart.mFinish, iShot::FINISH_LIVE);
    player.setPosition(Vec3(30, 0, 0));
    tShotVulcan& across = fire<tShotVulcan>(e, Vec3(0, 0, 0), Vec3(1, 0, 0));
    // The volumes take part once the attack's update in phase B has made them active.
    step(across, 2);
    EXPECT_EQ(across.mStateWord & iShot::STATE_END_PLAYER_PLANE, iShot::STATE_END_PLAYER_PLANE);
    EXPECT_EQ(across.mFinish, iShot::FINISH_FINISHING);
}

TEST_F(ShotUpdateTest, EndActionsRunOnce) {
    Receiver receiver(0.0f);
    mGameEffect->addReceiver(&receiver);
    // Used for the end effect, together with a sound, so one end should raise the effect count and
    // the channel count by one each.
    const std::string ring = std::to_string(kRingEffect);
    // The three blocks differ only in what they wait for. The shot ends by its life, so Spread0
    // and Debris match and Spread1, which waits for a hit, does not.
    const cResourceShotElem& e = element(
        {{"Type", "Vulcan"}, {"mFxEnd", ring + ",101,0"}, {"mForceEnd", "3,4"}, {"Flag", "ClipDisable"}},
        {{"mSpeed", "0"}},
        {shotBlock("Spread0", {{"SpreadF", "Spawn_TimeEnd"}}),
         shotBlock("Spread1", {{"SpreadF", "Spawn_HitEnd"}}),
         shotBlock("Debris", {{"SpreadF", "Spawn_TimeEnd"}})});

    WatchedVulcan& shot = fire<WatchedVulcan>(e, Vec3(), Vec3(1, 0, 0));
    shot.requestFinish(iShot::STATE_END_LIFE);
    // A finish time keeps it finishing over two updates.
    shot.mFinishTimer = 1.5f;
    // Empties the receiver so that only offers made by the two steps below are counted.
    receiver.takeHits();
    const size_t groups = mEffects->getGroupCount();
    const size_t sounds = mEngine->getChannels().size();
    step(shot);
    EXPECT_EQ(shot.mFinish, iShot::FINISH_FINISHING);
    step(shot);
    EXPECT_EQ(shot.mFinish, iShot::FINISH_FINISHED);
    EXPECT_EQ(shot.mStateWord & iShot::STATE_END_ACTIONS_RUN, iShot::STATE_END_ACTIONS_RUN);
    EXPECT_EQ(mEffects->getGroupCount(), groups + 1);
    EXPECT_EQ(mEngine->getChannels().size(), sounds + 1);
    std::vector<RECEIVED_HIT_T> forces;
    // Other kinds are filtered out, because wakes reach the same receiver with kinds 1 and 2.
    for (const RECEIVED_HIT_T& hit : receiver.takeHits())
        if (hit.mKind == 0) forces.push_back(hit);
    ASSERT_EQ(forces.size(), 1u);
    // The second number of mForceEnd arrives as the strength.
    EXPECT_FLOAT_EQ(forces[0].mStrength, 4.0f);
    EXPECT_EQ(shot.mSpreads[0], 1) << "its reason (0x2) is the spread's";
    EXPECT_EQ(shot.mSpreads[1], 0) << "0x4 is not among the reasons";
    EXPECT_EQ(shot.mDebris, 1);

    // Off screen: spreads and debris, but no effect, sound or force.
    WatchedVulcan& gone = fire<WatchedVulcan>(e, Vec3(), Vec3(1, 0, 0));
    // The life bit is set as well, so that Spread0 has a reason to match. The off screen bit alone
    // must be enough to hold back effect, sound and force.
    gone.requestFinish(iShot::STATE_END_OFF_SCREEN | iShot::STATE_END_LIFE);
    step(gone);
    EXPECT_EQ(mEffects->getGroupCount(), groups + 1);
    EXPECT_EQ(gone.mSpreads[0], 1);

    // A NaN position ends with nothing.
    WatchedVulcan& lost = fire<WatchedVulcan>(e, Vec3(), Vec3(1, 0, 0));
    lost.requestFinish(iShot::STATE_END_LIFE);
    // Spoils the position after the finish request. The shot must go straight to finished in one
    // update, with none of the end actions.
    lost.mMatrix.r3.x = std::numeric_limits<float>::quiet_NaN();
    step(lost);
    EXPECT_EQ(lost.mFinish, iShot::FINISH_FINISHED);
    EXPECT_EQ(lost.mSpreads[0] + lost.mSpreads[1] + lost.mDebris, 0);
    EXPECT_EQ(mEffects->getGroupCount(), groups + 1);
    // The receiver was last emptied before the off screen shot, so this covers that shot and the
    // NaN one together.
    EXPECT_TRUE(receiver.takeHits().empty());
    // The receiver lives on the stack while the effect manager keeps its address. It has to be
    // killed and pruned before the test returns.
    receiver.kill();
    mGameEffect->pruneReceivers();
}

TEST_F(ShotUpdateTest, WakeAndSpreadTimers) {
    Receiver receiver(0.0f);
    mGameEffect->addReceiver(&receiver);
    tShotVulcan& side =
        fire<tShotVulcan>(element({{"Type", "Vulcan"}}, {{"mSpeed", "30"}}), Vec3(), Vec3(-1, 0, 0));
    // Drops whatever firing the shot may have offered, so the one hit counted below comes from the
    // step.
    receiver.takeHits();
    step(side);
    std::vector<RECEIVED_HIT_T> hits = receiver.takeHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].mKind, 1u);
    // The shot moves at 30, so the strength is cut to 20. The slower one below stays under the
    // limit and passes its 4 on unchanged.
    EXPECT_FLOAT_EQ(hits[0].mStrength, 20.0f) << "the wake is at most 20";
    // FieldDisable is needed because this shot starts on the plane y = 0 and flies into it, where
    // a contact would stop it. Sideways movement gives kind 1, downward movement kind 2.
    tShotVulcan& down = fire<tShotVulcan>(
        element({{"Type", "Vulcan"}, {"Flag", "FieldDisable"}}, {{"mSpeed", "4"}}), Vec3(), Vec3(0, -1, 0));
    receiver.takeHits();
    step(down);
    hits = receiver.takeHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].mKind, 2u);
    EXPECT_FLOAT_EQ(hits[0].mStrength, 4.0f);
    receiver.kill();
    mGameEffect->pruneReceivers();

    // Spawn_TimeLoop: at the first update whose age crosses a multiple of the period; a
    // period of 0 never.
    for (const char* period : {"10", "0"}) {
        SCOPED_TRACE(period);
        // The watched bullet only counts the request and leaves the spread's timer where it is,
        // which is why the requests go on after age 10.
        WatchedVulcan& loop = fire<WatchedVulcan>(
            element({{"Type", "Vulcan"}, {"mLife", "-1"}, {"Flag", "ClipDisable"}}, {{"mSpeed", "0"}},
                    {shotBlock("Spread1", {{"SpreadF", "Spawn_TimeLoop"}, {"mTime", period}})}),
            Vec3(), Vec3(1, 0, 0));
        std::vector<int> at;
        for (int frame = 0; frame < 12; ++frame) {
            const int before = loop.mSpreads[1];
            step(loop);
            if (loop.mSpreads[1] > before) at.push_back(static_cast<int>(loop.mAge));
        }
        // The comparison goes through std::string because comparing the two pointers would not
        // compare the text.
        const std::vector<int> expected =
            std::string(period) == "10" ? std::vector<int>{10, 11, 12} : std::vector<int>{};
        EXPECT_EQ(at, expected)
            << "until the spread spawns and moves its timer, every later update asks again";
    }
}

// Checks both answers of kick: a fire attack asks the shot to spread, another element knocks it
// away and frees it from the field.
TEST_F(ShotUpdateTest, Kick) {
    // Spread0 waits for the end of the shot's life, which does not come here. Any spread seen
    // below is therefore due to the kick.
    const cResourceShotElem& e = element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}},
                                         {shotBlock("Spread0", {{"SpreadF", "Spawn_TimeEnd"}})});
    cAttackData fireData;
    fireData.Element = cAttackData::ELEMENT_FIRE;
    cAttackData water;
    water.Element = 2;
    cAttack fireAttack(cAttack::OWNER_CHARACTER, 1);
    fireAttack.start(&fireData, 0, 0.0f);
    cAttack waterAttack(cAttack::OWNER_CHARACTER, 1);
    waterAttack.start(&water, 0, 0.0f);

    WatchedVulcan& shot = fire<WatchedVulcan>(e, Vec3(), Vec3(1, 0, 0));
    EXPECT_TRUE(shot.kick(fireAttack, Vec3(1, 0, 0), Vx::Vec2(1, 1)));
    EXPECT_EQ(shot.mStateWord & iShot::STATE_SPREAD_REQUEST, iShot::STATE_SPREAD_REQUEST);
    step(shot);
    EXPECT_EQ(shot.mSpreads[0], 1);
    // The request asks for both slots, although only Spread0 has a block in the element, and is
    // cleared once it has been served.
    EXPECT_EQ(shot.mSpreads[1], 1);
    EXPECT_EQ(shot.mStateWord & iShot::STATE_SPREAD_REQUEST, 0u);
    // The watched bullet never counts a spawn, so the test writes the count itself. The getter
    // gives read access only, hence the cast.
    const_cast<std::array<iShot::SPREAD_TIMER_T, 2>*>(shot.getSpreadTimers())->at(0).mCount = 1;
    EXPECT_TRUE(shot.kick(fireAttack, Vec3(1, 0, 0), Vx::Vec2(1, 1)));
    EXPECT_EQ(shot.mStateWord & iShot::STATE_SPREAD_REQUEST, 0u) << "the spreads have spawned";

    // Puts the shot into the state of one that has stuck after several contacts, so that each
    // value the kick must reset starts off different.
    shot.mStateWord |= iShot::STATE_STUCK;
    shot.mFieldHitCount = 4;
    shot.mFieldFxTime = 3;
    EXPECT_FALSE(shot.kick(waterAttack, Vec3(-2, 5, 0), Vx::Vec2(7, 3)));
    EXPECT_EQ(shot.mStateWord & iShot::STATE_STUCK, 0u);
    EXPECT_EQ(shot.mFieldHitCount, 0);
    EXPECT_EQ(shot.mFieldFxTime, -1);
    // Only the sign of the direction is used: x of -2 turns the speed 7 into -7, and the 3 is
    // taken as the vertical speed whatever the direction's y of 5.
    expectNear(shot.mVelocity, Vec3(-7, 3, 0), "sign from the direction's x");
    expectNear(shot.getForward(), Vec3(-1, 0, 0), "turned along -x");
    EXPECT_FALSE(shot.kick(waterAttack, Vec3(0, 1, 0), Vx::Vec2(7, 3)));
    // The velocity is the same as after the previous kick, as a direction without an x part has to
    // pick a side and takes the negative one.
    expectNear(shot.mVelocity, Vec3(-7, 3, 0), "x of 0 counts as negative");
}

// A whole flight in a game process with a stage: fired by a stage object's spawner from the
// stage's shot file, the bullet falls, bounces off the floor grid and ends by its life.
TEST_F(ShotUpdateTest, StageShotBouncesAndEndsByLife) {
    const std::string text = yoha::tools::writeShotFile({yoha::test::makeShot(
        "Rock", {{"Type", "Vulcan"}, {"mLife", "60"}},
        {{"mSpeed", "4"}, {"mGravity", "-1"}, {"mFieldReflect", "0.8"}, {"mFieldHitCount", "0"}})});
    writeData("Param/Bg/Shot.shot", text);
    // Has to come before the read, so that the loaded entry carries the cResourceShot that is
    // fetched from it below.
    registerGameReadCallbacks(*mFile);
    ASSERT_GE(mFile->read("Param/Bg/Shot.shot", sync()), 0);
    const Vx::cFileContents* entry = mFile->find("Param/Bg/Shot.shot");
    ASSERT_NE(entry, nullptr);
    mStages->setStageShot(entry->getResource<cResourceShot>());
    ASSERT_NE(mStages->getStageShot(), nullptr);

    iGame game;
    tBg& stage = addStage(makeGridFile(floorText(0.0f)));
    iBgObject* cannon = stage.addObject(std::make_unique<iBgObject>("Cannon"));
    // Sets the muzzle height. Falling freely from 100 the shot would be at 9 after 14 updates and
    // at -5 after 15, so the floor is reached well within its life of 60.
    cannon->mMatrix.r3 = Vx::Vec4(0, 100, 0, 1);
    cShotSpawnerBg spawner(*cannon);
    // Must match the name the shot was written under, since the spawner finds its element in the
    // stage's shot file by name.
    spawner.mShotName = "Rock";
    spawner.setup("-", Vec3(), "", Vx::AxisX, 0.0f);
    iShot* shot = spawner.spawn();
    ASSERT_NE(shot, nullptr);
    // The id is kept because the task manager deletes the shot during the loop. From then on the
    // pointer must not be used, while looking up the id still works.
    const uint32_t id = shot->getId();
    EXPECT_EQ(shot->getList(), iShot::kTaskList);

    float lowest = 1e9f;
    bool bounced = false;
    float previousY = 100.0f;
    int frames = 0;
    while (mShots->findById(id) && frames < 100) {
        mTasks->updateFrame();
        game.update();
        ++frames;
        // The update above may have removed the shot, so it is looked up again before the pointer
        // is read.
        if (!mShots->findById(id)) break;
        const float y = shot->getPosition().y;
        lowest = std::min(lowest, y);
        // Rising alone is not enough: a contact must have been counted as well, so that the climb
        // is known to come from the floor.
        if (y > previousY + kEps && shot->mFieldHitCount > 0) bounced = true;
        previousY = y;
        if (shot->mFinish != iShot::FINISH_LIVE) {
            EXPECT_EQ(shot->mStateWord & iShot::STATE_END_LIFE, iShot::STATE_END_LIFE);
            // With a hit count of 0 the bounces must not end the shot, so life has to be the only
            // one of these two reasons set.
            EXPECT_EQ(shot->mStateWord & iShot::STATE_END_FIELD, 0u);
            EXPECT_GT(shot->mAge, 60.0f);
        }
    }
    EXPECT_TRUE(bounced);
    // The fall reaches a speed of about 14 per update, so a single move can carry the shot below 0
    // by less than that before a push brings it back.
    EXPECT_GT(lowest, -15.0f) << "held above the floor by its pushes";
    EXPECT_EQ(mShots->findById(id), nullptr) << "cleaned up once finished";
    // The life of 60 ends the shot shortly after its sixtieth update, and finishing and removal
    // may take only a few more.
    EXPECT_LT(frames, 70);
}

}  // namespace
