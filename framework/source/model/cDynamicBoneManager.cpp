/*
 * Simulates the swinging joints of one model while computing its joint matrices. setup gives bones
 * to the simulated joints and fixes the order; update then walks that order, and for each joint
 * the matrices are computed first, after which its bone, if it has one, is moved, pushed out of
 * the collision meshes and constrained. Because constrain rewrites the joint's matrices, children
 * later in the order start from the turned parent. The bone list and the index tables are built
 * together from the model's joints, so setup has to run before update and again whenever the
 * joints or their parameters change.
 */
#include "model/cDynamicBoneManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "collision/DynamicBoneCollision.h"
#include "collision/RaycastCollisionMesh.h"
#include "model/JointMath.h"
#include "model/cModel.h"
#include "system/sLogger.h"

namespace Vx {

namespace jm = joint_math;

void cDynamicBoneManager::setup() {
    mBones.clear();
    mJointOfBone.clear();
    mOrder.clear();
    const uint32_t count = mpModel->getJointCount();
    mBoneOfJoint.assign(count, -1);
    const std::vector<DYNAMIC_BONE_PARAM_T>& params = mpModel->getDynamicBoneParams();

    std::vector<uint32_t> childOfBone;
    for (uint32_t i = 0; i < count && i < params.size(); ++i) {
        if (params[i].mKind == 0) continue;
        // Parents come before their children, so the search can start just after the joint. The
        // first child found gives the bone its rest offset: with children 4 and 7, the bone swings
        // toward 4.
        uint32_t child = i + 1;
        while (child < count && mpModel->getJoint(child).parent != i) ++child;
        if (child >= count) continue;  // nothing to swing: a plain joint
        if (!mpModel->getJoint(i).local) {
            VX_WARNING("cDynamicBoneManager::setup: joint %u is of the fixed kind and is not simulated", i);
            continue;
        }
        mBoneOfJoint[i] = static_cast<int32_t>(mBones.size());
        mJointOfBone.push_back(i);
        childOfBone.push_back(child);
        mBones.emplace_back();
    }
    for (size_t b = 0; b < mBones.size(); ++b) {
        const uint32_t parent = mpModel->getJoint(mJointOfBone[b]).parent;
        // Just the direct parent counts. If it has no bone, or the index is out of range as for a
        // root, the bone gets -1 and passes its reaction to nobody.
        const int32_t parentBone = parent < count ? mBoneOfJoint[parent] : -1;
        mBones[b].setup(mpModel->getJoint(childOfBone[b]), parentBone);
    }

    // Collision joints and their ancestors get key -1, every other joint 0. The image reader
    // has checked that parents come before their children, so one backward walk carries the
    // key up every chain.
    std::vector<int32_t> key(count, 0);
    const uint32_t meshCount = mpModel->getModelData()->getCollisionMeshCount();
    const uint8_t* const* meshes = mpModel->getCollisionMeshes();
    for (uint32_t k = 0; k < meshCount; ++k) {
        const uint32_t joint = reinterpret_cast<const DYNAMIC_BONE_COLLISION_T*>(meshes[k])->mNode;
        if (joint < count) key[joint] = -1;
    }
    for (uint32_t i = count; i-- > 0;) {
        const uint32_t parent = mpModel->getJoint(i).parent;
        // The minimum lets -1 win. In a chain 0, 1, 2 with a mesh on 2, i = 2 marks joint 1, then
        // i = 1 marks joint 0.
        if (parent < i) key[parent] = std::min(key[parent], key[i]);
    }
    mOrder.resize(count);
    for (uint32_t i = 0; i < count; ++i) mOrder[i] = i;
    // The sort has to be stable: within a group the joints keep their index order, so a parent is
    // still computed before its children. Keys -1, 0, -1, 0 give the order 0, 2, 1, 3.
    std::stable_sort(mOrder.begin(), mOrder.end(),
                     [&key](uint32_t a, uint32_t b) { return key[a] < key[b]; });
}

void cDynamicBoneManager::update(const Matrix& world, float dt) {
    const Matrix inverseWorld = inverseMatrix(world);
    if (mResetRequest != 0) {
        // The rest positions are taken from the joints' model matrices, so these must hold this
        // frame's pose before the bones are reset.
        mpModel->computeJointTransforms();
        for (size_t b = 0; b < mBones.size(); ++b) mBones[b].reset(mpModel->getJoint(mJointOfBone[b]), world);
        for (int32_t n = 1; n < mResetRequest; ++n) step(world, inverseWorld, dt);
        mResetRequest = 0;
        return;
    }
    step(world, inverseWorld, dt);
}

void cDynamicBoneManager::step(const Matrix& world, const Matrix& inverseWorld, float dt) {
    for (const uint32_t joint : mOrder) {
        mpModel->computeJointTransform(joint);
        const int32_t bone = mBoneOfJoint[joint];
        if (bone >= 0) stepBone(joint, static_cast<uint32_t>(bone), world, inverseWorld);
    }
    mTime += dt;
}

void cDynamicBoneManager::stepBone(uint32_t jointIndex, uint32_t boneIndex, const Matrix& world,
                                   const Matrix& inverseWorld) {
    cDynamicBone& bone = mBones[boneIndex];
    Zarnik::JOINT_INSTANCE_T& joint = mpModel->getJoint(jointIndex);
    const DYNAMIC_BONE_PARAM_T& param = mpModel->getDynamicBoneParams()[jointIndex];

    // NaN tells integrate that there is no wind. With a wind the sum must start from zero, since
    // anything added to NaN stays NaN.
    Vec3 force(NAN, NAN, NAN);
    const cWind* modelWind = mpModel->mpWind.get();
    if (mWind.mbEnable || modelWind) {
        force = Vec3(0.0f, 0.0f, 0.0f);
        if (mWind.mbEnable) force += mWind.calc(mTime, boneIndex) * param.mWindInfluence;
        if (modelWind) force += mpModel->mWindVector * param.mModelWindInfluence;
    }
    if (!bone.integrate(joint, param, force, world)) return;

    const uint32_t meshCount = mpModel->getModelData()->getCollisionMeshCount();
    if (meshCount > 0) {
        // The carriers' matrices are in model space, so the tip is brought there for the tests.
        // Meshes act in turn, each on the point the one before left. constrain runs afterwards, so
        // bone length and swing limits win over the push.
        Vec3 p = jm::transformPoint(bone.mTip, inverseWorld);
        const uint8_t* const* meshes = mpModel->getCollisionMeshes();
        for (uint32_t k = 0; k < meshCount; ++k) {
            const auto& mesh = *reinterpret_cast<const DYNAMIC_BONE_COLLISION_T*>(meshes[k]);
            const Zarnik::JOINT_INSTANCE_T& carrier = mpModel->getJoint(mesh.mNode);
            const MODEL_NODE_T node{jm::toMatrix(carrier.world), jm::toMatrix(carrier.inverse)};
            pushSphereOutOfMesh(&p, param.mCollisionRadius, mesh, node);
        }
        bone.mTip = jm::transformPoint(p, world);
    }

    cDynamicBone* parentBone = bone.mParent >= 0 ? &mBones[static_cast<size_t>(bone.mParent)] : nullptr;
    const uint32_t parent = joint.parent;
    const Zarnik::JOINT_INSTANCE_T* parentJoint = parent < jointIndex ? &mpModel->getJoint(parent) : nullptr;
    bone.constrain(joint, parentBone, param, parentJoint, world, inverseWorld);
}

}  // namespace Vx
