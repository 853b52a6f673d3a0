#pragma once
#include "graphics/iFilter.h"
#include "math/Vector.h"
#include "math/cEasing.h"

namespace Vx {

// Pulls the scene towards one colour by its luminance, both eased by the frame clock (not a
// task's scaled step). Made disabled.
class cColorUniform : public iFilter {
public:
    cColorUniform();
    const char* getTypeName() const override { return "ColorUniform"; }
    void render() override;

    cEasing<Vec3> mColor;
    cEasing<float> mAlpha;
};

}  // namespace Vx
