/*
 * Tests simulated joint chains through whole model updates, with skeletons, walls and wind
 * described in code. The model builds its bone manager from joint parameters, and an update either
 * places the bones at their rest pose or steps them, then writes joint matrices that must agree
 * with the bone tips. Tips are in world space, while joint matrices are relative to the model, so
 * the tests convert before comparing. They cover the setup tables, the processing order, reset
 * requests, a chain coming to rest and collision with a wall.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/model/ModelInstanceSupport.h"
#include "math/Matrix.h"
#include "model/JointMath.h"
#include "model/cDynamicBoneManager.h"
#include "model/cModel.h"

namespace {

using namespace yoha::tools;
using Vx::cDynamicBoneManager;
using Vx::cModel;
using Vx::Matrix;
using Vx::Vec3;
using yoha::test::joint;
namespace jm = Vx::joint_math;

constexpr float kWindStrength = 0.2f;
constexpr float kWindYaw = 90.0f;

// Kind 1 makes a joint a candidate for simulation, and the Y and Z limits get the same range of -3
// to 3. Further fields, such as mReaction or mCollisionRadius, are set by the test on the returned
// copy.
Vx::DYNAMIC_BONE_PARAM_T simulated(float gravity = 0.0f, float drag = 0.0f) {
    Vx::DYNAMIC_BONE_PARAM_T p;
    p.mKind = 1;
    p.mGravity = gravity;
    p.mDrag = drag;
    p.mMinY = p.mMinZ = -3.0f;
    p.mMaxY = p.mMaxZ = 3.0f;
    return p;
}

// The translation is relative to the parent, and parent is an index into the joint list, so joints
// have to be added in the order the tests number them.
MDL_JOINT_T placed(const std::string& name, uint32_t parent, Vec3 t, Vx::DYNAMIC_BONE_PARAM_T bone = {}) {
    MDL_JOINT_T j = joint(name, parent);
    j.translation = {t.x, t.y, t.z};
    j.dynamicBone = bone;
    return j;
}

// A flat square of half-size h in the carrying joint's space at x = 0, facing +x.
MDL_COLLISION_MESH_T wall(uint32_t carrier, float h) {
    MDL_COLLISION_MESH_T m;
    m.joint = carrier;
    m.vertices = {{0, -h, -h}, {0, h, -h}, {0, h, h}, {0, -h, h}};
    // The winding gives the facing: for 0, 1, 2 the cross product of the two sides from vertex 0
    // points to +x. Both triangles share the diagonal 0-2, which is why it is listed as a fifth
    // edge.
    m.triangles = {{0, 1, 2}, {0, 2, 3}};
    m.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}};
    return m;
}

Vec3 jointPosition(const cModel& model, uint32_t j, const Matrix& world) {
    // The joint's matrix goes first, as it leads from the joint to the model; the matrix passed to
    // update then leads on to the world.
    return jm::transformPoint(jm::transformPoint(Vec3(), model.getJoint(j).world), world);
}

void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class DynamicBoneManagerTest : public yoha::test::ModelInstanceFixture {
protected:
    // Root, then a chain A -> B -> C -> Tip hanging out along +x, one unit a link.
    static MDL_DESC_T chain(const Vx::DYNAMIC_BONE_PARAM_T& bone) {
        // Tip carries no bone of its own but gives C a child, which C needs to become one. Bones
        // 0, 1 and 2 are thus joints 1, 2 and 3, and the tip of bone b is the origin of joint b +
        // 2.
        MDL_DESC_T d;
        d.joints.push_back(joint("Root"));
        d.joints.push_back(placed("A", 0, {0, 2, 0}, bone));
        d.joints.push_back(placed("B", 1, {1, 0, 0}, bone));
        d.joints.push_back(placed("C", 2, {1, 0, 0}, bone));
        d.joints.push_back(placed("Tip", 3, {1, 0, 0}));
        return d;
    }
};

TEST_F(DynamicBoneManagerTest, SetupGivesBonesToSimulatedJointsWithChildren) {
    MDL_DESC_T d;
    d.joints.push_back(joint("Root"));
    d.joints.push_back(placed("A", 0, {0, 1, 0}, simulated()));
    d.joints.push_back(placed("B", 1, {0, 0, 2}, simulated()));
    d.joints.push_back(placed("C", 2, {3, 0, 0}, simulated()));  // no child: a plain joint
    d.joints.push_back(placed("D", 0, {0, 0, 0}, simulated()));
    d.joints.push_back(placed("DTip", 4, {0, 0, 0}));  // at D's origin: a bone all the same
    d.joints.push_back(placed("E", 4, {0, 0, 0}, simulated()));
    d.joints.push_back(placed("ETip", 6, {0, -1, 0}));
    // Marks the log before the model is built, so the check at the end sees the messages of this
    // setup alone.
    mark();
    auto model = makeModel(d);
    cDynamicBoneManager* bones = model->getDynamicBoneManager();
    ASSERT_NE(bones, nullptr);
    // Bones are numbered in joint order and -1 means a plain joint. C is simulated but has no
    // child, so it gets no bone and D takes number 2.
    EXPECT_EQ(bones->mBoneOfJoint, (std::vector<int32_t>{-1, 0, 1, -1, 2, -1, 3, -1}));
    ASSERT_EQ(bones->mBones.size(), 4u);
    // Parents are bone numbers, not joint numbers: E is joint 6 and bone 3, and its parent is bone
    // 2, which is joint 4.
    const int32_t parents[] = {-1, 0, -1, 2};
    const uint32_t joints[] = {1, 2, 4, 6};
    for (size_t b = 0; b < 4; ++b) {
        EXPECT_EQ(bones->mBones[b].mParent, parents[b]) << b;
        EXPECT_EQ(bones->getBoneJoint(b), static_cast<int32_t>(joints[b])) << b;
    }
    // The rest offset is the first child's translation.
    expectNear(bones->mBones[1].mRestOffset, {3, 0, 0});
    expectNear(bones->mBones[3].mRestDirection, {0, -1, 0});
    EXPECT_TRUE(yoha::test::contains(logSinceMark(), "cDynamicBone::setup"));
}

TEST_F(DynamicBoneManagerTest, CollisionJointsAndTheirAncestorsComeFirst) {
    MDL_DESC_T d;
    d.joints.push_back(joint("Root"));
    d.joints.push_back(placed("Arm", 0, {1, 0, 0}, simulated()));
    d.joints.push_back(placed("Hand", 1, {1, 0, 0}));
    d.joints.push_back(placed("Head", 0, {0, 1, 0}));
    d.joints.push_back(placed("Hat", 3, {0, 1, 0}));
    d.joints.push_back(placed("Skirt", 0, {0, -1, 0}));
    // Joint 4, Hat, carries the wall, so Root, Head and Hat move to the front. The others follow
    // in their table order, which puts the wall's carrier ahead of the simulated Arm.
    d.collisionMeshes.push_back(wall(4, 1.0f));
    auto model = makeModel(d);
    ASSERT_NE(model->getDynamicBoneManager(), nullptr);
    EXPECT_EQ(model->getDynamicBoneManager()->mOrder, (std::vector<uint32_t>{0, 3, 4, 1, 2, 5}));
}

TEST_F(DynamicBoneManagerTest, FirstUpdatePlacesAndAResetRequestRunsTheRestOfItsSteps) {
    const MDL_DESC_T d = chain(simulated(0.05f, 0.1f));
    // Vectors are rows here, so the turn about y is applied first and the move by (4, 0, 1) after
    // it.
    const Matrix world = Matrix::fromAxisAngle({0, 1, 0}, 0.5f) *
                         Matrix{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 0, 1, 1}};

    auto placedOnly = makeModel(d);
    cDynamicBoneManager& first = *placedOnly->getDynamicBoneManager();
    EXPECT_EQ(first.mResetRequest, 1);
    placedOnly->update(world, 1.0f);
    EXPECT_EQ(first.mResetRequest, 0);
    // Placing takes no simulation time, so the clock stays at 0 and the velocities are zero.
    EXPECT_EQ(first.mTime, 0.0f);
    for (size_t b = 0; b < first.mBones.size(); ++b) {
        SCOPED_TRACE(b);
        expectNear(first.mBones[b].mTip, jointPosition(*placedOnly, static_cast<uint32_t>(b) + 2, world));
        EXPECT_EQ(first.mBones[b].mVelocity, Vec3());
    }
    expectNear(jointPosition(*placedOnly, 4, world), jm::transformPoint(Vec3(3, 2, 0), world));

    // A request of 5 in one update matches a placing update and four plain ones.
    auto requested = makeModel(d);
    // Replaces the initial request of 1. The first of the 5 steps places the bones and the other 4
    // simulate, so the clock reads 4 after a single update.
    requested->getDynamicBoneManager()->mResetRequest = 5;
    requested->update(world, 1.0f);
    auto stepped = makeModel(d);
    for (int i = 0; i < 5; ++i) stepped->update(world, 1.0f);
    const cDynamicBoneManager& a = *requested->getDynamicBoneManager();
    const cDynamicBoneManager& b = *stepped->getDynamicBoneManager();
    EXPECT_EQ(a.mResetRequest, 0);
    EXPECT_EQ(a.mTime, 4.0f);
    EXPECT_EQ(b.mTime, 4.0f);
    for (size_t k = 0; k < a.mBones.size(); ++k) {
        // Compared without a tolerance, as both models must go through the very same sequence of
        // steps.
        EXPECT_EQ(a.mBones[k].mTip, b.mBones[k].mTip) << k;
        EXPECT_EQ(a.mBones[k].mVelocity, b.mBones[k].mVelocity) << k;
    }
    EXPECT_LT(a.mBones[2].mTip.y, jointPosition(*placedOnly, 4, world).y) << "the steps ran under gravity";
}

TEST_F(DynamicBoneManagerTest, EachBoneCarriesItsChildrenWithinTheStep) {
    auto model = makeModel(chain(simulated(0.05f, 0.05f)));
    const Matrix world{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-3, 1, 2, 1}};
    for (int i = 0; i < 12; ++i) {
        model->update(world, 1.0f);
        const cDynamicBoneManager& bones = *model->getDynamicBoneManager();
        for (uint32_t b = 0; b < 3; ++b) {
            SCOPED_TRACE(testing::Message() << "update " << i << " bone " << b);
            // Holds from the placing update on. A child that still started from its parent's old
            // tip, or a matrix written before the step ended, would show up here as a gap.
            expectNear(bones.mBones[b].mTip, jointPosition(*model, b + 2, world));
        }
    }
}

TEST_F(DynamicBoneManagerTest, AHangingChainSwingsToRest) {
    // Starting level, the chain falls under gravity, swings and settles below its root with
    // each link at its length.
    Vx::DYNAMIC_BONE_PARAM_T bone = simulated(0.02f, 0.08f);
    bone.mReaction = 0.1f;
    auto model = makeModel(chain(bone));
    const Matrix world{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}};
    // Starts above the chain's reach: its root is at y = 2 and its three links span 3 units, so no
    // point can rise past 5.
    float lowest = 10.0f;
    for (int i = 0; i < 600; ++i) {
        model->update(world, 1.0f);
        lowest = std::min(lowest, jointPosition(*model, 4, world).y);
    }
    // At rest: nothing moves from one update to the next.
    const Vec3 before = jointPosition(*model, 4, world);
    // One more update after 600 must leave the tip within a millionth of a unit, which tells real
    // rest from a slow swing.
    model->update(world, 1.0f);
    expectNear(jointPosition(*model, 4, world), before, 1e-6f);
    const Vec3 root = jointPosition(*model, 1, world);
    const Vec3 tip = jointPosition(*model, 4, world);
    // The chain is 3 units long, so a tip 2.5 below the root means that it hangs almost straight
    // down.
    EXPECT_LT(tip.y, root.y - 2.5f);
    EXPECT_NEAR(tip.x, root.x, 0.3f);
    EXPECT_LT(lowest, root.y - 2.5f);
    for (uint32_t j = 1; j < 4; ++j) {
        EXPECT_NEAR((jointPosition(*model, j + 1, world) - jointPosition(*model, j, world)).length(), 1.0f,
                    1e-4f);
    }
}

TEST_F(DynamicBoneManagerTest, TipsEndEachStepOutsideTheCollisionMeshes) {
    // A link hanging from Root; the model's wind blows it along +x into a wall carried by a
    // turned and moved Body joint. A second wall far away comes first in the table and must not
    // disturb it. Without the near wall the tip swings well past where it stands.
    const auto run = [this](bool withWall) {
        MDL_DESC_T d;
        d.joints.push_back(joint("Root"));
        MDL_JOINT_T body = placed("Body", 0, {0.8f, -1.5f, 0});
        body.rotation = {0, 1, 0, 0};  // a half turn: the wall, facing +x in Body's space, faces the root
        d.joints.push_back(body);
        Vx::DYNAMIC_BONE_PARAM_T p = simulated(0.05f, 0.5f);
        p.mCollisionRadius = 0.1f;
        p.mModelWindInfluence = 1.0f;
        d.joints.push_back(placed("Hair", 0, {0, 0, 0}, p));
        d.joints.push_back(placed("HairTip", 2, {0, -2, 0}));
        MDL_COLLISION_MESH_T far = wall(1, 0.5f);
        // The shift is in Body's space, and the half turn sends it the other way: the far wall
        // stands near x = 2.8 - 50 = -47.2 in the world.
        for (auto& v : far.vertices) v[0] += 50.0f;
        d.collisionMeshes.push_back(far);
        if (withWall) d.collisionMeshes.push_back(wall(1, 2.0f));
        d.modelParams = {kWindStrength, kWindYaw, 0.0f, 60.0f, 0.0f, 0.0f};  // along the world's +x
        const Matrix world{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 3, 4, 1}};
        auto model = makeModel(d);
        EXPECT_NE(model->mpWind, nullptr);
        std::vector<float> gaps;
        const float wallX = 2.0f + 0.8f;  // in the world
        for (int i = 0; i < 240; ++i) {
            model->update(world, 1.0f);
            // Positive on the root's side of the wall and negative beyond it. The tip starts right
            // below the root at x = 2, a gap of 0.8.
            gaps.push_back(wallX - model->getDynamicBoneManager()->mBones[0].mTip.x);
        }
        return gaps;
    };
    const std::vector<float> free = run(false);
    // Without this check the held run could pass just because the wind was too weak to reach the
    // wall.
    EXPECT_LT(*std::min_element(free.begin(), free.end()), -0.3f) << "the wind carries the tip past the wall";
    const std::vector<float> held = run(true);
    // The tip has a collision radius of 0.1, so its centre must stay at least that far from the
    // wall after each update, not just at the end.
    for (size_t i = 0; i < held.size(); ++i) ASSERT_GE(held[i], 0.1f) << "update " << i;
    EXPECT_LT(*std::min_element(held.begin(), held.end()), 0.15f) << "the tip leans on the wall";
}

}  // namespace
