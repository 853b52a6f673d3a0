#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"
#include "math/Vector.h"

namespace Vx {

// The radial-blur page: the centre (stepped, or dragged with Shift and the left button),
// power, blend mode, colour and alpha. Its drawing marks the centre with a cross, held at the
// screen's inset edge with the centre's position and distance when the centre is off screen.
class cRadialBlurDm : public iFilterDm {
public:
    enum Line : int32_t { LINE_CENTER = 0, LINE_POWER = 1, LINE_BLEND = 3, LINE_COLOR = 4, LINE_ALPHA = 5 };
    static constexpr float kEdgeInset = 16.0f;
    static constexpr float kCrossSize = 50.0f;

    cRadialBlurDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
    // The Insert hint, then the centre marker.
    void draw() override;

    // Where the segment from the screen centre to the point leaves the inset rectangle
    // (16, 16)-(W - 16, H - 16); false when it does not cross it.
    static bool findEdgePoint(const Vec2& point, float width, float height, Vec2& out);
};

// The god-ray page: the radial-blur lines, then contrast, the exposure the rays add to the
// tone map (decide: none; a step from none starts at 0) and the work-target scale.
class cGodRayDm : public cRadialBlurDm {
public:
    enum GodRayLine : int32_t { LINE_CONTRAST = 7, LINE_TONE_EXPOSURE = 9, LINE_RT_SCALE = 10 };

    cGodRayDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
