#pragma once
// Placeholder: the frame timer is being written. Only the delta query exists yet.
#include "system/Singleton.h"

namespace Vx {

class sTimer : public GlobalInstance<sTimer> {
public:
    virtual ~sTimer() = default;
    float getDeltaTime() { return 1.0f; }
};

}  // namespace Vx
