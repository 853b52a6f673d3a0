#pragma once
#include <cstdint>

#include "debug/cDebugMenu.h"

namespace Vx {

// The top page of the renderer's scene tree: decide on a line opens the light, fog, shadow
// or filter page.
class cSceneDm : public cDebugMenu {
public:
    enum Line : int32_t { LINE_LIGHT = 0, LINE_FOG, LINE_SHADOW, LINE_FILTER };
    static constexpr uint16_t kSubPageWidth = 320;

    explicit cSceneDm(cDebugMenuRoot* root = nullptr);
    // The class's type id: the hash of "Vx::cSceneDm".
    static uint32_t typeId();

    void onOpen() override;
    void execute() override;
    void drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) override;
};

}  // namespace Vx
