#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"
#include "system/Hash.h"

namespace Vx {

// The HUD tree's first page: opens the editor, the matrix-fix and the font pages, switches the
// editing layout's base size and toggles the HUD manager's flags; its title counts the groups
// and widgets of the eight lists.
class cHudDmTop : public cDebugMenu {
public:
    static constexpr uint32_t kTypeId = hashStringConst("Vx::cHudDmTop");
    enum Line : int32_t { LINE_PARAMETER = 0, LINE_FIX, LINE_FONT, LINE_BASE_SIZE, LINE_MANAGER_FLAG, LINE_COUNT };
    // The manager flags the flag line chooses from, bit 0 first.
    static constexpr int32_t kFlagCount = 2;
    static const char* const kFlagNames[kFlagCount];
    static const char* const kBaseSizeNames[2];

    explicit cHudDmTop(cDebugMenuRoot* root = nullptr);

    void onOpen() override;
    // The base step (the decide bit taken from the pad), then the counting title.
    bool update() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;

    // Decide this frame; update sets it from the pad.
    bool mbDecide = false;
};

}  // namespace Vx
