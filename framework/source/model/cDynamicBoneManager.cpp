#include "model/cDynamicBoneManager.h"

#include "model/cModel.h"

namespace Vx {

void cDynamicBoneManager::setup() {
    mBones.clear();
    mOrder.clear();
    const uint32_t count = mpModel->getJointCount();
    mBoneOfJoint.assign(count, -1);
    const std::vector<DYNAMIC_BONE_PARAM_T>& params = mpModel->getDynamicBoneParams();
    for (uint32_t i = 0; i < count && i < params.size(); ++i) {
        if (params[i].mKind == 0) continue;
        // A simulated joint drives a bone only when it has a child to swing.
        for (uint32_t child = i + 1; child < count; ++child) {
            if (mpModel->getJoint(child).parent == i) {
                mBoneOfJoint[i] = static_cast<int32_t>(mBones.size());
                mBones.emplace_back();
                mOrder.push_back(i);
                break;
            }
        }
    }
}

void cDynamicBoneManager::update(const Matrix& world, float dt) {
    (void)world;
    mTime += dt;
    mpModel->computeJointTransforms();
}

}  // namespace Vx
