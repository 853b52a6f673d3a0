/*
 * Drives a simulated bone one call at a time on hand-built joints and compares its tip, velocity
 * and joint matrices with values worked out by hand. A bone takes its rest offset from a child
 * joint in setup and its starting tip from the joint's pose in reset. Then integrate moves the tip
 * in world space, and constrain limits the swing, restores the rest length and turns the joint
 * toward the result. The tests overwrite the tip or velocity between these calls, so one step can
 * be checked without the others.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "device/Model.h"
#include "framework/file/FileTestSupport.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "model/JointMath.h"
#include "model/cDynamicBone.h"

namespace {

using Vx::cDynamicBone;
using Vx::DYNAMIC_BONE_PARAM_T;
using Vx::Matrix;
using Vx::Quaternion;
using Vx::Vec3;
namespace jm = Vx::joint_math;

constexpr float kNan = NAN;

// A joint instance with its own twelve local values and dynamic weight, as the model's block
// holds them: identity pose, model matrices set by the test.
struct BoneJoint {
    // Elements 4 to 7 are the rotation quaternion in x, y, z, w order and 8 to 10 the translation.
    float local[12] = {0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0};
    float weight = 0.0f;
    // Its pointers lead into this object's own members. A copy of a BoneJoint would still point at
    // the source's values, so build it in place or pass it by reference.
    Zarnik::JOINT_INSTANCE_T joint;

    explicit BoneJoint(const Vec3& translation = {}) {
        joint.local = local;
        joint.dynamicWeight = &weight;
        joint.kind = 1;
        local[8] = translation.x;
        local[9] = translation.y;
        local[10] = translation.z;
    }
    void place(const Matrix& m) {
        joint.world = jm::fromMatrix(m);
        joint.inverse = jm::fromMatrix(Vx::inverseMatrix(m));
    }
};

// Limits of 3 radians lie just under pi, so a swing passes unchanged unless it comes within about
// 8 degrees of straight behind. Tests set further fields on the returned copy.
DYNAMIC_BONE_PARAM_T freeSwing() {
    DYNAMIC_BONE_PARAM_T p;
    p.mKind = 1;
    p.mMinY = p.mMinZ = -3.0f;
    p.mMaxY = p.mMaxZ = 3.0f;
    return p;
}

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

float angleBetween(const Vec3& a, const Vec3& b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
    // hence the clamp.
    return std::acos(std::clamp(Vec3::dot(Vec3::normalize(a), Vec3::normalize(b)), -1.0f, 1.0f));
}

Matrix translation(float x, float y, float z) {
    Matrix m;
    // Vectors are rows multiplied from the left, so the offset goes in the fourth row, and in a
    // product A * B the transform A acts first.
    m.r3 = Vx::Vec4(x, y, z, 1.0f);
    return m;
}

class DynamicBoneRoutineTest : public yoha::test::FileFixture {
protected:
    // A bone of a root joint at the identity whose child sits at rest, reset, then the tip
    // put at the given world point and constrained.
    Vec3 constrainedTip(const Vec3& rest, const Vec3& tip, const DYNAMIC_BONE_PARAM_T& param) {
        BoneJoint joint;
        const BoneJoint child(rest);
        cDynamicBone bone;
        bone.setup(child.joint, -1);
        bone.reset(joint.joint, Matrix::identity);
        // reset puts the tip on the joint's pose, so the test's own tip has to be written after it
        // or it would be lost.
        bone.mTip = tip;
        bone.constrain(joint.joint, nullptr, param, nullptr, Matrix::identity, Matrix::identity);
        return bone.mTip;
    }
};

TEST_F(DynamicBoneRoutineTest, SwingIsLimitedPerComponentInTheRestFrame) {
    const float s = std::sqrt(0.5f);
    // A tip built from these lies one radian off +x. Split evenly between y and z, that is a swing
    // of about 0.707 on both, well past a limit of 0.3.
    const float c1 = std::cos(1.0f), s1 = std::sin(1.0f);
    // Both components clamped to 0.3: the turn is their length, not 0.3.
    const float corner = std::sqrt(0.18f);
    struct Case {
        const char* name;
        Vec3 rest;
        Vec3 tip;
        // The swing is scaled by 1 - stiffness before the limits apply. The tip (1, 1, 0) swings
        // by pi / 4, about 0.785; stiffness 1 makes that 0, and a range of 0.2 to 0.5 then lifts
        // it to 0.2.
        float stiffness;
        // The minimum is tested first and wins. With a minimum of 0.5 and a maximum of 0.2, a
        // swing of 0.1 becomes 0.5 and stays there, while 0.785 passes the minimum and is cut to
        // 0.2.
        float minY, maxY;
        // Has the rest length of 2 whatever the tip's distance was, because constrain takes just
        // the direction from the tip.
        Vec3 expected;
        float minZ = -3.0f, maxZ = 3.0f;
    };
    const Case cases[] = {
        {"a free swing keeps the direction", {2, 0, 0}, {1, 1, 0}, 0.0f, -3, 3, {2 * s, 2 * s, 0}},
        {"stiffness 1 with 0 in range holds the rest direction",
         {2, 0, 0},
         {1, 1, 0},
         1.0f,
         -0.5f,
         0.5f,
         {2, 0, 0}},
        {"stiffness 1 with the range above 0 holds its lower end",
         {2, 0, 0},
         {1, 1, 0},
         1.0f,
         0.2f,
         0.5f,
         {2 * std::cos(0.2f), 2 * std::sin(0.2f), 0}},
        {"stiffness 1 with the range below 0 holds its upper end",
         {2, 0, 0},
         {1, 1, 0},
         1.0f,
         -0.5f,
         -0.2f,
         {2 * std::cos(0.2f), -2 * std::sin(0.2f), 0}},
        {"a value below a minimum above its maximum becomes the minimum",
         {2, 0, 0},
         {1, 0.1f, 0},
         0.0f,
         0.5f,
         0.2f,
         {2 * std::cos(0.5f), 2 * std::sin(0.5f), 0}},
        {"a value above it becomes the maximum",
         {2, 0, 0},
         {1, 1, 0},
         0.0f,
         0.5f,
         0.2f,
         {2 * std::cos(0.2f), 2 * std::sin(0.2f), 0}},
        {"a rectangle, not a cone",
         {2, 0, 0},
         {c1, s1 * s, s1 * s},
         0.0f,
         -0.3f,
         0.3f,
         {2 * std::cos(corner), 2 * std::sin(corner) * s, 2 * std::sin(corner) * s},
         -0.3f,
         0.3f},
        {"a tip straight behind counts as no swing", {2, 0, 0}, {-1, 0, 0}, 0.0f, -3, 3, {2, 0, 0}},
        // Negative x: the reflected frame measures y against -y.
        {"reflected frame, swing toward +y is negative",
         {-2, 0, 0},
         {-1, 1, 0},
         0.0f,
         0.0f,
         0.5f,
         {-2, 0, 0}},
        {"reflected frame, swing toward -y is positive",
         {-2, 0, 0},
         {-1, -1, 0},
         0.0f,
         0.0f,
         0.5f,
         {-2 * std::cos(0.5f), -2 * std::sin(0.5f), 0}},
        // x = 0: the plain arc from +x, whose y axis is -x here.
        {"plain frame at x = 0, swing toward +x is negative",
         {0, 2, 0},
         {1, 1, 0},
         0.0f,
         0.0f,
         0.5f,
         {0, 2, 0}},
        {"plain frame at x = 0, swing toward -x is positive",
         {0, 2, 0},
         {-1, 1, 0},
         0.0f,
         0.0f,
         0.5f,
         {-2 * std::sin(0.5f), 2 * std::cos(0.5f), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DYNAMIC_BONE_PARAM_T p = freeSwing();
        p.mStiffnessY = p.mStiffnessZ = c.stiffness;
        p.mMinY = c.minY;
        p.mMaxY = c.maxY;
        p.mMinZ = c.minZ;
        p.mMaxZ = c.maxZ;
        expectNear(constrainedTip(c.rest, c.tip, p), c.expected);
    }
    // The corner case's turn from rest is the length of the clamped swing.
    DYNAMIC_BONE_PARAM_T p = freeSwing();
    p.mMinY = p.mMinZ = -0.3f;
    p.mMaxY = p.mMaxZ = 0.3f;
    EXPECT_NEAR(angleBetween(constrainedTip({2, 0, 0}, {c1, s1 * s, s1 * s}, p), {1, 0, 0}), corner, 1e-5f);
}

TEST_F(DynamicBoneRoutineTest, RestFramesTurnXOntoTheRestDirection) {
    struct Case {
        Vec3 rest;
        float determinant;  // -1 for the reflected frame
    };
    // The sign of x picks the frame: negative x gives a reflection, zero or positive x a pure
    // rotation. The first case sits on the border, where x is 0.
    for (const Case& c :
         {Case{{0, 3, 0}, 1.0f}, Case{{1, 2, -2}, 1.0f}, Case{{-1, 2, 2}, -1.0f}, Case{{-4, 0, 0}, -1.0f}}) {
        cDynamicBone bone;
        bone.setup(BoneJoint(c.rest).joint, 7);
        EXPECT_EQ(bone.mParent, 7);
        EXPECT_FLOAT_EQ(bone.mRestLength, c.rest.length());
        const Vec3 d = c.rest / c.rest.length();
        expectNear(bone.mRestDirection, d);
        expectNear(Vec3::transformNormal({1, 0, 0}, bone.mRest), d);
        const Matrix& m = bone.mRest;
        // Determinant of the upper 3x3 part, expanded along the first row: 1 for a rotation, -1
        // once an axis is mirrored.
        const float det = m.r0.x * (m.r1.y * m.r2.z - m.r1.z * m.r2.y) -
                          m.r0.y * (m.r1.x * m.r2.z - m.r1.z * m.r2.x) +
                          m.r0.z * (m.r1.x * m.r2.y - m.r1.y * m.r2.x);
        EXPECT_NEAR(det, c.determinant, 1e-5f) << c.rest.x;
        const Vec3 probe(0.3f, -0.5f, 0.8f);
        expectNear(Vec3::transformNormal(Vec3::transformNormal(probe, bone.mRest), bone.mRestInverse), probe);
    }
}

TEST_F(DynamicBoneRoutineTest, IntegrateDecaysPullsAndFollowsTheAnimation) {
    struct Case {
        const char* name;
        Vec3 force;
        // Also the distance the tip moves. Drag takes a quarter of the 1 and leaves 0.75, gravity
        // takes 0.1 from y, and a quarter of the force is added, so a force of (4, 0, 2) gives
        // (1.75, -0.1, 0.5).
        Vec3 velocity;
    };
    // Velocity (1, 0, 0), drag 0.25, gravity 0.1.
    const Case cases[] = {
        {"no force", {kNan, kNan, kNan}, {0.75f, -0.1f, 0}},
        {"one NaN component is no force", {5, kNan, 5}, {0.75f, -0.1f, 0}},
        {"a zero force", {0, 0, 0}, {0.75f, -0.1f, 0}},
        {"a force", {4, 0, 2}, {1.75f, -0.1f, 0.5f}},
    };
    DYNAMIC_BONE_PARAM_T p = freeSwing();
    p.mDrag = 0.25f;
    p.mGravity = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoneJoint joint;
        cDynamicBone bone;
        bone.mTip = {3, 4, 5};
        bone.mVelocity = {1, 0, 0};
        EXPECT_TRUE(bone.integrate(joint.joint, p, c.force, Matrix::identity));
        expectNear(bone.mVelocity, c.velocity);
        // The old tip has to be stored before the move, since constrain works out the velocity
        // from it later.
        expectNear(bone.mPrevTip, {3, 4, 5});
        expectNear(bone.mTip, Vec3(3, 4, 5) + c.velocity);
    }

    // A weight of 1 or more: the tip rides on the animated pose with its movement as velocity,
    // and goes on with that velocity once the weight drops.
    for (const float weight : {1.0f, 2.0f}) {
        BoneJoint joint;
        const BoneJoint child({2, 0, 0});
        cDynamicBone bone;
        bone.setup(child.joint, -1);
        const Matrix world = translation(10, 0, 0);
        bone.reset(joint.joint, world);
        joint.weight = weight;
        // One frame of animation: the posed tip goes from (12, 0, 0), where reset left it, to (12,
        // 1, 0), and this difference becomes the velocity.
        joint.place(translation(0, 1, 0));
        EXPECT_FALSE(bone.integrate(joint.joint, p, {kNan, kNan, kNan}, world)) << weight;
        expectNear(bone.mTip, {12, 1, 0});
        expectNear(bone.mVelocity, {0, 1, 0});
        joint.weight = 0.0f;
        // No drag or gravity is set here, so the velocity (0, 1, 0) carries the tip on by a full
        // unit.
        DYNAMIC_BONE_PARAM_T coast = freeSwing();
        EXPECT_TRUE(bone.integrate(joint.joint, coast, {kNan, kNan, kNan}, world));
        expectNear(bone.mTip, {12, 2, 0});
    }
}

TEST_F(DynamicBoneRoutineTest, ConstrainTurnsTheJointSoItsChildFollowsTheTip) {
    // A parent joint turned and moved, a model placed in the world, an animated rotation: the
    // child's rest offset through the new matrix lands on the tip.
    const Matrix world = Matrix::fromAxisAngle({0, 1, 0}, 0.7f) * translation(5, -2, 3);
    const Matrix inverseWorld = Vx::inverseMatrix(world);
    BoneJoint parent;
    parent.place(Matrix::fromAxisAngle({1, 0, 0}, 0.4f) * translation(0, 1, 0));
    BoneJoint joint({0.5f, 0, 0});
    const Quaternion animated = Quaternion::fromAxisAngle({0, 0, 1}, 0.3f);
    joint.local[4] = animated.x, joint.local[5] = animated.y, joint.local[6] = animated.z,
    joint.local[7] = animated.w;
    // Rebuilds the joint's model matrices from the animated pose. constrain turns them, so without
    // a fresh pose the next push would start from the last result.
    const auto poseFromLocal = [&] {
        Matrix local = Quaternion::toMatrix(animated);
        local.r3 = Vx::Vec4(0.5f, 0, 0, 1);
        joint.place(local * jm::toMatrix(parent.joint.world));
    };
    const BoneJoint child({0, -1.5f, 0.5f});
    for (const Vec3& push : {Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(0.3f, 0.4f, 0.2f)}) {
        poseFromLocal();
        cDynamicBone bone;
        bone.setup(child.joint, -1);
        bone.reset(joint.joint, world);
        // The push is in world units and also changes the distance to the joint, which constrain
        // has to bring back to the rest length.
        bone.mTip = bone.mTip + push;
        bone.constrain(joint.joint, nullptr, freeSwing(), &parent.joint, world, inverseWorld);
        const Vec3 follows =
            jm::transformPoint(jm::transformPoint(bone.mRestOffset, joint.joint.world), world);
        expectNear(follows, bone.mTip, 2e-5f);
        const Vec3 pivot = jm::transformPoint(Vec3(), joint.joint.world);
        EXPECT_NEAR((jm::transformPoint(bone.mTip, inverseWorld) - pivot).length(), bone.mRestLength, 2e-5f);
        // The matrices stay a pair and the local pose keeps the animation.
        const Matrix product = jm::toMatrix(joint.joint.world) * jm::toMatrix(joint.joint.inverse);
        expectNear(Vec3::transform({1, 2, 3}, product), {1, 2, 3}, 2e-5f);
        EXPECT_FLOAT_EQ(joint.local[6], animated.z);
    }
}

TEST_F(DynamicBoneRoutineTest, BlendWeightTurnsTheJointPartWayAndTheParentFeelsTheCorrection) {
    // The tip is one radian off rest; the joint's x axis shows how far the joint turned.
    const Vec3 tip(std::cos(1.0f) * 3, std::sin(1.0f) * 3, 0);
    // The weight changes how far the joint turns but not where the tip goes: at 0.5 the joint
    // turns half a radian while the tip still ends a full radian off rest.
    for (const float weight : {0.0f, 0.5f}) {
        BoneJoint joint;
        joint.weight = weight;
        const BoneJoint child({2, 0, 0});
        cDynamicBone parent;
        // The correction lies in the xy plane, so a starting velocity along z shows that constrain
        // adds to the parent's velocity and does not replace it.
        parent.mVelocity = {0, 0, 1};
        cDynamicBone bone;
        bone.setup(child.joint, 0);
        bone.reset(joint.joint, Matrix::identity);
        bone.mTip = tip;
        DYNAMIC_BONE_PARAM_T p = freeSwing();
        p.mReaction = 0.5f;
        bone.constrain(joint.joint, &parent, p, nullptr, Matrix::identity, Matrix::identity);
        SCOPED_TRACE(weight);
        expectNear(bone.mTip, {std::cos(1.0f) * 2, std::sin(1.0f) * 2, 0});
        const Vec3 axis(joint.joint.world.m[0][0], joint.joint.world.m[0][1], joint.joint.world.m[0][2]);
        EXPECT_NEAR(angleBetween(axis, {1, 0, 0}), 1.0f - weight, 1e-5f);
        // (p0 - position) x reaction: one unit back along the tip's direction, halved.
        expectNear(parent.mVelocity, Vec3(std::cos(1.0f) * 0.5f, std::sin(1.0f) * 0.5f, 1));
        // constrain replaces the velocity with the distance really covered, so the unit cut off
        // the tip does not come back as speed in the next step.
        expectNear(bone.mVelocity, bone.mTip - bone.mPrevTip);
    }
}

TEST_F(DynamicBoneRoutineTest, DegenerateRestAndHalfTurnsStayFinite) {
    const auto finite = [](const Zarnik::MATRIX44_T& m) {
        for (const auto& row : m.m) {
            for (float v : row) {
                if (!std::isfinite(v)) return false;
            }
        }
        return true;
    };
    {
        // A child at the joint's origin: the default direction and frame, and a warning.
        mark();
        BoneJoint joint;
        cDynamicBone bone;
        bone.setup(BoneJoint().joint, -1);
        EXPECT_TRUE(yoha::test::contains(logSinceMark(), "cDynamicBone::setup"));
        expectNear(bone.mRestDirection, {1, 0, 0});
        EXPECT_EQ(bone.mRest, Matrix::identity);
        EXPECT_EQ(bone.mRestInverse, Matrix::identity);
        bone.reset(joint.joint, Matrix::identity);
        bone.mTip = {0.2f, -1, 0};
        bone.constrain(joint.joint, nullptr, freeSwing(), nullptr, Matrix::identity, Matrix::identity);
        EXPECT_TRUE(finite(joint.joint.world));
        EXPECT_TRUE(finite(joint.joint.inverse));
        // The rest length is 0, so the tip falls back on the pivot whatever its direction.
        expectNear(bone.mTip, {0, 0, 0});
    }
    {
        // A swing that the limits let reach pi: the joint makes a half turn.
        BoneJoint joint;
        cDynamicBone bone;
        bone.setup(BoneJoint({2, 0, 0}).joint, -1);
        bone.reset(joint.joint, Matrix::identity);
        bone.mTip = {0, 2, 0};  // a quarter turn, doubled by a stiffness of -1
        DYNAMIC_BONE_PARAM_T p = freeSwing();
        p.mStiffnessY = -1.0f;
        // The swing comes to pi / 2 x (1 + 1) = pi. The limits of freeSwing stop at 3, short of
        // that, so the range is widened to 4.
        p.mMinY = -4.0f;
        p.mMaxY = 4.0f;
        bone.constrain(joint.joint, nullptr, p, nullptr, Matrix::identity, Matrix::identity);
        EXPECT_TRUE(finite(joint.joint.world));
        EXPECT_TRUE(finite(joint.joint.inverse));
        expectNear(bone.mTip, {-2, 0, 0});
        // The cross product of +x and -x is zero and gives no axis to turn about, yet the joint
        // must still get a proper half turn.
        expectNear(jm::transformPoint(Vec3(2, 0, 0), joint.joint.world), {-2, 0, 0});
    }
}

}  // namespace
