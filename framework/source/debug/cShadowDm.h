#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

// The shadow page: the switch, the shadow-map size (128-4096, the targets made again), the
// cascade distances, division and blend, the biases and the two display flags.
class cShadowDm : public cDebugMenu {
public:
    enum Line : int32_t {
        LINE_ENABLE = 0,
        LINE_RESOLUTION,
        LINE_LIGHT_BACKWARD,
        LINE_NEAR,
        LINE_FAR,
        LINE_DIVISION_LAMBDA,
        LINE_INTERPOLATE,
        LINE_DEPTH_BIAS,
        LINE_SLOPE_BIAS,
        LINE_STABLE_ROTATION,
        LINE_DEPTH_TARGET,
    };
    static constexpr uint32_t kMinResolution = 128;
    static constexpr uint32_t kMaxResolution = 4096;

    explicit cShadowDm(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
