/*
 * Checks how the different kinds of shot move, aim and shape their collision from one step to the
 * next. A test fires a shot from an element built out of key lists, may set its target, age or
 * attachment by hand, steps it and compares position, forward axis, capsule or segments with
 * worked-out numbers. Target supplies something to aim at, and small helpers measure angles and
 * capsule lengths. Shots keep pointers to targets and frames, so these have to outlive the steps
 * that use them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/cCollisionCapsule.h"
#include "combat/tShotBeam.h"
#include "combat/tShotLaser.h"
#include "combat/tShotMissile.h"
#include "combat/tShotShield.h"
#include "combat/tShotVulcan.h"
#include "game/combat/ShotFlightSupport.h"

namespace {

using Vx::Vec3;

constexpr float kEps = 1e-3f;
constexpr float kRadToDeg = 57.295776f;

void expectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
    EXPECT_NEAR(actual.z, expected.z, kEps) << what;
}

// The cosine is clamped because rounding can push it just past 1, where acos gives NaN. Both
// vectors need a length: for a zero vector the NaN quotient passes fmin as 1 and reads as 0
// degrees.
float angleBetween(const Vec3& a, const Vec3& b) {
    const float c = Vec3::dot(a, b) / (Vec3::length(a) * Vec3::length(b));
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, c))) * kRadToDeg;
}

// The cast is unchecked, so this suits shots whose collision i is a capsule, and i must be within
// the list.
const Vx::cCollisionCapsule& capsuleOf(const iShot& shot, size_t i = 0) {
    return static_cast<const Vx::cCollisionCapsule&>(shot.mAttack.getCollisions()[i]->getCollision());
}

float capsuleLength(const iShot& shot) {
    const Vx::cCollisionCapsule& c = capsuleOf(shot);
    return Vec3::length(c.mAttachment2.getPosition() - c.mAttachment.getPosition());
}

// A character holding one target point at the position.
struct Target : tCharacter {
    // The point refers back to this character and shots store the point's address, so a Target
    // must not be copied, nor its list resized, once a shot aims at it.
    explicit Target(const Vec3& at) {
        mTargetPoints.resize(1);
        mTargetPoints[0].mPosition = at;
        mTargetPoints[0].mpCharacter = this;
    }
    void aimFrom(iShot& shot) {
        shot.mTarget.mKind = cAttackTarget::KIND_CHARACTER;
        shot.mTarget.mpTarget = &mTargetPoints[0];
    }
};

using ShotKindsTest = yoha::test::ShotFlightFixture;

// From x 5 at speed 10, two steps lead to 25, and the capsule covers the last one, 15 to 25, so
// that nothing between two positions is skipped. The second sphere sits 3 to the side and sweeps
// the same length.
TEST_F(ShotKindsTest, VulcanSweepsItsPath) {
    tShotVulcan& shot = fire<tShotVulcan>(
        element({{"Type", "Vulcan"}}, {{"mSpeed", "10"}, {"Collisions", "10@0,0,0;4@0,3,0"}}), Vec3(5, 20, 0),
        Vec3(1, 0, 0));
    ASSERT_EQ(shot.mAttack.getCollisions().size(), 2u);
    step(shot, 2);
    const Vx::cCollisionCapsule& capsule = capsuleOf(shot);
    expectNear(capsule.mAttachment.getPosition(), Vec3(15, 20, 0), "from the previous position");
    expectNear(capsule.mAttachment2.getPosition(), Vec3(25, 20, 0), "to the current one");
    EXPECT_NEAR(capsuleLength(shot), 10.0f, kEps);
    const Vx::cCollisionCapsule& offset = capsuleOf(shot, 1);
    EXPECT_NEAR(Vec3::length(offset.mAttachment2.getPosition() - offset.mAttachment.getPosition()), 10.0f,
                kEps);
    EXPECT_NEAR(std::fabs(offset.mAttachment2.getPosition().y - 20.0f), 3.0f, kEps)
        << "the sphere's offset turns with the shot";
}

TEST_F(ShotKindsTest, MissileHomingWindows) {
    // A target 60 degrees off the missile's axis, 100 away; mHomingAngle 45 and the default
    // all-round window from age 30 to 60.
    const Vec3 at(50.0f, 86.60254f, 0.0f);
    Target target(at);
    struct Case {
        const char* name;
        yoha::test::ShotKeys move;
        float age;
        // Zero means the missile turned fully towards the target, 60 that it did not turn.
        float expectedAngle;  // between the new forward axis and the target, degrees
    };
    // The window takes in age 30 and leaves out 60. The two rows with mHomingAngle 60 show the
    // other way in: a target within that angle is followed even at age 0, until mHomingTimeEnd.
    const Case cases[] = {
        {"before the window", {{"mHomingTurn", "1"}}, 29, 60},
        {"window opens", {{"mHomingTurn", "1"}}, 30, 0},
        {"window's last age", {{"mHomingTurn", "1"}}, 59, 0},
        {"window closed", {{"mHomingTurn", "1"}}, 60, 60},
        {"no turn at all", {{"mHomingTurn", "0"}}, 30, 60},
        {"within the aim angle", {{"mHomingTurn", "1"}, {"mHomingAngle", "60"}}, 0, 0},
        {"homing time over", {{"mHomingTurn", "1"}, {"mHomingAngle", "60"}, {"mHomingTimeEnd", "5"}}, 5, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        yoha::test::ShotKeys move = c.move;
        // With no speed the missile stays at the origin and sees the target in the direction at,
        // so the measured angle is the turn still missing.
        move.emplace_back("mSpeed", "0");
        tShotMissile& missile =
            fire<tShotMissile>(element({{"Type", "Missile"}, {"Flag", "ClipDisable"}, {"mLife", "-1"}}, move),
                               Vec3(), Vec3(1, 0, 0));
        target.aimFrom(missile);
        missile.mAge = c.age;
        step(missile);
        EXPECT_NEAR(angleBetween(missile.getForward(), at), c.expectedAngle, 0.05f);
        EXPECT_NEAR(missile.getForward().z, 0.0f, kEps) << "turned within the plane";
    }

    // Strong homing at half the radius: k = 1 - 0.25 + 0.1 = 0.85 of the way.
    tShotMissile& strong =
        fire<tShotMissile>(element({{"Type", "Missile"}, {"Flag", "ClipDisable"}, {"mLife", "-1"}},
                                   {{"mSpeed", "0"}, {"mHomingTurn", "0.1"}, {"mStrongHomingRadius", "100"}}),
                           Vec3(), Vec3(1, 0, 0));
    Target near(Vec3(25.0f, 43.30127f, 0.0f));
    near.aimFrom(strong);
    strong.mAge = 30;
    step(strong);
    // The target is 50 away, half of 100, so 0.25 is the square of that half and 0.1 is
    // mHomingTurn. Of the 60 degrees, 51 are turned and 9 remain.
    EXPECT_NEAR(angleBetween(Vec3(1, 0, 0), strong.getForward()), 60.0f * 0.85f, 0.05f);

    // The speed is kept along the new axis.
    tShotMissile& moving =
        fire<tShotMissile>(element({{"Type", "Missile"}, {"Flag", "ClipDisable"}, {"mLife", "-1"}},
                                   {{"mSpeed", "10"}, {"mHomingTurn", "1"}}),
                           Vec3(), Vec3(1, 0, 0));
    target.aimFrom(moving);
    moving.mAge = 30;
    step(moving);
    EXPECT_NEAR(Vec3::length(moving.mVelocity), 10.0f, kEps);
    EXPECT_NEAR(angleBetween(moving.mVelocity, at), 0.0f, 0.05f);
}

TEST_F(ShotKindsTest, MissileRetargeting) {
    Target first(Vec3(0, 100, 0));
    Target nearest(Vec3(0, -100, 0));
    struct Owner : tCharacter {
    } owner;
    sCharacter characters;
    owner.mId = 3;
    characters.getTeam(0).add(&owner);
    // The search skips the owner's team and finds the other team's member before the camera.
    addCamera();
    nearest.mId = 4;
    nearest.mCenter = Vec3(0, -100, 0);
    characters.getTeam(1).add(&nearest);
    // The first target belongs to no team, so the search cannot return it: finding it after the
    // step proves that NoUpdateTarget kept the old target, while the other run switches to the
    // member of team 1.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        tShotMissile& missile = fire<tShotMissile>(
            element({{"Type", "Missile"}, {"Flag", keep ? "NoUpdateTarget" : "ClipDisable"}, {"mLife", "-1"}},
                    {{"mSpeed", "0"}}),
            Vec3(), Vec3(1, 0, 0));
        missile.setOwnerCharacter(owner);
        first.aimFrom(missile);
        step(missile);
        EXPECT_EQ(missile.mTarget.mpTarget, keep ? &first.mTargetPoints[0] : &nearest.mTargetPoints[0]);
    }
    // Without a target there is nothing to retarget from.
    tShotMissile& blind = fire<tShotMissile>(
        element({{"Type", "Missile"}, {"mLife", "-1"}}, {{"mSpeed", "0"}}), Vec3(), Vec3(1, 0, 0));
    blind.setOwnerCharacter(owner);
    // A member of the other team is still there to be found, so a target kind of none shows that
    // no new target was taken.
    blind.mTarget.clear();
    step(blind);
    EXPECT_EQ(blind.mTarget.mKind, cAttackTarget::KIND_NONE);
}

TEST_F(ShotKindsTest, BeamCapsuleGrowsThenSlides) {
    tShotBeam& beam = fire<tShotBeam>(
        element({{"Type", "Beam"}}, {{"mSpeed", "4"}, {"mCollisionLength", "10"}}), Vec3(), Vec3(1, 0, 0));
    std::vector<float> lengths;
    for (int i = 0; i < 4; ++i) {
        step(beam);
        lengths.push_back(capsuleLength(beam));
    }
    ASSERT_EQ(lengths.size(), 4u);
    // Speed 4 gives 4 and 8, then 12 is cut to mCollisionLength 10. From there the tail moves too:
    // after four steps the head is at 16 and the tail at 6.
    EXPECT_NEAR(lengths[0], 4.0f, kEps);
    EXPECT_NEAR(lengths[1], 8.0f, kEps);
    EXPECT_NEAR(lengths[2], 10.0f, kEps);
    EXPECT_NEAR(lengths[3], 10.0f, kEps);
    expectNear(capsuleOf(beam).mAttachment2.getPosition(), Vec3(16, 0, 0), "the head");

    // The segment box: both points of each segment, grown by the sphere's radius.
    const Vx::cRangeValue<Vec3> box = beam.getBounds();
    // Along x the box runs from 6 - 10 = -4 to 16 + 10 = 26; across it the radius of 10 stands
    // alone.
    expectNear(box.mMin, Vec3(-4, -10, -10), "min");
    expectNear(box.mMax, Vec3(26, 10, 10), "max");
    tShotBeam& bare =
        fire<tShotBeam>(element({{"Type", "Beam"}}, {{"Collisions", ""}}), Vec3(), Vec3(1, 0, 0));
    const Vx::cRangeValue<Vec3> empty = bare.getBounds();
    // With nothing to enclose, the box stays inverted, minimum above maximum, so code that reads
    // the bounds has to expect that.
    EXPECT_EQ(empty.mMin.x, std::numeric_limits<float>::max());
    EXPECT_EQ(empty.mMax.y, -std::numeric_limits<float>::max());
}

TEST_F(ShotKindsTest, LaserLength) {
    for (const char* max : {"0", "300"}) {
        SCOPED_TRACE(max);
        tShotLaser& laser = fire<tShotLaser>(
            element({{"Type", "Laser"}}, {{"mSpeed", "100"}, {"mLengthMax", max}}), Vec3(), Vec3(1, 0, 0));
        step(laser, 5);
        // Five steps at 100 make 500, cut to 300 by the limit; a limit of 0 means none. The string
        // is built so that the texts are compared, not the pointers.
        const float expected = std::string(max) == "0" ? 500.0f : 300.0f;
        EXPECT_NEAR(laser.mLength, expected, kEps);
        expectNear(laser.getTipPosition(), Vec3(expected, 0, 0), "tip");
        ASSERT_EQ(laser.mSegments.size(), 1u);
        expectNear(laser.mSegments[0].mStart, Vec3(), "from the muzzle");
        expectNear(laser.mSegments[0].mEnd, Vec3(expected, 0, 0), "to the tip");
        expectNear(laser.getBounds().mMax, Vec3(expected + 10, 10, 10), "the segment box");
    }
}

TEST_F(ShotKindsTest, LasersAndShieldsSitOnTheirAttachment) {
    // Unbound: at the origin, along the axis code.
    struct Case {
        uint8_t axis;
        Vec3 forward;
    };
    const Case cases[] = {{Vx::AxisX, {1, 0, 0}},
                          {Vx::AxisY, {0, 1, 0}},
                          {Vx::AxisNegX, {-1, 0, 0}},
                          {Vx::AxisNegY, {0, -1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        // Fired at (30, 40, 0) along x, so that ending at the origin along the case's own axis
        // must come from the attachment.
        tShotLaser& laser =
            fire<tShotLaser>(element({{"Type", "Laser"}}, {{"mSpeed", "0"}}), Vec3(30, 40, 0), Vec3(1, 0, 0));
        laser.attach(Vx::cAttachment(), c.axis, 0.0f);
        tShotShield& shield =
            fire<tShotShield>(element({{"Type", "Shield"}}), Vec3(30, 40, 0), Vec3(1, 0, 0));
        shield.attach(Vx::cAttachment(), c.axis, 0.0f);
        step(laser);
        step(shield);
        for (const iShot* shot : {static_cast<const iShot*>(&laser), static_cast<const iShot*>(&shield)}) {
            expectNear(shot->getPosition(), Vec3(), "at the origin");
            expectNear(shot->getForward(), c.forward, "along the axis");
        }
    }

    // Bound to a frame they follow it; the owner's death freezes them where they are.
    Vx::Matrix frame;
    frame.r3 = Vx::Vec4(100, 0, 0, 1);
    tShotLaser& laser =
        fire<tShotLaser>(element({{"Type", "Laser"}}, {{"mSpeed", "0"}}), Vec3(), Vec3(1, 0, 0));
    // The attachment takes the frame's address, so later changes to frame move the shots without a
    // new attach. Offset (0, 5, 0) on a frame at x 100 gives (100, 5, 0).
    laser.attach(Vx::cAttachment(&frame, Vec3(0, 5, 0)), Vx::AxisY, 0.0f);
    tShotShield& shield = fire<tShotShield>(element({{"Type", "Shield"}}), Vec3(), Vec3(1, 0, 0));
    shield.attach(Vx::cAttachment(&frame, Vec3(0, 5, 0)), Vx::AxisX, 0.0f);
    step(laser);
    step(shield);
    expectNear(laser.getPosition(), Vec3(100, 5, 0), "on the frame");
    frame.r3 = Vx::Vec4(200, 0, 0, 1);
    step(laser);
    step(shield);
    expectNear(laser.getPosition(), Vec3(200, 5, 0), "follows");
    expectNear(shield.getPosition(), Vec3(200, 5, 0), "follows");
    laser.releaseOwner();
    shield.releaseOwner();
    EXPECT_EQ(laser.mFinish, iShot::FINISH_FINISHING) << "bound to its owner";
    // The frame moves on to 300 after the release, and the shots must stay at 200, where the last
    // step before it put them.
    frame.r3 = Vx::Vec4(300, 0, 0, 1);
    laser.mFinishTimer = 5.0f;
    shield.mFinishTimer = 5.0f;
    step(laser);
    step(shield);
    expectNear(laser.getPosition(), Vec3(200, 5, 0), "frozen");
    expectNear(shield.getPosition(), Vec3(200, 5, 0), "frozen");
}

}  // namespace
