#pragma once
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "model/cWind.h"

namespace Vx {

class cModel;

// A joint's dynamic-bone parameters as the model file stores them (52 bytes).
struct DYNAMIC_BONE_PARAM_T {
    int32_t mKind = 0;  // 0: not simulated
    float mGravity = 0.0f;
    float mValues[11] = {};
};
static_assert(sizeof(DYNAMIC_BONE_PARAM_T) == 52);

// One simulated joint.
struct cDynamicBone {
    int32_t mParent = -1;
    Vec3 mRestOffset;
    Vec3 mRestDirection;
    float mRestLength = 0.0f;
    Matrix mRest;
    Matrix mRestInverse;
    Vec3 mTip;
    Vec3 mPrevTip;
    Vec3 mVelocity;
};

// The spring simulation of a model's dynamic bones. The simulation is not built yet: an
// update recomputes the model's joints in index order.
class cDynamicBoneManager {
public:
    explicit cDynamicBoneManager(cModel* model) : mpModel(model) {}
    virtual ~cDynamicBoneManager() = default;

    // Maps the simulated joints to bones from the model's parameters.
    void setup();
    void update(const Matrix& world, float dt);

    cModel* mpModel = nullptr;
    uint8_t mbEnable = 1;
    std::vector<cDynamicBone> mBones;
    std::vector<int32_t> mBoneOfJoint;
    int32_t mResetRequest = 1;
    std::vector<uint32_t> mOrder;
    cWind mWind;
    float mTime = 0.0f;
};

}  // namespace Vx
