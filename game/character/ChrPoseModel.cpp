/*
 * Writes joint poses into a model so that it follows the character's joints, or puts them back to
 * rest. One pass over the pairs finds the model joint and then the character joint by name, and
 * stores the result straight in the joint's local floats. A pair that cannot be served leaves its
 * joint as it was.
 */
#include "character/ChrPoseModel.h"

#include "character/tCharacter.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "village/cDinner.h"

namespace {
// Joints of this mode keep the pose their model data gives them.
constexpr uint32_t kFixedJoint = 2;
}  // namespace

void chr_poseModelByJointPairs(Vx::cModel& model, const nDinner::DINNER_ATTACH_T* pairs, uint8_t count,
                               const tCharacter* character, bool useCharacterJoints) {
    if (!pairs) return;
    for (uint8_t k = 0; k < count; ++k) {
        const nDinner::DINNER_ATTACH_T& pair = pairs[k];
        const int32_t index = model.findJointIndex(pair.mSrcName);
        if (index < 0) continue;
        Zarnik::JOINT_INSTANCE_T& joint = model.getJoint(static_cast<uint32_t>(index));
        if (joint.kind == kFixedJoint || !joint.local) continue;
        // Without useCharacterJoints these initial values are written as they stand.
        Vx::Vec3 translation(0.0f, 0.0f, 0.0f);
        Vx::Quaternion rotation;
        if (useCharacterJoints) {
            if (!character || !character->hasJoint(pair.mDstName.c_str())) continue;
            const Vx::Matrix hand = character->getJointMatrix(pair.mDstName.c_str());
            translation = Vx::Vec3::transform(pair.mTranslate, hand);
            // The pair's own turn first, then the joint's.
            const Vx::Matrix turn = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(pair.mRotate));
            rotation = Vx::Quaternion::fromMatrix(turn * hand);
        }
        // Floats 4 to 7 take the rotation and 8 to 10 the translation; 0 to 3 keep their values.
        float* local = joint.local;
        local[4] = rotation.x;
        local[5] = rotation.y;
        local[6] = rotation.z;
        local[7] = rotation.w;
        local[8] = translation.x;
        local[9] = translation.y;
        local[10] = translation.z;
    }
}
