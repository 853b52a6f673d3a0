#pragma once
#include <cstddef>

#include "system/Singleton.h"

namespace Vx {

// The shader manager: the list of model shaders, empty until the game registers its own.
class sShader : public Singleton, public GlobalInstance<sShader> {
public:
    sShader() = default;
    ~sShader() override = default;

    size_t getShaderCount() const { return 0; }
};

}  // namespace Vx
