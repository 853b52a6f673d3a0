#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "model/cDynamicBone.h"
#include "model/cWind.h"

namespace Vx {

class cModel;

// The spring simulation of a model's dynamic bones: hair, cloth strips and ornaments that
// swing behind the animated pose, pushed by wind, pulled by gravity, kept out of the model's
// collision meshes and held within their swing limits.
class cDynamicBoneManager {
public:
    explicit cDynamicBoneManager(cModel* model) : mpModel(model) {}
    virtual ~cDynamicBoneManager() = default;

    // Gives every simulated joint that has a child a bone (numbered in joint order) and fixes
    // the evaluation order: joints carrying collision meshes and their ancestors first, so
    // that the meshes stand where this frame puts them before any bone meets them.
    void setup();
    // Computes every joint's matrices, stepping the bones on the way. A pending reset request
    // n places the bones at rest and runs n - 1 steps instead of one.
    void update(const Matrix& world, float dt);

    int32_t getBoneJoint(size_t bone) const { return mJointOfBone[bone]; }

    cModel* mpModel = nullptr;
    uint8_t mbEnable = 1;
    std::vector<cDynamicBone> mBones;
    std::vector<int32_t> mBoneOfJoint;
    // A new manager's first update only places the bones.
    int32_t mResetRequest = 1;
    std::vector<uint32_t> mOrder;
    // The bones' own breeze, off until an owner aims it.
    cWind mWind;
    float mTime = 0.0f;

private:
    void step(const Matrix& world, const Matrix& inverseWorld, float dt);
    void stepBone(uint32_t joint, uint32_t bone, const Matrix& world, const Matrix& inverseWorld);

    std::vector<uint32_t> mJointOfBone;
};

}  // namespace Vx
