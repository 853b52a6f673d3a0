#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"
#include "system/Hash.h"

namespace Vx {

// The HUD debug page: the editor's 1080-line mode and the HUD manager's two hide bits, each
// switched by decide on its row, and the numbers of groups and widgets.
class cHudDmTop : public cDebugMenu {
public:
    static constexpr uint32_t kTypeId = hashStringConst("cHudDmTop");
    enum Row : int32_t { ROW_1080 = 0, ROW_HIDE_ALL, ROW_HIDE_TEXTS, ROW_COUNT };

    explicit cHudDmTop(cDebugMenuRoot* root = nullptr);

    void execute() override;
    void draw();
    // Decide this frame; the tree sets it from the pad.
    bool mbDecide = false;
};

}  // namespace Vx
