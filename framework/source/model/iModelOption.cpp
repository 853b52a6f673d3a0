#include "model/iModelOption.h"

#include "model/cModel.h"

namespace Vx {

const Matrix* cModelOptionOwner::getMatrix() const {
    return mpModel ? &mpModel->getMatrix() : nullptr;
}

Zarnik::JOINT_INSTANCE_T* cModelOptionOwner::findJoint(std::string_view name) const {
    return mpModel ? mpModel->findJoint(name) : nullptr;
}

iModelOption* iModelOption::create(iModelOptionOwner* owner, const picojson::object& json,
                                   uint8_t enableDefault) {
    (void)owner;
    (void)json;
    (void)enableDefault;
    return nullptr;
}

}  // namespace Vx
