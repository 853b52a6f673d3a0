/*
 * Turns a fixed table of collar and hip rows into cloth anchors, finding each row's joint by name
 * on the given model. Direction, stream and follow rate are copied from the row, while the
 * attachment keeps pointers into the model and so reads its current pose.
 */
#include "heroine/YoruneClothAnchors.h"

#include "model/cModel.h"

namespace {

struct ANCHOR_ROW_T {
    const char* mJoint;
    Vx::Vec3 mOffset;
    Vx::Vec3 mDirection;
    float mStream;
    float mFollowRate;
};

// Row order becomes anchor order. The follow rate is 0 on the collar rows and peaks at the middle
// hip row: 0.5, 0.9, 1.0, 0.9, 0.5. Directions are about unit length.
const ANCHOR_ROW_T kAnchors[11] = {{"R_Collar", {-27.0f, -34.0f, 3.0f}, {-0.67f, -0.75f, 0.07f}, 0.8f, 0.0f},
                                   {"R_Collar", {-19.0f, -17.0f, -8.0f}, {-0.18f, 0.44f, -0.88f}, 0.3f, 0.0f},
                                   {"R_Collar", {-15.0f, 8.0f, -4.0f}, {-0.27f, 0.76f, -0.59f}, 0.3f, 0.0f},
                                   {"Hip", {-14.0f, 35.0f, 26.0f}, {0.24f, 0.92f, 0.31f}, 0.6f, 0.5f},
                                   {"Hip", {-24.0f, 37.0f, 40.0f}, {0.3f, 0.94f, 0.17f}, 0.8f, 0.9f},
                                   {"Hip", {0.0f, 35.0f, 55.0f}, {-0.26f, 0.89f, -0.37f}, 1.3f, 1.0f},
                                   {"Hip", {24.0f, 37.0f, 40.0f}, {-0.3f, 0.94f, 0.17f}, 0.8f, 0.9f},
                                   {"Hip", {21.0f, 40.0f, 24.0f}, {-0.24f, 0.92f, 0.31f}, 0.6f, 0.5f},
                                   {"L_Collar", {8.0f, 8.0f, -4.0f}, {0.85f, 0.38f, 0.37f}, 0.3f, 0.0f},
                                   {"L_Collar", {19.0f, -17.0f, -8.0f}, {0.18f, 0.44f, -0.88f}, 0.3f, 0.0f},
                                   {"L_Collar", {27.0f, -34.0f, 3.0f}, {0.25f, -0.25f, -0.94f}, 0.8f, 0.0f}};

}  // namespace

std::vector<RIZAVODI_ANCHOR_T> yorune_buildClothAnchors(Vx::cModel& model) {
    std::vector<RIZAVODI_ANCHOR_T> anchors;
    anchors.reserve(11);
    for (const ANCHOR_ROW_T& row : kAnchors) {
        RIZAVODI_ANCHOR_T anchor;
        const int32_t index = model.findJointIndex(row.mJoint);
        // A negative index means the joint is missing; the anchor is still pushed below, so later
        // anchors keep their positions in the list.
        if (index >= 0) {
            const Zarnik::JOINT_INSTANCE_T& joint = model.getJoint(static_cast<uint32_t>(index));
            // The cast requires the joint's world matrix to share the layout of Vx::Matrix.
            anchor.mAttachment = Vx::cAttachment(
                &model.mMatrix, reinterpret_cast<const Vx::Matrix*>(&joint.world), row.mOffset);
        }
        anchor.mDirection = row.mDirection;
        anchor.mStream = row.mStream;
        anchor.mFollowRate = row.mFollowRate;
        anchors.push_back(anchor);
    }
    return anchors;
}
