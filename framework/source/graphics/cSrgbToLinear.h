#pragma once
#include "graphics/iFilter.h"

namespace Vx {

// The scene's colour channels from sRGB to linear. Made disabled.
class cSrgbToLinear : public iFilter {
public:
    cSrgbToLinear();
    const char* getTypeName() const override { return "SrgbToLinear"; }
    void render() override;
};

}  // namespace Vx
