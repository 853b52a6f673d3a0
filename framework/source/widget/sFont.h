#pragma once
#include "system/Singleton.h"

namespace Vx {

// The font manager; its fonts come with the HUD text.
class sFont : public Singleton, public GlobalInstance<sFont> {
public:
    sFont() = default;
    ~sFont() override = default;
};

}  // namespace Vx
