#pragma once
#include "system/Singleton.h"

namespace Vx {

// The light manager; it holds no light yet.
class sLight : public Singleton, public GlobalInstance<sLight> {
public:
    sLight() = default;
    ~sLight() override = default;
};

}  // namespace Vx
