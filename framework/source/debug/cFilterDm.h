#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

// The filter list: one line per post filter of the renderer, in its order, each switched on
// and off with left or right; decide opens the page of the filter's type. The lines follow
// the renderer's list from one frame to the next.
class cFilterDm : public cDebugMenu {
public:
    enum Line : int32_t { LINE_FILTER = 0 };

    explicit cFilterDm(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    // Rebuilds the lines when the renderer's list differs from them, then the base step.
    bool update() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
