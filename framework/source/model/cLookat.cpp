#include "model/cLookat.h"

namespace Vx {

cLookat::cLookat(cModel* model, uint16_t joint) : mpModel(model), mJoint(joint) {}

}  // namespace Vx
