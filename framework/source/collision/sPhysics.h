#pragma once
#include "system/Singleton.h"

namespace Vx {

// The physics world, stepped once a frame after the processes. The game's physics manager
// derives from it.
class sPhysics : public Singleton, public GlobalInstance<sPhysics> {
public:
    sPhysics() = default;
    ~sPhysics() override = default;

    virtual void update() {}
};

}  // namespace Vx
