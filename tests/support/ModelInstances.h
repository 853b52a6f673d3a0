#pragma once
// Model instances over the model writer's bytes, for tests that hand a model to a character or
// a draw list without a file system.
#include <memory>
#include <vector>

#include "device/Model.h"
#include "math/Matrix.h"
#include "model/cModel.h"
#include "support/ModelFixtures.h"

namespace yoha::test {

inline std::shared_ptr<Vx::cModel> modelOf(const tools::MDL_DESC_T& desc) {
    const std::vector<uint8_t> image = tools::writeModel(desc);
    return std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(image.data(), image.size()),
                                        nullptr);
}

// A model of one joint, placed at the position.
inline std::shared_ptr<Vx::cModel> oneJointModelAt(const Vx::Vec3& position) {
    tools::MDL_DESC_T desc;
    desc.joints.push_back(joint("Root"));
    std::shared_ptr<Vx::cModel> made = modelOf(desc);
    Vx::Matrix matrix;
    matrix.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
    made->setMatrix(matrix);
    return made;
}

}  // namespace yoha::test
