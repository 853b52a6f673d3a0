#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

// The system tree's first page, "Debug Menu": three lines that open the system, render and
// sound pages on decide. It never asks to go back, so cancel leaves the tree open and only
// the tree's key closes it.
class cSystemDmTop : public cDebugMenu {
public:
    enum Line : int32_t { LINE_SYSTEM = 0, LINE_RENDER = 1, LINE_SOUND = 2 };

    explicit cSystemDmTop(cDebugMenuRoot* root = nullptr) : cDebugMenu(root) {}

    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
    bool isBackRequested() override { return false; }
};

}  // namespace Vx
