// One update of a model with 64 dynamic bones in 8 hanging chains around two box-shaped
// collision meshes, with the bones' own swaying wind and the model's wind. The baseline does
// the same joint matrices, forces, integration, push-outs and constraints in a plain loop over
// a fixed array of the 64 bone joints in evaluation order, so the ratio is the cost of the
// manager's bookkeeping.
#if YOHA_HAVE_MODEL_WRITER
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "collision/DynamicBoneCollision.h"
#include "collision/RaycastCollisionMesh.h"
#include "device/Model.h"
#include "model/JointMath.h"
#include "model/cDynamicBoneManager.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"

namespace {

namespace jm = Vx::joint_math;
using yoha::tools::MDL_JOINT_T;

constexpr int kChains = 8;
constexpr int kLinks = 8;

yoha::tools::MDL_COLLISION_MESH_T box(uint32_t joint, float h) {
    yoha::tools::MDL_COLLISION_MESH_T m;
    m.joint = joint;
    // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z, so corner 5 is (h, -h,
    // h). The faces and edges below rely on this numbering; an edge joins two corners that differ
    // in one bit.
    for (int i = 0; i < 8; ++i) m.vertices.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h});
    // Outward windings: each face's normal points away from the centre.
    m.triangles = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                   {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    m.edges = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    return m;
}

// Builds joints 0 to 2 as root, body and head, then adds eight chains of nine joints, which makes
// 75. The model is written to bytes and loaded from them.
std::shared_ptr<Zarnik::CModelData> bonesModel() {
    yoha::tools::MDL_DESC_T d;
    MDL_JOINT_T root;
    root.name = "Root";
    d.joints.push_back(root);
    MDL_JOINT_T body;
    body.name = "Body";
    body.parent = 0;
    body.translation = {0, 1, 0};
    d.joints.push_back(body);
    MDL_JOINT_T head = body;
    head.name = "Head";
    head.parent = 1;
    head.translation = {0, 1, 0};
    d.joints.push_back(head);
    Vx::DYNAMIC_BONE_PARAM_T p;
    p.mKind = 1;
    p.mGravity = 0.01f;
    p.mDrag = 0.1f;
    p.mStiffnessY = p.mStiffnessZ = 0.05f;
    p.mMinY = p.mMinZ = -1.2f;
    p.mMaxY = p.mMaxZ = 1.2f;
    p.mReaction = 0.2f;
    p.mCollisionRadius = 0.05f;
    p.mWindInfluence = 1.0f;
    p.mModelWindInfluence = 0.5f;
    for (int c = 0; c < kChains; ++c) {
        const float a = 6.2831853f * static_cast<float>(c) / kChains;
        // One joint more than there are bones: the ninth has no bone parameters and only gives the
        // eighth bone an end.
        for (int k = 0; k <= kLinks; ++k) {
            MDL_JOINT_T j;
            j.name = "Chain" + std::to_string(c) + "_" + std::to_string(k);
            // The first joint of a chain hangs from the head, joint 2. The others hang from the
            // joint added just before, so the index must be taken before the push.
            j.parent = k == 0 ? 2u : static_cast<uint32_t>(d.joints.size() - 1);
            // The chains start on a ring of radius 0.7 around the head, 45 degrees apart, and each
            // further joint lies mostly downwards.
            j.translation = k == 0 ? std::array<float, 3>{0.7f * std::cos(a), 0.4f, 0.7f * std::sin(a)}
                                   : std::array<float, 3>{0.05f, -0.25f, 0.0f};
            if (k < kLinks) j.dynamicBone = p;
            d.joints.push_back(j);
        }
    }
    // The boxes are carried by the body and the head, with half sizes of 0.6 and 0.5.
    d.collisionMeshes = {box(1, 0.6f), box(2, 0.5f)};
    d.modelParams = {0.02f, 30.0f, 0.0f, 60.0f, 0.3f, 0.2f};
    const std::vector<uint8_t> bytes = yoha::tools::writeModel(d);
    return std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
}

// Shared by both benchmarks so that their bones feel the same wind.
void aimWind(Vx::cWind& wind) {
    wind.mbEnable = 1;
    wind.mVector = {0.03f, 0.0f, 0.01f};
    wind.mSwayAmplitude = 0.5f;
    wind.mGustAmplitude = 0.3f;
}

// The translation is in the last row.
const Vx::Matrix kWorld{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 0, -2, 1}};

