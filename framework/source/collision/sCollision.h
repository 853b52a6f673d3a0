#pragma once
#include "system/Singleton.h"

namespace Vx {

// The collision manager; its shapes and grids come with the collision system.
class sCollision : public Singleton, public GlobalInstance<sCollision> {
public:
    sCollision() = default;
    ~sCollision() override = default;
};

}  // namespace Vx
