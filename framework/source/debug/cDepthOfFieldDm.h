#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"

namespace Vx {

// The depth-of-field page: the focus band (near never past far, far within near..1), fade,
// blur and mask scales and the work-target scale. Other code finds it by its type id.
class cDepthOfFieldDm : public iFilterDm {
public:
    enum Line : int32_t {
        LINE_NEAR = 0,
        LINE_FAR = 1,
        LINE_FADE = 2,
        LINE_DISPERSION = 3,
        LINE_GAUSS_SCALE = 4,
        LINE_MASK_SCALE = 6,
        LINE_RT_SCALE = 7,
    };

    cDepthOfFieldDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