void BM_DynamicBonesStep(benchmark::State& state) {
    Vx::cModel model(bonesModel(), nullptr);
    Vx::cDynamicBoneManager* bones = model.getDynamicBoneManager();
    // With another number of bones the two timings could not be compared, so the run ends here.
    if (!bones || bones->mBones.size() != kChains * kLinks) {
        state.SkipWithError("the model has not 64 bones");
        return;
    }
    aimWind(bones->mWind);
    // One update before timing, so the first measured step does not include placing the bones.
    model.update(kWorld, 1.0f);
    for (auto _ : state) {
        model.update(kWorld, 1.0f);
        benchmark::DoNotOptimize(bones->mBones.back().mTip.x);
    }
}
BENCHMARK(BM_DynamicBonesStep);

void BM_DynamicBonesStep_Baseline(benchmark::State& state) {
    // The manager only sets up the bones and the order and places them; the steps are ours.
    Vx::cModel model(bonesModel(), nullptr);
    Vx::cDynamicBoneManager* manager = model.getDynamicBoneManager();
    if (!manager || manager->mBones.size() != kChains * kLinks) {
        state.SkipWithError("the model has not 64 bones");
        return;
    }
    model.update(kWorld, 1.0f);
    // Copied after the update, so the plain loop starts with bones that are already placed.
    std::vector<Vx::cDynamicBone> bones = manager->mBones;
    struct Entry {
        uint32_t joint;
        uint32_t bone;
        uint32_t parentJoint;
    };
    std::vector<Entry> order;
    // Keeps the manager's evaluation order but drops joints without a bone, which have a negative
    // index.
    for (const uint32_t j : manager->mOrder) {
        if (manager->mBoneOfJoint[j] >= 0)
            order.push_back({j, static_cast<uint32_t>(manager->mBoneOfJoint[j]), model.getJoint(j).parent});
    }
    const std::vector<Vx::DYNAMIC_BONE_PARAM_T> params = model.getDynamicBoneParams();
    const auto* meshes =
        reinterpret_cast<const Vx::DYNAMIC_BONE_COLLISION_T* const*>(model.getCollisionMeshes());
    Vx::cWind wind;
    aimWind(wind);
    const Vx::Vec3 modelWind = model.mWindVector;
    // The world matrix does not change, so one inverse serves all steps.
    const Vx::Matrix inverseWorld = Vx::inverseMatrix(kWorld);
    float time = 0.0f;
    for (auto _ : state) {
        for (const Entry& e : order) {
            // The joint is computed first because integrate works from it, and a joint further
            // down the chain depends on those before it.
            model.computeJointTransform(e.joint);
            Zarnik::JOINT_INSTANCE_T& joint = model.getJoint(e.joint);
            const Vx::DYNAMIC_BONE_PARAM_T& p = params[e.joint];
            Vx::cDynamicBone& bone = bones[e.bone];
            // The bone's index goes into the wind along with the time. The weights are 1.0 for the
            // bones' wind and 0.5 for the model's.
            const Vx::Vec3 force =
                wind.calc(time, e.bone) * p.mWindInfluence + modelWind * p.mModelWindInfluence;
            // A false result leaves out the collisions and the constraint for this bone.
            if (!bone.integrate(joint, p, force, kWorld)) continue;
            // The tip is kept in world space while the meshes are placed by joint matrices in
            // model space, so it is taken there for the push-outs and back again afterwards.
            Vx::Vec3 tip = jm::transformPoint(bone.mTip, inverseWorld);
            // The count matches the two boxes given to the model.
            for (int m = 0; m < 2; ++m) {
                const Zarnik::JOINT_INSTANCE_T& carrier = model.getJoint(meshes[m]->mNode);
                const Vx::MODEL_NODE_T node{jm::toMatrix(carrier.world), jm::toMatrix(carrier.inverse)};
                Vx::pushSphereOutOfMesh(&tip, p.mCollisionRadius, *meshes[m], node);
            }
            bone.mTip = jm::transformPoint(tip, kWorld);
            // A negative index marks a bone without a parent bone. The pointer stays valid because
            // the vector is not resized during the loop.
            Vx::cDynamicBone* parent =
                bone.mParent >= 0 ? &bones[static_cast<size_t>(bone.mParent)] : nullptr;
            // The constraint comes after the push-outs, so it works on the tip they have moved.
            bone.constrain(joint, parent, p, &model.getJoint(e.parentJoint), kWorld, inverseWorld);
        }
        // Advances by 1.0, the same step the other benchmark passes to update.
        time += 1.0f;
        benchmark::DoNotOptimize(bones.back().mTip.x);
    }
}
BENCHMARK(BM_DynamicBonesStep_Baseline);

}  // namespace
#endif
