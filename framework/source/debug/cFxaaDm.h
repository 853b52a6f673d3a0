#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"

namespace Vx {

// The FXAA page: sub-pixel shift, the two edge thresholds and the sub-pixel quality.
class cFxaaDm : public iFilterDm {
public:
    enum Line : int32_t { LINE_SUBPIX_SHIFT = 0, LINE_EDGE_THRESHOLD, LINE_EDGE_THRESHOLD_MIN, LINE_QUALITY_SUBPIX };

    cFxaaDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
