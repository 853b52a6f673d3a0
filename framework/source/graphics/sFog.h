#pragma once
#include "system/Singleton.h"

namespace Vx {

// The fog manager; it holds no fog yet.
class sFog : public Singleton, public GlobalInstance<sFog> {
public:
    sFog() = default;
    ~sFog() override = default;
};

}  // namespace Vx
