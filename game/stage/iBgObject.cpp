#include "stage/iBgObject.h"

#include <utility>

#include "system/Hash.h"

void iBgObject::setName(std::string name) {
    mName = std::move(name);
    mNameHash = mName.empty() ? 0 : Vx::hashString(mName);
}
