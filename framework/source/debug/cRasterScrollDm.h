#pragma once
#include <cstdint>

#include "debug/iFilterDm.h"

namespace Vx {

// The raster-scroll page: amplitude, period and speed of the wave.
class cRasterScrollDm : public iFilterDm {
public:
    enum Line : int32_t { LINE_AMPLITUDE = 0, LINE_PERIOD, LINE_SPEED };

    cRasterScrollDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver = {});
    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
